// The live share detail against the loopback service: the header of a loaded
// share, a failed load, the action list without social apps, the auction
// countdown on the manual clock, praise once at a time, and the reload after
// an application.
#include <gtest/gtest.h>
#include "../../../support/ShotLayout.h"
#include "../../../support/TypingEnds.h"

#include "itemdetail_support.h"
#include "ui/TapDriving.h"
#include "Addresses/ReceiverAddressViewController.h"
#include "Addresses/ReceiverInfoViewController.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/USerDefalut.h"
#include "ItemDetail/ApplyReasonViewController.h"
#include "Foundation/ShareDate.h"
#include "ItemDetail/MoreDonationUserListVC.h"
#include "ItemDetail/SellShareVC.h"
#include "ItemDetail/ShareDetailRules.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Items/DonationModel.h"
#include "Rewards/AuctionSupplyUserListViewController.h"
#include "device/QQKit.h"
#include "device/WeChatKit.h"
#include "device/WeiboKit.h"
#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "ui/BarButtonItem.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/MarkupLabel.h"
#include "ui/PopupContainer.h"

namespace kv {
namespace {

using itemdetail_test::ScriptedAnswer;

// Tests script the service's answers first and then call open(), because the push inside it starts
// the load. From there they read the controller directly or drive it by finger. `screen` is empty
// until open() has run.
class ShareDetail : public itemdetail_test::DetailFixture {
  protected:
    // With the social apps taken away the drop menu has no forward entry, so the tests can name
    // its rows exactly.
    void SetUp() override {
        DetailFixture::SetUp();
        withoutSocialApps();
    }
    // gtest destroys a fixture's members after TearDown, so without this reset `screen` would hold
    // the controller beyond the base's own teardown.
    void TearDown() override {
        screen.reset();
        DetailFixture::TearDown();
    }
    // Pushes a fresh live detail of share 2001 and returns once its load has succeeded. A load
    // that fails leaves isrequestFinist false and ends here in a failed wait, so the failure test
    // pushes its screens itself. ASSERT leaves this helper alone: the calling test's body still
    // runs on after it.
    void open(bool auction = false) {
        // Counted before the push, so that oneLoadLanded judges the requests of this screen and
        // not those sent earlier.
        loadsBefore = api.requestsOfType(ApiType::ShareDetail).size();
        auto share = DonationModel::init();
        share->itemLocalID = "2001";
        screen = moreShareDetailViewController::initWithItemModel(share);
        // The type goes in before the push, so the screen is already an auction detail when it
        // comes up and loads.
        if (auction) screen->setShareDetailType(BaseCommentViewController::kAuctionDetailType);
        push(screen);
        ASSERT_TRUE(until([&] { return screen->isrequestFinist; }));
        ASSERT_TRUE(oneLoadLanded(loadsBefore));
    }
    std::size_t loadsBefore = 0;
    // The cast is unchecked and `screen` is dereferenced, so call it after open() and before
    // `screen` is reset.
    DonationModel& share() { return static_cast<DonationModel&>(*screen->baseComentModel); }
    // Opens the menu by its bar button and reads the titles from the controller's entries, not
    // from the drawn rows. The menu is still open on return: the caller taps a row or dismisses it
    // before touching the page or calling this again. EXPECT stands here because ASSERT cannot be
    // used in a function that returns a value.
    std::vector<std::string> entryTitles() {
        EXPECT_TRUE(driver->tap(*driving::rightBarControl(*screen->navigationItem())).ok());
        driver->settle();
        std::vector<std::string> titles;
        for (const auto& entry : screen->popoverEntries()) titles.push_back(entry.title);
        return titles;
    }

