// The process's HTTP cookie store: cookies that answers set, the cookies that
// belong to an address, their request header field, and deletion.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"
#include "net/HttpRequest.h"
#include "net/Url.h"

namespace kv {

struct HttpCookie {
    std::string name;
    std::string value;
    std::string domain;  // lower case, without a leading dot
    std::string path = "/";
    std::optional<Date> expires;  // nothing: a session cookie
    bool secure = false;
    bool httpOnly = false;
    bool hostOnly = true;  // sent only to exactly `domain`, not to its subdomains

    // One "Set-Cookie" header value received from `url`; nothing when malformed
    // or when its Domain attribute does not cover the host of `url`.
    static std::optional<HttpCookie> parse(std::string_view setCookieValue, const Url& url);
    bool matches(const Url& url) const;
    bool isExpired() const;
};

class CookieStore {
  public:
    // The shared store (reset between tests). Any thread.
    static std::shared_ptr<CookieStore> shared();

    // Stores each cookie; one with the same name, domain and path is replaced,
    // and an expired one deletes it.
    void setCookie(const HttpCookie& cookie);
    void setCookiesFromResponseHeaders(const std::vector<std::string>& setCookieValues, const Url& url);

    // The unexpired cookies for the address, longest path first.
    std::vector<HttpCookie> cookiesForURL(const Url& url) const;
    std::vector<HttpCookie> cookies() const;

    void deleteCookie(const HttpCookie& cookie);
    // Deletes every cookie that would be sent to the address.
    void deleteCookiesForURL(const Url& url);

    // {"Cookie": "a=1; b=2"}; no fields for no cookies.
    static HeaderFields requestHeaderFieldsWithCookies(const std::vector<HttpCookie>& cookies);

  private:
    mutable std::mutex mutex_;
    std::vector<HttpCookie> cookies_;
};

}  // namespace kv
