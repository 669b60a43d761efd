// Chat addresses: each part normalised by its stringprep profile.
#include <gtest/gtest.h>

#include "chat/Jid.h"
#include "chat/XMLElement.h"

namespace kv {
namespace {

TEST(ChatJid, PartsAreNormalisedWhenParsed) {
    struct Case {
        const char* text;
        const char* full;  // nullptr: refused
        const char* bare;
    } cases[] = {
        {"Alice@LocalHost/kovantoRes", "alice@localhost/kovantoRes", "alice@localhost"},
        {"XiaoMing@chat.example", "xiaoming@chat.example", "xiaoming@chat.example"},
        {"localhost", "localhost", "localhost"},
        {"a@b/res/with/slashes", "a@b/res/with/slashes", "a@b"},
        {"Ⅻ@localhost", "xii@localhost", "xii@localhost"},  // compatibility folding
        {"@localhost", nullptr, nullptr},
        {"a@", nullptr, nullptr},
        {"a@localhost/", nullptr, nullptr},
        {"a b@localhost", nullptr, nullptr},  // nodeprep refuses a space
        {"", nullptr, nullptr},
        // Plain ASCII parts: node and domain folded, the resource kept as it is.
        {"Node.With-Dash_9@Sub.Domain-1.example/Res.Part_1", "node.with-dash_9@sub.domain-1.example/Res.Part_1",
         "node.with-dash_9@sub.domain-1.example"},
        {"a'b@localhost", nullptr, nullptr},  // nodeprep refuses a quote
    };
    for (const auto& c : cases) {
        auto jid = XMPPJID::jidWithString(c.text);
        if (!c.full) {
            EXPECT_FALSE(jid) << c.text;
            continue;
        }
        ASSERT_TRUE(jid) << c.text;
        EXPECT_EQ(jid->full(), c.full);
        EXPECT_EQ(jid->bare(), c.bare);
    }
    EXPECT_EQ(bareJidString("Bob@LOCALHOST/x"), "bob@localhost");
    EXPECT_EQ(bareJidString("not valid@"), "not valid@");
    // Asked again and again, in turns, each text keeps its own answer.
    const std::pair<const char*, const char*> asked[] = {
        {"Bob@LOCALHOST/x", "bob@localhost"}, {"bob@localhost/y", "bob@localhost"}, {"Ⅻ@localhost/r", "xii@localhost"},
        {"not valid@", "not valid@"},         {"c@d", "c@d"},                       {"E@D/phone", "e@d"},
    };
    for (int round = 0; round < 3; ++round)
        for (const auto& [text, bare] : asked) EXPECT_EQ(bareJidString(text), bare) << text << ", round " << round;
    // A part may have 1023 bytes, however plain.
    EXPECT_TRUE(XMPPJID::jidWithString(std::string(1023, 'a') + "@localhost"));
    EXPECT_FALSE(XMPPJID::jidWithString(std::string(1024, 'a') + "@localhost"));
    EXPECT_FALSE(XMPPJID::jidWithString("a@localhost/" + std::string(1024, 'R')));
}

TEST(ChatJid, StanzasNormaliseTheirAddressAndEscapeTheirBody) {
    auto m = chatMessage("Bob@LocalHost", "a'b\"<&>");
    EXPECT_EQ(m->XMLString(),
              "<message type='chat' to='bob@localhost'><body>a&apos;b&quot;&lt;&amp;&gt;</body></message>");
    EXPECT_NE(generateStanzaId(), generateStanzaId());
}

}  // namespace
}  // namespace kv
