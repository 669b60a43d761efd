/*
 * Wraps PCRE2 for UTF-8 text and reports matches both in bytes of the caller's text and in UTF-16
 * units. A search builds a Subject, which gives PCRE2 well-formed text and maps offsets back;
 * forEachMatch then runs the loop and hands each raw match to a callback, which makeMatch or
 * replaceAll turns into a result. Compiled code is shared between copies of a Regex, while the
 * match data that PCRE2 writes to is borrowed for one search at a time through an atomic slot.
 * cachedRegex keeps recently used expressions for callers that have just a pattern string.
 */
#include "foundation/Regex.h"

#include <algorithm>
#include <list>
#include <mutex>
#include <utility>

// Must come before pcre2.h, which uses it to choose the 8-bit functions. It also makes PCRE2's
// offsets byte offsets.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace kv {

namespace {

constexpr long kPatternErrorCode = 2048;

PCRE2_SPTR subjectOf(std::string_view text) {
    return reinterpret_cast<PCRE2_SPTR>(text.data());
}

// Turns increasing byte offsets into UTF-16 offsets without rescanning the text
// from its start for every match.
class Utf16Cursor {
  public:
    explicit Utf16Cursor(std::string_view text) : text_(text) {}

    // Goes on from the last position, counting two units for a code point from U+10000 up and one
    // for anything else. In "a", U+1F600, "b" the byte offsets 0, 1, 5 and 6 give 0, 1, 3 and 4.
    // Offsets past the end stop at the end.
    std::size_t unitsAt(std::size_t byteOffset) {
        if (byteOffset < byte_) byte_ = units_ = 0;  // rare: a group before the last one
        while (byte_ < byteOffset && byte_ < text_.size()) {
            CodePoint cp = decodeUtf8(text_, byte_);
            units_ += cp.valid && cp.codePoint >= 0x10000 ? 2 : 1;
            byte_ += cp.length;
        }
        return units_;
    }

  private:
    std::string_view text_;
    std::size_t byte_ = 0;
    std::size_t units_ = 0;
};

// Lives as long as the program, so group() can return a reference even for a group that does not
// exist.
const std::string& emptyString() {
    static const std::string empty;
    return empty;
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool allHex(std::string_view s) {
    return std::all_of(s.begin(), s.end(), isHex);
}

// ICU names code points "\uhhhh" and "\Uhhhhhhhh"; PCRE2 spells both "\x{...}".
// Other escapes, and text quoted with \Q...\E, are the same in both.
std::string translateIcuEscapes(std::string_view pattern) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A lone backslash at the end of the pattern is copied as it stands, and PCRE2 is left to
        // judge it.
        if (pattern[i] != '\\' || i + 1 >= pattern.size()) {
            out += pattern[i];
            continue;
        }
        const char next = pattern[i + 1];
        const std::size_t digits = next == 'u' ? 4 : next == 'U' ? 8 : 0;
        if (digits && i + 2 + digits <= pattern.size() && allHex(pattern.substr(i + 2, digits))) {
            out += "\\x{";
            out += pattern.substr(i + 2, digits);
            out += '}';
            // Together with the loop's own step this skips the backslash, the letter and the
            // digits.
            i += 1 + digits;
        } else if (next == 'Q') {
            std::size_t stop = pattern.find("\\E", i + 2);
            stop = stop == std::string_view::npos ? pattern.size() : stop + 2;
            out += pattern.substr(i, stop - i);
            i = stop - 1;
        } else {
            out += pattern.substr(i, 2);
            ++i;
        }
    }
    return out;
}

}  // namespace

