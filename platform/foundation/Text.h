// Text helpers over UTF-8 std::string storage. Lengths, indexes and ranges count
// UTF-16 code units, as the phone platform counts them (an emoji outside the
// basic plane is 2), because every length limit of the app is written that way.
//
// Invalid UTF-8 never crashes: each byte that is not part of a well-formed
// sequence counts as one unit (read as U+FFFD) and is kept as it is by cuts and
// substrings, so a string is never changed by being measured.
#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// A span of UTF-16 units (or of bytes, where a name says so).
struct Range {
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

    std::size_t location = kNotFound;
    std::size_t length = 0;

    std::size_t end() const { return location + length; }
    bool found() const { return location != kNotFound; }
    bool operator==(const Range&) const = default;
};

// --- UTF-16 view of UTF-8 text -------------------------------------------

std::size_t utf16Length(std::string_view s);

// Byte offset <-> UTF-16 offset. An offset inside a character moves back to the
// start of that character; an offset past the end gives the end.
std::size_t utf16OffsetFromByte(std::string_view s, std::size_t byteOffset);
std::size_t byteOffsetFromUtf16(std::string_view s, std::size_t utf16Offset);
Range utf16RangeFromBytes(std::string_view s, Range byteRange);
Range byteRangeFromUtf16(std::string_view s, Range utf16Range);

// The UTF-16 unit at an index (a high or low surrogate inside an emoji); 0 when
// the index is past the end.
char16_t characterAtIndex(std::string_view s, std::size_t utf16Index);

// Substrings by UTF-16 indexes. Indexes past the end are clamped; an index
// inside a surrogate pair moves back to the start of the pair, so the result
// always holds whole code points.
std::string substringWithRange(std::string_view s, Range utf16Range);
std::string substringFromIndex(std::string_view s, std::size_t utf16Index);
std::string substringToIndex(std::string_view s, std::size_t utf16Index);

// One code point of UTF-8 text: a well-formed sequence, or one bad byte
// (valid false, codePoint U+FFFD, length 1). Past the end: length 0.
struct CodePoint {
    char32_t codePoint = 0xFFFD;
    std::size_t length = 0;
    bool valid = false;
};
CodePoint decodeUtf8(std::string_view s, std::size_t byteOffset);
void appendUtf8(std::string& out, char32_t codePoint);  // surrogates and > U+10FFFF append U+FFFD

std::u16string toUtf16(std::string_view s);    // bad bytes become U+FFFD
std::string fromUtf16(std::u16string_view s);  // lone surrogates become U+FFFD
bool isValidUtf8(std::string_view s);

// --- Whole characters (extended grapheme clusters) -------------------------
// An emoji with skin tone, a ZWJ family, a flag, a letter with combining marks
// and CR LF are each one character.

// The character containing a UTF-16 index, as a UTF-16 range (not found when
// the index is past the end).
Range rangeOfComposedCharacterSequence(std::string_view s, std::size_t utf16Index);
// The longest prefix of whole characters that fits in maxUnits UTF-16 units.
std::string cutToUtf16Length(std::string_view s, std::size_t maxUnits);
// Text from outside (a server's message, a push) for an alert, a toast or a
// label: at most maxUnits UTF-16 units of whole characters, then "…" when cut.
inline constexpr std::size_t kMaxDisplayedTextLength = 300;
std::string cutForDisplay(std::string_view s, std::size_t maxUnits = kMaxDisplayedTextLength);
// What backspace leaves: the text without its last whole character.
std::string deleteLastCharacter(std::string_view s);

// --- Everyday string operations --------------------------------------------

// Whitespace is tab and the Unicode space separators (U+0020, U+00A0, U+3000,
// ...); newlines add U+000A-U+000D, U+0085, U+2028 and U+2029.
std::string trimWhitespace(std::string_view s);
std::string trimWhitespaceAndNewlines(std::string_view s);

// Splits at every occurrence of the separator; "" gives one empty component and
// an empty separator gives the whole text as the only component.
std::vector<std::string> split(std::string_view s, std::string_view separator);
std::string join(const std::vector<std::string>& parts, std::string_view separator);
// Replaces every occurrence, left to right without overlap; an empty target
// leaves the text unchanged.
std::string replaceAll(std::string_view s, std::string_view target, std::string_view replacement);

bool hasPrefix(std::string_view s, std::string_view prefix);
bool hasSuffix(std::string_view s, std::string_view suffix);

// Case mapping and case-insensitive comparison fold ASCII letters only; other
// characters (Chinese has no case) are left as they are and compared by bytes.
std::string toLower(std::string_view s);
std::string toUpper(std::string_view s);
// As on the platform, an empty needle is never contained.
bool contains(std::string_view haystack, std::string_view needle);
bool containsIgnoringCase(std::string_view haystack, std::string_view needle);
std::strong_ordering compareIgnoringCase(std::string_view a, std::string_view b);

// Percent-encoding of a URL query value: every byte but the unreserved
// characters A-Z a-z 0-9 - . _ ~ becomes %XX (upper-case hex), so "&", "=",
// "+", "/" and spaces inside a value cannot change the query's structure.
std::string percentEncodeQueryValue(std::string_view value);

// Numeric-aware comparison of dotted versions: "1.10" > "1.9", "2.3.1" <
// "2.3.10", "1.0" == "1". Each component compares its leading digits as a
// number (any length), then the rest of the component as text.
std::strong_ordering compareVersions(std::string_view a, std::string_view b);

// Localised text for a key. The app's keys are its own Chinese texts, so the
// table is the identity: the key itself, or the default when the key is empty.
std::string localizedString(std::string_view key, std::string_view table = {},
                            std::string_view defaultValue = {});

}  // namespace kv
