// Where a tapped template leads, per caller profile and type, behind the
// login gate as a guest meets it (cancel: nothing; login: the target); and
// the daily sign-in: its reward text, one request for a double tap, and a
// failure that lets the member try again.
#include <string>

#include "Activities/CalendarDetailViewController.h"
#include "Activities/CampaignDonationsMainVC.h"
#include "Home/TemplateModel.h"
#include "Home/TemplateRouter.h"
#include "Home/TrialprodShareViewController.h"
#include "ItemDetail/ApplyingDetailViewController.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "ItemDetail/ItemDetailViewController.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Items/RequestModel.h"
#include "Rewards/ExchangeThingVC.h"
#include "Rewards/RunGameViewController.h"
#include "home_support.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Toast.h"

namespace kv::test {
namespace {

// A template of the given type whose target id is 77, the value later looked for on the opened
// screen. Its web address already has a query, so a member id added to it has to be joined with
// "&" and not "?".
std::shared_ptr<TemplateModel> templateOf(const std::string& type) {
    return TemplateModel::allocWithNetDict(Value::dictionary({{"busi_type", type},
                                                              {"state", "ON"},
                                                              {"redirectUrl", "http://example.invalid/p?a=1"},
                                                              {"redirect_param", Value::dictionary({{"id", "77"}})}}));
}

// Shows the app on channel 11 as a guest and measures routing by the navigation stack: a test
// notes the depth, routes a template and compares. Tests that need a member log in themselves.
class Routing : public HomeLoopbackTest {
  protected:
    void SetUp() override {
        HomeLoopbackTest::SetUp();
        // The choice is stored before the app is shown, because the channel page starts loading as
        // it appears.
        storeChoice("GOODS", "11", "闲置");
        showApp();
        // Waiting here lets the page's first loading finish, so that what a test sees on the stack
        // afterwards comes from its own routing.
        waitForRequests(ApiType::ChannelTemplates, 1);
    }
    // Both helpers read the navigation controller the app delegate gives at that moment and look
    // it up again on each call, so they follow a change of tab.
    std::shared_ptr<ViewController> top() const {
        return AppDelegate::shared()->navigationController()->viewControllers().back();
    }
    std::size_t depth() const { return AppDelegate::shared()->navigationController()->viewControllers().size(); }
};

TEST_F(Routing, EachTypeOpensItsTargetForAMemberAndGuestsOnlyWhereNoGateStands) {
    struct Case {
        const char* type;
        TemplateCallerProfile profile;
        const char* opens;  // the pushed screen's class, empty: nothing
        // True where a guest must log in before the target opens. Rows that open nothing have it
        // false: a guest is not asked to log in for a tap without a target.
        bool gated;
    };
    // The target depends on type and caller together. SHA alone leads to three different screens,
    // from the channel banner, the home columns and the splash, while DIY opens from the banner
    // but not from the top button or the splash. When a profile changes, its rows for the types it
    // does not support matter as much as those it does.
    const Case cases[] = {
        {"SHA", TemplateCallerProfile::channelBanner(), "moreShareDetailViewController", true},
        {"SHA", TemplateCallerProfile::homeColumns(), "MoreDonationDetailViewController", true},
        {"SHA", TemplateCallerProfile::launchSplash(), "DonationDetailViewController", true},
        {"REQ", TemplateCallerProfile::channelBanner(), "ApplyingDetailViewController", true},
        {"ACT", TemplateCallerProfile::channelBanner(), "CalendarDetailViewController", true},
        {"COLL", TemplateCallerProfile::channelBanner(), "CampaignDonationsMainVC", true},
        {"LOT", TemplateCallerProfile::channelBanner(), "RunGameViewController", true},
        {"TP", TemplateCallerProfile::channelBanner(), "TrialprodShareViewController", false},
        {"TP", TemplateCallerProfile::homeColumns(), "", false},
        {"TP", TemplateCallerProfile::personalCentre(0), "TrialprodShareViewController", false},
        {"SHOP", TemplateCallerProfile::personalCentre(56), "ExchangeThingVC", false},
        {"SHOP", TemplateCallerProfile::channelBanner(), "", false},
        {"SHOP", TemplateCallerProfile::homeColumns(), "", false},
        {"SHA", TemplateCallerProfile::channelTopButton(), "moreShareDetailViewController", true},
        {"SHA", TemplateCallerProfile::channelGrid(), "moreShareDetailViewController", true},
        {"SHA", TemplateCallerProfile::discovery(), "MoreDonationDetailViewController", true},
        {"SHA", TemplateCallerProfile::themeList(), "MoreDonationDetailViewController", true},
        {"SHA", TemplateCallerProfile::allShares(), "MoreDonationDetailViewController", true},
        {"DIY", TemplateCallerProfile::channelBanner(), "UserDIYActivityDetailVC", true},
        {"DIY", TemplateCallerProfile::channelTopButton(), "", false},
        {"DIY", TemplateCallerProfile::launchSplash(), "", false},
        {"COLL", TemplateCallerProfile::channelTopButton(), "CampaignDonationsMainVC", true},
        {"LOT", TemplateCallerProfile::channelTopButton(), "RunGameViewController", true},
        {"COLL", TemplateCallerProfile::launchSplash(), "", false},
        {"LOT", TemplateCallerProfile::launchSplash(), "", false},
        {"ACT", TemplateCallerProfile::launchSplash(), "CalendarDetailViewController", true},
        {"REQ", TemplateCallerProfile::launchSplash(), "ApplyingDetailViewController", true},
        {"TP", TemplateCallerProfile::discovery(), "", false},
        {"TP", TemplateCallerProfile::channelTopButton(), "", false},
        {"DEF", TemplateCallerProfile::channelBanner(), "", false},
        {"SAI", TemplateCallerProfile::channelBanner(), "", false},
        {"NEW", TemplateCallerProfile::channelBanner(), "", false},
    };
    // The guest round has to come first, since the login is kept for the rest of the test. The
    // same table serves both: a member is expected to reach the target in gated and open rows
    // alike.
    for (bool member : {false, true}) {
        if (member) logInStored("10001", "T1");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.type) + (member ? " member" : " guest"));
            const std::size_t before = depth();
            TemplateRouter::route(templateOf(c.type), page, c.profile);
            RunLoop::main().advance(1);
            RunLoop::main().advance(1);
            // A gated row ends here for a guest: the login comes up, is cancelled, and the stack
            // must be as deep as before. Cancelling also clears the login screen away for the next
            // row.
            if (!member && c.gated) {
                auto login = app->loginScreen();
                ASSERT_TRUE(login) << "a guest meets the login gate";
                app->cancel(*login);
                RunLoop::main().advance(1);
                EXPECT_EQ(depth(), before) << "a cancelled login opens nothing";
                continue;
            }
            // From here on the caller is a member or the row has no gate, so no login may be
            // showing, whether or not something opens.
            EXPECT_FALSE(UserModel::sharedUser()->presentedLoginViewController());
            if (std::string(c.opens).empty()) {
                EXPECT_EQ(depth(), before);
                continue;
            }
            ASSERT_EQ(depth(), before + 1);
            EXPECT_EQ(top()->className(), c.opens);
            // The casts give null for any other screen, so each of these blocks speaks only for
            // its own class and is passed over in the other rows.
            if (auto request = std::dynamic_pointer_cast<ApplyingDetailViewController>(top())) {
                EXPECT_TRUE(std::dynamic_pointer_cast<RequestModel>(request->itemModel())) << "a request record";
            }
            if (auto share = std::dynamic_pointer_cast<moreShareDetailViewController>(top())) {
                EXPECT_TRUE(share->isDonationShare);
            }
            if (auto trial = std::dynamic_pointer_cast<TrialprodShareViewController>(top())) {
                // The id from the template's redirect_param must reach the screen; 77 comes from
                // templateOf. The game's code is checked the same way further down.
                EXPECT_EQ(trial->channelModel(), "77");
            }
            if (auto shop = std::dynamic_pointer_cast<ExchangeThingVC>(top())) {
                // The caller's count stands until the goods list answers with the balance.
                if (shop->sPage == 1) {
                    // The 56 was handed in through personalCentre(56). The check is skipped once
                    // the page number has moved on from 1, because by then the list's answer may
                    // have replaced it.
                    EXPECT_EQ(shop->beans(), 56) << "the calling screen's bean count";
                }
            }
            if (auto game = std::dynamic_pointer_cast<RunGameViewController>(top())) {
                EXPECT_EQ(game->code(), "77");
            }
            // Takes the opened screen off again, so the next row measures from the same depth.
            // Rows that opened nothing never get here, or they would pop a screen too many.
            AppDelegate::shared()->navigationController()->popViewControllerAnimated(false);
            RunLoop::main().advance(1);
        }
    }
}

