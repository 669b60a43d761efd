// The addresses a social app opens to hand its answer back to this app:
// "<scheme>://<target>?<name>=<value>&...", values percent-encoded. Parsed
// strictly, so a damaged or foreign address is refused instead of guessed at.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv {

class CallbackUrl {
  public:
    using Parameters = std::vector<std::pair<std::string, std::string>>;

    // Nothing for text without "scheme://", with a scheme that is not a
    // letter followed by letters, digits, "+", "-" or ".", or with blanks or
    // control characters. A fragment is dropped.
    static std::optional<CallbackUrl> parse(std::string_view text);
    // "<scheme>://<target>?a=1&b=2" with every name and value percent-encoded.
    static std::string build(std::string_view scheme, std::string_view target, const Parameters& parameters);
    // True for text that can stand as a scheme: a letter, then letters,
    // digits, "+", "-" or ".". The kits check the schemes their ids make.
    static bool isScheme(std::string_view text);

    const std::string& scheme() const { return scheme_; }
    // What stands between "://" and "?", without trailing "/".
    const std::string& target() const { return target_; }
    // Schemes compare without regard to case, as the platform routes them.
    bool hasScheme(std::string_view scheme) const;

    // The first value given for `name`, decoded; nothing when absent.
    std::optional<std::string> parameter(std::string_view name) const;
    // The first value as a whole decimal int ("-2"); nothing when absent,
    // not a number, or out of range.
    std::optional<int> intParameter(std::string_view name) const;

  private:
    std::string scheme_;
    std::string target_;
    Parameters parameters_;
};

}  // namespace kv
