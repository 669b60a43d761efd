/*
 * Splits address text into parts, joins them again, and converts between raw and percent-encoded
 * text. parse() accepts only absolute addresses; resolve() hands it references that bring their
 * own scheme or host and merges the others with the base. Path, query and fragment stay encoded
 * inside the value, and decoding happens only in the accessors that give out a file path or a last
 * component.
 */
#include "net/Url.h"

#include <unistd.h>

#include <cctype>
#include <climits>
#include <vector>

#include "foundation/Text.h"

namespace kv {

namespace {

bool isSchemeChar(char c, bool first) {
    if (std::isalpha(static_cast<unsigned char>(c))) return true;
    if (first) return false;
    return std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

bool hasForbiddenCharacter(std::string_view text) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // The test is on the unsigned value so that bytes from 0x80 up pass; as negative chars
        // they would count as control characters.
        if (u <= 0x20 || u == 0x7f) return true;
    }
    return false;
}

// The scheme of an absolute reference, or nothing for a relative one.
std::optional<std::string> schemeOf(std::string_view text) {
    // A colon further along does not make a scheme: in "a/b:c" the slash before it fails the
    // character test, so the text is relative.
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    for (std::size_t i = 0; i < colon; ++i) {
        if (!isSchemeChar(text[i], i == 0)) return std::nullopt;
    }
    return toLower(text.substr(0, colon));
}

// RFC 3986 5.2.4.
std::string removeDotSegments(std::string_view path) {
    // Works as a stack of segments: "/a/b/../c" pushes a and b, drops b at "..", pushes c and
    // gives "/a/c". A ".." with nothing left to drop is ignored, so the path cannot climb above
    // its root.
    std::vector<std::string> out;
    const bool absolute = !path.empty() && path.front() == '/';
    const std::vector<std::string> parts = split(absolute ? path.substr(1) : path, "/");
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        const bool last = i + 1 == parts.size();
        if (part == ".") {
            // A final "." or ".." names a folder; the empty segment keeps the closing slash, so
            // "/a/b/.." becomes "/a/".
            if (last) out.emplace_back();
        } else if (part == "..") {
            if (!out.empty()) out.pop_back();
            if (last) out.emplace_back();
        } else {
            out.push_back(part);
        }
    }
    std::string result = join(out, "/");
    return absolute ? "/" + result : result;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
    if (text.empty() || hasForbiddenCharacter(text)) return std::nullopt;
    auto scheme = schemeOf(text);
    if (!scheme) return std::nullopt;
    Url url;
    url.scheme_ = *scheme;
    std::string_view rest = text.substr(scheme->size() + 1);

    // The fragment is cut off before the query, because a "?" after the "#" belongs to the
    // fragment.
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        url.fragment_ = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        url.query_ = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    if (hasPrefix(rest, "//")) {
        rest = rest.substr(2);
        const auto slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        // The last "@" separates the user info, so an earlier one stays part of it.
        if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
            url.userInfo_ = std::string(authority.substr(0, at));
            authority = authority.substr(at + 1);
        }
        std::string_view host = authority;
        const auto closeBracket = authority.rfind(']');
        const auto colon = authority.rfind(':');
        // A colon inside brackets belongs to an IPv6 host: "[::1]:80" has port 80, while "[::1]"
        // has none.
        if (colon != std::string_view::npos &&
            (closeBracket == std::string_view::npos || colon > closeBracket)) {
            host = authority.substr(0, colon);
            const std::string_view portText = authority.substr(colon + 1);
            if (!portText.empty()) {
                long port = 0;
                for (char c : portText) {
                    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
                    port = port * 10 + (c - '0');
                    // Checked after each digit, so a long run of digits is refused before the
                    // number can overflow.
                    if (port > 65535) return std::nullopt;
                }
                url.port_ = static_cast<int>(port);
            }
        }
        url.host_ = toLower(host);
        if (url.host_.empty() && url.scheme_ != "file") return std::nullopt;
    } else if (url.scheme_ == "http" || url.scheme_ == "https") {
        return std::nullopt;
    }
    url.path_ = std::string(rest);
    if (url.path_.empty() && !url.host_.empty()) url.path_ = "/";
    return url;
}

