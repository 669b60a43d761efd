// The member's lottery prizes against the loopback service: goods entries
// before prizes in the strip, the badge on claimed prizes only, a deletion
// that removes its own record while a second badge waits, a goods entry
// without coupons that selects nothing, and a failed list; the coupon page of
// a goods entry with its own addresses, its badges and its detail lines; the
// prize-won page's share sheet.
#include <gtest/gtest.h>

#include "../../../support/TypingEnds.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/ErrorText.h"
#include "Foundation/GlobalDataManager.h"
#include "Foundation/USerDefalut.h"
#include "Rewards/RunGameViewController.h"
#include "device/DeviceInfo.h"
#include "Rewards/RewardAddressForms.h"
#include "Rewards/MyCouponVC.h"
#include "Rewards/RunGameAwardVC.h"
#include "rewards_support.h"
#include "ui/AlertDriving.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

namespace kv {
namespace {

using test::parse;
using test::ScriptedAnswer;

Value prizes() {
    return parse(R"({"mark":"客服电话","kvCouponCount":"2",
      "extGoodsList":[{"name":"满减券","count":"2","isCall":"1","url":"u","delUrl":"d"},{"name":"空券","count":"0"},
                      {"name":"看看券","count":"1","isCall":"0"}],
      "userLotteryGoodsDetail":[
        {"id":"d1","exchangeState":"1","createTm":"20241201100000000","lotteryGoods":{"id":"g1","name":"帆布袋"}},
        {"id":"d2","exchangeState":"0","createTm":"20241202100000000","lotteryGoods":{"id":"g2","name":"饭盒"}},
        {"id":"d3","exchangeState":"1","createTm":"20241203100000000","lotteryGoods":{"id":"g3","name":"台灯"}}]})");
}

// The strip's pictures a member sees (a tilted one too).
std::size_t shownPictures(ScrollView& strip) {
    std::size_t n = 0;
    for (const auto& view : strip.subviews())
        if (std::dynamic_pointer_cast<ImageView>(view) && view->bounds().size.width == RewardPictureStrip::kSide &&
            !view->isHidden())
            ++n;
    return n;
}

class Prizes : public test::RewardsFixture {
  protected:
    std::shared_ptr<RunGameAwardVC> open() {
        auto page = RunGameAwardVC::init();
        push(page);
        EXPECT_TRUE(until([&] { return requests(ApiType::WonPrizes) == 1 && !page->awareModelArr.empty(); }));
        return page;
    }
    // The receiver form of the unclaimed prize 饭盒: its picture, then 领取奖品.
    void openClaimForm() {
        auto page = open();
        ASSERT_TRUE(driver->tap(*page->stateScrollView->viewWithTag(3)).ok());
        driver->advance(0.5);
        ASSERT_TRUE(driver->tap(*page->exchangeBut).ok());
        ASSERT_TRUE(until([&] { return top<RunGameAddressVC>() != nullptr; }));
    }
};

TEST_F(Prizes, GoodsComeFirstAndOnlyClaimedPrizesCarryABadge) {
    server->answer(ApiType::WonPrizes, ScriptedAnswer::envelope(prizes()));
    auto page = open();
    ASSERT_EQ(page->awareModelArr.size(), 5u);
    EXPECT_TRUE(std::holds_alternative<std::shared_ptr<ExtGoodsListModel>>(page->awareModelArr[0]));
    EXPECT_TRUE(std::holds_alternative<std::shared_ptr<ExtGoodsListModel>>(page->awareModelArr[1]));
    EXPECT_EQ(page->badges.size(), 2u);
    EXPECT_EQ(page->badges[0]->frame().origin.x, 17 + 80 * 2 + 38);
    EXPECT_EQ(page->markLabel->text(), "客服电话");
    const auto sent = server->requestsOfType(ApiType::WonPrizes).back();
    EXPECT_EQ(sent.field("pageSize"), std::string("1000"));

    // A goods entry without coupons holds no prize: nothing is selected.
    ASSERT_TRUE(driver->tap(*page->stateScrollView->viewWithTag(1)).ok());
    driver->advance(0.5);
    EXPECT_TRUE(page->lotteryGoodsView->isHidden());
    // An unclaimed prize: details and an enabled claim.
    ASSERT_TRUE(driver->tap(*page->stateScrollView->viewWithTag(3)).ok());
    driver->advance(0.5);
    EXPECT_FALSE(page->lotteryGoodsView->isHidden());
    EXPECT_EQ(page->lotteryGoodsNameLb->text(), "奖品名称：饭盒");
    EXPECT_EQ(page->lotteryGoodsTypeLb->text(), "领取状态：未领取");
    EXPECT_EQ(page->awareCreateTmLb->text(), "中奖时间：2024-12-02");
    EXPECT_TRUE(page->exchangeBut->isEnabled());
    shot("my_prizes");
    ASSERT_TRUE(driver->tap(*page->exchangeBut).ok());
    ASSERT_TRUE(until([&] { return top<RunGameAddressVC>() != nullptr; }));
    EXPECT_EQ(top<RunGameAddressVC>()->runGameLotteryDetailIdStr, "d2");
}

// The member looks at one prize and deletes another by its badge: the
// badge's own prize goes, whatever the panel shows, and the strip is laid
// anew one step shorter. While the deletion is out the page is covered: the
// other badge takes no finger. Once it answered, the next badge deletes again.
TEST_F(Prizes, ADeletionRemovesItsOwnRecordAndASecondBadgeWaits) {
    server->answer(ApiType::WonPrizes, ScriptedAnswer::envelope(prizes()));
    auto page = open();
    ASSERT_EQ(shownPictures(*page->stateScrollView), 5u);
    // The unclaimed prize 饭盒 is looked at.
    ASSERT_TRUE(driver->tap(*page->stateScrollView->viewWithTag(3)).ok());
    driver->advance(0.5);
    ASSERT_EQ(page->lotteryGoodsNameLb->text(), "奖品名称：饭盒");
    auto held = std::make_shared<kv::test::AnswerGate>();
    server->answer(ApiType::DeletePrize, ScriptedAnswer::envelope(Value::dictionary(), 1, "删除成功").heldBy(held));
    ASSERT_EQ(page->badges.size(), 2u);
    auto other = page->badges[1];
    // The strip is wider than the screen: the finger brings the last badge in.
    ASSERT_TRUE(driver->drag(*page->stateScrollView, {-120, 0}, 300).ok());
    settleScrolling(*page->stateScrollView);
    driver->settle();
    ASSERT_TRUE(driver->canTakeFinger(*other).ok()) << "both badges in reach";
    ASSERT_TRUE(driver->tap(*page->badges[0]).ok());
    ASSERT_TRUE(until([&] { return held->held() == 1; })) << "the first deletion is on its way";
    // The other badge while the first deletion is on its way: covered, it asks nothing.
    EXPECT_FALSE(driver->canTakeFinger(*other).ok()) << "the page is covered while the deletion is out";
    (void)driver->tapNow(*other);
    driver->settle();
    held->open();
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    settle();
    ASSERT_EQ(requests(ApiType::DeletePrize), 1u);
    EXPECT_EQ(server->requestsOfType(ApiType::DeletePrize)[0].field("id"), std::string("d1"));
    EXPECT_EQ(driving::topAlert()->message(), "删除成功");
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    driver->settle();
    // Four pictures; 饭盒 and 台灯 one step left, the one badge on 台灯.
    EXPECT_EQ(shownPictures(*page->stateScrollView), 4u);
    ASSERT_EQ(page->badges.size(), 1u);
    EXPECT_EQ(page->badges[0]->frame().origin.x, 17 + 80 * 3 + 38);
    for (const auto& [tag, name] : {std::pair<long, std::string>{2, "奖品名称：饭盒"}, {3, "奖品名称：台灯"}}) {
        ASSERT_TRUE(driver->tap(*page->stateScrollView->viewWithTag(tag)).ok());
        driver->advance(0.5);
        EXPECT_FALSE(page->lotteryGoodsView->isHidden());
        EXPECT_TRUE(driver->showsText(name)) << tag;
    }
    shot("my_prizes_after_delete");

    // A refused deletion keeps the strip.
    server->answer(ApiType::DeletePrize, ScriptedAnswer::envelope(Value::dictionary(), 5, "不能删除"));
    ASSERT_TRUE(driver->tap(*page->badges[0]).ok());
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    EXPECT_EQ(driving::topAlert()->title(), "温馨提示");
    EXPECT_EQ(server->requestsOfType(ApiType::DeletePrize).back().field("id"), std::string("d3"));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    driver->settle();
    EXPECT_EQ(shownPictures(*page->stateScrollView), 4u);
    EXPECT_EQ(page->badges.size(), 1u);
}

TEST_F(Prizes, AFailedListLeavesTheStripEmptyWithoutAMessage) {
    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        server->clearRecords();
        server->answerOnce(ApiType::WonPrizes, failure.answer);
        const std::size_t alerts = NetController::shownAlerts().size();
        auto page = RunGameAwardVC::init();
        push(page);
        ASSERT_TRUE(until([&] { return requests(ApiType::WonPrizes) == 1; }));
        settle();
        driver->settle();
        EXPECT_TRUE(page->awareModelArr.empty());
        EXPECT_TRUE(page->stateScrollView->subviews().empty() || page->stateScrollView->viewWithTag(0) == nullptr);
        EXPECT_EQ(NetController::shownAlerts().size(), alerts);
        navigation->popToRootViewControllerAnimated(false);
    }
}

