// An answer with code 2 (the login ticket expired): the client ends the local
// session, asks the member to log in again and sends the request once more.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Community/XMPPDelegate.h"
#include "Foundation/ApiTypes.h"
#include "Shell/AppDelegate.h"
#include "api_client_support.h"

namespace {

using kv::UserModel;
using kv::Value;
using kv::test::ScriptedAnswer;
namespace ApiType = kv::ApiType;

constexpr int kType = kv::ApiType::ApplyForShare;

class ApiTicketExpiry : public kv::test::ApiClientFixture {
  protected:
    void SetUp() override {
        ApiClientFixture::SetUp();
        logIn("7", "T1");
        server->answerOnce(kType, ScriptedAnswer::envelope(Value::dictionary(), 2, "登录已过期，请重新登录"));
    }

    // Sends the member's request and waits until the login screen asks for a new login.
    std::shared_ptr<kv::test::FinishRecord> sendAndExpire() {
        auto record = post(kType, Value::dictionary({{"userId", "7"}, {"id", "s1"}, {"ticket", "T1"}}));
        EXPECT_TRUE(waitFor([] { return UserModel::sharedUser()->presentedLoginScreen() != nullptr; }));
        EXPECT_EQ(record->calls, 0);
        return record;
    }
    std::shared_ptr<UserModel::LoginScreen> loginScreen() {
        return UserModel::sharedUser()->presentedLoginScreen();
    }
};

TEST_F(ApiTicketExpiry, TheSameMemberLoggingInAgainGetsOneResendAndOneFinish) {
    const int disconnects = kv::XMPPDelegate::shared()->disconnectCount();
    auto record = sendAndExpire();
    EXPECT_FALSE(UserModel::sharedUser()->ticket());
    EXPECT_GE(kv::XMPPDelegate::shared()->disconnectCount(), disconnects + 1);

    auto screen = loginScreen();
    screen->reportResult(false);  // a wrong password first: nothing yet
    settle(0.1);
    EXPECT_EQ(server->requestsOfType(kType).size(), 1u);

    logIn("7", "T2");
    screen->reportResult(true);
    screen->close();
    ASSERT_TRUE(waitFor([&] { return record->calls > 0; }));
    settle();
    EXPECT_EQ(record->calls, 1);
    EXPECT_FALSE(record->error());

    auto recorded = server->requestsOfType(kType);
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[1].field("ticket"), "T2");
    EXPECT_EQ(recorded[1].field("id"), "s1");
    EXPECT_EQ(recorded[1].header("userId"), "7");
}

TEST_F(ApiTicketExpiry, AResentRequestThatExpiresAgainGoesThroughTheGateAgain) {
    server->answerOnce(kType, ScriptedAnswer::envelope(Value::dictionary(), 2, "again"));
    auto record = sendAndExpire();
    logIn("7", "T2");
    loginScreen()->reportResult(true);
    loginScreen()->close();
    ASSERT_TRUE(waitFor([] { return UserModel::sharedUser()->presentedLoginScreen() != nullptr; }));
    EXPECT_EQ(record->calls, 0);
    logIn("7", "T3");
    loginScreen()->reportResult(true);
    ASSERT_TRUE(waitFor([&] { return record->calls > 0; }));
    settle();
    EXPECT_EQ(record->calls, 1);
    EXPECT_FALSE(record->error());
    EXPECT_EQ(server->requestsOfType(kType).back().field("ticket"), "T3");
}

TEST_F(ApiTicketExpiry, AnotherMemberNeverGetsTheRequestAndTheVisibleTabStartsOver) {
    auto app = kv::AppDelegate::shared();
    app->navigationController()->stackDepth = 3;
    app->navigationController()->presenting = true;
    app->tab()->setSelectedIndex(2);

    auto record = sendAndExpire();
    logIn("8", "T8");
    loginScreen()->reportResult(true);
    loginScreen()->close();
    ASSERT_TRUE(waitFor([&] { return app->tab()->selectedIndex == 0; }));
    settle();

    EXPECT_EQ(record->calls, 0);
    EXPECT_EQ(server->requestsOfType(kType).size(), 1u);
    EXPECT_EQ(app->navigationController()->actions,
              (std::vector<std::string>{"dismiss animated", "popToRoot"}));
    EXPECT_EQ(app->navigationController()->stackDepth, 1u);
}

TEST_F(ApiTicketExpiry, AClosedLoginScreenFinishesOnceWithTheExpiredTicketError) {
    auto record = sendAndExpire();
    loginScreen()->cancel();
    ASSERT_TRUE(waitFor([&] { return record->calls > 0; }));
    settle();
    EXPECT_EQ(record->calls, 1);
    ASSERT_TRUE(record->error());
    EXPECT_EQ(record->error()->code, kv::kKovantoErrorTicketExpired);
    EXPECT_EQ(record->error()->localizedDescription, "登录已过期，请重新登录");
    EXPECT_TRUE(record->result.isNil());
    EXPECT_EQ(server->requestsOfType(kType).size(), 1u);
}

TEST_F(ApiTicketExpiry, ALoginThatOnlyClosesTheScreenStillResendsForTheSameMember) {
    // A WeChat login completes the session and closes the screen without reporting.
    auto record = sendAndExpire();
    logIn("7", "T2");
    loginScreen()->close();
    ASSERT_TRUE(waitFor([&] { return record->calls > 0; }));
    EXPECT_EQ(record->calls, 1);
    EXPECT_FALSE(record->error());
    EXPECT_EQ(server->requestsOfType(kType).size(), 2u);
}

}  // namespace