TEST_F(Routing, EachProfilePushesOnItsOwnOrTheSelectedTabsNavigation) {
    // With a member no login gate stands between the tap and the push, so only the choice of stack
    // is under test.
    logInStored("10001", "T1");
    struct Case {
        const char* place;
        TemplateCallerProfile profile;
        const char* type;
        // True if the target goes on the caller's own stack, false if on the selected tab's.
        bool onOwn;
    };
    // The choice is not the profile's alone: from the same channel banner SHA and REQ stay on the
    // caller's stack while ACT goes to the tab's. REQ in turn stays for the banner but not for the
    // splash.
    const Case cases[] = {
        {"channel banner SHA", TemplateCallerProfile::channelBanner(), "SHA", true},
        {"channel grid SHA", TemplateCallerProfile::channelGrid(), "SHA", true},
        {"discovery SHA", TemplateCallerProfile::discovery(), "SHA", false},
        {"theme list SHA", TemplateCallerProfile::themeList(), "SHA", false},
        {"all shares SHA", TemplateCallerProfile::allShares(), "SHA", false},
        {"channel banner ACT", TemplateCallerProfile::channelBanner(), "ACT", false},
        {"channel banner REQ", TemplateCallerProfile::channelBanner(), "REQ", true},
        {"splash REQ", TemplateCallerProfile::launchSplash(), "REQ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        // The caller sits on a navigation controller of its own, presented over the tabs.
        auto caller = std::make_shared<ViewController>();
        auto own = NavigationController::initWithRootViewController(caller);
        AppDelegate::shared()->navigationController()->presentViewController(own, false);
        RunLoop::main().advance(1);
        // The caller's own stack starts with one screen and the tab's with this many. Exactly one
        // of them may grow by one, so a target pushed on both, or on neither, fails one of the two
        // checks.
        const std::size_t tab = depth();
        TemplateRouter::route(templateOf(c.type), caller, c.profile);
        RunLoop::main().advance(1);
        EXPECT_EQ(own->viewControllers().size(), c.onOwn ? 2u : 1u);
        EXPECT_EQ(depth(), c.onOwn ? tab : tab + 1);
        // Both stacks are cleared, whichever one was used: the caller's goes with its dismissal
        // and the tab's goes back to its root.
        own->dismissViewControllerAnimated(false);
        AppDelegate::shared()->navigationController()->popToRootViewControllerAnimated(false);
        RunLoop::main().advance(1);
    }
}

TEST_F(Routing, OnlyTheThemeAndAllSharesListsGiveWebAddressesTheMembersId) {
    struct Case {
        const char* place;
        TemplateCallerProfile profile;
        // Whether this caller adds the member's id to a web address. It has an effect only when
        // somebody is logged in.
        bool withId;
    };
    const Case cases[] = {
        {"channel banner", TemplateCallerProfile::channelBanner(), false},
        {"channel top button", TemplateCallerProfile::channelTopButton(), false},
        {"channel grid", TemplateCallerProfile::channelGrid(), false},
        {"discovery", TemplateCallerProfile::discovery(), false},
        {"home columns", TemplateCallerProfile::homeColumns(), false},
        {"personal centre", TemplateCallerProfile::personalCentre(3), false},
        {"launch splash", TemplateCallerProfile::launchSplash(), false},
        {"theme list", TemplateCallerProfile::themeList(), true},
        {"all shares", TemplateCallerProfile::allShares(), true},
    };
    // Unlike the address from templateOf, this one has no query yet, so the id must be the first
    // parameter and is joined with "?".
    auto plain = TemplateModel::allocWithNetDict(
        Value::dictionary({{"busi_type", "ADV"}, {"redirectUrl", "http://example.invalid/p"}}));
    for (bool member : {false, true}) {
        if (member) logInStored("10001", "T1");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.place) + (member ? " member" : " guest"));
            // The record of opened addresses is shared and keeps growing. Emptied here, it can be
            // compared as a whole, which also catches an address opened twice.
            Application::shared()->forgetURLsOpenedOutside();
            TemplateRouter::route(plain, page, c.profile);
            // Both conditions are needed. The theme list opens the bare address for a guest and
            // the one ending in ?userId=10001 for the member, while discovery opens the bare one
            // for both.
            const std::string expected =
                member && c.withId ? "http://example.invalid/p?userId=10001" : "http://example.invalid/p";
            EXPECT_EQ(Application::shared()->urlsOpenedOutside(), std::vector<std::string>{expected});
        }
    }
}

