// Regular expressions over UTF-8 text (PCRE2 in UTF mode), with match ranges in
// UTF-16 units as the platform reports them and in bytes for slicing.
// The pattern syntax is PCRE's, and ICU's escapes for code points ("\u4e00",
// "\U0001F600") are accepted too. "\d" and "\w" mean ASCII only;
// case-insensitive matching folds all of Unicode.
// Invalid UTF-8 in a subject never fails a call: each bad byte is matched as
// U+FFFD (one UTF-16 unit), and ranges still point into the original bytes.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Error.h"
#include "foundation/Text.h"

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

namespace kv {

enum class RegexOptions : unsigned {
    None = 0,
    CaseInsensitive = 1u << 0,
    DotMatchesLineSeparators = 1u << 1,  // "." also matches line breaks
    AnchorsMatchLines = 1u << 2,         // "^" and "$" match at every line
};
inline RegexOptions operator|(RegexOptions a, RegexOptions b) {
    return static_cast<RegexOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
inline bool hasOption(RegexOptions set, RegexOptions o) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(o)) != 0;
}

struct RegexGroup {
    bool matched = false;  // a group in an alternative that did not take part is not matched
    Range range;           // UTF-16 units; not found when unmatched
    Range byteRange;       // bytes of the subject
    std::string text;      // empty when unmatched
};

struct RegexMatch {
    // groups[0] is the whole match, then one entry per capture group.
    std::vector<RegexGroup> groups;

    Range range() const { return groups.empty() ? Range{} : groups[0].range; }
    Range byteRange() const { return groups.empty() ? Range{} : groups[0].byteRange; }
    const std::string& text() const;
    // The text of a group; empty when the group is unmatched or does not exist.
    const std::string& group(std::size_t index) const;
};

class Regex {
  public:
    // A pattern that does not compile gives an error (domain kFoundationErrorDomain,
    // code 2048) whose message names the position and the reason.
    static Result<Regex> compile(std::string_view pattern, RegexOptions options = RegexOptions::None);

    Regex(const Regex& other);
    Regex& operator=(const Regex& other);
    Regex(Regex&& other) noexcept;
    Regex& operator=(Regex&& other) noexcept;
    ~Regex();

    const std::string& pattern() const { return pattern_; }
    std::size_t captureCount() const { return captureCount_; }

    // True when the whole text matches, as the platform's "SELF MATCHES" does.
    bool matchesWhole(std::string_view text) const;
    std::optional<RegexMatch> firstMatch(std::string_view text) const;
    std::vector<RegexMatch> findAll(std::string_view text) const;
    // Replaces every match. In the template "$n" is group n (the longest number
    // that names a group; an unmatched group gives nothing) and "\" takes the
    // next character literally ("\$" for a dollar sign).
    std::string replaceAll(std::string_view text, std::string_view replacement) const;

  private:
    struct Code;
    class Subject;
    Regex(std::shared_ptr<const Code> code, std::string pattern, std::size_t captureCount);

    RegexMatch makeMatch(const Subject& subject, pcre2_real_match_data_8* md) const;
    // Match data is reused between calls; a concurrent call makes its own.
    pcre2_real_match_data_8* takeMatchData() const;
    void returnMatchData(pcre2_real_match_data_8* md) const;
    // Calls f(matchData) for each match, left to right, until f returns false.
    template <class F>
    void forEachMatch(const Subject& subject, F&& f) const;

    std::shared_ptr<const Code> code_;
    std::string pattern_;
    std::size_t captureCount_ = 0;
    mutable std::atomic<pcre2_real_match_data_8*> spareMatchData_{nullptr};
};

// A compiled pattern from a small cache of the patterns used recently, for
// callers that compile the same pattern again and again (every message row):
// nothing when it does not compile. The result may be used from any thread.
std::shared_ptr<const Regex> cachedRegex(std::string_view pattern, RegexOptions options = RegexOptions::None);

// "text MATCHES pattern" with a small cache of compiled patterns, for checks
// whose pattern may come from the server. A pattern that does not compile
// matches nothing.
bool textMatchesPattern(std::string_view text, std::string_view pattern,
                        RegexOptions options = RegexOptions::None);

}  // namespace kv
