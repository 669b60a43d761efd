// kovanto-chat-peer: the sample member's friends write before the app logs
// in. 小周 leaves three messages and 晓晨, who is no friend yet, a friend
// request for the member,
// who is offline, so the chat server keeps them until the member's next
// login: the app then finds them as a member would after a while away.
//
//   kovanto-chat-peer --chat HOST:PORT --chat-ca FILE
//
// HOST:PORT and FILE are what `kovanto-sandbox --chat` prints. The exit code
// is 0 once the server has taken all four; otherwise a message says what
// failed.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../support/ChatTestClient.h"
#include "../support/SandboxChat.h"
#include "chat/XMLElement.h"

namespace {

using kv::test::ChatTestClient;

int fail(const std::string& message) {
    std::fprintf(stderr, "kovanto-chat-peer: %s\n", message.c_str());
    return 1;
}

// A friend of the sample member, logged in and online.
std::unique_ptr<ChatTestClient> logIn(const kv::test::SandboxChatAccount& account, const std::string& host,
                                      int port, const std::string& ca) {
    auto client = std::make_unique<ChatTestClient>(std::string(account.user) + "@" + host + "/peer", host, port, ca);
    if (!client->login(std::string(kv::test::kSandboxChatPassword))) return nullptr;
    return client;
}

}  // namespace

int main(int argc, char** argv) {
    std::string server, ca;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--chat") server = argv[i + 1];
        else if (option == "--chat-ca") ca = argv[i + 1];
        else return fail("unknown option " + option);
    }
    const std::size_t colon = server.rfind(':');
    if (argc % 2 == 0 || colon == std::string::npos || ca.empty())
        return fail("usage: kovanto-chat-peer --chat HOST:PORT --chat-ca FILE");
    const std::string host = server.substr(0, colon);
    const int port = std::atoi(server.c_str() + colon + 1);
    const std::string member = std::string(kv::test::kSandboxMember.user) + "@" + host;

    const auto& zhou = kv::test::kSandboxChatFriends[0];
    auto writer = logIn(zhou, host, port, ca);
    if (!writer) return fail(std::string("could not log in as ") + zhou.user + " at " + server);
    const std::vector<std::string> messages = {"小林你好！看到你分享的那套旧书了", "还在吗？我很想要[face101]",
                                               "明天下午我去你家楼下拿，可以吗？"};
    for (const std::string& body : messages)
        if (!writer->sendAndConfirm(member, body)) return fail("the server did not take the message " + body);
    writer->stream->disconnect();

    const auto& stranger = kv::test::kSandboxChatAsker;
    auto asker = logIn(stranger, host, port, ca);
    if (!asker) return fail(std::string("could not log in as ") + stranger.user + " at " + server);
    asker->stream->sendElement(kv::presenceOfType("subscribe", member));
    const auto requestTaken = [&] {
        for (const auto& sent : asker->recorder->sent)
            if (sent->attributeStringValue("type") == "subscribe") return true;
        return false;
    };
    if (!asker->waitFor(requestTaken))
        return fail("the server did not take the friend request");
    asker->stream->disconnect();

    std::printf("%s left %zu messages and %s a friend request for %s\n", zhou.name, messages.size(), stranger.name,
                member.c_str());
    return 0;
}
