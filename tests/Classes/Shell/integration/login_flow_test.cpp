// The login screen against the loopback service, driven as a finger would:
// password logins that succeed and fail, QQ, WeChat and Weibo logins of new
// and known members (the platforms' web interfaces served by the same
// loopback server), and the WeChat road's failures.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Shell/ShareQQ.h"
#include "Shell/UserModel.h"
#include "Shell/thirdLoginMessageVC.h"
#include "foundation/NotificationCenter.h"
#include "login_flow_support.h"
#include "net/HttpOperation.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/TapDriving.h"

namespace kv {
namespace {

using login_test::loginAnswer;
using login_test::LoginFlowTest;
using test::ScriptedAnswer;

// --- Password ---------------------------------------------------------------------------------

TEST_F(LoginFlowTest, ARightPasswordReportsYesClosesTheScreenAndTellsTheOtherScreens) {
    // A standing answer: each type 0 request in this test gets it, unlike answerOnce(), which
    // serves a single request first.
    server->answer(0, ScriptedAnswer::envelope(loginAnswer("1001")));
    presentLogin();
    typeInto(login->userNameTextField, "xiaoming");
    typeInto(login->userPwdTextField, "secret1");
    tap("登录");
    // Looked at before the wait for the answer, because the overlay belongs to the time the login
    // is out.
    EXPECT_NE(ProgressOverlay::overlayFor(*login->view()), nullptr);
    // Three entries are due: the screen's result, the notification seen by the fixture's observer,
    // and the closing. Waiting for fewer could compare an unfinished list.
    waitForEvents(3);

    EXPECT_EQ(events, (std::vector<std::string>{"YES", "posted", "closed"}));
    EXPECT_FALSE(loginShown());
    EXPECT_TRUE(UserModel::sharedUser()->isCurrentAuthorized());
    auto requests = server->requestsOfType(0);
    // Fatal on purpose: the next lines index the first request, which must exist.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].field("username"), "xiaoming");
    EXPECT_EQ(requests[0].field("password"), "secret1");
}

// Two attempts on one screen. The one-off refusal is used up by the first, so the second falls
// through to the standing success; the list of events is not cleared in between and shows both in
// order.
TEST_F(LoginFlowTest, AWrongPasswordReportsNoAndKeepsTheScreenForTheNextTry) {
    server->answerOnce(0, ScriptedAnswer::envelope(Value::dictionary(), 0, "密码错误"));
    server->answer(0, ScriptedAnswer::envelope(loginAnswer("1001")));
    presentLogin();
    typeInto(login->userNameTextField, "xiaoming");
    typeInto(login->userPwdTextField, "wrong");
    tap("登录");
    waitForEvents(1);

    EXPECT_EQ(events, std::vector<std::string>{"NO"});
    EXPECT_TRUE(loginShown());
    // The overlay has to be gone, or it would still cover the button for the next try.
    EXPECT_EQ(ProgressOverlay::overlayFor(*login->view()), nullptr);
    EXPECT_EQ(login->userNameTextField->text(), "xiaoming");
    EXPECT_FALSE(UserModel::sharedUser()->isCurrentAuthorized());

    // The same screen takes the next attempt, started from the keyboard.
    ASSERT_TRUE(test::writeInto(*driver, *login->userPwdTextField, "1"));
    tap("Go");
    // Four in total, not three more: "NO" is still in the list, and the success adds "YES",
    // "posted" and "closed".
    waitForEvents(4);
    EXPECT_EQ(events, (std::vector<std::string>{"NO", "YES", "posted", "closed"}));
    // The refused password stayed in its field and the new character was added to it: "wrong" and
    // "1" give "wrong1".
    EXPECT_EQ(server->requestsOfType(0).back().field("password"), "wrong1");
}

// A nervous finger on "登录": a second tap in the same turn, or once the
// answer is in. Where the second finger can reach the button (after a
// refusal) it sends again; where it cannot (the dimmed overlay over the button
// while the login is out, the screen going after a success) that is measured,
// so the test says which of them stopped it.
TEST_F(LoginFlowTest, ADoubleTapLogsInOnceAndAFailureFreesTheButton) {
    const ScriptedAnswer refused = ScriptedAnswer::envelope(Value::dictionary(), 0, "密码错误");
    const ScriptedAnswer accepted = ScriptedAnswer::envelope(loginAnswer("1001"));
    const struct {
        const char* name;
        // Refers to one of the two locals above, which outlive the table. The loop copies it
        // before tying it to a gate, so the shared original carries no gate into the next road.
        const ScriptedAnswer& answer;
        // The first answer lands before the second tap.
        bool answerBetween;
        std::vector<std::string> events;
        // How many type 0 requests this road may add, not the total the server has recorded.
        std::size_t logins;
    } roads[] = {
        {"two taps in one turn", refused, false, {"NO"}, 1},
        // The second tap reaches the button and is the member's next try.
        {"a refusal between the taps", refused, true, {"NO", "NO"}, 2},
        {"a success between the taps", accepted, true, {"YES", "posted", "closed"}, 1},
    };
    // All roads run in one fixture, so each has to leave the screen closed and the user logged out
    // for the next one; the server's records simply pile up.
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        events.clear();
        presentLogin();
        typeInto(login->userNameTextField, "xiaoming");
        typeInto(login->userPwdTextField, "secret1");
        // Requests of earlier roads stay recorded. The second road, for example, starts at 1 and
        // ends at 3, which makes its 2 logins.
        const std::size_t before = server->requestsOfType(0).size();
        auto held = std::make_shared<kv::test::AnswerGate>();
        // The gate keeps the answer back until open(), so the test decides whether the second tap
        // falls before or after it.
        server->answerOnce(0, ScriptedAnswer(road.answer).heldBy(held));
        auto button = login->loginBtn;
        if (road.answerBetween) {
            tap(button);
            // A count of 1 shows that the request has reached the server and its answer is
            // waiting; opening the gate now answers exactly this tap.
            ASSERT_TRUE(waitFor([&] { return held->held() == 1; }));
            held->open();
            waitForEvents(1);
            // The event tells that the screen reported, not that the operation has ended, so the
            // count of running operations is awaited before the button is measured.
            ASSERT_TRUE(waitFor([] { return HttpOperation::inFlightCount() == 0; }));
            const Status free = driver->canTakeFinger(*button);
            // Only the refusal road expects 2 logins: there the button must be free again, and the
            // second tap needs a refusal of its own, as the first was served once.
            if (road.logins == 2) {
                ASSERT_TRUE(free.ok()) << free.error().localizedDescription;
                server->answerOnce(0, refused);
                tap(button);
            } else {
                // The screen left with the success: nothing of it takes a finger.
                EXPECT_FALSE(free.ok());
                EXPECT_FALSE(loginShown());
            }
        } else {
            // With the answer still held, the login is certainly out while the button is measured
            // below; the overlay must be what is in the way.
            ASSERT_TRUE(driving::tapTwiceInOneTurn(*driver, *button).ok());
            const Status free = driver->canTakeFinger(*button);
            ASSERT_FALSE(free.ok());
            EXPECT_NE(free.error().localizedDescription.find("ProgressOverlay"), std::string::npos)
                << free.error().localizedDescription;
            // Opened only after the measurement, since the answer would take the overlay away.
            held->open();
        }
        // This wait sets a lower bound only. Surplus events are caught by the exact comparison
        // below, after the network is idle and the clock has moved on.
        waitForEvents(road.events.size());
        ASSERT_TRUE(waitFor([] { return HttpOperation::inFlightCount() == 0; }));
        driver->advance(1);
        EXPECT_EQ(events, road.events);
        EXPECT_EQ(server->requestsOfType(0).size() - before, road.logins);
        // A refusal leaves the screen up, a success has already closed it. The "closed" this may
        // add is dropped by the clear() at the top of the next round.
        if (loginShown()) window->rootViewController()->dismissViewControllerAnimated(false);
        driver->settle();
        // The shared user outlives the round; without this the success would carry its login over.
        UserModel::sharedUser()->resetUserTicket();
    }
}

// The platform's answer coming back while a password login is out (the member
// started QQ, came back and typed the password) logs in no second time.
TEST_F(LoginFlowTest, APlatformAnswerWhileAPasswordLoginIsOutLogsInOnce) {
    // Scripted although no such request is expected: if the platform's answer did send a login, it
    // would succeed as member 2002 and be seen in the checks below.
    server->answer(106, ScriptedAnswer::envelope(loginAnswer("2002")));
    presentLogin();
    // QQ is asked first, so that its authorization is still open when the password login goes out.
    tapPlatform(login->qqButton);
    typeInto(login->userNameTextField, "xiaoming");
    typeInto(login->userPwdTextField, "secret1");
    auto held = std::make_shared<kv::test::AnswerGate>();
    server->answerOnce(0, ScriptedAnswer::envelope(loginAnswer("1001")).heldBy(held));
    tap("登录");
    // The password login must have reached the server before QQ answers, otherwise the two would
    // not overlap.
    ASSERT_TRUE(waitFor([&] { return held->held() == 1; }));
    // QQ answers in two steps, first the authorization and then the profile. Both must be
    // accepted, or the test would pass without any platform answer having arrived.
    ASSERT_TRUE(QQAuthorization::handleOpenURL(QQKit::shared()->answerAuthorize("QTOKEN", "QQOPEN")));
    ASSERT_TRUE(QQKit::shared()->answerUserInfo(0, 0, Value::dictionary({{"nickname", "小企鹅"}})));
    // Whatever the platform's answer sends is answered before the password's.
    EXPECT_TRUE(test::waitForAnswers(*server));
    held->open();
    waitForEvents(3);
    ASSERT_TRUE(waitFor([] { return HttpOperation::inFlightCount() == 0; }));
    EXPECT_EQ(events, (std::vector<std::string>{"YES", "posted", "closed"}));
    EXPECT_EQ(server->requestsOfType(0).size(), 1u);
    EXPECT_TRUE(server->requestsOfType(106).empty());
    // The member comes from the password's answer, 1001, and not from the platform's, 2002.
    EXPECT_EQ(UserModel::sharedUser()->userId(), "1001");
}

// A nervous finger on a platform's button: two taps in one turn hand over to
// the platform once; back from it without an answer, the next tap asks again.
TEST_F(LoginFlowTest, APlatformButtonTappedTwiceAsksOnceAndAgainWhenTheMemberIsBack) {
    const struct {
        const char* name;
        // A pointer to member, so that the button is read from the presented screen inside the
        // loop and not when the table is built.
        std::shared_ptr<Button> LoginViewController::*button;
        // Counts the requests the kit has recorded so far; the checks compare against a count
        // taken just before the taps.
        std::function<std::size_t()> asked;
    } platforms[] = {
        {"QQ", &LoginViewController::qqButton, [] { return QQKit::shared()->authorizeRequests().size(); }},
        {"WeChat", &LoginViewController::wXButton, [] { return WeChatKit::shared()->authRequests().size(); }},
        {"Weibo", &LoginViewController::weibButton, [] { return WeiboKit::shared()->authorizeRequests().size(); }},
    };
    presentLogin();
    // Once serves all three platforms, since nothing below types into a field and brings the
    // keyboard back.
    tap("其他方式登录");
    for (const auto& platform : platforms) {
        SCOPED_TRACE(platform.name);
        const std::shared_ptr<Button> button = (*login).*platform.button;
        const std::size_t before = platform.asked();
        const Status free = driver->canTakeFinger(*button);
        ASSERT_TRUE(free.ok()) << free.error().localizedDescription;
        ASSERT_TRUE(driving::tapTwiceInOneTurn(*driver, *button).ok());
        driver->settle();
        // From a count of 0, the double tap must lead to 1, and the single tap after the return to
        // 2.
        EXPECT_EQ(platform.asked(), before + 1);
        // The member comes back from the platform without an answer.
        NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification);
        tap(button);
        EXPECT_EQ(platform.asked(), before + 2);
        // Ends the second hand-over too, so that the next platform's button does not start with
        // one pending.
        NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification);
        driver->settle();
    }
}