// Only the status "1" opens the request page. "0" and an empty status open nothing, and none of
// the three asks a guest to log in.
TEST_F(Routing, TheSplashProfileOpensADIYRequestPageWithoutALogin) {
    for (const char* status : {"1", "0", ""}) {
        SCOPED_TRACE(status);
        Application::shared()->forgetURLsOpenedOutside();
        auto diy = TemplateModel::allocWithNetDict(Value::dictionary(
            {{"busi_type", "DIY"}, {"reqRedirectStatus", status}, {"reqPutUrl", "http://example.invalid/apply"}}));
        // The caller is null here, so this path of the router must work without a page to present
        // or push from.
        TemplateRouter::route(diy, nullptr, TemplateCallerProfile::launchSplash());
        RunLoop::main().advance(1);
        EXPECT_FALSE(UserModel::sharedUser()->presentedLoginViewController());
        EXPECT_EQ(Application::shared()->urlsOpenedOutside().size(), std::string(status) == "1" ? 1u : 0u);
    }
}

// A button's tag is 1000 plus the index of its template in the header: 1001 is the second, SHA,
// and 1002 the third, LOT.
TEST_F(Routing, TheChannelsTopButtonsRouteTheHeadersTemplatesAndADIYButtonIsInert) {
    logInStored("10001", "T1");
    auto header = std::make_shared<PlateChannelModel>();
    header->simpleTemplates = Value::array(
        {Value::dictionary({{"busi_type", "DIY"}, {"redirect_param", Value::dictionary({{"id", "5"}})}}),
         Value::dictionary({{"busi_type", "SHA"}, {"redirect_param", Value::dictionary({{"id", "2001"}})}}),
         Value::dictionary({{"busi_type", "LOT"}, {"redirect_param", Value::dictionary({{"id", "L9"}})}})});
    // The header is put straight into the page in place of what it loaded, so the buttons route
    // these three templates whatever the server answered.
    page->_plateArray = {header};
    struct Case {
        long tag;
        const char* opens;
    };
    // Tag 1000 finds a template, but DIY opens nothing from a top button. 1003 is one past the
    // last of the three and 999 one before the first; both must be ignored and not read outside
    // the list.
    for (const Case& c : {Case{1000, ""}, Case{1001, "moreShareDetailViewController"}, Case{1002, "RunGameViewController"},
                          Case{1003, ""}, Case{999, ""}}) {
        SCOPED_TRACE(c.tag);
        const std::size_t before = depth();
        page->topBtnAction(c.tag);
        RunLoop::main().advance(1);
        if (std::string(c.opens).empty()) {
            EXPECT_EQ(depth(), before);
            continue;
        }
        ASSERT_EQ(depth(), before + 1);
        EXPECT_EQ(top()->className(), c.opens);
        // The third template's id L9 must arrive as the game's code, which shows that the tag
        // picked the right entry and not just one of a fitting type.
        if (auto game = std::dynamic_pointer_cast<RunGameViewController>(top())) {
            EXPECT_EQ(game->code(), "L9");
        }
        AppDelegate::shared()->navigationController()->popViewControllerAnimated(false);
        RunLoop::main().advance(1);
    }
}

