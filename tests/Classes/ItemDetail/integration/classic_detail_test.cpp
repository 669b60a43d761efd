// The classic one-piece share detail against the loopback service: the
// loaded share with its photos, applicants and flower; a failed load; the
// apply road through the rules (the tips, the bean alert, the card, the
// short wait, the rules asked for again); the owner's cancel and web page;
// the flower and its failures; the share sheet by installed apps; the
// comment bar with the keyboard up and down.
#include <gtest/gtest.h>

#include "../../../support/FingerPulls.h"
#include "../../../support/ShotLayout.h"
#include "../../../support/TypingEnds.h"

#include "itemdetail_support.h"
#include "Activities/CalendarApplication.h"
#include "Activities/PublicWelfareListVC.h"
#include "Addresses/MoreExhibitionDonationsAddressViewController.h"
#include "Items/SuccessfulSharedItemModel.h"
#include "Support/ComplainViewController.h"
#include "Foundation/ComonWebViewController.h"
#include "Foundation/USerDefalut.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Comments/ItemDetailCommentCell.h"
#include "ItemDetail/ApplyReasonViewController.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "ItemDetail/MoreDonationUserListViewController.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Shell/UserModel.h"
#include "device/DeviceInfo.h"
#include "device/WeChatKit.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "ui/AlertController.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/AlertDriving.h"
#include "ui/ActionSheet.h"
#include <algorithm>
#include "ui/PopupContainer.h"

namespace kv {
namespace {

using itemdetail_test::ScriptedAnswer;

// Runs the detail screen of a shared item against scripted service answers and drives it with
// taps, checking the labels, the popups, the pushed screens and the requests sent. A test fills a
// Donation, answer() turns it into the service's reply, and open() pushes the screen and waits for
// its loads; the helpers then work on the screen kept in the fixture. Answers must be scripted
// before the step that asks for them, because the screen loads as it is pushed and again as it
// reappears. Popups, user data and device settings are shared objects, so a test that changes them
// also affects what follows.
class ClassicDetail : public itemdetail_test::DetailFixture {
  protected:
    // The base fixture comes first, since it supplies the api and driver used here. Rules and
    // applicants get standing answers that suit most cases; a test that needs others scripts the
    // same type again before it opens the screen.
    void SetUp() override {
        DetailFixture::SetUp();
        // The share sheet test starts from a sheet without app tiles and then turns single apps
        // on, so it depends on this clean start.
        withoutSocialApps();
        // The civility notice of this version was seen already.
        (void)UserDefaults::standard()->setBool(true, CommentBaseVC::rulesShownKey());
        api.answer(ApiType::SystemArguments, ScriptedAnswer::envelope(rules()));
        api.answer(ApiType::Applicants, applicantPage(Value::array({applicant("4101", "李雷")})));
    }
    // The popup container is one shared object and may still hold this screen's card after a test
    // that stopped early. It is closed first, then the screen is let go, and only then does the
    // base take down what the screen stood on.
    void TearDown() override {
        if (PopupContainer::shared()->isShowing()) PopupContainer::shared()->hide(false);
        screen.reset();
        DetailFixture::TearDown();
    }

    // The defaults describe the plain case: the share belongs to 10002 while the signed-in member
    // is 10001, nothing is applied for yet, credit 80 lies above the rule limits, and a flower may
    // be sent. A test changes only the fields its case turns on. The numbers are strings because
    // the answer carries them that way.
    struct Donation {
        std::string id = "2001";
        std::string owner = "10002";
        std::string state = "1";
        std::string appState = "0";
        std::string reqNum = "1";
        std::string maxAppCount = "3";
        std::string reputation = "80";
        std::string today = "0";
        std::string canSendFlower = "1";
        std::string alreadySendFlower = "0";
        std::string donationCount = "1";
        std::string reqPutUrl;
        Value receivers = Value::array();
        std::size_t photos = 2;
    };
    static Value answer(const Donation& d) {
        Value photos = Value::array();
        // Photos are numbered from 1, so share 2001 with two photos gives 2001_1.png and
        // 2001_2.png. With zero photos the loop adds nothing and imgs stays an empty array.
        for (std::size_t i = 1; i <= d.photos; ++i) photos.append("pictures/items/" + d.id + "_" + std::to_string(i) + ".png");
        // The title holds angle brackets on purpose: labels must show them as they are, while the
        // markup on the cards must carry them escaped. The template id holds a slash for the same
        // kind of check in the web address. The owner's name follows his id, 小林 for 10001 and 阿梅
        // for anybody else.
        return Value::dictionary(
            {{"donationInfo", Value::dictionary({{"id", d.id},
                                                 {"title", "九成新<儿童>自行车"},
                                                 {"story", "孩子长大了，送给需要的小朋友。"},
                                                 {"state", d.state},
                                                 {"imgs", photos},
                                                 {"maxAppCount", d.maxAppCount},
                                                 {"detailAddress", Value::dictionary({{"cityName", "上海市"}})}})},
             {"donationAction", Value::dictionary({{"req_num", d.reqNum},
                                                   {"isPraise", "0"},
                                                   {"praiseNum", "8"},
                                                   {"reqPutUrl", d.reqPutUrl},
                                                   {"userAppCountOneDay", d.today},
                                                   {"reputation", d.reputation},
                                                   {"appState", d.appState},
                                                   {"isRelation", "0"},
                                                   {"canSendFlower", d.canSendFlower},
                                                   {"alreadySendFlower", d.alreadySendFlower},
                                                   {"donationCount", d.donationCount},
                                                   {"appSuccessNum", "0"},
                                                   {"viewDonator", "1"},
                                                   {"templateId", "t/1"},
                                                   {"reqRedirectStatus", "1"}})},
             {"userInfo", Value::dictionary({{"userid", d.owner}, {"true_name", d.owner == "10001" ? "小林" : "阿梅"}})},
             {"applicationInfos", d.receivers}});
    }
    // With these numbers credit under 20 cannot apply at all, credit under 60 stops at 3
    // applications a day, and other members are warned from the 10th on that going on costs 2
    // beans. ApplyingFollowsTheRules checks values on and around these limits, so changing one
    // here changes its expected results.
    static Value rules() {
        return Value::dictionary({{"lowRPInSC", Value::dictionary({{"limitApplyTimes", "3"},
                                                                   {"lowRP", "60"},
                                                                   {"lowRPCannotLE", "20"},
                                                                   {"maxApplyOneDay", "10"},
                                                                   {"beanForMaxApply", "2"}})}});
    }
    // The type parameter lets the same steps serve the multi-piece screen; the result keeps the
    // exact type while the fixture keeps a base pointer. It works only for answers that load well,
    // because it waits for the title and for the finished flag; tests of failing or held answers
    // push the screen themselves.
    template <class Screen = DonationDetailViewController>
    std::shared_ptr<Screen> open(const Donation& d) {
        // Scripted before the push, which sets off the load. A later open in the same test
        // replaces the answer for the new share.
        api.answer(ApiType::DonationDetail, ScriptedAnswer::envelope(answer(d)));
        auto share = DonationModel::init();
        share->itemLocalID = d.id;
        auto shown = Screen::initWithItemModel(share);
        // Kept before the push so that share(), cardShown() and the card helpers speak of this
        // screen; after a second open they speak of the newer one.
        screen = shown;
        push(shown);
        EXPECT_TRUE(until([&] { return shown->isrequestFinist() && shown->titleLabel->text() == "九成新<儿童>自行车"; }));
        // On a second open in one test an earlier applicants request already satisfies this, so
        // settleLoads() has to do the waiting for the answers still under way.
        EXPECT_TRUE(until([&] { return !api.requestsOfType(ApiType::Applicants).empty(); }));
        settleLoads();
        return shown;
    }
    // Lets outstanding answers arrive before the layout settles; the other way round, a late
    // answer could still change the screen after the test has begun to look at it.
    void settleLoads() {
        EXPECT_TRUE(test::waitForAnswers(api));
        driver->settle();
    }
    // Reads through the current screen, so it may be called only after open() or another step that
    // has set it.
    DonationModel& share() { return *screen->donation(); }
    // The bar with the keyboard up, once its parts have moved.
    bool typing(DonationDetailViewController& shown) {
        // The hide button shows only while the bar is in its typing form, so it serves as the sign
        // that the bar has changed over. The caller has to check the result, which is false when
        // the button has not appeared in time.
        return afterClock([&] { return !shown.dismissKeyboardButton->isHidden(); }, 2);
    }
    // Taps the card's continue button as a finger would.
    void continueOnCard() {
        // Takes the first button among the card's parts and stops there. An ASSERT or FAIL in a
        // helper leaves only the helper, not the calling test, so callers still check where the
        // tap led.
        for (const auto& part : screen->confirmView()->subviews()) {
            if (auto go = std::dynamic_pointer_cast<Button>(part)) {
                ASSERT_TRUE(driver->tap(*go).ok());
                return;
            }
        }
        FAIL() << "the card has no button";
    }
    // Returns the first markup label's source text, which is why callers look for escaped forms
    // such as &lt; in it. Without a label the result is empty and a search in it finds nothing.
    std::string cardText() {
        for (const auto& part : screen->confirmView()->subviews())
            if (auto text = std::dynamic_pointer_cast<MarkupLabel>(part)) return text->text();
        return "";
    }
    // The bar's back button, naming the detail, brings the member back to it,
    // and the detail loads again as it appears.
    void backTo(const ViewController& shown, std::size_t loadsBefore) {
        // The condition never holds, so the full half second passes and a running push can finish
        // before the bar is tapped. The same idiom stands for a plain pause elsewhere in these
        // tests.
        afterClock([] { return false; }, 0.5);
        const auto back = driver->tap(shown.title());
        ASSERT_TRUE(back.ok()) << back.error().localizedDescription;
        ASSERT_TRUE(afterClock([&] { return navigation->topViewController().get() == &shown; }, 2));
        // loadsBefore is the number of detail requests recorded before the return. The count has
        // to exceed it, so an older request cannot pass for the reload; with 1 before, the second
        // request ends the wait.
        ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::DonationDetail).size() > loadsBefore; }));
        settleLoads();
    }
    // A finger taps the bar's "分享" and the sheet comes up.
    void openShareSheet(DonationDetailViewController& shown) {
        // The pause after the tap lets the sheet finish coming up, so that callers can press its
        // buttons or picture it at once.
        const auto tapped = driver->tap(*shown.shareToButton);
        ASSERT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
        afterClock([] { return false; }, 0.5);
    }
    // An open popup alone does not prove the apply card, because the flower card uses the same
    // container. The content is therefore compared with this screen's own confirm view.
    bool cardShown() { return PopupContainer::shared()->isShowing() && PopupContainer::shared()->contentView() == screen->confirmView(); }

    std::shared_ptr<DonationDetailViewController> screen;
};