// --- QQ and Weibo ------------------------------------------------------------------------------

TEST_F(LoginFlowTest, AQQLoginReportsYesThenLeadsANewMemberToTheProfileCompletion) {
    struct Case {
        const char* isNewUser;
        bool profileCompletion;
        std::vector<std::string> events;
    };
    // The flag "1" leaves the screen open with the profile completion on it, hence "YES" alone;
    // "0" closes it. Neither road expects "posted", which the password login does.
    for (const Case& c : {Case{"1", true, {"YES"}}, Case{"0", false, {"YES", "closed"}}}) {
        SCOPED_TRACE(c.isNewUser);
        server->answer(106, ScriptedAnswer::envelope(loginAnswer("2002", c.isNewUser)));
        events.clear();
        presentLogin();
        tapPlatform(login->qqButton);
        ASSERT_TRUE(QQAuthorization::handleOpenURL(QQKit::shared()->answerAuthorize("QTOKEN", "QQOPEN")));
        ASSERT_TRUE(QQKit::shared()->answerUserInfo(
            0, 0, Value::dictionary({{"nickname", "小企鹅"}, {"figureurl_qq_2", "http://q.example/a.png"}})));
        waitForEvents(c.events.size());

        EXPECT_EQ(events, c.events);
        // The last record is this round's, because the first round's request is still in the list.
        const auto request = server->requestsOfType(106).back();
        // The open id from the authorization becomes the userId, while nickname and picture come
        // from the profile answered in the second step.
        EXPECT_EQ(request.field("userId"), "QQOPEN");
        EXPECT_EQ(request.field("nickName"), "小企鹅");
        EXPECT_EQ(request.field("portraitImgUrl"), "http://q.example/a.png");
        EXPECT_EQ(request.field("cp"), "QQ");
        if (c.profileCompletion) {
            // The cast gives null when another screen is on top, so it checks the kind of screen
            // as well as its presence.
            auto completion = std::dynamic_pointer_cast<thirdLoginMessageVC>(topOfLogin());
            ASSERT_NE(completion, nullptr);
            EXPECT_TRUE(completion->isThirdLogin);
            EXPECT_TRUE(loginShown());
            EXPECT_TRUE(driver->showsText("加入Kovanto"));
            // Nothing closes the screen for a new member, so it is put away by hand before the
            // next round presents it again.
            login->dismissViewControllerAnimated(false);
            driver->settle();
        } else {
            EXPECT_FALSE(loginShown());
        }
        // The shared user keeps this flag beyond the round, so it is put back for whatever runs
        // next.
        UserModel::sharedUser()->isNewUser = false;
    }
}

