// The sandbox's chat accounts on the tests' Prosody: the sample member and
// the friends of the friend-list answer (api/friend/list.json) and one who
// asks to become a friend, all with one
// password. The member's is the password to log in with for chat to work:
// the sandbox takes any password, the chat server only this one.
#pragma once

namespace kv::test {

inline constexpr const char kSandboxChatPassword[] = "kovanto-chat";

struct SandboxChatAccount {
    const char* user;  // the chat address's local part, as the server keeps it
    const char* name;
};

inline constexpr SandboxChatAccount kSandboxMember{"13800000000", "小林"};
inline constexpr SandboxChatAccount kSandboxChatFriends[] = {
    {"13800000002", "小周"},
    {"13800000003", "阿芳"},
    {"kvteam", "Kovanto团队"},
};
// One who asks to become the member's friend: the first of the friend-request
// answer (api/friend/requests.json), no friend yet.
inline constexpr SandboxChatAccount kSandboxChatAsker{"13800000035", "晓晨"};

}  // namespace kv::test