    std::shared_ptr<moreShareDetailViewController> screen;
};

TEST_F(ShareDetail, TheLastCommentScrollsFullyAboveTheBar) {
    answerComments(12);
    open();
    auto table = screen->commentTableView();
    // open() waits for the share alone, so the comments need a wait of their own. They are the
    // rows of the table's last section.
    ASSERT_TRUE(until([&] { return table->numberOfRows(table->numberOfSections() - 1) >= 12; }));
    answerComments(0);  // a pull past the end finds no more
    // Zero passes too: the last row may end exactly at the bar.
    EXPECT_LE(lastRowBelowBar(*table, *screen->chatInputView), 0);
    shot("share-detail-last-comment");
}

TEST_F(ShareDetail, AFailedLoadShowsTheServerAlertAndLeaves) {
    // A refusal in a readable envelope, a dropped connection and a broken body all have to end in
    // the same alert title. The refusal's own words, 分享不存在, are not what the title is expected to
    // say.
    const std::pair<const char*, ScriptedAnswer> failures[] = {
        {"refused", ScriptedAnswer::envelope(Value::dictionary(), 0, "分享不存在")},
        {"no connection", ScriptedAnswer::drop()},
        {"unparsable", ScriptedAnswer::truncatedJson()},
    };
    // The live detail and the sale detail load alike.
    const std::pair<const char*, std::function<std::shared_ptr<BaseCommentViewController>(std::shared_ptr<DonationModel>)>>
        screens[] = {{"live", [](auto share) { return moreShareDetailViewController::initWithItemModel(share); }},
                     {"sale", [](auto share) { return SellShareVC::initWithItemModel(share); }}};
    // Two screens by three failures make six rounds, each with a new model and a new controller;
    // `name` tells in a failure message which round it was.
    for (const auto& [kind, make] : screens)
    for (const auto& [failure, answer] : failures) {
        const std::string name = std::string(kind) + ", " + failure;
        api.answer(ApiType::ShareDetail, answer);
        // Checked as before + 1 twice, once under the alert and once after the page has left, so a
        // silent retry at either moment would show.
        const auto before = api.requestsOfType(ApiType::ShareDetail).size();
        auto share = DonationModel::init();
        share->itemLocalID = "2001";
        auto shown = make(share);
        push(shown);
        ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; })) << name;
        EXPECT_EQ(driving::topAlert()->title(), "服务器异常") << name;
        // The flag marks a load that succeeded; a failed one has to leave it false.
        EXPECT_FALSE(shown->isrequestFinist) << name << ": nothing of a share shows";
        EXPECT_EQ(api.requestsOfType(ApiType::ShareDetail).size(), before + 1) << name << ": one load";
        // One failure, one alert: after its "好" the screen leaves and nothing stays over the next one.
        ASSERT_TRUE(driver->tap("好").ok()) << name;
        ASSERT_TRUE(afterClock([&] { return navigation->topViewController() == home; })) << name;
        // The predicate is never true, so this simply lets a second of the clock pass, time in
        // which a late second alert or load would turn up before the checks below.
        afterClock([&] { return false; }, 1);
        EXPECT_FALSE(driving::topAlert()) << name << ": a second alert stays over the next screen";
        EXPECT_FALSE(driver->showsText("服务器异常")) << name;
        EXPECT_EQ(api.requestsOfType(ApiType::ShareDetail).size(), before + 1) << name;
    }
}