Value lotteryCoupons() {
    return parse(R"([{"id":"c1","img":"","isCanDelete":"1","map":{"id":"c1","券号":"KV001","面值":"20元"}},
                     {"id":"c2","img":"","isCanDelete":"0","map":{"券号":"KV002"}},
                     {"id":"c3","img":"","isCanDelete":"1","map":{"券号":"KV003"}}])");
}

class LotteryCoupons : public test::RewardsFixture {
  protected:
    std::shared_ptr<RunGameCouponVC> open() {
        auto page = RunGameCouponVC::init();
        page->name = "满减券";
        page->url = server->baseUrl() + "coupons/kv/list";
        page->delUrl = server->baseUrl() + "coupons/kv/delete";
        push(page);
        EXPECT_TRUE(until([&] { return server->requests().size() == 1 && !page->awareModelArr.empty(); }));
        return page;
    }
};

TEST_F(LotteryCoupons, TheEntrysAddressesServeItsRequestsAndBadgesDeleteTheirOwnCoupon) {
    server->answerPath("/coupons/kv/list", ScriptedAnswer::envelope(lotteryCoupons()));
    auto held = std::make_shared<kv::test::AnswerGate>();
    server->answerPath("/coupons/kv/delete", ScriptedAnswer::envelope(Value::dictionary(), 1, "删除成功").heldBy(held));
    auto page = open();
    EXPECT_EQ(page->title(), "满减券");
    EXPECT_EQ(server->requests()[0].path, "/coupons/kv/list");
    EXPECT_EQ(server->requests()[0].field("pageSize"), std::string("1000"));
    EXPECT_FALSE(GlobalDataManager::shared()->urlAppendString()) << "the shared override stays untouched";
    EXPECT_TRUE(page->noAwardView->isHidden());
    // Badges only where the service allows deletion, at the picture's upper right.
    ASSERT_EQ(page->badges.size(), 2u);
    EXPECT_EQ(page->badges[1]->frame().origin.x, 17 + 80 * 2 + 38);
    EXPECT_EQ(page->badges[1]->tag(), 2);

    // The details: one white line per key but "id", the panel as high as they need.
    // (Tag 0 is the strip's own: the first picture is its first view.)
    ASSERT_TRUE(driver->tap(*page->stateScrollView->subviews().at(0)).ok());
    driver->advance(0.5);
    EXPECT_FALSE(page->lotteryGoodsView->isHidden());
    EXPECT_EQ(page->lotteryGoodsImgView->subviews().size(), 2u);
    EXPECT_EQ(page->lotteryGoodsImgView->frame().size.height, 76);
    shot("lottery_coupons");

    // The last badge deletes c3; the first, touched meanwhile, is covered and
    // asks nothing; c1 and c2 stay where they were.
    auto first = page->badges[0];
    ASSERT_TRUE(driver->tap(*page->badges[1]).ok());
    ASSERT_TRUE(until([&] { return held->held() == 1; })) << "the deletion is on its way";
    EXPECT_FALSE(driver->canTakeFinger(*first).ok()) << "the page is covered while the deletion is out";
    (void)driver->tapNow(*first);
    driver->settle();
    held->open();
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    settle();
    const auto all = server->requests();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].path, "/coupons/kv/delete");
    EXPECT_EQ(all[1].field("id"), std::string("c3"));
    EXPECT_EQ(driving::topAlert()->message(), "删除成功");
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    driver->settle();
    EXPECT_EQ(shownPictures(*page->stateScrollView), 2u) << "two coupons left";
    ASSERT_EQ(page->badges.size(), 1u);
    EXPECT_EQ(page->badges[0]->frame().origin.x, 17 + 38);
    for (const auto& [index, line] : {std::pair<std::size_t, std::string>{0, "券号:KV001"}, {1, "券号:KV002"}}) {
        ASSERT_TRUE(driver->tap(*page->stateScrollView->subviews().at(index)).ok());
        driver->advance(0.5);
        EXPECT_TRUE(driver->showsText(line)) << index;
    }

    // A refused deletion keeps the strip and says why.
    server->answerPath("/coupons/kv/delete", ScriptedAnswer::envelope(Value::dictionary(), 5, "不能删除"));
    ASSERT_TRUE(driver->tap(*page->badges[0]).ok());
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    EXPECT_EQ(driving::topAlert()->title(), "温馨提示");
    EXPECT_EQ(server->requests().back().field("id"), std::string("c1"));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    driver->settle();
    EXPECT_EQ(shownPictures(*page->stateScrollView), 2u);
    EXPECT_EQ(page->badges.size(), 1u);
}