// The default share checks how the answer reaches the screen: req_num 1 becomes \"1人申请\" on the
// bar, two image paths become two photo views, and another member's open share offers \"立即申请\".
// The trip to the applicant list then shows which requests repeat on return.
TEST_F(ClassicDetail, ShowsTheLoadedShareWithPhotosApplicantsAndFlower) {
    auto shown = open({});
    const auto sent = api.requestsOfType(ApiType::DonationDetail);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].field("id"), "2001");
    EXPECT_EQ(api.requestsOfType(ApiType::Applicants)[0].field("pageSize"), "20");
    // Exactly one request for the rules, since the first answer was usable. The same count after
    // the return shows that loaded rules are kept while the detail itself is fetched again.
    EXPECT_EQ(api.requestsOfType(ApiType::SystemArguments).size(), 1u);
    EXPECT_EQ(api.requestsOfType(ApiType::SystemArguments)[0].field("type"), "RP");
    EXPECT_EQ(shown->rightBarButton->titleForState(ControlState::Normal).value_or(""), "1人申请");
    EXPECT_EQ(shown->actionButton->titleForState(ControlState::Normal).value_or(""), "立即申请");
    EXPECT_TRUE(shown->actionButton->isEnabled());
    EXPECT_EQ(shown->photoStrip()->imageViews.size(), 2u);
    EXPECT_FALSE(shown->photoStrip()->pageControl()->isHidden());
    EXPECT_FALSE(shown->sendFlowersButton->isHidden());
    EXPECT_TRUE(shown->sendFlowersButton->isEnabled());
    EXPECT_TRUE(driver->showsText("九成新<儿童>自行车"));
    EXPECT_TRUE(driver->showsText("阿梅"));
    shot("classic-share-detail");
    // Back from the applicant list the bar's button opens, everything loads again; the rules stay.
    ASSERT_TRUE(driver->tap(*shown->rightBarButton).ok());
    ASSERT_TRUE(afterClock([&] { return navigation->topViewController()->className() == "MoreDonationUserListViewController"; }, 2));
    // One detail request has been made by now, so the helper waits for the second.
    backTo(*shown, 1);
    EXPECT_EQ(api.requestsOfType(ApiType::DonationDetail).size(), 2u);
    EXPECT_EQ(api.requestsOfType(ApiType::SystemArguments).size(), 1u);
}

