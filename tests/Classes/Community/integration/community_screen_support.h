// The message-centre screens in tests: the friend screens' fixture (loopback
// service, member 10001 logged in, a shown window with a navigation stack and
// a finger on it) with the message centre's own screenshots and helpers.
#pragma once

#include <string>

#include "../../Friends/integration/friends_screen_support.h"
#include "Community/MessagePublicModel.h"
#include "Foundation/ShareDatabaseManager.h"
#include "foundation/UserDefaults.h"

namespace kv::community_test {

using friends_test::kMe;
using test::ScriptedAnswer;

class CommunityScreenFixture : public friends_test::FriendScreenFixture {
  protected:
    void shot(const std::string& name) {
        ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/community-" + name + ".png").ok());
    }
    // A pending team notification of a member.
    static void pendingPush(const std::string& owner, const std::string& id) {
        ASSERT_TRUE(ShareDatabaseManager::sharedDBManager()->insert(
            MessagePublicModel::tablePushName(),
            Value::dictionary({{"kvteamId", Value(id)}, {"isSendSucceed", Value(1L)}, {"masterUserId", Value(owner)}})));
    }
    static Value thread(const std::string& id, const std::string& name, const std::string& unread = "0",
                        const std::string& flag = "false") {
        return Value::dictionary({{"id", Value(id)},
                                  {"friendNickName", Value(name)},
                                  {"unReadCount", Value(unread)},
                                  {"flag", Value(flag)},
                                  {"lastMsg", Value("最近的信 " + id)},
                                  {"latestMessageCreateAt", Value("20240101120000000")}});
    }
    static Array threads(int count, int from = 1) {
        Array list;
        for (int i = 0; i < count; ++i) list.push_back(thread(std::to_string(from + i), "会员" + std::to_string(from + i)));
        return list;
    }
};

}  // namespace kv::community_test