TEST_F(ShareDetail, HeaderShowsTheShareItsOwnerAndTheApplyEntry) {
    answerDetail({});
    open();
    // The sample title and story carry angle brackets and a <b> pair on purpose: a label that read
    // them as markup would drop the tags, and the exact texts would not be found.
    EXPECT_TRUE(driver->showsText("九成新<儿童>自行车")) << "the title as typed";
    EXPECT_TRUE(driver->showsText("孩子长大了，<b>送给</b>需要的小朋友。")) << "member text is not markup";
    EXPECT_TRUE(driver->showsText("已申请 2人"));
    EXPECT_TRUE(driver->showsText("数量: 1"));
    EXPECT_TRUE(driver->showsText("4.5★"));
    EXPECT_TRUE(screen->stampView()->isHidden());
    EXPECT_FALSE(screen->applicantsButton()->isHidden());
    shot("share-detail");
    // The menu stays open after this call; the shot below pictures it and the tap on 立即申请 lands on
    // its row.
    EXPECT_EQ(entryTitles(), (std::vector<std::string>{"收藏", "举报", "立即申请"})) << "no social app: no forward";
    test::layoutNote("share-detail-actions", "已申请 2人",
                     "the drop menu stands on its own dark ground over the page while it is open");
    shot("share-detail-actions");
    ASSERT_TRUE(driver->tap("立即申请").ok());
    driver->settle();
    EXPECT_TRUE(PopupContainer::shared()->isShowing()) << "the apply entry acts as apply, not by its row";
    // The popup container is one shared object, so it is hidden by hand, without animation, before
    // the next tap has to reach the applicants button on the page.
    PopupContainer::shared()->hide(false);
    driver->settle();
    ASSERT_TRUE(driver->tap(*screen->applicantsButton()).ok());
    ASSERT_TRUE(until([&] { return navigation->topViewController()->className() == "MoreDonationUserListVC"; }));
}

TEST_F(ShareDetail, ADisabledEntryOnlyClosesTheList) {
    Share full;
    // The sample share counts 2 applicants and offers 立即申请; with 3 the last entry turns into
    // 超过人数上限.
    full.applyNum = "3";
    answerDetail(full);
    open();
    EXPECT_EQ(entryTitles().back(), "超过人数上限");
    ASSERT_TRUE(driver->tap("超过人数上限").ok());
    driver->settle();
    // Neither the apply popup nor the menu may stand after the tap: the entry did nothing but
    // close its list.
    EXPECT_FALSE(PopupContainer::shared()->isShowing());
    EXPECT_FALSE(screen->popover()->isVisible());
}

// A STORY share loses the applicants button, the count and the apply entry, while praise, 收藏 and
// 举报 stay. The exact list also catches an apply entry under another title.
TEST_F(ShareDetail, StoryAndAppliedSharesHideWhatTheirStateHides) {
    Share story;
    story.kind = "STORY";
    answerDetail(story);
    open();
    EXPECT_TRUE(screen->applicantsButton()->isHidden());
    EXPECT_FALSE(driver->showsText("数量: 1"));
    EXPECT_FALSE(screen->praiseButton()->isHidden());
    EXPECT_EQ(entryTitles(), (std::vector<std::string>{"收藏", "举报"}));
}

TEST_F(ShareDetail, TheAuctionCountdownEndsOnTheClockAndTheBidEntryGoes) {
    Share auction;
    auction.donationType = "9";
    // The end is reckoned from kv::now(), the clock the test moves, and written as the service's
    // time string. Three seconds leave room to see the countdown running before it ends.
    auction.auctionEnd = ShareDate::detailTimeStringFromDate(kv::now().addingSeconds(3));
    answerDetail(auction);
    open(true);
    EXPECT_TRUE(driver->showsText("出豆竞拍 2人"));
    EXPECT_TRUE(contains(screen->auctionLabel()->plainText(), "后结束竞拍"));
    EXPECT_EQ(entryTitles().back(), "参与竞拍");
    // Closed without animation, so the shot shows the page alone and the later entryTitles() opens
    // the menu afresh.
    screen->popover()->dismiss(false);
    shot("share-detail-auction");
    // The auction ends 3 seconds after the answer was made, so a limit of 5 leaves 2 for the label
    // to change.
    ASSERT_TRUE(afterClock([&] { return contains(screen->auctionLabel()->plainText(), "该物品已经结束竞拍"); }, 5))
        << screen->auctionLabel()->plainText() << " timer " << (screen->timer() != nullptr);
    EXPECT_FALSE(screen->timer()) << "the timer stops at the end";
    // 参与竞拍 was last while the auction ran; with it gone 举报 moves into last place.
    EXPECT_EQ(entryTitles().back(), "举报");
    screen->popover()->dismiss(false);
    // The same button that opens MoreDonationUserListVC on an ordinary share leads to the bidders'
    // list on an auction.
    ASSERT_TRUE(driver->tap(*screen->applicantsButton()).ok());
    ASSERT_TRUE(until([&] {
        return navigation->topViewController()->className() == "AuctionSupplyUserListViewController";
    }));
}

