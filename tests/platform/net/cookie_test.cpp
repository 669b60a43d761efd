/*
 * Feeds `Set-Cookie` values into the shared cookie store and checks which cookies it returns for
 * an address, in what order, and when they disappear. Time is moved through the main run loop, so
 * expiry needs no waiting. The last test parses single cookies without touching the store.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/RunLoop.h"
#include "net/CookieStore.h"

namespace {

using kv::CookieStore;
using kv::HttpCookie;
using kv::Url;

// Dereferences the parse result unchecked, so pass only well-formed addresses.
Url url(const char* text) {
    return *Url::parse(text);
}

TEST(CookieStore, AnswersTheCookiesOfAnAddressAsOneHeaderField) {
    auto store = CookieStore::shared();
    store->setCookiesFromResponseHeaders(
        {"JSESSIONID=abc; Path=/; HttpOnly", "captcha=42; Path=/site", "wide=1; Domain=.example.com; Path=/"},
        url("http://www.example.com/site/checkCode"));

    auto fields = CookieStore::requestHeaderFieldsWithCookies(
        store->cookiesForURL(url("http://www.example.com/site/register")));
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].first, "Cookie");
    EXPECT_EQ(fields[0].second, "captcha=42; JSESSIONID=abc; wide=1");  // longest path first

    // Host-only cookies stay with their host; the Domain cookie reaches subdomains.
    auto other = store->cookiesForURL(url("http://api.example.com/site/x"));
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].name, "wide");
    // The path /site does not cover /other, so captcha drops out and two cookies remain.
    EXPECT_TRUE(store->cookiesForURL(url("http://www.example.com/other")).size() == 2u);
    EXPECT_TRUE(CookieStore::requestHeaderFieldsWithCookies({}).empty());
}

TEST(CookieStore, ReplacesExpiresAndDeletes) {
    auto store = CookieStore::shared();
    const Url site = url("http://h.test/checkCode");
    store->setCookiesFromResponseHeaders({"code=1; Path=/"}, site);
    // Same name, host and path, so this replaces the first value instead of adding a second
    // cookie.
    store->setCookiesFromResponseHeaders({"code=2; Path=/"}, site);
    ASSERT_EQ(store->cookiesForURL(site).size(), 1u);
    EXPECT_EQ(store->cookiesForURL(site)[0].value, "2");

    store->setCookiesFromResponseHeaders({"short=1; Max-Age=10; Path=/"}, site);
    EXPECT_EQ(store->cookiesForURL(site).size(), 2u);
    // One second beyond the `Max-Age` of 10, so only code is left.
    kv::RunLoop::main().advance(11);
    EXPECT_EQ(store->cookiesForURL(site).size(), 1u);

    // An expiry date in the past is how a server deletes a cookie; the stored one must go as well.
    store->setCookiesFromResponseHeaders({"code=gone; Expires=Thu, 01 Jan 1970 00:00:00 GMT; Path=/"}, site);
    EXPECT_TRUE(store->cookiesForURL(site).empty());

    store->setCookiesFromResponseHeaders({"a=1; Path=/", "b=2; Path=/"}, site);
    store->setCookiesFromResponseHeaders({"c=3; Path=/"}, url("http://elsewhere.test/"));
    store->deleteCookiesForURL(site);
    EXPECT_TRUE(store->cookiesForURL(site).empty());
    // This counts the whole store, not one address: only c from the other host may remain, and a
    // leftover from anywhere else would break the count.
    EXPECT_EQ(store->cookies().size(), 1u);
}

TEST(CookieStore, RefusesMalformedAndForeignDomainCookies) {
    const Url site = url("http://www.example.com/");
    EXPECT_FALSE(HttpCookie::parse("novalue", site));
    EXPECT_FALSE(HttpCookie::parse("=v", site));
    EXPECT_FALSE(HttpCookie::parse("a=1; Domain=evil.test", site));
    auto secure = HttpCookie::parse("s=1; Secure", site);
    ASSERT_TRUE(secure);
    // Parsing accepts a `Secure` cookie from an http address; the restriction applies when
    // matching, where only https qualifies.
    EXPECT_FALSE(secure->matches(site));
    EXPECT_TRUE(secure->matches(url("https://www.example.com/")));
}

}  // namespace