TEST_F(Routing, AdvertsOpenOutsideWithoutALoginAndGainTheMemberIdOnlyWhereTheProfileSaysSo) {
    // A profile with default values and only this switch turned on, so the difference in the
    // address comes from the switch alone.
    TemplateCallerProfile withId;
    withId.userIdInWebAddresses = true;
    const auto advert = templateOf("ADV");
    EXPECT_EQ(TemplateRouter::webAddress(*advert, withId), "http://example.invalid/p?a=1") << "a guest's address";
    logInStored("10001", "T1");
    // The address already has ?a=1, so the id follows with "&". The next line shows that being
    // logged in is not enough: the banner's profile leaves the address as it is.
    EXPECT_EQ(TemplateRouter::webAddress(*advert, withId), "http://example.invalid/p?a=1&userId=10001");
    EXPECT_EQ(TemplateRouter::webAddress(*advert, TemplateCallerProfile::channelBanner()), "http://example.invalid/p?a=1");
    // Id and ticket are both cleared to make the caller a guest again, so that the route below
    // would meet the login if adverts had a gate.
    UserModel::sharedUser()->setUserId(std::nullopt);
    UserModel::sharedUser()->setTicket(std::nullopt);
    TemplateRouter::route(advert, page, TemplateCallerProfile::channelBanner());
    RunLoop::main().advance(1);
    EXPECT_FALSE(UserModel::sharedUser()->presentedLoginViewController());
}