// The strip holds a view even without photos: 0 photos give one view with the default logo and
// scrolling off, 1 gives one view that scrolls, and 3 give three views with the page control in
// place. That is why the expected count is max(photos, 1).
TEST_F(ClassicDetail, PhotoStripByNumberOfPhotos) {
    for (std::size_t photos : {0u, 1u, 3u}) {
        Donation d;
        d.photos = photos;
        auto shown = open(d);
        const auto& strip = *shown->photoStrip();
        EXPECT_EQ(strip.imageViews.size(), std::max<std::size_t>(photos, 1)) << photos;
        EXPECT_EQ(strip.imagesScrollView->isScrollEnabled(), photos > 0) << photos;
        if (photos == 0) {
            EXPECT_EQ(strip.imageViews[0]->image(), Image::named("logo_default_share"));
        }
        if (photos > 1) {
            EXPECT_NE(shown->photoStrip()->pageControl()->superview(), nullptr);
        }
        // Each round leaves the detail before the next opens, so the navigation stack always
        // starts from the root.
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

// Four different failures have to end alike: the same alert, and a return to the home screen once
// it is confirmed. The screen is pushed directly because open() would wait for a title that never
// comes.
TEST_F(ClassicDetail, AFailedLoadShowsTheServerAlertAndLeaves) {
    const std::optional<ScriptedAnswer> failures[] = {ScriptedAnswer::envelope(Value::dictionary(), 0, "分享不存在"),
                                                      ScriptedAnswer::drop(), ScriptedAnswer::truncatedJson(),
                                                      std::nullopt};  // no member: the record refuses
    for (const auto& failure : failures) {
        if (failure) {
            api.answer(ApiType::DonationDetail, *failure);
        } else {
            // Clearing the user id makes the request fail before any answer counts. The id is not
            // set again within the loop, so this case has to stay last.
            UserModel::sharedUser()->setUserId(std::nullopt);
        }
        auto share = DonationModel::init();
        share->itemLocalID = "2001";
        push(DonationDetailViewController::initWithItemModel(share));
        ASSERT_TRUE(until([&] { return driver->showsText("服务器异常"); }));
        ASSERT_TRUE(driver->tap("好").ok());
        ASSERT_TRUE(afterClock([&] { return navigation->topViewController() == home; }, 2));
    }
}

// Each case opens a fresh share and taps apply once; what appears tells which rule was met first.
// Only credit and today's count differ between the cases, the rules stay as scripted in SetUp.
TEST_F(ClassicDetail, ApplyingFollowsTheRules) {
    struct Case {
        std::string reputation, today;
        std::string shows;  // a tip, the bean alert's title, or "card"
    };
    // Credit 10 is under 20, so the count does not matter. Credit 50 is under 60 and has used its
    // 3 for the day. Credit 80 is over 60 and has reached 10, which brings the bean alert. Credit
    // 60 with 30 applications pins the border, where neither daily rule applies, and credit 80
    // with 2 is the ordinary way to the card.
    const Case cases[] = {
        {"10", "0", "亲，信用达到20才能够申请此物品哦"},
        {"50", "3", "您已经达到今天的申请上限，请明天在申请"},
        {"80", "10", "拒收提醒"},
        {"60", "30", "card"},  // credit equal to lowRP: neither daily rule
        {"80", "2", "card"},
    };
    for (const Case& c : cases) {
        Donation d;
        d.reputation = c.reputation;
        d.today = c.today;
        auto shown = open(d);
        ASSERT_TRUE(driver->tap(*shown->actionButton).ok());
        driver->settle();
        if (c.shows == "card") {
            EXPECT_TRUE(cardShown()) << c.reputation;
            PopupContainer::shared()->hide(false);
        } else {
            EXPECT_TRUE(driver->showsText(c.shows)) << c.reputation << " " << c.shows;
            EXPECT_FALSE(cardShown());
        }
        // Accepting the bean cost leads straight to the reason screen, without the card in
        // between. The 2 in the message is beanForMaxApply from the rules.
        if (c.shows == "拒收提醒") {
            EXPECT_TRUE(driver->showsText("亲，您今天的申请次数已经用完，继续申请将扣除2分享豆哦"));
            ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
            ASSERT_TRUE(until([&] { return dynamic_cast<ApplyReasonViewController*>(navigation->topViewController().get()); }));
        }
        afterClock([] { return false; }, 2);  // tips go
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

// The card stands between the tap and the reason screen. Its text is read as markup source, so the
// title is expected with its brackets escaped; unescaped they could be taken for a tag and vanish
// from the line.
TEST_F(ClassicDetail, TheCardGoesOnToTheReason) {
    auto shown = open({});
    ASSERT_TRUE(driver->tap(*shown->actionButton).ok());
    driver->settle();
    ASSERT_TRUE(cardShown());
    EXPECT_NE(cardText().find("申请该物品可能会产生"), std::string::npos);
    EXPECT_NE(cardText().find("九成新&lt;儿童&gt;自行车"), std::string::npos) << "the title escaped in markup";
    afterClock([] { return false; }, 0.5);
    shot("classic-apply-card");
    continueOnCard();
    ASSERT_TRUE(until([&] { return dynamic_cast<ApplyReasonViewController*>(navigation->topViewController().get()); }));
    // The container is shared by the whole app, so a card left open would cover the reason screen
    // that has just been pushed.
    EXPECT_FALSE(PopupContainer::shared()->isShowing());
}

TEST_F(ClassicDetail, ATapWaitsAMomentForRulesOnTheWay) {
    // The rules are held on the way until the tap came; the wait runs on the manual clock.
    api.answer(ApiType::DonationDetail, ScriptedAnswer::envelope(answer({})));
    for (const bool waitRunsOut : {false, true}) {
        // Each round needs a new gate, because the one before has been opened. The gate keeps the
        // rules answer back while the detail answer comes through, which gives a screen with its
        // title but without its rules.
        auto onTheWay = std::make_shared<test::AnswerGate>();
        api.answer(ApiType::SystemArguments, ScriptedAnswer::envelope(rules()).heldBy(onTheWay));
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
        // A new record and a new screen each round, so the second round cannot profit from rules
        // that the first has received. open() does not fit here, as it waits for the very flag
        // that has to be unset.
        auto record = DonationModel::init();
        record->itemLocalID = "2001";
        screen = DonationDetailViewController::initWithItemModel(record);
        push(screen);
        ASSERT_TRUE(until([&] { return screen->titleLabel->text() == "九成新<儿童>自行车"; }));
        // Guards the set-up: if the rules were already there, the tap would bring the card at once
        // and the test would say nothing about waiting.
        ASSERT_FALSE(screen->isrequestFinist());
        ASSERT_TRUE(driver->tap(*screen->actionButton).ok());
        // Only the second round moves the clock, by 0.25 s, which takes it past the wait. In the
        // first round the clock stands still, so the answer falls within the wait however long it
        // really takes.
        if (waitRunsOut) RunLoop::main().advance(0.25);
        onTheWay->open();
        ASSERT_TRUE(until([&] { return screen->isrequestFinist(); }));
        // Within the wait the tap goes on when they land; after it the tap counted for nothing.
        EXPECT_EQ(cardShown(), !waitRunsOut);
        PopupContainer::shared()->hide(false);
    }
    // This is the screen of the second round, whose rules came after the wait had ended. The lost
    // tap must leave nothing behind that blocks a new one.
    ASSERT_TRUE(driver->tap(*screen->actionButton).ok());
    driver->settle();
    EXPECT_TRUE(cardShown()) << "the next tap works";
}

// The request count tells the story: opening makes 2, the first and one repeat; the failed tap
// makes it 3; the next tap asks again and gets the rules. A refusal therefore never sticks, and a
// member can get on by tapping later.
TEST_F(ClassicDetail, MissingRulesAreAskedForAgainElseATip) {
    api.answer(ApiType::SystemArguments, ScriptedAnswer::envelope(Value::dictionary(), 0, "系统繁忙"));
    auto shown = open({});
    EXPECT_EQ(api.requestsOfType(ApiType::SystemArguments).size(), 2u) << "asked once more at once";
    EXPECT_FALSE(shown->systemModel());
    // A tap asks again; still nothing: a tip, no bean alert without a count.
    ASSERT_TRUE(driver->tap(*shown->actionButton).ok());
    ASSERT_TRUE(driver->waitForText("暂时无法获取申请规则，请稍后再试"));
    // Exactly one more request for the tap. The immediate repeat seen on opening does not happen
    // here.
    EXPECT_EQ(api.requestsOfType(ApiType::SystemArguments).size(), 3u);
    EXPECT_FALSE(driver->showsText("拒收提醒"));
    EXPECT_FALSE(cardShown());
    // The next tap's request answers: the rules count.
    api.answer(ApiType::SystemArguments, ScriptedAnswer::envelope(rules()));
    afterClock([] { return false; }, 2);
    ASSERT_TRUE(driver->tap(*shown->actionButton).ok());
    ASSERT_TRUE(until([&] { return cardShown(); }));
}

// Two signs lead to \"已经申请\". First the server's state alone: the list names only 李雷, yet appState
// 1 disables the button, with 25 applications of 30 so that a full share is not the cause. Then
// the list alone: appState is 0, but the listed applicant is the member himself.
TEST_F(ClassicDetail, AppliedByTheServersStateBeyondTheListedApplicants) {
    Donation d;
    d.appState = "1";
    d.reqNum = "25";
    d.maxAppCount = "30";
    auto shown = open(d);
    EXPECT_EQ(shown->actionButton->titleForState(ControlState::Normal).value_or(""), "已经申请");
    EXPECT_FALSE(shown->actionButton->isEnabled());
    // Listed among the first page while the server still says nothing pending.
    navigation->popToRootViewControllerAnimated(false);
    api.answer(ApiType::Applicants, applicantPage(Value::array({applicant("4101", "小林")})));
    d.appState = "0";
    auto again = open(d);
    // open() has moved the fixture on to the new screen, so share() is the second share. The
    // applicant gets the member's own id 10001 by hand, and reloadData() then works out the button
    // anew from the list.
    share().requests.front()->itemOwner->setUserId(std::string("10001"));
    again->reloadData();
    EXPECT_EQ(again->actionButton->titleForState(ControlState::Normal).value_or(""), "已经申请");
}

// Two roads lead to the same page: the owner's own share in state 8, and an applicant whose
// appState is 4. Both addresses carry the signed-in member's id 10001, not the share owner's.
TEST_F(ClassicDetail, CompletingDetailsOpensTheWebPageWithEachValueEncoded) {
    // The ticket holds characters that have a meaning in a query. Encoded on its own, \"a&b=c d\"
    // becomes a%26b%3Dc%20d, and the template id t/1 becomes t%2F1; left raw, the & would end the
    // ticket and start another parameter.
    UserModel::sharedUser()->setTicket(std::string("a&b=c d"));
    struct Case {
        std::string owner, state, appState;
    };
    for (const Case& c : {Case{"10001", "8", "0"}, Case{"10002", "1", "4"}}) {
        Donation d;
        d.owner = c.owner;
        d.state = c.state;
        d.appState = c.appState;
        d.reqPutUrl = "http://x/y";
        auto shown = open(d);
        EXPECT_EQ(shown->actionButton->titleForState(ControlState::Normal).value_or(""), "资料待完善");
        ASSERT_TRUE(driver->tap(*shown->actionButton).ok());
        ASSERT_TRUE(until([&] { return dynamic_cast<ActivitysReleaseToHtmlVC*>(navigation->topViewController().get()); }));
        auto page = std::dynamic_pointer_cast<ActivitysReleaseToHtmlVC>(navigation->topViewController());
        EXPECT_EQ(page->urlstr, "http://x/y?shareId=2001&templateId=t%2F1&userid=10001&ticket=a%26b%3Dc%20d") << c.owner;
        EXPECT_EQ(api.requestsOfType(ApiType::SystemArguments).size(), 1u);
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
        // Requests pile up over a test, so the records are emptied here to let the count of one
        // rules request hold for the second case too.
        api.clearRecords();
    }
}

// The signed-in member owns this share, so the same action button offers to cancel it. Every case
// sends the request; only an accepted one loads the detail again, while a refusal, a lost
// connection and an unreadable answer end in the same failure text.
TEST_F(ClassicDetail, TheOwnerCancelsAfterConfirming) {
    struct Case {
        std::string name;
        ScriptedAnswer answer;
        std::string says;
    };
    const Case cases[] = {
        {"success", ScriptedAnswer::envelope(), "成功取消分享"},
        {"refused", ScriptedAnswer::envelope(Value::dictionary(), 0, "不能取消"), "取消分享失败"},
        {"no connection", ScriptedAnswer::drop(), "取消分享失败"},
        {"unparsable", ScriptedAnswer::truncatedJson(), "取消分享失败"},
    };
    for (const Case& c : cases) {
        Donation d;
        d.owner = "10001";
        auto shown = open(d);
        EXPECT_EQ(shown->actionButton->titleForState(ControlState::Normal).value_or(""), "取消分享");
        api.answer(ApiType::CancelItem, c.answer);
        // Taken after open() and before the tap, so only a reload caused by the cancelling can
        // raise it.
        const std::size_t loads = api.requestsOfType(ApiType::DonationDetail).size();
        ASSERT_TRUE(driver->tap(*shown->actionButton).ok());
        driver->settle();
        ASSERT_TRUE(driver->showsText("确定取消本次分享吗？\n取消分享将减少您的信用积分值\n取消后不能恢复")) << c.name;
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        ASSERT_TRUE(until([&] { return driver->showsText(c.says); })) << c.name;
        const auto sent = api.requestsOfType(ApiType::CancelItem);
        ASSERT_FALSE(sent.empty());
        // The last record is the one to read, because the requests of the earlier cases are still
        // in the list.
        EXPECT_EQ(sent.back().field("id"), "2001");
        EXPECT_EQ(sent.back().field("state"), "3");
        if (c.name == "success") {
            EXPECT_TRUE(until([&] { return api.requestsOfType(ApiType::DonationDetail).size() > loads; }));
        } else {
            EXPECT_EQ(api.requestsOfType(ApiType::DonationDetail).size(), loads) << c.name;
        }
        ASSERT_TRUE(driving::pressAlertButton(*driver, "好").ok());
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

// The button is disabled from the tap until the outcome is known, so a second tap cannot send
// another flower. A failure enables it again after the alert, a success leaves it disabled with
// the label \"已送\".
TEST_F(ClassicDetail, AFlowerGoesOnceAndAFailureTellsTheServersReason) {
    struct Case {
        std::string name;
        ScriptedAnswer answer;
        std::string says;
    };
    const Case failures[] = {
        {"refused", ScriptedAnswer::envelope(Value::dictionary(), 0, "今天的小红花已经送完了"), "今天的小红花已经送完了"},
        {"no connection", ScriptedAnswer::drop(), ""},
        {"unparsable", ScriptedAnswer::truncatedJson(), ""},
    };
    for (const Case& c : failures) {
        auto shown = open({});
        api.answer(ApiType::GiveFlower, c.answer);
        ASSERT_TRUE(driver->tap(*shown->sendFlowersButton).ok());
        EXPECT_FALSE(shown->sendFlowersButton->isEnabled());
        ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; })) << c.name;
        auto alert = driving::topAlert();
        EXPECT_EQ(alert->title(), "提示");
        // An empty text means that the server gave no reason to repeat. For those cases only the
        // title is fixed, along with the ban on one particular message that would name a wrong
        // cause.
        if (!c.says.empty()) {
            EXPECT_EQ(alert->message(), c.says);
        }
        EXPECT_NE(alert->message(), "您还没得到该分享") << c.name;
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        driver->settle();
        EXPECT_TRUE(shown->sendFlowersButton->isEnabled()) << c.name;
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
    auto shown = open({});
    api.answer(ApiType::GiveFlower, ScriptedAnswer::envelope());
    ASSERT_TRUE(driver->tap(*shown->sendFlowersButton).ok());
    ASSERT_TRUE(until([&] { return PopupContainer::shared()->isShowing(); }));
    const auto sent = api.requestsOfType(ApiType::GiveFlower);
    // Three failed attempts and this one make four; a request sent twice by one tap would show
    // here.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent.back().field("key"), "2001");
    EXPECT_EQ(sent.back().field("amount"), "1");
    EXPECT_EQ(sent.back().field("type"), "SHA");
    EXPECT_EQ(PopupContainer::shared()->contentView(), shown->sendFlowersView());
    EXPECT_TRUE(driver->showsText("成功送出小红花一朵"));
    shot("classic-flower-card");
    EXPECT_EQ(shown->sendFlowersLabel->text(), "已送");
    EXPECT_FALSE(shown->sendFlowersButton->isEnabled());
    ASSERT_TRUE(driver->tap("确定").ok());
    ASSERT_TRUE(afterClock([] { return !PopupContainer::shared()->isShowing(); }, 2));
}

// The sheet is opened several times on one screen to show that its tiles follow the installed apps
// at that moment, while follow, report and cancel are there from the start.
TEST_F(ClassicDetail, TheShareSheetOffersTheInstalledTargetsInFixedOrder) {
    auto shown = open({});
    // The icon sheet of this system version: no tiles without apps, follow and report beside cancel.
    openShareSheet(*shown);
    auto sheet = driving::topSheet();
    ASSERT_TRUE(sheet);
    auto titles = driving::sheetButtonTitles(*sheet);
    // Only the set of buttons matters for this first sheet, so the titles are sorted before they
    // are compared. The app targets further down are compared unsorted, because their order is the
    // point.
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"举报", "关注", "取消"}));
    EXPECT_TRUE(shown->shareTargets().empty());
    ASSERT_TRUE(driving::pressSheetButton(*driver, "取消").ok());
    afterClock([] { return false; }, 0.5);

    // Two apps give three targets, since QQ brings both friends and its zone. WeChat is still not
    // installed and adds none.
    QQKit::shared()->setQQInstalled(true);
    WeiboKit::shared()->setWeiboAppInstalled(true);
    titles.clear();
    for (const auto& target : shown->shareTargets()) titles.push_back(target.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"微博", "QQ好友", "QQ空间"}));
    openShareSheet(*shown);
    shot("classic-share-sheet");
    ASSERT_TRUE(driver->tap("微博").ok());
    afterClock([] { return false; }, 0.5);
    // Picking a tile notes what is being shared, as type and id, in the shared defaults and in the
    // user info.
    EXPECT_EQ(USerDefalut::shareInstance()->shareBeansType().stringValue(), "SHA");
    EXPECT_EQ(USerDefalut::shareInstance()->beansTypeId().stringValue(), "2001");
    EXPECT_EQ(CUserInfoDTO::instance()->getShareDic()["type"].stringValue(), "SHA");
    ASSERT_TRUE(shown->shareV);
    // Kept to compare identity, not looks: a second pick has to find the very same share bar
    // object and not build another.
    auto bar = shown->shareV;
    openShareSheet(*shown);
    ASSERT_TRUE(driver->tap("微博").ok());
    afterClock([] { return false; }, 0.5);
    EXPECT_EQ(shown->shareV, bar) << "the same share bar serves again";
    openShareSheet(*shown);
    ASSERT_TRUE(driving::pressSheetButton(*driver, "关注").ok());
    ASSERT_TRUE(until([&] { return !api.requestsOfType(ApiType::FocusItem).empty(); }));
    afterClock([] { return false; }, 0.5);
    openShareSheet(*shown);
    ASSERT_TRUE(driving::pressSheetButton(*driver, "举报").ok());
    ASSERT_TRUE(until([&] { return dynamic_cast<ComplainViewController*>(navigation->topViewController().get()); }));
    auto form = std::dynamic_pointer_cast<ComplainViewController>(navigation->topViewController());
    // A report from the sheet concerns the whole share, so the form gets the type DONATION and the
    // share's id. A picture report, tested further down, uses another index.
    EXPECT_EQ(form->index, ComplainViewController::kContentIndex);
    EXPECT_EQ(form->type, "DONATION");
    EXPECT_EQ(form->key, "2001");
}