// What PCRE2 matches: the text itself when it is well-formed UTF-8, else a copy
// with U+FFFD for each bad byte. The copy keeps where each replacement went,
// not a map entry per byte: offsets are mapped back by counting the
// replacements before them (each is three bytes for the original's one).
class Regex::Subject {
  public:
    // Copies nothing as long as the text is well-formed. For the bytes 'a', FF, 'b' the copy is
    // 'a', EF BF BD, 'b' with replaced_ = {1}.
    explicit Subject(std::string_view original) : original_(original) {
        std::size_t copied = 0;  // the original's bytes before this are in the copy
        for (std::size_t i = 0; i < original.size();) {
            if (static_cast<unsigned char>(original[i]) < 0x80) {
                ++i;
                continue;
            }
            const CodePoint cp = decodeUtf8(original, i);
            if (cp.valid) {
                i += cp.length;
                continue;
            }
            if (replaced_.empty()) {
                // Room for a run of bad bytes at once: fuzzed and broken texts
                // are often mostly bad bytes, and growing from nothing made a
                // dozen allocations for every expression run on them.
                const std::size_t room = std::min<std::size_t>(original.size() - i, 256);
                replaced_.reserve(room);
                clean_.reserve(original.size() + room * (sizeof kReplacement - 2) + 8);
            }
            clean_.append(original.substr(copied, i - copied));
            replaced_.push_back(clean_.size());
            clean_ += kReplacement;
            copied = ++i;  // a bad byte is one byte
        }
        if (replaced_.empty()) return;
        clean_.append(original.substr(copied));
        // The cursor was set up on the original and must now count in the copy. It holds a view
        // into clean_, so a Subject must not be copied or moved once built.
        cursor_ = Utf16Cursor(text());
    }

    std::string_view text() const { return replaced_.empty() ? original_ : std::string_view(clean_); }
    std::string_view original() const { return original_; }
    // An offset inside a replacement maps to its bad byte.
    std::size_t originalOffset(std::size_t offset) const {
        if (replaced_.empty()) return offset;
        offset = std::min(offset, clean_.size());
        // Finds how many replacements start at or before the offset. With 'a', FF, 'b' from above,
        // offset 4 has one before it and maps to 4 - 2 = 2, the 'b'; offsets 1 to 3 lie in the
        // replacement and map to 1, the bad byte.
        const auto after = std::upper_bound(replaced_.begin(), replaced_.end(), offset);
        const auto before = static_cast<std::size_t>(after - replaced_.begin());
        constexpr std::size_t kGrowth = sizeof kReplacement - 2;  // bytes each replacement adds
        if (before > 0 && offset < replaced_[before - 1] + kGrowth + 1)
            return replaced_[before - 1] - kGrowth * (before - 1);
        return offset - kGrowth * before;
    }
    // The UTF-16 offset of a byte offset of text(). Matches come left to
    // right, so one cursor serves them all instead of counting from the
    // start for each.
    std::size_t unitsAt(std::size_t offset) const { return cursor_.unitsAt(offset); }

  private:
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

    // A view: the caller's text must outlive the Subject.
    std::string_view original_;
    std::string clean_;
    std::vector<std::size_t> replaced_;  // the copy's offset of each U+FFFD; empty when well-formed
    mutable Utf16Cursor cursor_{original_};
};

// Owns one compiled pattern. Regex copies share it through a shared_ptr to const, and it is freed
// with the last of them; matching does not modify it.
struct Regex::Code {
    pcre2_code* code = nullptr;
    ~Code() { pcre2_code_free(code); }
};

const std::string& RegexMatch::text() const {
    return group(0);
}

// An index out of range and a group that took no part both give an empty text; the group's matched
// flag tells the latter from a group that matched nothing.
const std::string& RegexMatch::group(std::size_t index) const {
    return index < groups.size() ? groups[index].text : emptyString();
}