// Shows the channel page to a member who has not signed in today: the login is stored before the
// page loads, and the header's answer says hasSigned "false". Tests start with the header loaded
// and 签到 ready to tap.
class SignIn : public HomeLoopbackTest {
  protected:
    void SetUp() override {
        HomeLoopbackTest::SetUp();
        storeChoice("GOODS", "11", "闲置");
        logInStored("10001", "T1");
        // Both answers are queued before showApp, since the page sends its requests as it appears.
        // The default answer, an empty envelope, would carry no channel for the header.
        server->answerOnce(ApiType::ChannelHeader, ScriptedAnswer::envelope(channelHeader("GOODS", "11")));
        server->answerOnce(ApiType::ChannelTemplates, ScriptedAnswer::envelope(templateList({})));
        showApp();
        ASSERT_TRUE(waitForRequests(ApiType::ChannelTemplates, 1));
        // The templates being answered does not tell that the header has been taken over, so the
        // header is waited for separately.
        waitFor([&] { return page->header() != nullptr; });
        app->driver->settle();
    }
    // Finds the reward tip by its word 分享豆 and returns the first such text on screen, or an empty
    // string. An empty result makes the search in the test fail, and is printed as the message.
    std::string toastText() const {
        for (const auto& text : app->driver->readTexts()) {
            if (text.find("分享豆") != std::string::npos) return text;
        }
        return {};
    }
};

