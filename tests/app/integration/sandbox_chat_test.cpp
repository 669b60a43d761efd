// The sandbox's chat set-up against the tests' Prosody: what kovanto-chat-peer
// leaves for the sample member (three messages, one with a face, and a
// friend request) waits on the server while the member is away and arrives,
// in order and intact, when the member signs in with the chat password.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../../support/ChatTestClient.h"
#include "../../support/ProsodyServer.h"
#include "../../support/SandboxChat.h"
#include "../../support/TestEnvironment.h"
#include "chat/Jid.h"
#include "chat/XMLElement.h"

namespace kv::test {
namespace {

TEST(SandboxChat, WhatThePeerLeavesWaitsForTheMembersLogin) {
    ProsodyServer* prosody = ProsodyServer::shared();
    if (!prosody) GTEST_SKIP() << "Prosody is not installed";
    ASSERT_TRUE(prosody->addAccount(kSandboxMember.user, kSandboxChatPassword));
    for (const auto& account : kSandboxChatFriends) ASSERT_TRUE(prosody->addAccount(account.user, kSandboxChatPassword));
    ASSERT_TRUE(prosody->addAccount(kSandboxChatAsker.user, kSandboxChatPassword));

    const std::string log = testHome() + "/peer.log";
    const std::string command = std::string(KOVANTO_CHAT_PEER) + " --chat " + prosody->host() + ":" +
                                std::to_string(prosody->port()) + " --chat-ca '" + prosody->caFile() + "' >'" + log +
                                "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const std::string me = std::string(kSandboxMember.user) + "@" + prosody->host();
    ChatTestClient member(me + "/kovantoRes", prosody->host(), prosody->port(), prosody->caFile());
    ASSERT_TRUE(member.login(std::string(kSandboxChatPassword)));
    const auto requests = [&] {
        std::vector<std::string> from;
        for (const auto& p : member.recorder->presences)
            if (p->attributeStringValue("type") == "subscribe") from.push_back(p->attributeStringValue("from"));
        return from;
    };
    ASSERT_TRUE(member.waitFor([&] { return member.recorder->messages.size() >= 3 && !requests().empty(); }));

    std::vector<std::string> bodies;
    for (const auto& m : member.recorder->messages) {
        EXPECT_EQ(bareJidString(m->attributeStringValue("from")), "13800000002@localhost");
        EXPECT_EQ(m->attributeStringValue("type"), "chat");
        bodies.push_back(m->childText("body").value_or(""));
    }
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_NE(bodies[1].find("[face101]"), std::string::npos);
    for (const auto& body : bodies) EXPECT_FALSE(body.empty());
    // The request comes from one the request list shows, not from a friend.
    EXPECT_EQ(requests(), std::vector<std::string>{"13800000035@localhost"});
    member.stream->disconnect();
}

}  // namespace
}  // namespace kv::test
