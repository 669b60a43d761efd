// The stream parser: elements come out whole however the bytes are cut, and
// the XML a chat stream must not carry ends the stream.
#include <gtest/gtest.h>

#include "chat/XMPPParser.h"

namespace kv {
namespace {

// The header is left open so that tests can append stanzas to it. Its id is what describe shows,
// as "open s1".
const std::string kOpen =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
    "xmlns:stream='http://etherx.jabber.org/streams' from='localhost' id='s1' version='1.0'>";

// Turns events into text so that two parses can be compared with one equality check; elements are
// compared by their serialised form.
std::vector<std::string> describe(const std::vector<XMPPParserEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) {
        switch (e.kind) {
            case XMPPParserEvent::Kind::StreamOpened: out.push_back("open " + e.element->attributeStringValue("id")); break;
            case XMPPParserEvent::Kind::Element: out.push_back(e.element->XMLString()); break;
            case XMPPParserEvent::Kind::StreamClosed: out.push_back("close"); break;
            case XMPPParserEvent::Kind::Error: out.push_back("error"); break;
        }
    }
    return out;
}

std::vector<std::string> parseWhole(const std::string& bytes) {
    XMPPParser parser;
    return describe(parser.feed(bytes));
}

TEST(ChatParser, ElementsComeOutAlikeWhereverTheBytesAreCut) {
    // The stream gathers what is awkward to cut: characters of three and four bytes, entities,
    // CDATA and a line break between stanzas. It gives six events: open, features, message, iq,
    // presence and close. The line break gives none.
    const std::string stream =
        kOpen +
        "<stream:features><starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'><required/></starttls>"
        "</stream:features>"
        "<message from='a@localhost/r' to='b@localhost' type='chat'><body>你好 [face101] \"q\" &lt;&amp;&gt; "
        "&apos;😀</body></message>\n"
        "<iq type='get' id='p1'><ping xmlns='urn:xmpp:ping'/></iq>"
        "<presence><x xmlns='vcard-temp:x:update'><![CDATA[a<b]]></x></presence></stream:stream>";
    const auto whole = parseWhole(stream);
    ASSERT_EQ(whole.size(), 6u);
    EXPECT_EQ(whole[0], "open s1");
    // Serialising escapes quotes and apostrophes in text however they came in, so the raw "q"
    // comes back as &quot;q&quot;.
    EXPECT_EQ(whole[2],
              "<message from='a@localhost/r' to='b@localhost' type='chat'><body>你好 [face101] &quot;q&quot; "
              "&lt;&amp;&gt; &apos;😀</body></message>");
    EXPECT_EQ(whole[5], "close");

    // Tries each inner position, so both halves hold at least one byte. Some cuts fall inside a
    // character, a tag name or an entity, where the parser must keep the first part until the rest
    // arrives.
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        XMPPParser parser;
        auto events = parser.feed(stream.substr(0, cut));
        auto rest = parser.feed(stream.substr(cut));
        events.insert(events.end(), rest.begin(), rest.end());
        ASSERT_EQ(describe(events), whole) << "cut at byte " << cut;
    }
    // One byte at a time.
    XMPPParser parser;
    std::vector<XMPPParserEvent> events;
    for (char c : stream) {
        auto got = parser.feed(&c, 1);
        events.insert(events.end(), got.begin(), got.end());
    }
    EXPECT_EQ(describe(events), whole);
}

