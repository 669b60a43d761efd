/*
 * Turns Set-Cookie values into cookies, keeps them in memory and picks those that belong to a
 * request. HttpCookie::parse fills a cookie from a header value and the answering address, and
 * setCookie files it under name, domain and path. For a request, cookiesForURL filters by expiry
 * and HttpCookie::matches, and requestHeaderFieldsWithCookies joins the result into one field. One
 * mutex guards the list, and lookups hand out copies, so callers hold nothing that a later change
 * could invalidate.
 */
#include "net/CookieStore.h"

#include <algorithm>
#include <ctime>

#include "foundation/Clock.h"
#include "foundation/Singleton.h"
#include "foundation/Text.h"

namespace kv {

namespace {

// "Wed, 21 Oct 2015 07:28:00 GMT" and the older dash form.
std::optional<Date> parseHttpDate(const std::string& text) {
    static const char* const kFormats[] = {"%a, %d %b %Y %H:%M:%S", "%a, %d-%b-%Y %H:%M:%S",
                                           "%A, %d-%b-%y %H:%M:%S"};
    for (const char* format : kFormats) {
        // Cleared for each format, since a failed attempt may leave some fields filled in.
        std::tm tm{};
        // strptime accepts text left over after the seconds, so the zone name is not read; timegm
        // takes the fields as UTC whatever the local zone.
        if (::strptime(text.c_str(), format, &tm))
            return Date::fromSeconds(static_cast<double>(::timegm(&tm)));
    }
    return std::nullopt;
}

// The character before the suffix must be a dot: "a.example.com" matches "example.com", while
// "badexample.com" has a "d" there and does not.
bool domainMatches(const std::string& host, const std::string& domain) {
    if (host == domain) return true;
    return host.size() > domain.size() && hasSuffix(host, domain) &&
           host[host.size() - domain.size() - 1] == '.';
}

// Matches whole path segments: "/docs" covers "/docs" and "/docs/a" but not "/docsx". The cookie
// path must not be empty, because back() is undefined then; parse sets one that starts with "/".
bool pathMatches(const std::string& requestPath, const std::string& cookiePath) {
    if (requestPath == cookiePath) return true;
    if (!hasPrefix(requestPath, cookiePath)) return false;
    return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

// The default path of RFC 6265 5.1.4: the request path up to its last "/".
std::string defaultPath(const Url& url) {
    // "/a/b" and "/a/" both give "/a"; "/a" gives "/", as its only slash is the first character.
    const std::string& path = url.path();
    if (path.empty() || path.front() != '/') return "/";
    const auto slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The identity of a cookie in the store. Value, expiry and flags do not count, so a host-only
// cookie and a domain cookie can replace each other.
bool sameCookie(const HttpCookie& a, const HttpCookie& b) {
    return a.name == b.name && a.domain == b.domain && a.path == b.path;
}

}  // namespace

std::optional<HttpCookie> HttpCookie::parse(std::string_view setCookieValue, const Url& url) {
    const std::vector<std::string> fields = split(setCookieValue, ";");
    const std::string pair = trimWhitespace(fields.front());
    const auto equals = pair.find('=');
    // The pair is already trimmed, so a "=" at 0 also catches a blank name. Only the first "="
    // splits: "a=b=c" is name "a", value "b=c".
    if (equals == std::string::npos || equals == 0 || url.host().empty()) return std::nullopt;

    HttpCookie cookie;
    cookie.name = trimWhitespace(pair.substr(0, equals));
    cookie.value = trimWhitespace(pair.substr(equals + 1));
    cookie.domain = url.host();
    cookie.path = defaultPath(url);
    std::optional<double> maxAge;
    for (std::size_t i = 1; i < fields.size(); ++i) {
        const std::string field = trimWhitespace(fields[i]);
        const auto eq = field.find('=');
        // Without a "=", eq is npos and substr takes the whole field, which is how bare flags such
        // as "Secure" are recognised.
        const std::string key = toLower(trimWhitespace(field.substr(0, eq)));
        const std::string value =
            eq == std::string::npos ? std::string() : trimWhitespace(field.substr(eq + 1));
        if (key == "domain" && !value.empty()) {
            std::string domain = toLower(value);
            if (domain.front() == '.') domain.erase(0, 1);
            if (!domainMatches(url.host(), domain)) return std::nullopt;
            cookie.domain = domain;
            cookie.hostOnly = false;
        } else if (key == "path" && !value.empty() && value.front() == '/') {
            cookie.path = value;
        } else if (key == "max-age" && !value.empty()) {
            maxAge = Value(value).doubleValue();
        } else if (key == "expires") {
            if (auto date = parseHttpDate(value)) cookie.expires = date;
        } else if (key == "secure") {
            cookie.secure = true;
        } else if (key == "httponly") {
            cookie.httpOnly = true;
        }
    }
    // Applied after the loop so that Max-Age beats Expires in whichever order they came. Zero or a
    // negative number gives a cookie that has already expired, which setCookie turns into a
    // deletion.
    if (maxAge) cookie.expires = now().addingSeconds(*maxAge);
    return cookie;
}

bool HttpCookie::matches(const Url& url) const {
    if (secure && url.scheme() != "https") return false;
    const bool hostOk = hostOnly ? url.host() == domain : domainMatches(url.host(), domain);
    const std::string path = url.path().empty() ? "/" : url.path();
    return hostOk && pathMatches(path, this->path);
}

bool HttpCookie::isExpired() const {
    // A cookie expiring exactly now counts as expired, so Max-Age=0 works even if the clock has
    // not moved on.
    return expires && *expires <= now();
}

std::shared_ptr<CookieStore> CookieStore::shared() {
    return SharedInstance<CookieStore>::get();
}

void CookieStore::setCookie(const HttpCookie& cookie) {
    std::lock_guard lock(mutex_);
    // Erasing comes first in both cases; a replaced cookie therefore moves to the end of the list.
    std::erase_if(cookies_, [&](const HttpCookie& c) { return sameCookie(c, cookie); });
    if (!cookie.isExpired()) cookies_.push_back(cookie);
}

void CookieStore::setCookiesFromResponseHeaders(const std::vector<std::string>& setCookieValues,
                                                const Url& url) {
    for (const std::string& value : setCookieValues) {
        // setCookie takes the lock itself, and the mutex is not recursive, so it must not be held
        // here. Other threads may see part of a batch.
        if (auto cookie = HttpCookie::parse(value, url)) setCookie(*cookie);
    }
}

std::vector<HttpCookie> CookieStore::cookiesForURL(const Url& url) const {
    std::vector<HttpCookie> out;
    {
        std::lock_guard lock(mutex_);
        for (const HttpCookie& cookie : cookies_) {
            if (!cookie.isExpired() && cookie.matches(url)) out.push_back(cookie);
        }
    }
    // Works on the copies, outside the lock. Being stable, it leaves cookies with equally long
    // paths in store order.
    std::stable_sort(out.begin(), out.end(),
                     [](const HttpCookie& a, const HttpCookie& b) { return a.path.size() > b.path.size(); });
    return out;
}

std::vector<HttpCookie> CookieStore::cookies() const {
    std::lock_guard lock(mutex_);
    std::vector<HttpCookie> out;
    for (const HttpCookie& cookie : cookies_) {
        if (!cookie.isExpired()) out.push_back(cookie);
    }
    return out;
}

void CookieStore::deleteCookie(const HttpCookie& cookie) {
    std::lock_guard lock(mutex_);
    std::erase_if(cookies_, [&](const HttpCookie& c) { return sameCookie(c, cookie); });
}

void CookieStore::deleteCookiesForURL(const Url& url) {
    std::lock_guard lock(mutex_);
    // Goes by the same match as sending, so an "http" address leaves secure cookies in place.
    std::erase_if(cookies_, [&](const HttpCookie& c) { return c.matches(url); });
}

HeaderFields CookieStore::requestHeaderFieldsWithCookies(const std::vector<HttpCookie>& cookies) {
    if (cookies.empty()) return {};
    std::string value;
    for (const HttpCookie& cookie : cookies) {
        // Each pair adds at least a "=", so an empty string reliably means the first cookie.
        if (!value.empty()) value += "; ";
        value += cookie.name + "=" + cookie.value;
    }
    return {{"Cookie", value}};
}

}  // namespace kv
