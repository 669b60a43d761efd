/*
 * Checks parsing, resolving against a base, file URLs and appended components. Parsing gives an
 * empty result for text it refuses, never a partly filled URL. The path keeps its percent escapes,
 * while the local path of a file URL comes back decoded.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/Url.h"

namespace {

using kv::Url;

TEST(Url, ParsesTheParts) {
    auto url = Url::parse("HTTP://Api.Example.COM:8631/v1/user%20x/login?a=1&b=2#top");
    ASSERT_TRUE(url);
    // Scheme and host are lowered in case, and the full address below is put together from these
    // parts, so it differs from the text given.
    EXPECT_EQ(url->scheme(), "http");
    EXPECT_EQ(url->host(), "api.example.com");
    EXPECT_EQ(url->port(), 8631);
    EXPECT_EQ(url->path(), "/v1/user%20x/login");
    EXPECT_EQ(url->query(), "a=1&b=2");
    EXPECT_EQ(url->fragment(), "top");
    EXPECT_EQ(url->lastPathComponent(), "login");
    EXPECT_EQ(url->absoluteString(), "http://api.example.com:8631/v1/user%20x/login?a=1&b=2#top");

    auto bare = Url::parse("https://example.com");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->path(), "/");
    // port() tells only a port that was written out, with -1 for none; effectivePort() fills in
    // the scheme's own.
    EXPECT_EQ(bare->port(), -1);
    EXPECT_EQ(bare->effectivePort(), 443);
}

TEST(Url, RefusesWhatIsNotAnAbsoluteAddress) {
    // Among these, 99999 is above the highest port, 65535, and a scheme can't begin with a digit.
    // Spaces and line breaks are refused, not escaped.
    for (const char* text :
         {"", "api/login", "/api/login", "http://", "http://host:99999/", "http://host:8a/", "http://ho st/",
          "http://host/a b", "http:/host/path", "1http://host/", "http://host/\n"}) {
        EXPECT_FALSE(Url::parse(text)) << text;
    }
}

TEST(Url, ResolvesReferencesAgainstABase) {
    const Url base = *Url::parse("http://127.0.0.1:8631/v1/api/");
    // The base ends in a slash, so api counts as a folder. In "a/../../b" the first ".." cancels a
    // and the second drops api, which leaves /v1/b.
    const struct {
        const char* reference;
        const char* expected;
    } cases[] = {
        {"user/login", "http://127.0.0.1:8631/v1/api/user/login"},
        {"/root", "http://127.0.0.1:8631/root"},
        {"../up", "http://127.0.0.1:8631/v1/up"},
        {"./here?x=1", "http://127.0.0.1:8631/v1/api/here?x=1"},
        {"a/../../b", "http://127.0.0.1:8631/v1/b"},
        {"http://other.example/coupons/7", "http://other.example/coupons/7"},
        {"//cdn.example/p.png", "http://cdn.example/p.png"},
        {"?q=2", "http://127.0.0.1:8631/v1/api/?q=2"},
    };
    for (const auto& c : cases) {
        auto url = Url::resolve(c.reference, base);
        ASSERT_TRUE(url) << c.reference;
        EXPECT_EQ(url->absoluteString(), c.expected) << c.reference;
    }
    // Without a trailing slash the last segment of the base is replaced, as RFC 3986 says.
    EXPECT_EQ(Url::resolve("x", *Url::parse("http://h/a/b"))->absoluteString(), "http://h/a/x");
    EXPECT_FALSE(Url::resolve("has space", base));
    // A default-made Url is no base to resolve a relative reference against.
    EXPECT_FALSE(Url::resolve("relative", Url()));
}

TEST(Url, FileUrlsRoundTripLocalPaths) {
    const Url url = Url::fileURLWithPath("/tmp/a folder/照片 1.jpg");
    EXPECT_TRUE(url.isFileURL());
    // Each byte of the UTF-8 form is escaped by itself, so 照 becomes %E7%85%A7, while the slashes
    // stay.
    EXPECT_EQ(url.absoluteString(), "file:///tmp/a%20folder/%E7%85%A7%E7%89%87%201.jpg");
    EXPECT_EQ(url.filePath(), "/tmp/a folder/照片 1.jpg");
    EXPECT_EQ(url.lastPathComponent(), "照片 1.jpg");

    auto parsed = Url::parse(url.absoluteString());
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->isFileURL());
    EXPECT_EQ(parsed->filePath(), "/tmp/a folder/照片 1.jpg");
    EXPECT_FALSE(Url::parse("http://h/x.jpg")->isFileURL());
}

TEST(Url, AppendedComponentsAreEncodedSoTheyCannotAddSegmentsOrAQuery) {
    const Url base = *Url::parse("http://h/api/share");
    EXPECT_EQ(base.appendingPathComponent("12").absoluteString(), "http://h/api/share/12");
    // Left bare, the slash, ? and # would start a segment, a query and a fragment. The = has no
    // such role in a path and stays.
    EXPECT_EQ(base.appendingPathComponent("a/b?c=d#e").absoluteString(),
              "http://h/api/share/a%2Fb%3Fc=d%23e");
    EXPECT_EQ(Url::parse("http://h/api/")->appendingPathComponent("x").absoluteString(), "http://h/api/x");
    // "%zz" and the cut-off "%4" are not whole escapes and stay as written.
    EXPECT_EQ(kv::percentDecode("a%2Fb%3Fc%zz%4"), "a/b?c%zz%4");
    EXPECT_EQ(kv::percentDecode("a+b", true), "a b");
}

}  // namespace