TEST_F(SignIn, ADoubleTapSignsInOnceAndShowsTheRewards) {
    // The gate keeps back the answer to the first sign-in until the test opens it, so the second
    // tap surely falls while the request is out. Without it the answer could arrive between the
    // taps, and the double tap would not be tested.
    auto held = std::make_shared<kv::test::AnswerGate>();
    server->answerOnce(ApiType::ChannelSignIn,
                       ScriptedAnswer::envelope(Value::dictionary(
                           {{"actionProps", Value::array({Value::dictionary({{"code", "1"}, {"num", "2"}, {"prop", "ACTIVE"}})})},
                            {"bean", "5"}})).heldBy(held));
    ASSERT_TRUE(page->_signBtn->isEnabled());
    ASSERT_TRUE(app->driver->tap(*page->_signBtn));
    // A held answer proves that the request has reached the server and is waiting, which is the
    // state the second tap needs.
    ASSERT_TRUE(waitFor([&] { return server->heldCount() == 1; })) << "the first sign-in is out";
    // The second tap lands on 签到 while the first is out.
    ASSERT_TRUE(app->driver->tapNow(*page->_signBtn).ok());
    app->driver->settle();
    held->open();
    // The request went out long ago; what matters here is the settling and the second of run loop
    // time inside the helper, which let the page handle the released answer.
    ASSERT_TRUE(waitForRequests(ApiType::ChannelSignIn, 1));
    settle();
    (void)app->driver->tapNow(*page->_signBtn);
    // A third tap has just been made on the signed-in page. Its result is ignored, as the button
    // may refuse it; what counts is that no further request follows.
    settle();
    RunLoop::main().runUntilIdle();
    // Counted only after the loop has gone idle, so a late second request would be seen: three
    // taps, one sign-in.
    EXPECT_EQ(server->requestsOfType(ApiType::ChannelSignIn).size(), 1u);
    const auto sent = server->requestsOfType(ApiType::ChannelSignIn).at(0);
    EXPECT_EQ(sent.field("channelId"), "11");
    EXPECT_EQ(sent.field("userId"), "10001");
    EXPECT_EQ(page->_signInLabel->text(), "已签到");
    EXPECT_FALSE(page->_signBtn->isEnabled());
    EXPECT_FALSE(page->_smileView->isHidden());
    // The bean value "5" of the answer is shown as "分享豆+5". The tip and the picture are checked
    // before time moves on, because the picture is hidden three seconds later.
    EXPECT_NE(toastText().find("分享豆+5"), std::string::npos) << toastText();
    app->driver->screenshot(outputDirectory() + "/home-signed-in.png");
    // The picture fades out and stops rocking once hidden.
    RunLoop::main().advance(3);
    EXPECT_TRUE(page->_smileView->isHidden());
    EXPECT_FALSE(page->_smileView->layer()->animationForKey("shakeAnimation"));
}

TEST_F(SignIn, AFailedSignInLetsTheMemberTryAgain) {
    // A refusal by the service and a dropped connection have to end alike, with the button ready
    // again.
    for (const ScriptedAnswer& failure : {ScriptedAnswer::envelope(Value::dictionary(), 0, "已签过"), ScriptedAnswer::drop()}) {
        // The second round is the proof of trying again: it starts at 1 and needs a second
        // request, which goes out only if the first failure released the button.
        const std::size_t before = server->requestsOfType(ApiType::ChannelSignIn).size();
        server->answerOnce(ApiType::ChannelSignIn, failure);
        ASSERT_TRUE(app->driver->tap(*page->_signBtn));
        ASSERT_TRUE(waitForRequests(ApiType::ChannelSignIn, before + 1));
        // All three go back together. If signingIn stayed true, or the button stayed disabled, the
        // member could not sign in until the page was loaded anew.
        EXPECT_TRUE(page->_signBtn->isEnabled());
        EXPECT_EQ(page->_signInLabel->text(), "签到");
        EXPECT_FALSE(page->signingIn());
    }
}

// A sign-in still out when the member picks another channel: when its answer
// comes, the new channel's 签到 follows that channel's own state and signs in
// to that channel.
class SignInAcrossChannels : public HomeLoopbackTest {
  protected:
    void SetUp() override {
        HomeLoopbackTest::SetUp();
        storeChoice("GOODS", "11", "闲置");
        logInStored("10001", "T1");
        // The drawer lists both channels.
        server->answer(ApiType::ChannelList,
                       ScriptedAnswer::envelope(channelList({channelElement("GOODS", "11", "闲置"),
                                                             channelElement("BOOK", "12", "图书")})));
        // Answered once only, so that the header asked for after the switch can be given as that
        // of channel 12.
        server->answerOnce(ApiType::ChannelHeader, ScriptedAnswer::envelope(channelHeader("GOODS", "11")));
        server->answerOnce(ApiType::ChannelTemplates, ScriptedAnswer::envelope(templateList({})));
        showApp();
        ASSERT_TRUE(waitForRequests(ApiType::ChannelTemplates, 1));
        ASSERT_TRUE(waitFor([&] { return page->header() != nullptr; }));
        app->driver->settle();
    }
};

