// An answer with code 2 (the login ticket expired): the client ends the local
// session, asks the member to log in again on the real login screen and sends
// the request once more when the same member is back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Community/XMPPDelegate.h"
#include "Foundation/ApiTypes.h"
#include "Shell/AppDelegate.h"
#include "Shell/TavorTabBarController.h"
#include "api_client_support.h"
#include "ui/NavigationController.h"

namespace {

using kv::UserModel;
using kv::Value;
using kv::test::ScriptedAnswer;
namespace ApiType = kv::ApiType;

constexpr int kType = kv::ApiType::ApplyForShare;

// Each test starts with member 7 logged in on ticket T1 and one expired-ticket answer waiting for
// kType. sendAndExpire uses that answer up and leaves the login screen open with the request held;
// the test then decides how the screen ends, through logInOnScreen, a cancel or a WeChat login,
// and looks at the record and at what the server received.
class ApiTicketExpiry : public kv::test::ApiClientFixture {
  protected:
    void SetUp() override {
        ApiClientFixture::SetUp();
        app = std::make_unique<kv::test::AppWindow>();
        logInStored("7", "T1");
        // Scripted for one request only, so the resend gets a normal answer unless a test queues
        // another expiry.
        server->answerOnce(kType, ScriptedAnswer::envelope(Value::dictionary(), 2, "登录已过期，请重新登录"));
    }
    void TearDown() override {
        // The window goes before the base fixture is taken down, the reverse of the order in
        // SetUp.
        app.reset();
        ApiClientFixture::TearDown();
    }

    // Sends the member's request and waits until the login screen asks for a new login.
    std::shared_ptr<kv::test::FinishRecord> sendAndExpire() {
        // The old ticket is put into the parameters explicitly, so a resend that merely repeated
        // them would go out with T1 again.
        auto record = post(kType, Value::dictionary({{"userId", "7"}, {"id", "s1"}, {"ticket", "T1"}}));
        // A non-fatal check, since gtest's ASSERT macros cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(
            waitFor([] { return UserModel::sharedUser()->presentedLoginViewController() != nullptr; }));
        // While the member is being asked to log in, the caller hears nothing, neither success nor
        // error.
        EXPECT_EQ(record->calls, 0);
        return record;
    }
    std::shared_ptr<kv::LoginViewController> loginScreen() { return app->loginScreen(); }
    // Logs in on the screen with the service answering the login as given.
    void logInOnScreen(const std::string& name, const ScriptedAnswer& answer) {
        server->answerOnce(ApiType::Login, answer);
        // Counted before submitting, so that a second login in the same test waits for its own
        // request: after one wrong password the count is 1 and the wait below needs 2.
        const std::size_t logins = server->requestsOfType(ApiType::Login).size();
        auto screen = loginScreen();
        // A fatal failure here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(screen);
        app->submitLogin(*screen, name, "pw");
        ASSERT_TRUE(waitFor([&] { return server->requestsOfType(ApiType::Login).size() > logins; }));
        // The wait above ends when the server has the login request, which is before the client
        // has dealt with the answer and closed the screen.
        settle();
        kv::test::AppWindow::settleAnimations();
    }

    std::unique_ptr<kv::test::AppWindow> app;
};

