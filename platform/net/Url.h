// URL values: parsing of absolute addresses, resolution of a relative path
// against a base address, file URLs and percent-encoding of path components.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv {

class Url {
  public:
    // An empty, invalid URL.
    Url() = default;

    // An absolute address "scheme://[user@]host[:port]/path?query#fragment" or
    // "file:///path". Nothing for text without a scheme, with blanks or
    // control characters, or with a port that is not a number below 65536.
    static std::optional<Url> parse(std::string_view text);
    // A reference resolved against a base address (RFC 3986): "api/login"
    // against "http://h:1/v1/" is "http://h:1/v1/api/login"; an absolute
    // reference stands on its own. Nothing when the result is not a valid URL.
    static std::optional<Url> resolve(std::string_view reference, const Url& base);
    // The file URL of a local path; relative paths are taken from the working folder.
    static Url fileURLWithPath(std::string_view path);

    bool isValid() const { return !scheme_.empty(); }
    bool isFileURL() const { return scheme_ == "file"; }

    // Lower-cased scheme and host; the path, query and fragment as written
    // (percent-encoded). The port is -1 when the address gives none.
    const std::string& scheme() const { return scheme_; }
    const std::string& host() const { return host_; }
    int port() const { return port_; }
    // The explicit port, else 80 for http and 443 for https, else -1.
    int effectivePort() const;
    const std::string& path() const { return path_; }
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }
    // The decoded path of a file URL ("/tmp/a b.jpg").
    std::string filePath() const;
    // The last path component, decoded ("b.jpg"); empty for "/" or no path.
    std::string lastPathComponent() const;

    std::string absoluteString() const;

    // The path with one more component, percent-encoded, and one "/" between.
    Url appendingPathComponent(std::string_view component) const;
    // The same address with the query replaced (already encoded; empty removes it).
    Url withQuery(std::string_view encodedQuery) const;

    bool operator==(const Url& other) const { return absoluteString() == other.absoluteString(); }

  private:
    std::string scheme_;
    std::string userInfo_;
    std::string host_;
    int port_ = -1;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

// Every byte but the unreserved characters and the sub-delimiters allowed
// in a path segment becomes %XX, so a value cannot add segments or a query.
std::string percentEncodePathComponent(std::string_view component);
// "%41" becomes "A"; malformed escapes are kept as written. With plusAsSpace,
// "+" becomes a blank (form-encoded query values).
std::string percentDecode(std::string_view text, bool plusAsSpace = false);

}  // namespace kv