// The order is the point: sign in on channel 11 with the answer held, switch to channel 12 and let
// it load fully, and only then release the answer. The late success belongs to channel 11 and must
// not mark channel 12 as signed in.
TEST_F(SignInAcrossChannels, AnAnswerAfterAChannelSwitchLeavesTheNewChannelsButtonItsOwn) {
    auto held = std::make_shared<kv::test::AnswerGate>();
    server->answerOnce(ApiType::ChannelSignIn, ScriptedAnswer::envelope(Value::dictionary()).heldBy(held));
    ASSERT_TRUE(app->driver->tap(*page->_signBtn));
    // Waits until the sign-in has gone out before switching, so that it carries the old channel.
    ASSERT_TRUE(waitFor([&] { return server->requestsOfType(ApiType::ChannelSignIn).size() == 1; }));

    // The answers for the new channel are queued before the drawer is opened, because picking 图书
    // starts the loading at once. This header too says hasSigned "false", so 签到 is the right label
    // afterwards.
    server->answerOnce(ApiType::ChannelHeader, ScriptedAnswer::envelope(channelHeader("BOOK", "12")));
    server->answerOnce(ApiType::ChannelShares, ScriptedAnswer::envelope(shareList({shareRow("B1", "20241101000000000")})));
    server->answerOnce(ApiType::ChannelTemplates, ScriptedAnswer::envelope(templateList({})));
    ASSERT_TRUE(app->driver->tap(*app->driver->findByAccessibilityLabel("频道")).ok());
    RunLoop::main().advance(1);
    // The drawer's list comes from the server, so the channel's name has to be on screen before it
    // can be tapped.
    ASSERT_TRUE(waitFor([&] { return app->driver->findByText("图书") != nullptr; }));
    ASSERT_TRUE(app->driver->tap("图书").ok());
    // The first templates request was the one at the start, so the second belongs to the new
    // channel.
    ASSERT_TRUE(waitForRequests(ApiType::ChannelTemplates, 2));
    // A header is present already from channel 11, so checking for null would pass too early; the
    // id must have become 12.
    ASSERT_TRUE(waitFor([&] { return page->header() && page->header()->channelId == "12"; }));
    app->driver->settle();

    // The old answer arrives now, with the new channel in place. It has to end the signing-in
    // state, or the button would stay blocked, without touching the label.
    held->open();
    settle();
    RunLoop::main().advance(1);
    EXPECT_FALSE(page->signingIn());
    EXPECT_EQ(page->_signInLabel->text(), "签到");
    EXPECT_TRUE(page->_signBtn->isEnabled()) << "the new channel's own state: not signed in";

    // The first answer was used up by channel 11, so the new channel's sign-in gets its own.
    server->answerOnce(ApiType::ChannelSignIn, ScriptedAnswer::envelope(Value::dictionary()));
    ASSERT_TRUE(app->driver->tap(*page->_signBtn));
    ASSERT_TRUE(waitForRequests(ApiType::ChannelSignIn, 2));
    // The last request is looked at, as the first one in the list still names channel 11. Sending
    // 12 shows that the button works for the channel on show and that nothing was kept from the
    // one before.
    EXPECT_EQ(server->requestsOfType(ApiType::ChannelSignIn).back().field("channelId"), "12");
    RunLoop::main().advance(1);
    EXPECT_EQ(page->_signInLabel->text(), "已签到");
}

}  // namespace
}  // namespace kv::test