Result<Regex> Regex::compile(std::string_view pattern, RegexOptions options) {
    uint32_t flags = PCRE2_UTF;
    if (hasOption(options, RegexOptions::CaseInsensitive)) flags |= PCRE2_CASELESS;
    if (hasOption(options, RegexOptions::DotMatchesLineSeparators)) flags |= PCRE2_DOTALL;
    if (hasOption(options, RegexOptions::AnchorsMatchLines)) flags |= PCRE2_MULTILINE;
    const std::string translated = translateIcuEscapes(pattern);
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code =
        pcre2_compile(subjectOf(translated), translated.size(), flags, &errorCode, &errorOffset, nullptr);
    // PCRE2 also checks here that the pattern is valid UTF-8, so a malformed one ends in this
    // error as well.
    if (!code) {
        PCRE2_UCHAR message[256];
        if (pcre2_get_error_message(errorCode, message, sizeof message) < 0) message[0] = 0;
        std::string text = "The pattern \"" + std::string(pattern) + "\" is invalid near position " +
                           std::to_string(utf16OffsetFromByte(translated, errorOffset)) + ": " +
                           reinterpret_cast<const char*>(message);
        return Error(kFoundationErrorDomain, kPatternErrorCode, std::move(text),
                     Value::dictionary({{"pattern", std::string(pattern)}}));
    }
    auto owned = std::make_shared<Code>();
    owned->code = code;
    uint32_t captures = 0;
    // Counts the capturing groups without group 0, the whole match, which is why makeMatch adds
    // one.
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    return Regex(std::move(owned), std::string(pattern), captures);
}

Regex::Regex(std::shared_ptr<const Code> code, std::string pattern, std::size_t captureCount)
    : code_(std::move(code)), pattern_(std::move(pattern)), captureCount_(captureCount) {}

// The spare match data is not taken over: it has one owner, and two would free it twice.
Regex::Regex(const Regex& other)
    : code_(other.code_), pattern_(other.pattern_), captureCount_(other.captureCount_) {}

Regex& Regex::operator=(const Regex& other) {
    if (this != &other) {
        // The old spare was sized for the old pattern's groups, so it cannot serve the new code.
        // Freeing null does nothing.
        pcre2_match_data_free(spareMatchData_.exchange(nullptr));
        code_ = other.code_;
        pattern_ = other.pattern_;
        captureCount_ = other.captureCount_;
    }
    return *this;
}

Regex::Regex(Regex&& other) noexcept
    : code_(std::move(other.code_)),
      pattern_(std::move(other.pattern_)),
      captureCount_(other.captureCount_),
      spareMatchData_(other.spareMatchData_.exchange(nullptr)) {}

Regex& Regex::operator=(Regex&& other) noexcept {
    if (this != &other) {
        // The inner exchange empties the other's slot, the outer one installs that block and
        // yields our old one to be freed. The spare may move along because the code it was sized
        // for moves too.
        pcre2_match_data_free(spareMatchData_.exchange(other.spareMatchData_.exchange(nullptr)));
        code_ = std::move(other.code_);
        pattern_ = std::move(other.pattern_);
        captureCount_ = other.captureCount_;
    }
    return *this;
}

Regex::~Regex() {
    pcre2_match_data_free(spareMatchData_.exchange(nullptr));
}

// The exchange hands the spare to one caller; a second search running at the same time finds the
// slot empty and makes its own block. The result is null when allocation fails or the Regex has
// been moved from.
pcre2_match_data* Regex::takeMatchData() const {
    if (pcre2_match_data* md = spareMatchData_.exchange(nullptr)) return md;
    return code_ ? pcre2_match_data_create_from_pattern(code_->code, nullptr) : nullptr;
}

void Regex::returnMatchData(pcre2_match_data* md) const {
    if (!md) return;
    pcre2_match_data* expected = nullptr;
    // The block goes into the slot if that is empty. When another search got there first, this one
    // is freed, so a Regex keeps at most one.
    if (!spareMatchData_.compare_exchange_strong(expected, md)) pcre2_match_data_free(md);
}