std::optional<Url> Url::resolve(std::string_view reference, const Url& base) {
    if (hasForbiddenCharacter(reference)) return std::nullopt;
    if (schemeOf(reference)) return parse(reference);
    if (!base.isValid()) return std::nullopt;
    // A reference like "//other/x" takes only the scheme from the base.
    if (hasPrefix(reference, "//")) return parse(base.scheme_ + ":" + std::string(reference));

    Url url = base;
    // The base's fragment is never inherited; only the reference can supply one.
    url.fragment_.reset();
    std::string_view ref = reference;
    if (const auto hash = ref.find('#'); hash != std::string_view::npos) {
        url.fragment_ = std::string(ref.substr(hash + 1));
        ref = ref.substr(0, hash);
    }
    std::optional<std::string> query;
    if (const auto question = ref.find('?'); question != std::string_view::npos) {
        query = std::string(ref.substr(question + 1));
        ref = ref.substr(0, question);
    }
    // With no path in the reference the base's path stays, and its query too unless the reference
    // has its own.
    if (ref.empty()) {
        if (query) url.query_ = query;
        return url;
    }
    // Once the reference has a path, the base's query is dropped even when the reference gives
    // none.
    url.query_ = query;
    if (ref.front() == '/') {
        url.path_ = removeDotSegments(ref);
    } else {
        std::string merged;
        if (!base.host_.empty() && base.path_.empty()) {
            merged = "/" + std::string(ref);
        } else {
            const auto slash = base.path_.rfind('/');
            // Replaces what follows the base's last slash: "b" against "/v1/a" gives "/v1/b", but
            // against "/v1/a/" it gives "/v1/a/b".
            merged = (slash == std::string::npos ? std::string() : base.path_.substr(0, slash + 1)) +
                     std::string(ref);
        }
        url.path_ = removeDotSegments(merged);
    }
    return url;
}

Url Url::fileURLWithPath(std::string_view path) {
    std::string absolute(path);
    if (absolute.empty() || absolute.front() != '/') {
        char buffer[PATH_MAX];
        const char* cwd = ::getcwd(buffer, sizeof buffer);
        absolute = std::string(cwd ? cwd : "") + "/" + absolute;
    }
    Url url;
    url.scheme_ = "file";
    std::string encoded;
    for (const std::string& part : split(absolute, "/")) {
        // Empty pieces at the front add nothing, so the path starts with a single slash: "/tmp/a"
        // splits into "", "tmp" and "a" and is rebuilt as "/tmp/a". Empty pieces further on keep
        // their slash.
        if (!encoded.empty() || !part.empty()) encoded += "/";
        encoded += percentEncodePathComponent(part);
    }
    url.path_ = encoded.empty() ? "/" : encoded;
    return url;
}

int Url::effectivePort() const {
    if (port_ >= 0) return port_;
    if (scheme_ == "http") return 80;
    if (scheme_ == "https") return 443;
    return -1;
}

std::string Url::filePath() const {
    return percentDecode(path_);
}

std::string Url::lastPathComponent() const {
    // Trailing slashes are skipped, so "/a/b/" gives "b". The split comes before decoding, so an
    // encoded slash does not divide a component: "/x/a%2Fb" gives "a/b".
    std::string_view path = path_;
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const auto slash = path.rfind('/');
    return percentDecode(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string Url::absoluteString() const {
    if (!isValid()) return {};
    std::string out = scheme_ + ":";
    if (!host_.empty() || scheme_ == "file") {
        out += "//";
        if (!userInfo_.empty()) out += userInfo_ + "@";
        out += host_;
        if (port_ >= 0) out += ":" + std::to_string(port_);
    }
    out += path_;
    if (query_) out += "?" + *query_;
    if (fragment_) out += "#" + *fragment_;
    return out;
}

Url Url::appendingPathComponent(std::string_view component) const {
    Url url = *this;
    // The query and fragment of the original stay in place; a slash within the component is
    // encoded and adds no level.
    if (url.path_.empty() || url.path_.back() != '/') url.path_ += "/";
    url.path_ += percentEncodePathComponent(component);
    return url;
}

Url Url::withQuery(std::string_view encodedQuery) const {
    Url url = *this;
    if (encodedQuery.empty()) {
        url.query_.reset();
    } else {
        url.query_ = std::string(encodedQuery);
    }
    return url;
}

std::string percentEncodePathComponent(std::string_view component) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(component.size());
    for (char c : component) {
        const auto u = static_cast<unsigned char>(c);
        // "%" is not in the list, so text that is already encoded gets encoded again: "%20"
        // becomes "%2520". "+" and "&" are escaped as well.
        if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~' || c == '!' || c == '$' ||
            c == '\'' || c == '(' || c == ')' || c == '*' || c == ',' || c == ';' || c == '=' || c == ':' ||
            c == '@') {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0xf];
        }
    }
    return out;
}

std::string percentDecode(std::string_view text, bool plusAsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie inside the text, so a cut-off "%4" at the end is copied as it is.
        // For "%41" the digits give 4 * 16 + 1 = 65, the letter A.
        if (c == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        // Only a literal "+" turns into a blank; a "%2B" was decoded above and stays a plus.
        out += (plusAsSpace && c == '+') ? ' ' : c;
    }
    return out;
}

}  // namespace kv