// Here the platform agrees and the service refuses, so the "NO" comes from the type 106 answer and
// not from QQ.
TEST_F(LoginFlowTest, AServiceRefusalOfAPlatformLoginReportsNoAndKeepsTheScreen) {
    server->answer(106, ScriptedAnswer::envelope(Value::dictionary(), 0, "账号已冻结"));
    presentLogin();
    tapPlatform(login->qqButton);
    ASSERT_TRUE(QQAuthorization::handleOpenURL(QQKit::shared()->answerAuthorize("QTOKEN", "QQOPEN")));
    ASSERT_TRUE(QQKit::shared()->answerUserInfo(0, 0, Value::dictionary({{"nickname", "小企鹅"}})));
    waitForEvents(1);
    EXPECT_EQ(events, std::vector<std::string>{"NO"});
    EXPECT_TRUE(loginShown());
    EXPECT_EQ(ProgressOverlay::overlayFor(*login->view()), nullptr);
}

TEST_F(LoginFlowTest, AFailedQQProfileSaysLoginFailedAndReportsNo) {
    presentLogin();
    tapPlatform(login->qqButton);
    ASSERT_TRUE(QQAuthorization::handleOpenURL(QQKit::shared()->answerAuthorize("QTOKEN", "QQOPEN")));
    ASSERT_TRUE(QQKit::shared()->answerUserInfo(0, 100030, Value::dictionary()));
    // Read without waitForEvents(): the failure needs no request to the service and must have been
    // reported by the time answerUserInfo() returns.
    EXPECT_EQ(events, std::vector<std::string>{"NO"});
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"登录失败"});
    EXPECT_TRUE(server->requestsOfType(106).empty());
}