// From system version 8 on the share sheet is an alert with a caption over the
// tiles: "分享给" on the one-piece detail, "分享到" on the multi-piece one.
TEST_F(ClassicDetail, TheSheetOfANewerSystemCarriesTheScreensCaption) {
    // The device info is shared, so the old version is kept as a copy and put back at the end. The
    // version is changed before either screen opens its sheet, as it decides which kind of sheet
    // appears.
    const std::string version = DeviceInfo::current().systemVersion;
    DeviceInfo::current().systemVersion = "8.1";
    WeChatKit::shared()->setWXAppInstalled(true);
    // Takes the common base class, so the same steps serve both detail screens and only the
    // caption differs.
    const auto look = [&](ItemDetailViewController& shown, const std::string& caption) {
        ASSERT_TRUE(driver->tap(*shown.shareToButton).ok());
        ASSERT_TRUE(afterClock([&] { return driving::topAlertController() != nullptr; }, 2)) << caption;
        EXPECT_TRUE(driver->showsText(caption));
        EXPECT_TRUE(driver->showsText("朋友圈"));
        driver->settle();  // pictured once the sheet stands
        shot("classic-share-sheet-" + caption);
        // Dismissed without a choice, then waited for, so the second screen's alert cannot be
        // mistaken for the first.
        shown.dismissViewControllerAnimated(false);
        ASSERT_TRUE(afterClock([&] { return driving::topAlertController() == nullptr; }, 2));
    };
    look(*open<DonationDetailViewController>({}), "分享给");
    navigation->popToRootViewControllerAnimated(false);
    look(*open<MoreDonationDetailViewController>({}), "分享到");
    DeviceInfo::current().systemVersion = version;
}