RegexMatch Regex::makeMatch(const Subject& subject, pcre2_match_data* md) const {
    RegexMatch match;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    const uint32_t pairs = pcre2_get_ovector_count(md);
    match.groups.resize(captureCount_ + 1);
    for (std::size_t k = 0; k <= captureCount_ && k < pairs; ++k) {
        const PCRE2_SIZE start = ov[2 * k];
        const PCRE2_SIZE end = ov[2 * k + 1];
        // The group took no part in the match; its entry stays in place with matched unset, so
        // group numbers still fit the pattern.
        if (start == PCRE2_UNSET || end < start) continue;
        RegexGroup& g = match.groups[k];
        g.matched = true;
        const std::size_t b0 = subject.originalOffset(start);
        // Byte ranges refer to the caller's text, so the offsets are mapped back and the text is
        // cut from the original, bad bytes included.
        const std::size_t b1 = subject.originalOffset(end);
        g.byteRange = {b0, b1 - b0};
        g.text = std::string(subject.original().substr(b0, b1 - b0));
        // unitsAt wants offsets in text(), not the mapped ones. Start is asked for before end, so
        // the cursor moves forward between the two.
        const std::size_t u0 = subject.unitsAt(start);
        g.range = {u0, subject.unitsAt(end) - u0};
    }
    return match;
}

template <class F>
void Regex::forEachMatch(const Subject& subject, F&& f) const {
    // f must copy what it needs from the block, since the next match overwrites it; returning
    // false ends the search.
    pcre2_match_data* md = takeMatchData();
    if (!md) return;
    const std::string_view text = subject.text();
    std::size_t offset = 0;
    uint32_t options = 0;
    while (offset <= text.size()) {
        // Subject guarantees valid UTF-8, so PCRE2's own check, which would be repeated for each
        // match, is switched off. Passing other text with this flag would be undefined behaviour.
        const int rc = pcre2_match(code_->code, subjectOf(text), text.size(), offset,
                                   options | PCRE2_NO_UTF_CHECK, md, nullptr);
        if (rc == PCRE2_ERROR_NOMATCH && options != 0) {
            // No non-empty match here after an empty one: step over one character.
            if (offset >= text.size()) break;
            offset += std::max<std::size_t>(decodeUtf8(text, offset).length, 1);
            options = 0;
            continue;
        }
        // Matches already handed to f stand, even when an error ends the search.
        if (rc < 0) break;  // no more matches, or a limit was hit
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
        if (ov[1] < ov[0]) break;
        if (!f(md)) break;
        // After an empty match the same place is tried again for a non-empty one, or the loop
        // would find the empty match for ever. With "x*" on "axb" the matches are empty at 0, "x"
        // at 1, empty at 2 and empty at 3.
        options = ov[1] == ov[0] ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
        offset = ov[1];
    }
    returnMatchData(md);
}

bool Regex::matchesWhole(std::string_view text) const {
    pcre2_match_data* md = takeMatchData();
    if (!md) return false;
    const Subject subject(text);
    const std::string_view clean = subject.text();
    // Demanding the end during the match, not afterwards, makes PCRE2 try further alternatives:
    // "a|ab" matches the whole of "ab", although "a" succeeds first.
    const int rc = pcre2_match(code_->code, subjectOf(clean), clean.size(), 0,
                               PCRE2_ANCHORED | PCRE2_ENDANCHORED | PCRE2_NO_UTF_CHECK, md, nullptr);
    returnMatchData(md);
    return rc >= 0;
}

std::optional<RegexMatch> Regex::firstMatch(std::string_view text) const {
    const Subject subject(text);
    std::optional<RegexMatch> found;
    forEachMatch(subject, [&](pcre2_match_data* md) {
        found = makeMatch(subject, md);
        return false;
    });
    return found;
}

std::vector<RegexMatch> Regex::findAll(std::string_view text) const {
    const Subject subject(text);
    std::vector<RegexMatch> all;
    forEachMatch(subject, [&](pcre2_match_data* md) {
        all.push_back(makeMatch(subject, md));
        return true;
    });
    return all;
}