TEST_F(ApiTicketExpiry, TheSameMemberLoggingInAgainGetsOneResendAndOneFinish) {
    // The delegate is shared and its counter may not start at zero, so the test compares against
    // this reading.
    const int disconnects = kv::XMPPDelegate::shared()->disconnectCount();
    auto record = sendAndExpire();
    // The session is already over while the login screen is still showing, not just once the new
    // login succeeds.
    EXPECT_FALSE(UserModel::sharedUser()->ticket());
    EXPECT_GE(kv::XMPPDelegate::shared()->disconnectCount(), disconnects + 1);
    // The screen offers the member's login name again.
    EXPECT_EQ(loginScreen()->userNameTextField->text(), "member7");

    // A wrong password first: the screen stays and nothing is resent.
    logInOnScreen("member7", ScriptedAnswer::envelope(Value::dictionary(), 1001, "密码错误"));
    EXPECT_TRUE(loginScreen());
    // Just the original request: a failed login must neither resend nor finish it.
    EXPECT_EQ(server->requestsOfType(kType).size(), 1u);
    EXPECT_EQ(record->calls, 0);

    logInOnScreen("member7", ScriptedAnswer::envelope(passwordLoginAnswer("7", "T2")));
    ASSERT_TRUE(waitFor([&] { return record->calls > 0; }));
    // Leaves time for a second finish, which the exact count below would catch.
    settle();
    EXPECT_EQ(record->calls, 1);
    EXPECT_FALSE(record->error());
    EXPECT_FALSE(UserModel::sharedUser()->presentedLoginViewController());

    auto recorded = server->requestsOfType(kType);
    ASSERT_EQ(recorded.size(), 2u);
    // The new ticket has replaced the T1 the caller passed, while the other fields go out as they
    // were.
    EXPECT_EQ(recorded[1].field("ticket"), "T2");
    EXPECT_EQ(recorded[1].field("id"), "s1");
    EXPECT_EQ(recorded[1].header("userId"), "7");
}

TEST_F(ApiTicketExpiry, ARequestAddressSurvivesTheResendAndTheNextRequestUsesTheTable) {
    constexpr int kCoupons = ApiType::CouponList;
    const std::string address = server->baseUrl() + "coupons/group7/list";
    // This test uses another type, so SetUp's expired answer does not apply and the expiry is
    // scripted on the request's own path.
    server->answerPath("/coupons/group7/list", ScriptedAnswer::envelope(Value::dictionary(), 2, "登录已过期"));
    auto record = post(kCoupons, Value::dictionary({{"userId", "7"}, {"id", "s1"},
                                                    {kv::NetController::kRequestAddressParameter, address}}));
    ASSERT_TRUE(waitFor([] { return UserModel::sharedUser()->presentedLoginViewController() != nullptr; }));
    EXPECT_EQ(record->calls, 0);
    // Must be replaced before the login, because the login sets off the resend and that would
    // otherwise meet the expired answer again.
    server->answerPath("/coupons/group7/list", ScriptedAnswer::envelope(Value::dictionary({{"n", 1}})));
    logInOnScreen("member7", ScriptedAnswer::envelope(passwordLoginAnswer("7", "T2")));
    ASSERT_TRUE(waitFor([&] { return record->calls > 0; }));
    settle();
    EXPECT_EQ(record->calls, 1);
    EXPECT_FALSE(record->error());

    // The next request of the type goes to the table's path.
    auto next = post(kCoupons, Value::dictionary({{"userId", "7"}, {"id", "s2"}}));
    ASSERT_TRUE(waitFor([&] { return next->calls > 0; }));
    EXPECT_FALSE(next->error());

    // Only the coupon requests count: the login, the default-address fetch
    // after it and what the home tab loads are the app's own requests.
    const std::string tablePath = "/" + server->pathOfType(kCoupons);
    std::vector<std::pair<std::string, std::string>> sent;  // path, ticket
    for (const auto& r : server->requests())
        if (r.path == "/coupons/group7/list" || r.path == tablePath)
            sent.emplace_back(r.path, r.field("ticket").value_or("-"));
    // Compared as one sequence, which pins order, path and ticket together: the first try with T1,
    // its resend to the same address with T2, then the new request on the table's path with T2.
    EXPECT_EQ(sent, (std::vector<std::pair<std::string, std::string>>{
                        {"/coupons/group7/list", "T1"}, {"/coupons/group7/list", "T2"}, {tablePath, "T2"}}));
}