TEST_F(ShareDetail, AnAuctionAMonthAwayShowsItsDays) {
    Share auction;
    auction.donationType = "9";
    // 40 days are 3,456,000 seconds. The 5 on top keep the whole days at 40 while the page loads;
    // without them the first second to pass would leave 39. As 40 is longer than a calendar month,
    // a countdown that split months off would not read 40天.
    auction.auctionEnd = ShareDate::detailTimeStringFromDate(kv::now().addingSeconds(40 * 86400 + 5));
    answerDetail(auction);
    open(true);
    EXPECT_TRUE(contains(screen->auctionLabel()->plainText(), "40天")) << screen->auctionLabel()->plainText();
    EXPECT_EQ(entryTitles().back(), "参与竞拍");
}

TEST_F(ShareDetail, PraiseIsSentOnceWhileOneIsPending) {
    answerDetail({});
    api.answer(ApiType::Praise, ScriptedAnswer::envelope());
    open();
    ASSERT_TRUE(driver->tap(*screen->praiseButton()).ok());
    // Two guards are tried in turn: this tap falls inside the 0.8 s after the first. The clock
    // then moves 0.9 s, past that hold, and the third tap meets a praise still pending. Three taps
    // must make one request.
    ASSERT_TRUE(driver->tapNow(*screen->praiseButton()).ok()) << "inside the 0.8 s";
    RunLoop::main().advance(0.9);
    ASSERT_TRUE(driver->tapNow(*screen->praiseButton()).ok()) << "while the answer is on its way";
    // Both conditions are needed: pending ends on a failure as well, and praise alone would not
    // show that the request is over.
    ASSERT_TRUE(afterClock([&] { return !screen->praisePending() && share().praise; }, 20))
        << screen->praisePending() << share().praise << api.requestsOfType(ApiType::Praise).size();
    // One more second lets a request put off by the later taps reach the service before they are
    // counted.
    RunLoop::main().advance(1);
    driver->settle();
    EXPECT_EQ(api.requestsOfType(ApiType::Praise).size(), 1u);
    // The sample share starts at 8 praises, so one accepted praise gives 9; a tap counted twice
    // would give 10.
    EXPECT_EQ(share().praiseNum, 9);
    EXPECT_TRUE(screen->praiseButton()->isSelected());
    EXPECT_TRUE(driver->showsText(" 9赞"));
}

TEST_F(ShareDetail, AFailedPraiseTellsItsReasonAndKeepsTheCount) {
    answerDetail({});
    api.answer(ApiType::Praise, ScriptedAnswer::envelope(Value::dictionary(), 0, "操作太频繁"));
    open();
    ASSERT_TRUE(driver->tap(*screen->praiseButton()).ok());
    // Moves past the 0.8 s hold after a tap, so the refusal's toast can be awaited.
    RunLoop::main().advance(0.9);
    ASSERT_TRUE(until([&] { return toastSays(*screen->view(), "操作太频繁"); }));
    EXPECT_FALSE(share().praise);
    EXPECT_EQ(share().praiseNum, 8);
    EXPECT_FALSE(screen->praisePending()) << "a later tap may try again";
}

