// The login gate as the API client uses it: a logged-in member passes at
// once; the ticket reset ends the local session. (The login screen's road is
// driven against the loopback server in the shell's integration tests.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Community/XMPPDelegate.h"
#include "Foundation/GlobalDataManager.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

namespace {

using kv::RunLoop;
using kv::UserModel;
using kv::Value;

class ApiLoginGate : public ::testing::Test {
  protected:
    void SetUp() override {
        kv::ShareDatabaseManager::sharedDBManager()->insert(
            "User", Value::dictionary({{"userId", "7"}, {"ticket", "T1"}, {"loginName", "member7"}}));
        kv::UserDefaults::standard()->setObject(Value("member7"), kv::kUserDefaultCachedLoginNameKey);
    }
    std::function<void(bool)> record(const std::string& who) {
        return [this, who](bool ok) { events.push_back(who + (ok ? " YES" : " NO")); };
    }
    std::shared_ptr<UserModel> user = UserModel::sharedUser();
    std::vector<std::string> events;
};

TEST_F(ApiLoginGate, WithATicketItAnswersYesAtOnce) {
    user->operationAuthorizeWithFinishBlock(record("a"));
    EXPECT_EQ(events, (std::vector<std::string>{"a YES"}));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(events.size(), 1u);
    EXPECT_FALSE(user->presentedLoginViewController());
}

TEST_F(ApiLoginGate, TicketResetEndsTheLocalSession) {
    ASSERT_EQ(user->ticket(), "T1");
    kv::UserDefaults::standard()->setObject(Value("1.0,2.0"), kv::kCachedUserLocationCoordinateKey);
    const int before = kv::XMPPDelegate::shared()->disconnectCount();

    user->resetUserTicket();
    EXPECT_EQ(kv::XMPPDelegate::shared()->disconnectCount(), before + 1);
    EXPECT_TRUE(kv::UserDefaults::standard()->objectForKey(kv::kCachedUserLocationCoordinateKey).isNil());
    EXPECT_TRUE(kv::ShareDatabaseManager::sharedDBManager()->queryEntity("User").empty());
    // The reload finds no row, so the gate cannot pass without a new login.
    EXPECT_FALSE(user->ticket());
    EXPECT_FALSE(user->isCurrentAuthorized());
}

}  // namespace