// The bar has two forms. At rest its left part lies off the screen at a negative x and the share
// and flower buttons show; while typing the left part stands at x 0 and those buttons give way to
// send and hide.
TEST_F(ClassicDetail, TheCommentBarChangesWithTheKeyboard) {
    auto shown = open({});
    EXPECT_TRUE(shown->sendMessageBtn()->isHidden());
    EXPECT_FALSE(shown->shareToButton->isHidden());
    EXPECT_LT(shown->messageBarLeftView->frame().origin.x, 0);
    ASSERT_TRUE(driver->tap(*shown->reviewButton).ok());
    ASSERT_TRUE(typing(*shown));
    EXPECT_EQ(shown->messageBarLeftView->frame().origin.x, 0);
    EXPECT_TRUE(shown->shareToButton->isHidden());
    EXPECT_TRUE(shown->sendFlowersButton->isHidden());
    EXPECT_FALSE(shown->dismissKeyboardButton->isHidden());
    for (const char* text : {"九成新<儿童>自行车", "阿梅"})
        test::layoutNote("classic-comment-typing", text, test::kBarOverRowsWhileTyping);
    shot("classic-comment-typing");
    ASSERT_TRUE(driving::typeText("写了一半").ok());
    ASSERT_TRUE(driver->tap(*shown->dismissKeyboardButton).ok());
    ASSERT_TRUE(afterClock([&] { return shown->sendMessageBtn()->isHidden(); }, 2));
    EXPECT_FALSE(shown->shareToButton->isHidden());
    EXPECT_FALSE(shown->sendFlowersButton->isHidden()) << "the flower as the share allows";
    // Hiding the keyboard by the button gives up the text, unlike a failed sending, which keeps
    // it.
    EXPECT_EQ(shown->messageTextView()->text(), "") << "an unsent comment is dropped";
    EXPECT_LT(shown->messageBarLeftView->frame().origin.x, 0);
}

// The bar's 收起 ends the typing, and so does a touch on the page above the
// bar (on the photo, which opens nothing while the keys are up) or on the bar
// beside the field: the keys go, the unsent comment with them, and 评论, which
// lay under the keys, takes the bar back on the member's next tap.
TEST_F(ClassicDetail, TheBarsHideKeyOrATouchOnThePageEndsTypingAndTheCommentTileTakesTheNextTap) {
    // Lives outside the lambdas, which hold it by reference: reach assigns a new screen for each
    // row, and bar, tile and besideField then find the current one when they are called.
    std::shared_ptr<DonationDetailViewController> shown;
    auto reach = [&](Driver&) {
        shown = open({});
        ASSERT_TRUE(driver->tap(*shown->reviewButton).ok());
        ASSERT_TRUE(typing(*shown));
    };
    // The message view is a wrapper; the inner text view is what takes the focus, so the rows have
    // to watch that one.
    auto bar = [&](Driver&) -> std::shared_ptr<View> { return shown->messageTextView()->internalTextView(); };
    auto tile = [&](Driver&) -> std::shared_ptr<View> { return shown->reviewButton; };
    // The middle of the photo strip, above the bar and the keys.
    const Point onPhoto{160, 150};
    // The bar's strip under the field.
    auto besideField = [&](Driver&) {
        // Worked out when the touch is due and not beforehand, since the bar moves with the
        // keyboard. Both rectangles are converted to the same outer coordinates, and the point
        // lies halfway between their lower edges: a field ending at 300 in a bar ending at 320
        // gives y 310.
        const auto& field = *shown->messageTextView();
        const auto& bottom = *shown->sendMessageView();
        const Rect f = field.convertRectTo(field.bounds(), nullptr);
        const Rect b = bottom.convertRectTo(bottom.bounds(), nullptr);
        return Point{f.midX(), (f.maxY() + b.maxY()) / 2};
    };
    // All three rows start and end alike and differ only in how typing stops: by the titled
    // button, at a fixed point on the page, or at a point worked out at that moment. In the last
    // row the empty Point is only a filler for besideField.
    const std::vector<test::TypingEndRow> rows = {
        {"itemdetail-classic-bar-hide", reach, bar, "hao", test::TypingEndWay::Titled, Point{}, {}, "收起", tile,
         test::acts::focuses(bar), false},
        {"itemdetail-classic-page-touch", reach, bar, "hao", test::TypingEndWay::TouchAt, onPhoto, {}, "", tile,
         test::acts::focuses(bar), false},
        {"itemdetail-classic-bar-beside", reach, bar, "hao", test::TypingEndWay::TouchAt, Point{}, besideField, "",
         tile, test::acts::focuses(bar), false},
    };
    for (const char* row :
         {"itemdetail-classic-bar-hide", "itemdetail-classic-page-touch", "itemdetail-classic-bar-beside"})
        for (const char* text : {"九成新<儿童>自行车", "阿梅"})
            test::layoutNote(std::string(row) + "-typing", text, test::kBarOverRowsWhileTyping);
    // The check after each row looks for a pushed or presented screen, which a touch on the photo
    // could have opened. Then it goes back to the root, because reach pushes a new detail for the
    // next row.
    test::expectEachRowEndsTyping(*driver, rows, [&] {
        EXPECT_TRUE(navigation->topViewController() == shown && !shown->presentedViewController())
            << "the touch opened nothing";
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    });
    EXPECT_TRUE(api.requestsOfType(ApiType::PostComment).empty()) << "neither way sends the comment";
}

// Sending locks the bar until the login check has answered. When the answer is no, the field and
// the send button have to become usable again, and no comment request may have gone out.
TEST_F(ClassicDetail, ARefusedLoginGateGivesTheBarBack) {
    auto shown = open({});
    ASSERT_TRUE(driver->tap(*shown->reviewButton).ok());
    ASSERT_TRUE(typing(*shown));
    ASSERT_TRUE(driving::typeText("想要").ok());
    // No ticket, and no login screen can come up here: the gate answers no.
    UserModel::sharedUser()->setTicket(std::nullopt);
    ASSERT_TRUE(driver->tap(*shown->sendMessageBtn()).ok());
    ASSERT_TRUE(afterClock([&] { return shown->messageTextView()->isEditable(); }, 2));
    EXPECT_TRUE(shown->sendMessageBtn()->isEnabled());
    EXPECT_TRUE(api.requestsOfType(ApiType::PostComment).empty());
}