TEST_F(LoginFlowTest, AWeiboLoginFetchesTheProfileAndLogsIn) {
    // The fixture points the Weibo address at the loopback server, so the profile is scripted by
    // its path, while the service's own answers go by type.
    server->answerPath(
        "/2/users/show.json",
        ScriptedAnswer::json(R"({"name":"微博用户","avatar_large":"http://wb.example/l.png"})"));
    server->answer(106, ScriptedAnswer::envelope(loginAnswer("3003")));
    presentLogin();
    tapPlatform(login->weibButton);
    ASSERT_EQ(WeiboKit::shared()->authorizeRequests().size(), 1u);
    EXPECT_EQ(WeiboKit::shared()->authorizeRequests()[0].scope, "all");

    // Stands in for what the Weibo app hands back. It is posted by address and stays in scope
    // until the test ends.
    WeiboResponse answer;
    answer.kind = WeiboResponse::Kind::Authorize;
    answer.accessToken = "WBTOKEN";
    answer.userID = "WBUID";
    NotificationCenter::defaultCenter().post(kFetchSinaUserInfoNotification, &answer);
    waitForEvents(2);

    EXPECT_EQ(events, (std::vector<std::string>{"YES", "closed"}));
    const auto profile = pathRequests("/2/users/show.json");
    ASSERT_EQ(profile.size(), 1u);
    // The source is "wb" followed by the key registered in SetUp(), 1234567890.
    EXPECT_EQ(profile[0].field("source"), "wb1234567890");
    EXPECT_EQ(profile[0].field("access_token"), "WBTOKEN");
    EXPECT_EQ(profile[0].field("uid"), "WBUID");
    const auto request = server->requestsOfType(106).back();
    EXPECT_EQ(request.field("userId"), "WBUID");
    EXPECT_EQ(request.field("nickName"), "微博用户");
    EXPECT_EQ(request.field("portraitImgUrl"), "http://wb.example/l.png");
    EXPECT_EQ(request.field("cp"), "WB");
}

// Two kinds of failure are told apart: an answer that holds no profile gives "NO" and a message, a
// dropped connection gives neither.
TEST_F(LoginFlowTest, AWeiboProfileFailureSaysLoginFailedButALostConnectionStaysQuiet) {
    struct Case {
        const char* what;
        ScriptedAnswer profile;
        std::vector<std::string> events;
        std::vector<std::string> toasts;
    };
    const Case cases[] = {
        {"an error answer",
         ScriptedAnswer::json(R"({"error":"invalid_access_token","error_code":21332})"),
         {"NO"},
         {"登录失败"}},
        {"not JSON", ScriptedAnswer::html(), {"NO"}, {"登录失败"}},
        {"the connection drops", ScriptedAnswer::drop(), {}, {}},
    };
    // Presented once for all cases, since none of them may close it.
    presentLogin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        // Without this, the wait below would be satisfied at once by the previous case's request.
        server->clearRecords();
        server->answerPath("/2/users/show.json", c.profile);
        WeiboResponse answer;
        answer.kind = WeiboResponse::Kind::Authorize;
        answer.accessToken = "WBTOKEN";
        answer.userID = "WBUID";
        NotificationCenter::defaultCenter().post(kFetchSinaUserInfoNotification, &answer);
        // Waits for the request and not for an event, because the dropped connection reports none.
        EXPECT_TRUE(waitFor([&] { return !pathRequests("/2/users/show.json").empty(); }));
        // The request's arrival does not mean its answer has been handled; the events and messages
        // are read only after this.
        settle();
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(toastTexts(), c.toasts);
        EXPECT_TRUE(server->requestsOfType(106).empty());
        EXPECT_TRUE(loginShown());
        // Lets this case's message run out, so that the next case does not read it as its own.
        driver->advance(1);
    }
}

// --- WeChat --------------------------------------------------------------------------------------

// What the application delegate does when WeChat hands back a code: a login
// screen made for the answer, not on display.
void answerWeChat(const std::string& code) {
    // The result block is empty and no reference is kept here. What the code leads to can
    // therefore be seen only at the server, on the window and on the presented login screen, never
    // as "YES" or "NO" in events.
    LoginViewController::initWithResultBlock({})->getAccess_token(code);
}

TEST_F(LoginFlowTest, AWeChatTokenOrProfileFailureHidesTheOverlayAndSaysLoginFailed) {
    struct Case {
        const char* what;
        ScriptedAnswer token;
        ScriptedAnswer profile;
    };
    // Each case spoils one step and takes the other from these two. With a bad token the profile
    // is still good, so a road that wrongly went on would show up as a type 106 request.
    const ScriptedAnswer goodToken = ScriptedAnswer::json(R"({"access_token":"WXTOKEN","openid":"WXOPEN"})");
    const ScriptedAnswer goodProfile = ScriptedAnswer::json(R"({"openid":"WXOPEN","nickname":"微信用户"})");
    const Case cases[] = {
        {"token: a server error without data", ScriptedAnswer::statusCode(500, ""), goodProfile},
        {"token: the connection drops", ScriptedAnswer::drop(), goodProfile},
        {"token: no access_token", ScriptedAnswer::json(R"({"errcode":40029,"errmsg":"invalid code"})"),
         goodProfile},
        {"token: no openid", ScriptedAnswer::json(R"({"access_token":"WXTOKEN"})"), goodProfile},
        {"token: not JSON", ScriptedAnswer::html(), goodProfile},
        {"profile: an error answer", goodToken, ScriptedAnswer::json(R"({"errcode":40003})")},
        {"profile: the connection drops", goodToken, ScriptedAnswer::drop()},
    };
    presentLogin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server->answerPath("/sns/oauth2/access_token", c.token);
        server->answerPath("/sns/userinfo", c.profile);
        answerWeChat("CODE");
        // The overlay lies on the window and not on the login's view, as the screen that handles
        // the code is not on display.
        EXPECT_TRUE(windowOverlayShown());
        // No event marks the end of this road, so the overlay's going is what the test waits for.
        EXPECT_TRUE(waitFor([&] { return !windowOverlayShown(); })) << "the overlay stays";
        EXPECT_EQ(toastTexts(), std::vector<std::string>{"登录失败"});
        // The message goes after half a second, the overlay after its fade.
        driver->advance(1);
        EXPECT_TRUE(toastTexts().empty());
        EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*window).empty());
        EXPECT_TRUE(server->requestsOfType(106).empty());
        EXPECT_TRUE(loginShown());
    }
    // The list is never cleared in the loop, so this covers every case: no result was reported and
    // the screen never closed.
    EXPECT_TRUE(events.empty());
}

