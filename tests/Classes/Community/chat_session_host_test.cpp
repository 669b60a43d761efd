// The session's view of the chat host without a server: the reachability
// monitor follows the chat host, and an unreachable host disconnects.
#include <gtest/gtest.h>

#include "Community/XMPPDelegate.h"
#include "foundation/RunLoop.h"
#include "net/Reachability.h"

namespace kv {
namespace {

TEST(ChatSessionHost, ANewChatHostGetsAMonitorOfItsOwn) {
    RunLoop::main().useManualClock();
    auto chat = XMPPDelegate::shared();
    XMPPDelegate::setServerOverride("chat-a.example:5222");
    auto first = chat->xmppServerReachbility();
    EXPECT_EQ(first->host(), "chat-a.example");
    EXPECT_TRUE(first->isNotifying());
    EXPECT_EQ(chat->xmppServerReachbility(), first);  // kept while the host stays

    XMPPDelegate::setServerOverride("chat-b.example:5222");
    auto second = chat->xmppServerReachbility();
    EXPECT_EQ(second->host(), "chat-b.example");
    EXPECT_FALSE(first->isNotifying());

    // The new host going away disconnects the session; the old one is not watched.
    const int before = chat->disconnectCount();
    Reachability::setHostReachable("chat-a.example", false);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(chat->disconnectCount(), before);
    Reachability::setHostReachable("chat-b.example", false);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(chat->disconnectCount(), before + 1);
    XMPPDelegate::setServerOverride("");
}

}  // namespace
}  // namespace kv