// One screen goes through all three failures in turn, so each round also shows that the one before
// has left the bar in working order.
TEST_F(ClassicDetail, AFailedCommentKeepsTheText) {
    const ScriptedAnswer failures[] = {ScriptedAnswer::envelope(Value::dictionary(), 0, "评论太频繁"),
                                       ScriptedAnswer::drop(), ScriptedAnswer::truncatedJson()};
    auto shown = open({});
    for (const auto& failure : failures) {
        api.answer(ApiType::PostComment, failure);
        // The comment tile comes back only when the bar is at rest, and after a failure that takes
        // a moment, so it is waited for before the tap.
        ASSERT_TRUE(afterClock([&] { return !shown->reviewButton->isHidden(); }, 2));
        ASSERT_TRUE(driver->tap(*shown->reviewButton).ok());
        ASSERT_TRUE(typing(*shown));
        ASSERT_TRUE(driving::clearText().ok());  // what the last failure kept
        // The list of shown alerts grows through the test. Comparing with count plus one asks for
        // exactly one new alert per failure, neither none nor two.
        const auto alerts = NetController::shownAlerts().size();
        typeAndSend(*shown, "还在吗");
        ASSERT_TRUE(until([&] { return NetController::shownAlerts().size() == alerts + 1; }));
        EXPECT_EQ(shown->messageTextView()->text(), "还在吗");
        EXPECT_TRUE(shown->messageTextView()->isEditable());
        EXPECT_TRUE(shown->sendMessageBtn()->isEnabled());
    }
}

// Covers both ends of the text: what is cut while typing, and what is put in front when a reply is
// sent.
TEST_F(ClassicDetail, ALongCommentIsCutToWholeCharactersAndARepliesCarriesItsPrefix) {
    answerComments(1);
    auto shown = open({});
    ASSERT_TRUE(driver->tap(*shown->reviewButton).ok());
    ASSERT_TRUE(typing(*shown));
    // 199 characters and a bicycle of two UTF-16 units: the bicycle does not fit.
    ASSERT_TRUE(driving::typeText(itemdetail_test::repeat("车", 199) + "🚲").ok());
    driver->settle();
    // The limit counts UTF-16 units: 199 plus 2 makes 201. A cut at exactly 200 would leave half
    // of the bicycle, so the whole character goes and 199 remain.
    EXPECT_EQ(shown->messageTextView()->text(), itemdetail_test::repeat("车", 199));
    ASSERT_TRUE(driving::topAlert());
    EXPECT_EQ(driving::topAlert()->message(), "请限制输入字符在200以内");
    ASSERT_TRUE(driving::pressAlertButtonAtIndex(*driver, 0).ok());
    ASSERT_TRUE(driver->tap(*shown->dismissKeyboardButton).ok());
    ASSERT_TRUE(afterClock([&] { return !shown->reviewButton->isHidden(); }, 2));

    // A tap on 阿梅's comment offers the reply.
    auto table = shown->activityTableView;
    // The comments are the table's last section, so it is found by counting back from the end.
    const long section = table->numberOfSections() - 1;
    ASSERT_TRUE(until([&] { return table->numberOfRows(section) == 1; }));
    ASSERT_TRUE(driver->tap(*table->cellForRow(IndexPath{section, 0})).ok());
    afterClock([] { return false; }, 0.5);
    ASSERT_TRUE(driving::pressSheetButton(*driver, "回复阿梅").ok());
    ASSERT_TRUE(typing(*shown));
    ASSERT_TRUE(driving::typeText("在的").ok());
    ASSERT_TRUE(driver->tap(*shown->sendMessageBtn()).ok());
    ASSERT_TRUE(until([&] { return !api.requestsOfType(ApiType::PostComment).empty(); }));
    // The content sent is the prefix \"回复阿梅：\", the marker \"[^_^]\" and the typed text, joined
    // without spaces. The first record is the right one, as the cut text above was never sent.
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment)[0].field("content"), "回复阿梅：[^_^]在的");
}

// A posted comment counts on the item: its comment number goes up and its
// local record keeps the new count.
TEST_F(ClassicDetail, APostedCommentCountsOnTheItemsLocalRecord) {
    // The record is put into the local database first, so there is a row whose count can change.
    // The number is read before the comment and compared after it, both in the object and in the
    // row, to show that the two stay in step.
    auto shown = open({});
    ASSERT_TRUE(share().insertIntoDatabase()) << "the share kept in the local cache";
    const long before = share().commentNum;
    api.answer(ApiType::PostComment, ScriptedAnswer::envelope(Value::dictionary()));
    ASSERT_TRUE(driver->tap(*shown->reviewButton).ok());
    ASSERT_TRUE(typing(*shown));
    typeAndSend(*shown, "还在吗");
    ASSERT_TRUE(driver->waitForText("评论成功"));
    EXPECT_EQ(share().commentNum, before + 1);
    // Read from the table and not from the object, so the check fails if the new count was held
    // only in memory.
    const auto rows = ShareDatabaseManager::sharedDBManager()->queryEntity("Item", Value("where local_id = '2001'"));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0]["commentCount"].stringValue(), std::to_string(before + 1));
}

// A reply's typed text may be 200 characters long; its prefix and marker go on top.
TEST_F(ClassicDetail, AReplyKeepsTwoHundredTypedCharactersBehindItsPrefix) {
    // The comment has to be scripted before opening, or there would be no row to reply to. This
    // reply starts at the row's own button, without the sheet used in the test above.
    answerComments(1);
    auto shown = open({});
    auto table = shown->activityTableView;
    const long section = table->numberOfSections() - 1;
    ASSERT_TRUE(until([&] { return table->numberOfRows(section) == 1; }));
    auto row = std::dynamic_pointer_cast<ItemDetailCommentCell>(table->cellForRow(IndexPath{section, 0}));
    ASSERT_TRUE(row);
    ASSERT_TRUE(driver->tap(*row->replyCommentButton).ok());
    ASSERT_TRUE(typing(*shown));
    ASSERT_TRUE(driving::typeText(itemdetail_test::repeat("好", 201)).ok());
    driver->settle();
    // One of the 201 typed characters is dropped, with the same alert as for a plain comment. The
    // prefix does not use up any of the 200, so what is sent is longer than the limit.
    EXPECT_EQ(shown->messageTextView()->text(), itemdetail_test::repeat("好", 200));
    ASSERT_TRUE(driving::topAlert());
    EXPECT_EQ(driving::topAlert()->message(), "请限制输入字符在200以内");
    ASSERT_TRUE(driving::pressAlertButtonAtIndex(*driver, 0).ok());
    api.answer(ApiType::PostComment, ScriptedAnswer::envelope(Value::dictionary()));
    ASSERT_TRUE(driver->tap(*shown->sendMessageBtn()).ok());
    ASSERT_TRUE(until([&] { return !api.requestsOfType(ApiType::PostComment).empty(); }));
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment)[0].field("content"),
              "回复阿梅：[^_^]" + itemdetail_test::repeat("好", 200));
}

// Twelve comments make the list longer than the screen, so the end has to be scrolled to. A result
// of 0 means that the last row just touches the bar; a positive one would mean that part of it
// lies underneath.
TEST_F(ClassicDetail, TheLastCommentScrollsFullyAboveTheBar) {
    answerComments(12);
    auto shown = open({});
    ASSERT_TRUE(until([&] { return shown->activityTableView->numberOfRows(0) == 12; }));
    answerComments(0);  // a pull past the end finds no more
    EXPECT_LE(lastRowBelowBar(*shown->activityTableView, *shown->sendMessageView()), 0);
    shot("classic-detail-last-comment");
}

// A lost connection has to end the loading state as an answer would. If the footer stayed busy,
// the list would take no further pull, and the second pull at the end proves that it does.
TEST_F(ClassicDetail, AFailedPullUpEndsTheFooter) {
    answerComments(12);
    auto shown = open({});
    ASSERT_TRUE(until([&] { return shown->activityTableView->numberOfRows(0) == 12; }));
    api.answer(ApiType::ShareComments, ScriptedAnswer::drop());
    // Opening has already asked for comments, so the pulls are counted from here. Equality with
    // asked + 1 and then asked + 2 means one request for each pull.
    const auto asked = api.requestsOfType(ApiType::ShareComments).size();
    ASSERT_TRUE(test::pullList(*driver, *shown->activityTableView, true));
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::ShareComments).size() == asked + 1; }));
    ASSERT_TRUE(until([&] { return !shown->pullingDelegate->isReloading(); }));
    afterClock([] { return false; }, 1);
    EXPECT_FALSE(shown->pullingDelegate->pullingViewDataSourceIsLoading(*shown->pullingDelegate->footerView()));
    EXPECT_EQ(shown->activityTableView->numberOfRows(0), 12) << "the rows stay";
    ASSERT_TRUE(test::pullList(*driver, *shown->activityTableView, true)) << "the list takes the next pull";
    EXPECT_TRUE(until([&] { return api.requestsOfType(ApiType::ShareComments).size() == asked + 2; }));
}