TEST_F(ApiTicketExpiry, AResentRequestThatExpiresAgainGoesThroughTheGateAgain) {
    // Queued behind the one from SetUp, so the sends with T1 and T2 both expire and only the
    // third, with T3, succeeds.
    server->answerOnce(kType, ScriptedAnswer::envelope(Value::dictionary(), 2, "again"));
    auto record = sendAndExpire();
    logInOnScreen("member7", ScriptedAnswer::envelope(passwordLoginAnswer("7", "T2")));
    ASSERT_TRUE(waitFor([] { return UserModel::sharedUser()->presentedLoginViewController() != nullptr; }));
    // Two expiries have passed and the caller still has no finish; the held request simply waits
    // for the next login.
    EXPECT_EQ(record->calls, 0);
    logInOnScreen("member7", ScriptedAnswer::envelope(passwordLoginAnswer("7", "T3")));
    ASSERT_TRUE(waitFor([&] { return record->calls > 0; }));
    settle();
    EXPECT_EQ(record->calls, 1);
    EXPECT_FALSE(record->error());
    EXPECT_EQ(server->requestsOfType(kType).back().field("ticket"), "T3");
}

TEST_F(ApiTicketExpiry, AnotherMemberNeverGetsTheRequestAndTheVisibleTabStartsOver) {
    auto navigation = kv::AppDelegate::shared()->navigationController();
    ASSERT_TRUE(navigation);
    // Puts a second screen on the stack so that starting over can be seen: two controllers before
    // the login, one after.
    navigation->pushViewController(std::make_shared<kv::ViewController>(), false);
    ASSERT_EQ(navigation->viewControllers().size(), 2u);

    auto record = sendAndExpire();
    logInOnScreen("member8", ScriptedAnswer::envelope(passwordLoginAnswer("8", "T8")));
    settle();
    kv::test::AppWindow::settleAnimations();
    // The request is dropped without any finish, unlike a closed login screen, which reports the
    // expired-ticket error.
    EXPECT_EQ(record->calls, 0);
    // A second entry would mean member 7's request had been sent under member 8's session.
    EXPECT_EQ(server->requestsOfType(kType).size(), 1u);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(kv::AppDelegate::shared()->tab()->selectedIndex(), 0u);
}

TEST_F(ApiTicketExpiry, AClosedLoginScreenFinishesOnceWithTheExpiredTicketError) {
    auto record = sendAndExpire();
    app->cancel(*loginScreen());
    kv::test::AppWindow::settleAnimations();
    ASSERT_TRUE(waitFor([&] { return record->calls > 0; }));
    settle();
    EXPECT_EQ(record->calls, 1);
    ASSERT_TRUE(record->error());
    // Cancelling hands the caller the error that started it all, with the code and the service's
    // own text from SetUp's answer, rather than a separate cancel error.
    EXPECT_EQ(record->error()->code, kv::kKovantoErrorTicketExpired);
    EXPECT_EQ(record->error()->localizedDescription, "登录已过期，请重新登录");
    EXPECT_TRUE(record->result.isNil());
    EXPECT_EQ(server->requestsOfType(kType).size(), 1u);
    EXPECT_FALSE(UserModel::sharedUser()->presentedLoginViewController());
}

TEST_F(ApiTicketExpiry, ALoginThatOnlyClosesTheScreenStillResendsForTheSameMember) {
    // A WeChat login completes the session and closes the screen without reporting.
    auto record = sendAndExpire();
    // Answers with the same member 7 and a new ticket, so the held request still belongs to
    // whoever logged in.
    server->answerOnce(ApiType::SocialLogin, ScriptedAnswer::envelope(passwordLoginAnswer("7", "T2")));
    // Feeds the screen the WeChat profile directly. logInOnScreen does not fit here, as it fills
    // in a password and waits for a request of the Login type.
    loginScreen()->wxFetchData(
        Value::dictionary({{"userId", "openid"}, {"nickName", "会员"}, {"cp", "APP_WX"}, {"unionId", "u"}}));
    ASSERT_TRUE(waitFor([&] { return !server->requestsOfType(ApiType::SocialLogin).empty(); }));
    settle();
    kv::test::AppWindow::settleAnimations();
    // The resend has to follow from the session being complete again, since this login does not
    // report its success.
    ASSERT_TRUE(waitFor([&] { return record->calls > 0; }));
    EXPECT_EQ(record->calls, 1);
    EXPECT_FALSE(record->error());
    EXPECT_EQ(server->requestsOfType(kType).size(), 2u);
    EXPECT_EQ(server->requestsOfType(kType).back().field("ticket"), "T2");
}

}  // namespace