TEST(ChatParser, ForbiddenXMLEndsTheStream) {
    // The document type cases fail before any stream header, while others fail inside a message
    // after a valid one. The last is well-formed XML whose root isn't a stream.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"billion laughs",
         "<?xml version='1.0'?><!DOCTYPE lolz [<!ENTITY lol 'lol'><!ENTITY lol2 '&lol;&lol;&lol;&lol;'>]>"
         "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'>"
         "<message><body>&lol2;</body></message>"},
        {"external entity",
         kOpen + "<message><body>&xxe;</body></message>"},
        {"external entity by a declaration",
         "<?xml version='1.0'?><!DOCTYPE s [<!ENTITY xxe SYSTEM 'file:///etc/passwd'>]>"
         "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'>"
         "<message><body>&xxe;</body></message>"},
        {"comment", kOpen + "<message><!-- hi --><body>x</body></message>"},
        {"processing instruction", kOpen + "<message><?php x ?><body>x</body></message>"},
        {"not well-formed", kOpen + "<message><body>x</bod></message>"},
        {"not a stream", "<html><body>x</body></html>"},
    };
    for (const auto& c : cases) {
        XMPPParser parser;
        auto events = describe(parser.feed(c.bytes));
        ASSERT_FALSE(events.empty()) << c.what;
        EXPECT_EQ(events.back(), "error") << c.what;
        // No part of a message may come out, even where the error lies deep inside it.
        for (const auto& e : events) EXPECT_EQ(e.find("<message"), std::string::npos) << c.what;
        EXPECT_TRUE(parser.failed()) << c.what;
        EXPECT_TRUE(parser.feed(kOpen).empty()) << c.what;  // stays failed
    }
}

TEST(ChatParser, ABadByteEndsTheStreamAfterWhatCameBeforeIt) {
    // In turn: a byte UTF-8 doesn't use, an overlong form, a surrogate, a value above U+10FFFF, a
    // three-byte character broken off by a tag, and two control characters that XML 1.0 forbids.
    for (const std::string bad : {"\xff", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe4\xbd"
                                                                                             "<",
                                  "\x1b", "\x01"}) {
        XMPPParser parser;
        auto events = describe(parser.feed(kOpen + "<message><body>ok</body></message><message><body>" + bad));
        // The stream opening and the finished message are still handed out, followed by the error;
        // the unfinished second message is not.
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[1], "<message><body>ok</body></message>");
        EXPECT_EQ(events[2], "error");
    }
}

// Long runs of plain text are checked a word at a time: a bad byte at any
// place of a word ends the stream as soon as its chunk is read, though the
// text around it is still incomplete (libxml2 itself would wait for more);
// the allowed control characters and DEL in the same places do not.
TEST(ChatParser, EveryByteOfALongRunIsChecked) {
    // Nine successive places cover each offset of an eight-byte word and the step into the next
    // one, wherever the text happens to start.
    for (std::size_t place = 0; place <= 8; ++place) {
        const std::string before = kOpen + "<message><body>ok</body></message><message><body>" + std::string(place, 'a');
        const std::string after = "more text after it, longer than a word";
        // The last literal is written in two pieces because a hex escape takes all the hex digits
        // after it, and the letter a would be read as one of them.
        for (const std::string bad : {"\x01", "\x1b", "\x1f", "\x80", "\xff", "\xe4\xbd" "a"}) {
            XMPPParser parser;
            auto events = describe(parser.feed(before + bad + after));
            ASSERT_EQ(events.size(), 3u) << place;
            EXPECT_EQ(events[2], "error") << place;
        }
        for (const std::string allowed : {"\t", "\n", "\r", "\x7f", "\xe4\xbd\xa0"}) {
            XMPPParser parser;
            // Only the opening and the finished message have come out so far, as the second
            // message is still open. Feeding its end tags below must release exactly that one
            // element.
            EXPECT_EQ(describe(parser.feed(before + allowed + after)).size(), 2u) << place;
            auto events = parser.feed("</body></message>");
            ASSERT_EQ(events.size(), 1u) << place;
            ASSERT_TRUE(events[0].element) << place;
            const std::string body = events[0].element->childText("body").value_or("");
            // Only the two ends are compared, because the character between them may change: XML
            // parsers turn a carriage return into a line feed.
            EXPECT_TRUE(body.starts_with(std::string(place, 'a')) && body.ends_with(after)) << place << ": " << body;
            EXPECT_FALSE(parser.failed()) << place;
        }
    }
}

// After a SASL success the server starts a new stream on the same connection. Without reset, the
// second XML declaration and header would land inside the element still open and be an error.
TEST(ChatParser, ARestartedStreamParsesAfresh) {
    XMPPParser parser;
    EXPECT_EQ(describe(parser.feed(kOpen + "<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>")).size(), 2u);
    parser.reset();
    auto events = describe(parser.feed(kOpen + "<stream:features/>"));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "open s1");
}

}  // namespace
}  // namespace kv
