#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Community/XMPPDelegate.h"
#include "Foundation/GlobalDataManager.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

namespace {

using kv::RunLoop;
using kv::UserModel;

class ApiLoginGate : public ::testing::Test {
  protected:
    std::function<void(bool)> record(const std::string& who) {
        return [this, who](bool ok) { events.push_back(who + (ok ? " YES" : " NO")); };
    }
    std::function<void()> closed(const std::string& who) {
        return [this, who] { events.push_back(who + " closed"); };
    }
    std::shared_ptr<UserModel> user = UserModel::sharedUser();
    std::vector<std::string> events;
};

TEST_F(ApiLoginGate, WithATicketItAnswersYesAtOnce) {
    user->setTicket("T1");
    user->operationAuthorizeWithFinishBlock(record("a"));
    EXPECT_EQ(events, (std::vector<std::string>{"a YES"}));
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(user->presentedLoginScreen());
}

TEST_F(ApiLoginGate, WithoutOneTheLoginScreenReportsEachAttemptAndItsClosing) {
    user->operationAuthorizeWithFinishBlock(record("a"), closed("a"));
    EXPECT_FALSE(user->presentedLoginScreen());  // presented on a later pass of the main queue
    RunLoop::main().runUntilIdle();
    auto screen = user->presentedLoginScreen();
    ASSERT_TRUE(screen);

    // A second caller while it is shown is served by the same screen.
    user->operationAuthorizeWithFinishBlock(record("b"), closed("b"));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(user->presentedLoginScreen(), screen);

    screen->reportResult(false);  // a wrong password: the screen stays
    screen->reportResult(true);
    screen->close();
    screen->reportResult(true);  // nothing after it closed
    screen->close();
    EXPECT_EQ(events, (std::vector<std::string>{"a NO", "b NO", "a YES", "b YES", "a closed", "b closed"}));
    EXPECT_FALSE(user->presentedLoginScreen());
}

TEST_F(ApiLoginGate, CancelReportsNoThenCloses) {
    user->operationAuthorizeWithFinishBlock(record("a"), closed("a"));
    RunLoop::main().runUntilIdle();
    user->presentedLoginScreen()->cancel();
    EXPECT_EQ(events, (std::vector<std::string>{"a NO", "a closed"}));
}

TEST_F(ApiLoginGate, TicketResetEndsTheLocalSession) {
    user->setUserId("7");
    user->setTicket("T1");
    kv::UserDefaults::standard()->setObject(kv::Value("1.0,2.0"), kv::kCachedUserLocationCoordinateKey);
    const int before = kv::XMPPDelegate::shared()->disconnectCount();

    user->resetUserTicket();
    EXPECT_FALSE(user->ticket());
    EXPECT_EQ(user->userId(), "7");
    EXPECT_EQ(kv::XMPPDelegate::shared()->disconnectCount(), before + 1);
    EXPECT_TRUE(kv::UserDefaults::standard()->objectForKey(kv::kCachedUserLocationCoordinateKey).isNil());
}

}  // namespace