// A picture that cannot load shows its page's placeholder: on the prizes page
// and the goods' coupon page the prizes' own picture, on the lottery's coupon
// page the banner's.
TEST_F(LotteryCoupons, APictureThatCannotLoadShowsItsPagesPlaceholder) {
    // Each page's picture has an address of its own that is not found.
    const auto brokenPicture = [&](const std::string& page) {
        const std::string path = "/pictures/" + page + ".png";
        server->answerPath(path, ScriptedAnswer::statusCode(404, "Not Found"));
        return path;
    };
    const auto couponList = [&](const std::string& path) {
        server->answerPath("/coupons/kv/list", ScriptedAnswer::envelope(parse(
                                                   R"([{"id":"c1","img":")" + server->baseUrl() + path.substr(1) +
                                                   R"(","isCanDelete":"0","map":{"券号":"KV001"}}])")));
    };
    struct Case {
        const char* page;
        std::function<std::shared_ptr<ScrollView>(const std::string& picturePath)> open;
        const char* placeholder;
    };
    const std::vector<Case> cases{
        {"prizes",
         [&](const std::string& path) {
             Value won = prizes();
             Value first = won["userLotteryGoodsDetail"][0];
             Value prize = first["lotteryGoods"];
             prize.set("img", Value(server->baseUrl() + path.substr(1)));
             first.set("lotteryGoods", prize);
             won.set("userLotteryGoodsDetail", Value::array({first}));
             won.set("extGoodsList", Value::array());
             server->answer(ApiType::WonPrizes, ScriptedAnswer::envelope(won));
             auto page = RunGameAwardVC::init();
             push(page);
             EXPECT_TRUE(until([&] { return !page->awareModelArr.empty(); }));
             return page->stateScrollView;
         },
         "logo_default_share"},
        {"lottery-coupons",
         [&](const std::string& path) {
             couponList(path);
             auto page = RunGameCouponVC::init();
             page->name = "满减券";
             page->url = server->baseUrl() + "coupons/kv/list";
             push(page);
             EXPECT_TRUE(until([&] { return !page->awareModelArr.empty(); }));
             return page->stateScrollView;
         },
         "image_home_bannerdefault"},
        {"goods-coupons",
         [&](const std::string& path) {
             couponList(path);
             auto page = MyCouponVC::init();
             page->name = "满减券";
             page->url = server->baseUrl() + "coupons/kv/list";
             push(page);
             EXPECT_TRUE(until([&] { return !page->couponArray.empty(); }));
             return page->myCouponScrollView;
         },
         "logo_default_share"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const std::string path = brokenPicture(c.page);
        auto strip = c.open(path);
        ASSERT_TRUE(strip);
        ASSERT_TRUE(answered());
        driver->advance(1);
        ASSERT_TRUE(answered());
        std::shared_ptr<ImageView> shown;
        for (const auto& view : strip->subviews()) {
            auto image = std::dynamic_pointer_cast<ImageView>(view);
            if (image && image->frame().size.width == 45) shown = image;
        }
        ASSERT_TRUE(shown && shown->image());
        const ImagePtr expected = Image::named(c.placeholder);
        ASSERT_TRUE(expected);
        EXPECT_TRUE(shown->image()->uprightBitmap() == expected->uprightBitmap()) << "not " << c.placeholder;
        shot(std::string("placeholder_") + c.page);
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

// An empty list says 暂无优惠券; a refused or lost one says it failed and
// never reads as empty.
TEST_F(LotteryCoupons, NoCouponShowsTheEmptyNoteAndAFailedListSaysItFailed) {
    std::vector<test::Failure> cases = test::failures();
    cases.push_back({"empty", ScriptedAnswer::envelope(Value::array())});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool empty = std::string(c.name) == "empty";
        server->clearRecords();
        server->answerPath("/coupons/kv/list", c.answer);
        auto page = RunGameCouponVC::init();
        page->url = server->baseUrl() + "coupons/kv/list";
        push(page);
        if (empty) {
            ASSERT_TRUE(until([&] { return server->requests().size() == 1 && !page->noAwardView->isHidden(); }));
        } else {
            ASSERT_TRUE(until([&] { return server->requests().size() == 1 && driver->sawTip(kGeneralErrorText); }));
            driver->settle();
            EXPECT_TRUE(page->noAwardView->isHidden()) << "a failed list read as empty";
        }
        EXPECT_TRUE(page->awareModelArr.empty());
        EXPECT_TRUE(page->badges.empty());
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

class PrizeShare : public test::RewardsFixture {
  protected:
    std::shared_ptr<RunGamePushHaveAwardVC> open() {
        auto page = RunGamePushHaveAwardVC::init();
        page->awardDictionary = parse(
            R"({"lotteryDetailId":"d9001","lotteryGoods":{"id":"g1","name":"帆布袋","description":"<b>结实</b>","img":""}})");
        push(page);
        return page;
    }
};

TEST_F(PrizeShare, EachSystemsSheetOffersTheFiveTargetsAndATargetRecordsTheBeanReward) {
    const std::string version = DeviceInfo::current().systemVersion;
    for (const char* system : {"7.1.2", "8.4"}) {
        SCOPED_TRACE(system);
        DeviceInfo::current().systemVersion = system;
        USerDefalut::shareInstance()->setShareBeansType(Value(""));
        auto page = open();
        EXPECT_TRUE(driver->showsText("<b>结实</b>")) << "the description is text, not markup";
        ASSERT_TRUE(driver->tap("分享给好友").ok());
        driver->settle();
        for (const char* target : {"朋友圈", "微博", "微信好友", "QQ好友", "QQ空间"}) EXPECT_TRUE(driver->showsText(target)) << target;
        shot(std::string("prize_share_") + system);
        const auto before = page->shareV;
        ASSERT_TRUE(driver->tap("QQ好友").ok());
        driver->settle();
        EXPECT_EQ(USerDefalut::shareInstance()->shareBeansType().stringValue(), "LOT");
        EXPECT_EQ(USerDefalut::shareInstance()->beansTypeId().stringValue(), "g1");
        EXPECT_TRUE(page->shareV && page->shareV != before);
        if (std::string(system) == "8.4") {
            ASSERT_TRUE(page->eightSheet);
            EXPECT_TRUE(page->eightSheet->isVisible()) << "a target leaves the sheet open";
            ASSERT_TRUE(driver->tap("取消").ok());
            driver->advance(0.5);
            EXPECT_FALSE(page->eightSheet->isVisible());
        }
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
    DeviceInfo::current().systemVersion = version;
}

// The prize form's name field ends typing on its return; ✓ then takes a finger.
TEST_F(Prizes, TheReceiverFormsNameEndsTypingOnReturn) {
    server->answer(ApiType::WonPrizes, ScriptedAnswer::envelope(prizes()));
    const test::TypingEndRow row{
        "prize_form_name_return",
        [this](Driver&) {
            openClaimForm();
            if (HasFatalFailure()) return;
        },
        [this](Driver&) -> std::shared_ptr<View> { return top<RunGameAddressVC>()->nameField; },
        "lin",
        test::TypingEndWay::Return,
        {},
        {},
        "",
        [this](Driver&) -> std::shared_ptr<View> { return top<RunGameAddressVC>()->regionButton; }};
    EXPECT_TRUE(test::endsTyping(*driver, row));
}

// The key past the prize form's 40-letter detail ends the typing: the 40
// stay, the member is told, and the region takes his next tap.
TEST_F(Prizes, TheReceiverFormsDetailEndsTypingAtTheKeyPastFortyLetters) {
    server->answer(ApiType::WonPrizes, ScriptedAnswer::envelope(prizes()));
    const test::TypingEndRow row{
        "prize_form_detail_past_limit",
        [this](Driver&) {
            openClaimForm();
            if (HasFatalFailure()) return;
            driver->markTips();
        },
        [this](Driver&) -> std::shared_ptr<View> { return top<RunGameAddressVC>()->placeHolderTextView; },
        "wensanlu" "wensanlu" "wensanlu" "wensanlu" "wensanlu",
        test::TypingEndWay::TouchAt,
        {},
        // The next letter, on its key.
        [](Driver&) {
            auto key = test::drawnKey("a");
            return key ? key->superview()->convertPointTo(key->center(), nullptr) : Point{};
        },
        "",
        [this](Driver&) -> std::shared_ptr<View> {
            EXPECT_TRUE(driver->sawTip("请限制字符在40字以内"));
            EXPECT_EQ(top<RunGameAddressVC>()->counterLabel->text(), "0");
            return top<RunGameAddressVC>()->regionButton;
        }};
    EXPECT_TRUE(test::endsTyping(*driver, row));
}

}  // namespace
}  // namespace kv
