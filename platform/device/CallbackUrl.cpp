/*
 * Takes an address apart into scheme, target and decoded parameters, and puts one together from
 * the same pieces. parse() splits on the raw delimiters first and decodes names and values
 * afterwards, so an encoded "&" or "=" inside a value never splits it. The query methods then work
 * on the stored pieces alone.
 */
#include "device/CallbackUrl.h"

#include <cctype>
#include <charconv>

#include "foundation/Text.h"
#include "net/Url.h"

namespace kv {

bool CallbackUrl::isScheme(std::string_view s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s.front()))) return false;
    for (char c : s) {
        // The character functions are undefined for negative values, which a plain char can hold
        // for bytes from 0x80 up, hence the cast.
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

std::optional<CallbackUrl> CallbackUrl::parse(std::string_view text) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return std::nullopt;
    }
    const auto separator = text.find("://");
    if (separator == std::string_view::npos || !isScheme(text.substr(0, separator))) return std::nullopt;

    CallbackUrl url;
    url.scheme_ = std::string(text.substr(0, separator));
    std::string_view rest = text.substr(separator + 3);
    // The fragment goes before "?" is looked for, so a "?" inside it starts no query. Without a
    // "#" find() gives npos and substr() keeps everything.
    rest = rest.substr(0, rest.find('#'));
    const auto question = rest.find('?');
    std::string_view target = rest.substr(0, question);
    while (!target.empty() && target.back() == '/') target.remove_suffix(1);
    url.target_ = std::string(target);

    if (question != std::string_view::npos) {
        std::string_view query = rest.substr(question + 1);
        while (!query.empty()) {
            const auto amp = query.find('&');
            const std::string_view item = query.substr(0, amp);
            query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
            // Empty items are skipped and a name without "=" gets an empty value: "a=1&&b" gives a
            // = "1" and b = "". An item without a name, such as "=x", is dropped below.
            if (item.empty()) continue;
            const auto eq = item.find('=');
            std::string name = percentDecode(item.substr(0, eq));
            std::string value =
                eq == std::string_view::npos ? std::string() : percentDecode(item.substr(eq + 1));
            if (!name.empty()) url.parameters_.emplace_back(std::move(name), std::move(value));
        }
    }
    return url;
}

std::string CallbackUrl::build(std::string_view scheme, std::string_view target,
                               const Parameters& parameters) {
    std::string out(scheme);
    out += "://";
    // The target goes in as given; the encoding covers names and values only.
    out += target;
    char joiner = '?';
    for (const auto& [name, value] : parameters) {
        out += joiner;
        out += percentEncodeQueryValue(name);
        out += '=';
        out += percentEncodeQueryValue(value);
        joiner = '&';
    }
    return out;
}

bool CallbackUrl::hasScheme(std::string_view scheme) const {
    return !scheme.empty() && compareIgnoringCase(scheme_, scheme) == 0;
}

std::optional<std::string> CallbackUrl::parameter(std::string_view name) const {
    for (const auto& [n, v] : parameters_) {
        if (n == name) return v;
    }
    return std::nullopt;
}

std::optional<int> CallbackUrl::intParameter(std::string_view name) const {
    const auto text = parameter(name);
    if (!text || text->empty()) return std::nullopt;
    int value = 0;
    const char* end = text->data() + text->size();
    const auto [ptr, ec] = std::from_chars(text->data(), end, value);
    // The number must reach the end of the text: "12abc" stops at "a" and is refused, as is "+5",
    // since from_chars takes no plus sign.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace kv