// In the replacement, $n inserts a group and a backslash makes the next character literal; a '$'
// without a digit stands for itself. Unmatched text and groups are copied from the original, so
// bad bytes there survive unchanged.
std::string Regex::replaceAll(std::string_view text, std::string_view replacement) const {
    const Subject subject(text);
    std::string out;
    std::size_t copied = 0;  // in original bytes
    forEachMatch(subject, [&](pcre2_match_data* md) {
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
        auto originalSpan = [&](std::size_t group) {
            const std::size_t b0 = subject.originalOffset(ov[2 * group]);
            return text.substr(b0, subject.originalOffset(ov[2 * group + 1]) - b0);
        };
        const std::size_t matchStart = subject.originalOffset(ov[0]);
        out.append(text.substr(copied, matchStart - copied));
        for (std::size_t i = 0; i < replacement.size(); ++i) {
            const char c = replacement[i];
            if (c == '\\' && i + 1 < replacement.size()) {
                out += replacement[++i];
            } else if (c == '$' && i + 1 < replacement.size() && replacement[i + 1] >= '0' &&
                       replacement[i + 1] <= '9') {
                // The longest run of digits that still names a group.
                std::size_t group = static_cast<std::size_t>(replacement[++i] - '0');
                while (i + 1 < replacement.size() && replacement[i + 1] >= '0' && replacement[i + 1] <= '9') {
                    const std::size_t longer =
                        group * 10 + static_cast<std::size_t>(replacement[i + 1] - '0');
                    // With one group, "$12" is group 1 followed by "2". Stopping here also keeps
                    // the number from overflowing.
                    if (longer > captureCount_) break;
                    group = longer;
                    ++i;
                }
                // The number is tested first because ov has no entry beyond the last group. A
                // group that does not exist or did not match inserts nothing.
                if (group <= captureCount_ && ov[2 * group] != PCRE2_UNSET &&
                    ov[2 * group + 1] >= ov[2 * group]) {
                    out.append(originalSpan(group));
                }
            } else {
                out += c;
            }
        }
        copied = subject.originalOffset(ov[1]);
        return true;
    });
    // Adds what follows the last match, or the whole text when there was none.
    out.append(text.substr(std::min(copied, text.size())));
    return out;
}

std::shared_ptr<const Regex> cachedRegex(std::string_view pattern, RegexOptions options) {
    // Patterns seen recently, most recent first; a failed compile is kept as null.
    struct Entry {
        std::string pattern;
        RegexOptions options;
        std::shared_ptr<const Regex> regex;
    };
    static std::mutex mutex;
    static std::list<Entry> cache;
    constexpr std::size_t kCapacity = 32;

    // Held during compilation too, so two threads asking for the same new pattern compile it once.
    std::lock_guard lock(mutex);
    auto it = std::find_if(cache.begin(), cache.end(),
                           [&](const Entry& e) { return e.pattern == pattern && e.options == options; });
    if (it != cache.end()) {
        // Moving the entry to the front relinks it without invalidating the iterator, which the
        // next line still uses.
        cache.splice(cache.begin(), cache, it);
        return it->regex;
    }
    std::shared_ptr<const Regex> regex;
    auto compiled = Regex::compile(pattern, options);
    if (compiled) regex = std::make_shared<const Regex>(std::move(compiled).value());
    // A null entry spares a bad pattern from being compiled again on each call.
    cache.push_front({std::string(pattern), options, regex});
    // Drops the entry unused for longest. Callers still holding its Regex keep it alive through
    // their shared_ptr.
    if (cache.size() > kCapacity) cache.pop_back();
    return regex;
}

bool textMatchesPattern(std::string_view text, std::string_view pattern, RegexOptions options) {
    const std::shared_ptr<const Regex> regex = cachedRegex(pattern, options);
    // An invalid pattern matches nothing; the compile error is not reported.
    return regex && regex->matchesWhole(text);
}

}  // namespace kv