// The member applies by finger from the detail: 立即申请, 继续申请, the
// reason typed on the drawn keys, 下一步, 填写收件地址 with a row of his
// book and its ✓, then the form's ✓. Back on the detail as the success
// alert closes, the detail shows what the service now says: the stamp, the
// count with him in it and no apply entry, from one load of the share. The
// live detail and the sale detail both load through the kept copies.
TEST_F(ShareDetail, BackFromASuccessfulApplicationTheDetailShowsTheServersState) {
    // One row per screen. Both controllers are handled as BaseCommentViewController, yet stampView
    // and popoverEntries are reached through the concrete class, so each row brings its own
    // accessors. Their casts are unchecked: they hold because the same row's `make` built the
    // screen.
    struct Case {
        const char* name;
        std::function<std::shared_ptr<BaseCommentViewController>(std::shared_ptr<DonationModel>)> make;
        std::function<std::shared_ptr<ImageView>(BaseCommentViewController&)> stamp;
        std::function<std::vector<share_detail::Entry>(BaseCommentViewController&)> entries;
        // What the header says of the applicants, before and after; empty where it says nothing.
        const char* countBefore;
        const char* countAfter;
    };
    const Case cases[] = {
        {"live", [](auto share) { return moreShareDetailViewController::initWithItemModel(share); },
         [](auto& d) { return static_cast<moreShareDetailViewController&>(d).stampView(); },
         [](auto& d) { return static_cast<moreShareDetailViewController&>(d).popoverEntries(); }, "已申请 2人",
         "已申请 3人"},
        {"sale", [](auto share) { return SellShareVC::initWithItemModel(share); },
         [](auto& d) { return static_cast<SellShareVC&>(d).stampView(); },
         [](auto& d) { return static_cast<SellShareVC&>(d).popoverEntries(); }, "", ""},
    };
    USerDefalut::shareInstance()->setReceiveName(Value("小林"));
    USerDefalut::shareInstance()->setPhone(Value("13800000000"));
    // One address in the book is enough: its street, 文三路90号, is the text the finger looks for in
    // the list further down.
    api.answer(ApiType::AddressList,
               ScriptedAnswer::envelope(Value::dictionary(
                   {{"count", "1"},
                    {"uaInfos",
                     Value::array({Value::dictionary(
                         {{"id", "1"}, {"realName", "小林"}, {"phone", "13800000000"}, {"flag", "1"},
                          {"detailAddress",
                           Value::dictionary({{"provinceId", "33"}, {"provinceName", "浙江"}, {"cityId", "3301"},
                                              {"cityName", "杭州"}, {"districtId", "330106"},
                                              {"districtName", "西湖区"}, {"address", "文三路90号"}})}})})}})));
    api.answer(ApiType::ApplyForShare, ScriptedAnswer::envelope());
    test::layoutNote("share-detail-applied-sale", "孩子长大了，<b>送给</b>需要的小朋友。",
                     "the sale detail's stamp stands turned in the overlay's top-right corner, over the story's end, as a stamp on the page does");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both rounds use share 2001. Emptying the kept copies makes the sale round ask the
        // service, instead of starting from the applied share that the live round left behind.
        if (auto cache = CUserInfoDTO::instance()) cache->deleteAllArray();
        answerDetail({});
        const auto before = api.requestsOfType(ApiType::ShareDetail).size();
        auto share = DonationModel::init();
        share->itemLocalID = "2001";
        auto detailScreen = c.make(share);
        push(detailScreen);
        ASSERT_TRUE(until([&] { return detailScreen->isrequestFinist; }));
        ASSERT_TRUE(oneLoadLanded(before));
        EXPECT_TRUE(c.stamp(*detailScreen)->isHidden());
        // Tests the first character: the sale row's empty string begins with its terminating zero,
        // so the count checks are skipped there.
        if (*c.countBefore) {
            EXPECT_TRUE(driver->showsText(c.countBefore));
        }
        // From now on the service counts this member's application: the load of
        // share 2001 for 小林 answers the applied state.
        Share applied;
        applied.appState = "1";
        applied.applyNum = "3";
        // Scripted while the detail is already on screen, so what it shows stays as it was. The
        // new state can reach the page by another load alone, which is what the end of the round
        // looks for.
        api.answerWhere(ApiType::ShareDetail, {{"id", "2001"}, {"userId", "10001"}},
                        ScriptedAnswer::envelope(detail(applied)));

        // The menu behind the bar's right button offers 立即申请 last.
        const auto menu = driver->tap(*driving::rightBarControl(*detailScreen->navigationItem()));
        ASSERT_TRUE(menu.ok()) << menu.error().localizedDescription;
        driver->settle();
        // Guards the next line, since back() on an empty vector is undefined.
        ASSERT_FALSE(c.entries(*detailScreen).empty());
        ASSERT_EQ(c.entries(*detailScreen).back().title, "立即申请");
        ASSERT_TRUE(driver->tap("立即申请").ok());
        driver->settle();
        auto go = driver->findByAccessibilityLabel("继续申请");
        ASSERT_TRUE(go);
        ASSERT_TRUE(driver->tap(*go).ok());
        std::shared_ptr<ApplyReasonViewController> reason;
        ASSERT_TRUE(afterClock([&] {
            // The cast gives null while another controller is on top, so the wait ends once the
            // reason page has been pushed, and `reason` then holds it.
            reason = std::dynamic_pointer_cast<ApplyReasonViewController>(navigation->topViewController());
            return reason != nullptr;
        }, 3));
        afterClock([] { return false; }, 0.5);  // the push comes to rest
        ASSERT_TRUE(driver->tap(*reason->placeHolderTextView()).ok());
        driver->settle();
        ASSERT_TRUE(test::tapKeys(*driver, "bike"));
        ASSERT_TRUE(driver->tap("下一步").ok());
        std::shared_ptr<ReceiverInfoViewController> form;
        ASSERT_TRUE(afterClock([&] {
            form = std::dynamic_pointer_cast<ReceiverInfoViewController>(navigation->topViewController());
            return form != nullptr;
        }, 3));
        afterClock([] { return false; }, 0.5);
        ASSERT_TRUE(driver->tap("填写收件地址").ok());
        std::shared_ptr<ReceiverAddressViewController> book;
        ASSERT_TRUE(afterClock([&] {
            book = std::dynamic_pointer_cast<ReceiverAddressViewController>(navigation->topViewController());
            // Being on top is not enough: the row has to be drawn as well before a finger can
            // choose it.
            return book && driver->findByText("文三路90号");
        }, 3));
        afterClock([] { return false; }, 0.5);
        ASSERT_TRUE(driver->tap("文三路90号").ok());
        driver->settle();
        ASSERT_TRUE(driver->tap(*driving::rightBarControl(*book->navigationItem())).ok());
        // Compared with the very form seen before: the book has to return to it, not put up a new
        // one.
        ASSERT_TRUE(afterClock([&] { return navigation->topViewController() == form; }, 3));
        afterClock([] { return false; }, 0.5);
        EXPECT_EQ(form->destination(), "address");
        // Both counts are taken right before the form is sent, so the +1 checks below cover the
        // application and the return, not the steps that led here.
        const auto loads = api.requestsOfType(ApiType::ShareDetail).size();
        const auto applications = api.requestsOfType(ApiType::ApplyForShare).size();
        ASSERT_TRUE(driver->tap(*driving::rightBarControl(*form->navigationItem())).ok());
        ASSERT_TRUE(afterClock([&] { return driving::topAlert() && driving::topAlert()->message() == "申请成功"; }, 5));
        const auto sent = api.requestsOfType(ApiType::ApplyForShare);
        ASSERT_EQ(sent.size(), applications + 1);
        EXPECT_EQ(sent.back().field("content"), "bike");
        ASSERT_TRUE(driver->tap("好").ok());
        ASSERT_TRUE(afterClock([&] { return navigation->topViewController() == detailScreen; }, 3));
        const auto stamp = c.stamp(*detailScreen);
        // The stamp appears after the reload's answer, not at the moment of the return, hence a
        // wait of its own.
        ASSERT_TRUE(afterClock([&] { return !stamp->isHidden(); }, 5)) << "no stamp: the detail kept its copy";
        // A full second in which a second reload would show itself, before exactly one is
        // demanded.
        afterClock([&] { return false; }, 1);
        EXPECT_EQ(api.requestsOfType(ApiType::ShareDetail).size(), loads + 1) << "one load of the share";
        EXPECT_EQ(stamp->image(), Image::named("FinishSupplyViewBK"));
        EXPECT_TRUE(driver->isVisible(*stamp));
        if (*c.countAfter) {
            EXPECT_TRUE(driver->showsText(c.countAfter));
            EXPECT_FALSE(driver->showsText(c.countBefore));
        }
        // The std::string makes this a comparison of text; two plain char pointers would compare
        // addresses.
        const std::string shotName = std::string("share-detail-applied") + (c.name == std::string("live") ? "" : "-sale");
        shot(shotName);
        // No second application: the menu, where there is one, offers no apply entry.
        if (detailScreen->navigationItem()->rightBarButtonItem()) {
            ASSERT_TRUE(driver->tap(*driving::rightBarControl(*detailScreen->navigationItem())).ok());
            driver->settle();
            // Judged by action and not by title, so an apply entry with other wording is caught
            // too.
            for (const auto& entry : c.entries(*detailScreen)) {
                EXPECT_NE(entry.action, share_detail::Action::Apply) << entry.title;
            }
            // A tap beside the menu closes it.
            ASSERT_TRUE(driver->tapAt(Point{20, 540}).ok());
            driver->settle();
        }
        // Back to the root page without animation, so the next round pushes its detail from the
        // same starting point.
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

// The hint over the window shows once, after the guide pages asked for it;
// a tap takes it away, and it leaves with the screen.
TEST_F(ShareDetail, TheIntroductionShowsOnceAfterTheGuideAndLeavesWithTheScreen) {
    answerDetail({});
    open();
    // These defaults are shared, so the flag is removed first: the first call must find none,
    // whatever was set earlier.
    auto defaults = UserDefaults::standard();
    (void)defaults->removeObjectForKey("newUserFirstLoginKey");
    screen->AddIntroduceAnimation();
    EXPECT_FALSE(screen->introduceView()) << "nothing without the guide's flag";

    (void)defaults->setBool(true, "newUserFirstLoginKey");
    screen->AddIntroduceAnimation();
    ASSERT_TRUE(screen->introduceView());
    // The hint hangs on the window and covers it whole, not on the screen's own view. Popping the
    // screen therefore does not take it along by itself, which the last part of the test looks at.
    EXPECT_EQ(screen->introduceView()->superview(), window.get());
    EXPECT_EQ(screen->introduceView()->frame(), window->bounds());
    // The flag is used up when the hint appears, not when it is tapped away. Once means once per
    // flag: setting it again further down brings the hint back.
    EXPECT_FALSE(defaults->boolForKey("newUserFirstLoginKey"));
    driver->settle();
    shot("share-detail-introduction");
    ASSERT_TRUE(driver->tap(*screen->introduceView()).ok());
    driver->settle();
    EXPECT_FALSE(screen->introduceView());
    screen->AddIntroduceAnimation();
    EXPECT_FALSE(screen->introduceView()) << "at most once";

    // Still over the window when the screen goes: it goes too.
    (void)defaults->setBool(true, "newUserFirstLoginKey");
    screen->AddIntroduceAnimation();
    // A weak pointer, so the test does not keep the hint alive. Afterwards it may be destroyed or
    // merely taken off its superview; either counts as gone.
    std::weak_ptr<View> hint = screen->introduceView();
    navigation->popViewControllerAnimated(false);
    driver->settle();
    // The fixture's own reference has to go as well, or the popped controller would live on and a
    // hint removed at its end would stay up.
    screen.reset();
    ASSERT_TRUE(afterClock([&] { return !hint.lock() || !hint.lock()->superview(); }, 2));
}

}  // namespace
}  // namespace kv