TEST_F(LoginFlowTest, AWeChatLoginAsksWithTheCodeAndClosesTheScreenWithoutAResult) {
    server->answerPath("/sns/oauth2/access_token",
                       ScriptedAnswer::json(R"({"access_token":"WXTOKEN","openid":"WXOPEN"})"));
    server->answerPath("/sns/userinfo", ScriptedAnswer::json(R"({"openid":"WXOPEN","nickname":"微信用户",)"
                                                             R"("headimgurl":"http://wx.example/h.png",)"
                                                             R"("unionid":"UNION"})"));
    server->answer(106, ScriptedAnswer::envelope(loginAnswer("4004")));
    presentLogin();
    // The tap only proves what WeChat is asked for. The code then goes to a separate screen, made
    // by answerWeChat().
    tapPlatform(login->wXButton);
    ASSERT_EQ(WeChatKit::shared()->authRequests().size(), 1u);
    EXPECT_EQ(WeChatKit::shared()->authRequests()[0].scope, "snsapi_userinfo");
    EXPECT_EQ(WeChatKit::shared()->authRequests()[0].state, "Kovanto");

    answerWeChat("CODE7");
    waitForEvents(1);
    // "closed" stands alone: the presented screen goes away, but the result belongs to the other
    // screen, whose block is empty.
    EXPECT_EQ(events, std::vector<std::string>{"closed"});
    EXPECT_FALSE(loginShown());
    EXPECT_FALSE(windowOverlayShown());

    const auto token = pathRequests("/sns/oauth2/access_token");
    ASSERT_EQ(token.size(), 1u);
    EXPECT_EQ(token[0].field("appid"), "wx0123456789abcdef");
    EXPECT_EQ(token[0].field("code"), "CODE7");
    EXPECT_EQ(token[0].field("grant_type"), "authorization_code");
    EXPECT_EQ(token[0].field("secret")->size(), 32u);
    const auto profile = pathRequests("/sns/userinfo");
    ASSERT_EQ(profile.size(), 1u);
    EXPECT_EQ(profile[0].field("access_token"), "WXTOKEN");
    EXPECT_EQ(profile[0].field("openid"), "WXOPEN");
    const auto login106 = server->requestsOfType(106).back();
    // The openid is sent as userId, headimgurl as portraitImgUrl and unionid as unionId.
    EXPECT_EQ(login106.field("userId"), "WXOPEN");
    EXPECT_EQ(login106.field("nickName"), "微信用户");
    EXPECT_EQ(login106.field("portraitImgUrl"), "http://wx.example/h.png");
    EXPECT_EQ(login106.field("cp"), "APP_WX");
    EXPECT_EQ(login106.field("unionId"), "UNION");
}