TEST_F(ClassicDetail, APictureReportNamesThePictureAndClosesTheViewer) {
    auto shown = open({});
    // Declared before the observer set, so it outlives the callback that writes to it by
    // reference. A count, and not a flag, shows that the viewer is told to close exactly once.
    int closes = 0;
    ObserverSet watch;
    watch.observe(kManualCloseLumenImageViewerNotification, [&](const Notification&) { ++closes; });
    // The index starts at 0 while the file numbers start at 1, so picture 1 is 2001_2.png. The
    // report names its w_ form, w_2001_2.png, in the same folder.
    shown->reportPicture(1, shown->view().get());
    afterClock([] { return false; }, 0.5);
    ASSERT_TRUE(driver->showsText("您正在举报当前图片"));
    ASSERT_TRUE(driving::pressSheetButton(*driver, "举报").ok());
    ASSERT_TRUE(until([&] { return dynamic_cast<ComplainViewController*>(navigation->topViewController().get()); }));
    auto form = std::dynamic_pointer_cast<ComplainViewController>(navigation->topViewController());
    EXPECT_EQ(form->index, ComplainViewController::kPictureIndex);
    EXPECT_EQ(form->bcontent, "pictures/items/w_2001_2.png");
    // The reported person is the share's owner, with id and name taken from the loaded answer.
    EXPECT_EQ(form->buserid, "10002");
    EXPECT_EQ(form->bturename, "阿梅");
    EXPECT_EQ(closes, 1);
}

TEST_F(ClassicDetail, TheApplicantsButtonOpensTheApplications) {
    auto shown = open({});
    ASSERT_TRUE(driver->tap(*shown->rightBarButton).ok());
    ASSERT_TRUE(until([&] { return dynamic_cast<MoreDonationUserListViewController*>(navigation->topViewController().get()); }));
}

// --- The multi-piece detail -------------------------------------------------------------------------

Value receiver(const std::string& id, const std::string& name, const std::string& city, const std::string& isOrder,
               const std::string& whoPays, const std::string& bask = "") {
    // Builds one receiver as the detail answer lists him. An empty bask leaves displayShaInfo
    // without content, which stands for a receiver who has posted nothing; otherwise the post's id
    // is \"50\" and the user id, so 10003 gets 5010003. The reason holds angle brackets to test
    // the escaping on the card.
    return Value::dictionary(
        {{"applicationUserInfo", Value::dictionary({{"userid", id}, {"username", "138" + id}, {"true_name", name}, {"usr_img", ""}})},
         {"reason", name + "的<理由>"},
         {"shaReason", "送给" + name},
         {"createTm", "20241205090000000"},
         {"name", ""},
         {"isOrder", isOrder},
         {"whoPays", whoPays},
         {"detailAddress", Value::dictionary({{"cityName", city}})},
         {"displayShaInfo", bask.empty() ? Value::dictionary()
                                         : Value::dictionary({{"content", bask}, {"disShareId", "50" + id}})}});
}

// Adds the steps for the receivers' cards and reuses the scripted answers and the opening of the
// base fixture. Only the fixture is inherited: the tests declared for ClassicDetail do not run
// again here.
class MultiDetail : public ClassicDetail {
  protected:
    // The texts of the receivers' cards: their markup and their lines.
    static std::vector<std::string> cardTexts(const MoreDonationDetailViewController& screen) {
        // Goes two levels down, through the box's children to their parts, and keeps that order,
        // so text and lines come card by card. Labels give their markup source and buttons their
        // accessibility label.
        std::vector<std::string> texts;
        for (const auto& card : screen.moreReceiverInfoView->subviews()) {
            for (const auto& part : card->subviews()) {
                if (auto markup = std::dynamic_pointer_cast<MarkupLabel>(part)) texts.push_back(markup->text());
                if (auto line = std::dynamic_pointer_cast<Button>(part)) texts.push_back(line->accessibilityLabel());
            }
        }
        return texts;
    }
    static bool cardsSay(const MoreDonationDetailViewController& screen, const std::string& text) {
        // Looks for a part of a text, so a test can name a few characters without repeating a
        // whole card. With no cards it answers false.
        for (const auto& said : cardTexts(screen))
            if (said.find(text) != std::string::npos) return true;
        return false;
    }
    // The detail scrolled so that a part of its header stands in view.
    void scrollTo(MoreDonationDetailViewController& shown, const View& part) {
        // Aims to place the part 200 points below the table's top, held between 0 and the largest
        // offset. A part at 700 asks for 500, but with a maximum of 450 it gets 450; a part at 120
        // would give -80 and gets 0.
        auto& table = *shown.activityTableView;
        const Rect at = part.convertRectTo(part.bounds(), &table);
        table.setContentOffset({0, std::max(0.0, std::min(at.origin.y - 200, table.maximumContentOffset().y))});
        driver->settle();
    }
    // A finger scrolls to the public-welfare button and taps it.
    void openWelfareList(MoreDonationDetailViewController& shown) {
        scrollTo(shown, *shown.foundationBtn);
        ASSERT_TRUE(driver->tap(*shown.foundationBtn).ok());
        ASSERT_TRUE(afterClock([&] { return dynamic_cast<PublicWelfareListVC*>(navigation->topViewController().get()); }, 2));
    }
    // A member leaves the detail for the public-welfare list and comes back
    // with the bar's back button: the detail loads again as it appears.
    void leaveAndComeBack(MoreDonationDetailViewController& shown) {
        // Counted before leaving, so that backTo() can tell the reload on return from the loads
        // already made.
        const auto loads = api.requestsOfType(ApiType::DonationDetail).size();
        openWelfareList(shown);
        backTo(shown, loads);
    }
    // A finger taps the line of that name on the receiver's card (0 the first
    // card), scrolled into view.
    void tapCardLine(MoreDonationDetailViewController& shown, std::size_t card, const std::string& line) {
        ASSERT_LT(card, shown.moreReceiverInfoView->subviews().size());
        std::shared_ptr<View> target;
        std::size_t seen = 0;
        // Views with a tag below 10086 are not cards and are passed over without being counted.
        // For card 1 the first card meets seen 0 and is skipped, the second meets seen 1 and is
        // searched; seen goes on rising, so no later card matches.
        for (const auto& each : shown.moreReceiverInfoView->subviews()) {
            if (each->tag() < 10086) continue;
            if (seen++ != card) continue;
            for (const auto& part : each->subviews())
                if (auto button = std::dynamic_pointer_cast<Button>(part); button && button->accessibilityLabel() == line)
                    target = button;
        }
        // Stays null when the card has no line of that name, for instance when a visitor looks for
        // an owner's line, and the message then names the line.
        ASSERT_TRUE(target) << line;
        scrollTo(shown, *target);
        const auto tapped = driver->tap(*target);
        ASSERT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
        driver->settle();
    }
    std::shared_ptr<MoreDonationDetailViewController> openMulti(Donation d) {
        // Works on its own copy, so the caller's Donation keeps its count and can be passed to
        // answer() later with other receivers.
        d.donationCount = "3";
        return open<MoreDonationDetailViewController>(d);
    }
    static std::size_t cards(const MoreDonationDetailViewController& screen) {
        // Counts by the same tag limit as tapCardLine(), so other views in the box do not raise
        // the number.
        std::size_t made = 0;
        for (const auto& view : screen.moreReceiverInfoView->subviews())
            if (view->tag() >= 10086) ++made;
        return made;
    }
};