// The code is handled by a screen that is not on display, yet the profile completion must land on
// the navigation of the one the member sees.
TEST_F(LoginFlowTest, ANewWeChatMemberReachesTheProfileCompletionOnTheShownLoginScreen) {
    server->answerPath("/sns/oauth2/access_token",
                       ScriptedAnswer::json(R"({"access_token":"WXTOKEN","openid":"WXOPEN"})"));
    // This profile has neither picture nor unionid, and the login must still go through.
    server->answerPath("/sns/userinfo", ScriptedAnswer::json(R"({"openid":"WXOPEN","nickname":"微信用户"})"));
    server->answer(106, ScriptedAnswer::envelope(loginAnswer("4005", "1")));
    presentLogin();
    answerWeChat("CODE8");
    // The screen on top is polled because this road adds no event, and waitForEvents() would have
    // nothing to wait for.
    EXPECT_TRUE(
        waitFor([&] { return std::dynamic_pointer_cast<thirdLoginMessageVC>(topOfLogin()) != nullptr; }));
    driver->settle();
    EXPECT_TRUE(events.empty());  // the gate hears nothing on this road
    EXPECT_TRUE(loginShown());
    EXPECT_FALSE(windowOverlayShown());
    EXPECT_TRUE(std::dynamic_pointer_cast<thirdLoginMessageVC>(topOfLogin())->isThirdLogin);
}

}  // namespace
}  // namespace kv