// The screen first loads without receivers, then the scripted answer changes and each return loads
// it again. The number has to stay 2 on both returns; cards added without clearing the old ones
// would make 4 the second time.
TEST_F(MultiDetail, ReceiverCardsAreRebuiltWithoutDuplicates) {
    Donation d;
    auto shown = openMulti(d);
    EXPECT_TRUE(shown->moreReceiverInfoView->isHidden()) << "no receivers, no box";
    EXPECT_TRUE(driver->showsText("物品数量:3"));
    d.receivers = Value::array({receiver("10003", "王芳", "上海市", "0", "1"), receiver("10004", "李雷", "", "1", "2")});
    api.answer(ApiType::DonationDetail, ScriptedAnswer::envelope(answer(d)));
    for (int reload = 0; reload < 2; ++reload) {
        leaveAndComeBack(*shown);
        EXPECT_FALSE(shown->moreReceiverInfoView->isHidden());
        EXPECT_EQ(cards(*shown), 2u) << reload;
    }
    EXPECT_TRUE(cardsSay(*shown, "王芳的&lt;理由&gt;")) << "member text escaped in markup";
    EXPECT_FALSE(cardsSay(*shown, "举报他")) << "a visitor gets no owner's lines";
    // 李雷 comes with an empty city, and his card says that the address is kept private instead of
    // leaving a gap.
    EXPECT_TRUE(cardsSay(*shown, ">地址保密\n"));
    shown->activityTableView->setContentOffset({0, 400});
    driver->settle();
    shot("classic-multi-receivers");
}

// The delivery line depends on two fields: isOrder 0 with whoPays 2 reads \"寄付\", isOrder 0 with
// whoPays 1 reads \"到付\", and isOrder 1 reads \"当面分享\" even though whoPays is 2. Each card adds
// its report line after that, which makes six lines for three receivers.
TEST_F(MultiDetail, TheOwnerSeesDeliveryAndReportLines) {
    Donation d;
    d.owner = "10001";
    d.receivers = Value::array({receiver("10003", "王芳", "上海市", "0", "2"), receiver("10004", "李雷", "北京市", "1", "2"),
                                receiver("10005", "小周", "北京市", "0", "1")});
    auto shown = openMulti(d);
    EXPECT_EQ(cards(*shown), 3u);
    std::vector<std::string> lines;
    for (const auto& card : shown->moreReceiverInfoView->subviews())
        for (const auto& part : card->subviews())
            if (auto line = std::dynamic_pointer_cast<Button>(part)) lines.push_back(line->accessibilityLabel());
    EXPECT_EQ(lines, (std::vector<std::string>{"收件地址（寄付）", "举报他", "当面分享", "举报他", "收件地址（到付）", "举报他"}));
    // Cards count from 0, so this is 李雷, and the form has to carry his id 10004. Using the second
    // card shows that a line is tied to its own receiver and not just to the first.
    tapCardLine(*shown, 1, "举报他");
    ASSERT_TRUE(afterClock([&] { return navigation->topViewController().get() != shown.get(); }, 2));
    auto form = std::dynamic_pointer_cast<ComplainViewController>(navigation->topViewController());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->buserid, "10004") << "the receiver's id from his user information";
    EXPECT_EQ(form->bconentid, "10004");
    EXPECT_EQ(form->type, "USER");
    EXPECT_EQ(form->bturename, "李雷");
    backTo(*shown, api.requestsOfType(ApiType::DonationDetail).size());
    // Coming back loads the detail again, so the line is searched for afresh and no view from
    // before the trip is reused.
    tapCardLine(*shown, 0, "收件地址（寄付）");
    ASSERT_TRUE(afterClock([&] { return navigation->topViewController().get() != shown.get(); }, 2));
    EXPECT_TRUE(dynamic_cast<MoreExhibitionDonationsAddressViewController*>(navigation->topViewController().get()));
}

TEST_F(MultiDetail, ThePublicWelfareButtonOpensTheOrganisations) {
    auto shown = openMulti({});
    ASSERT_FALSE(shown->foundationBtn->isHidden());
    openWelfareList(*shown);
    // Compares the pointers: the list works on the detail's own share, not on a copy.
    EXPECT_EQ(std::dynamic_pointer_cast<PublicWelfareListVC>(navigation->topViewController())->donationModel, shown->donation());
}

TEST_F(MultiDetail, ADIYShareAppliesThroughTheActivitysReason) {
    Donation d;
    d.reqPutUrl = "http://x/diy";
    auto share = DonationModel::init();
    share->itemLocalID = d.id;
    api.answer(ApiType::DonationDetail, ScriptedAnswer::envelope(answer(d)));
    auto shown = MoreDonationDetailViewController::initWithItemModel(share);
    // Has to be set before the push, which starts the load, and so this test goes through the
    // opening steps itself instead of calling open().
    shown->setIsDIY(true);
    screen = shown;
    push(shown);
    ASSERT_TRUE(until([&] { return shown->isrequestFinist() && shown->titleLabel->text() == "九成新<儿童>自行车"; }));
    settleLoads();
    ASSERT_TRUE(driver->tap(*shown->actionButton).ok());
    driver->settle();
    ASSERT_TRUE(cardShown());
    afterClock([] { return false; }, 0.5);
    continueOnCard();
    // The card is the same as for an ordinary share, but its button leads to the activity's own
    // reason screen. That screen needs the address, redirect status and template from the loaded
    // answer, which the checks below follow field by field.
    ASSERT_TRUE(until([&] { return dynamic_cast<ActivitysReleaseApplyReasonVC*>(navigation->topViewController().get()); }));
    auto reason = std::dynamic_pointer_cast<ActivitysReleaseApplyReasonVC>(navigation->topViewController());
    EXPECT_EQ(reason->reqPutUrl, "http://x/diy");
    EXPECT_EQ(reason->reqRedirectStatus, "1");
    EXPECT_EQ(reason->templateId, "t/1");
    EXPECT_EQ(reason->shareId, "2001");
    EXPECT_EQ(reason->donationItem, shown->itemModel);
}

// The scripted detail keeps canSendFlower at 1 and alreadySendFlower at 0, so after the reload
// only the screen's own memory of the sent flower can hide and disable the button.
TEST_F(MultiDetail, AfterItsOwnFlowerTheFlowerStaysGray) {
    auto shown = openMulti({});
    ASSERT_FALSE(shown->sendFlowersButton->isHidden());
    api.answer(ApiType::GiveFlower, ScriptedAnswer::envelope());
    ASSERT_TRUE(driver->tap(*shown->sendFlowersButton).ok());
    ASSERT_TRUE(until([&] { return PopupContainer::shared()->isShowing(); }));
    // Closed by hand, because the card would otherwise lie over the page that the next step
    // scrolls and taps.
    PopupContainer::shared()->hide(false);
    leaveAndComeBack(*shown);  // the server still says a flower may go
    EXPECT_TRUE(shown->sendFlowersButton->isHidden());
    EXPECT_FALSE(shown->sendFlowersButton->isEnabled());
}

// Opens the screen from a finished share instead of a plain item. The post is known on both sides,
// in the answer's displayShaInfo and in the model, under the same id 5010003.
TEST_F(MultiDetail, TheBaskLineShowsTheReceiversPost) {
    Donation d;
    d.receivers = Value::array({receiver("10003", "王芳", "上海市", "0", "1", "绘本收到了，女儿很喜欢！"),
                                receiver("10004", "李雷", "北京市", "0", "1")});
    api.answer(ApiType::DonationDetail, ScriptedAnswer::envelope(answer(d)));
    // The finished share wraps the item, and the screen has to take over that very item object, as
    // the pointer check after its creation shows.
    auto finished = SuccessfulSharedItemModel::init();
    finished->donatedItem = DonationModel::init();
    finished->donatedItem->itemLocalID = d.id;
    auto post = std::make_shared<SuccessfulDonationBaskUserModel>();
    post->baskContent = std::string("绘本收到了，女儿很喜欢！");
    post->baskShareId = std::string("5010003");
    finished->successfulBaskUserModels.push_back(post);
    auto shown = MoreDonationDetailViewController::initWithSuccessfulSharedItemModel(finished);
    EXPECT_EQ(shown->itemModel, finished->donatedItem);
    screen = shown;
    push(shown);
    // Waits for the cards themselves, since they are built only when the detail answer with its
    // two receivers has arrived.
    ASSERT_TRUE(until([&] { return cards(*shown) == 2; }));
    EXPECT_TRUE(cardsSay(*shown, "#晒分享#绘本收到了，女儿很喜欢！"));
    // The second receiver has posted nothing, and no card may show a row of equals signs in place
    // of a post.
    EXPECT_FALSE(cardsSay(*shown, "===="));
}

}  // namespace
}  // namespace kv
