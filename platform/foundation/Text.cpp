/*
 * Measures, cuts, converts, trims, searches and compares UTF-8 text, counting in UTF-16 units
 * where a limit or index is involved. Code point work rests on one strict decoder, which the
 * counting and converting loops call with a position inside the text, so that each step advances
 * by at least one byte. Whole-character work goes through a single walker that alternates between
 * well-formed runs, divided by PCRE2, and single bad bytes; cutting, backspace and range lookup
 * differ only in the callback they pass it. Trimming by character uses the decoder too, while
 * splitting, replacing, case folding and version comparison work on bytes. The compiled patterns
 * are shared by all threads, the match buffer is per thread.
 */
#include "foundation/Text.h"
#include "foundation/Characters.h"

#include <algorithm>
#include <memory>

// Must come before the include: pcre2.h maps its generic names to the library of this code unit
// width, and 8 selects the one that reads UTF-8 bytes.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace kv {

namespace {

CodePoint decodeAt(std::string_view s, std::size_t i) {
    return decodeUtf8(s, i);
}

// End of a range, held at kNotFound where location + length would wrap. Location 5 with length
// kNotFound gives kNotFound, not 4, and the offset converters then clamp that to the end of the
// text, so such a range means "from 5 onwards".
std::size_t saturatedEnd(Range r) {
    return r.length > Range::kNotFound - r.location ? Range::kNotFound : r.location + r.length;
}

std::size_t unitsOf(char32_t cp) {
    return cp >= 0x10000 ? 2 : 1;
}

// --- grapheme clusters -------------------------------------------------------

// PCRE2's \X gives the extended grapheme clusters of Unicode text; the code is
// shared by all threads, each thread keeps its own match data.
const pcre2_code* clusterPattern() {
    // Compiled once, on first use; the language makes that initialisation thread-safe. A failed
    // compile leaves null, which is remembered too, so callers must test for it.
    static const pcre2_code* code = [] {
        int error = 0;
        PCRE2_SIZE offset = 0;
        return pcre2_compile(reinterpret_cast<PCRE2_SPTR>("\\X"), PCRE2_ZERO_TERMINATED, PCRE2_UTF, &error,
                             &offset, nullptr);
    }();
    return code;
}

const pcre2_code* pictographPattern() {
    static const pcre2_code* code = [] {
        int error = 0;
        PCRE2_SIZE offset = 0;
        return pcre2_compile(reinterpret_cast<PCRE2_SPTR>("\\p{Extended_Pictographic}"),
                             PCRE2_ZERO_TERMINATED, PCRE2_UTF, &error, &offset, nullptr);
    }();
    return code;
}

// One buffer per thread, freed when the thread ends. It has room for a single offset pair, enough
// for patterns without groups. Both patterns write to it, so a second match overwrites the offsets
// of the first.
pcre2_match_data* clusterMatchData() {
    struct Free {
        void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
    };
    thread_local std::unique_ptr<pcre2_match_data, Free> data(pcre2_match_data_create(1, nullptr));
    return data.get();
}

// The PCRE2 of this system keeps a run of pictographs (emoji) in one \\X
// match, although only a zero-width joiner glues two of them into one
// character. The cluster ends before any pictograph after the first code
// point that does not follow a joiner.
std::size_t splitPictographRun(const unsigned char* subject, std::size_t runLength, std::size_t start,
                               std::size_t length, pcre2_match_data* md) {
    const pcre2_code* pictograph = pictographPattern();
    // Without the pattern the match is kept whole: coarser characters, but no lost text.
    if (!pictograph) return length;
    std::string_view run(reinterpret_cast<const char*>(subject), runLength);
    // The first code point is stepped over unconditionally, so the returned length is never 0 and
    // the caller's walk moves on.
    std::size_t q = start + decodeAt(run, start).length;
    char32_t previous = decodeAt(run, start).codePoint;
    while (q < start + length) {
        const auto d = decodeAt(run, q);
        // Two pictographs side by side, 4 bytes each, give length 4: the second follows no joiner.
        // With U+200D between them the test fails at the second and all 11 bytes stay together.
        // ASCII is ruled out first to spare a pattern match.
        if (previous != 0x200D && d.codePoint >= 0x80 &&
            pcre2_match(pictograph, subject, runLength, q, PCRE2_ANCHORED | PCRE2_NO_UTF_CHECK, md, nullptr) >
                0)
            return q - start;
        previous = d.codePoint;
        q += d.length;
    }
    return length;
}

// UTF-16 units of well-formed UTF-8: one per lead byte, two for 4-byte sequences.
std::size_t unitsOfValid(std::string_view s) {
    // Counts without decoding, so the input must be well formed. C3 A9 has one lead byte and gives
    // 1; F0 9F 98 80 counts its lead byte in both tests and gives 2.
    std::size_t n = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) != 0x80) ++n;
        if (c >= 0xF0) ++n;
    }
    return n;
}

// Calls f(byteStart, byteEnd, utf16Units) for each whole character in order
// until f returns false. A byte that is not well-formed UTF-8 is a character of
// its own, one unit long.
template <class F>
void forEachCluster(std::string_view s, F&& f) {
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        // The well-formed run starting at i.
        std::size_t j = i;
        // PCRE2 is called below with its UTF check off, which is only defined for valid UTF-8.
        // This scan provides that guarantee by ending the run before the first bad byte.
        while (j < n) {
            auto d = decodeAt(s, j);
            if (!d.valid) break;
            j += d.length;
        }
        // An empty run means the byte at i is itself bad. It is handed out alone, and the search
        // for a run starts again after it.
        if (j == i) {
            if (!f(i, i + 1, std::size_t{1})) return;
            ++i;
            continue;
        }
        const auto* subject = reinterpret_cast<PCRE2_SPTR>(s.data() + i);
        const std::size_t runLength = j - i;
        std::size_t p = 0;
        while (p < runLength) {
            const auto c = static_cast<unsigned char>(s[i + p]);
            std::size_t len = 0;
            // ASCII next to ASCII is always a boundary, except CR LF.
            if (c < 0x80 && (p + 1 == runLength || (static_cast<unsigned char>(s[i + p + 1]) < 0x80 &&
                                                    !(c == '\r' && s[i + p + 1] == '\n')))) {
                // Plain ASCII text takes this branch and never reaches PCRE2. The last byte of a
                // run qualifies too, as what follows is the end of the text or a bad byte, which
                // is a character of its own.
                len = 1;
            } else {
                const pcre2_code* code = clusterPattern();
                pcre2_match_data* md = clusterMatchData();
                // Matching starts at p but the subject is the whole run. The anchor keeps the
                // match from starting further on, which would leave bytes out of every character.
                int rc = code && md ? pcre2_match(code, subject, runLength, p,
                                                  PCRE2_ANCHORED | PCRE2_NO_UTF_CHECK, md, nullptr)
                                    : -1;
                if (rc > 0) {
                    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
                    // Offsets count from the start of the run, hence the subtraction. The length
                    // is read out before splitPictographRun reuses the same match data.
                    len = ov[1] - p;
                    // One code point takes at most 4 bytes, so a lone emoji skips the extra scan.
                    if (len > 4) len = splitPictographRun(subject, runLength, p, len, md);
                }
                // Reached when a pattern or buffer is missing or the match fails: the character is
                // then a single code point. Inside a well-formed run its length is at least 1.
                if (len == 0) len = decodeAt(s, i + p).length;  // never stall
            }
            if (!f(i + p, i + p + len, unitsOfValid(s.substr(i + p, len)))) return;
            p += len;
        }
        i = j;
    }
}

bool isBlank(char32_t c) {
    // The range stops at U+200A, so the zero-width characters from U+200B on are not blank and
    // survive trimming. Line breaks are left to isNewline.
    return c == 0x20 || c == 0x09 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isNewline(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

template <class Pred>
std::string trimIf(std::string_view s, Pred drop) {
    // An ASCII byte is always a character of its own, so when both ends are
    // ASCII they are found without decoding what lies between (a header
    // line, a typed field); a multi-byte character at an end takes the walk below.
    const auto ascii = [&](std::size_t i) { return static_cast<unsigned char>(s[i]) < 0x80; };
    std::size_t begin = 0;
    while (begin < s.size() && ascii(begin) && drop(static_cast<char32_t>(s[begin]))) ++begin;
    if (begin == s.size()) return {};
    // The byte at begin is known to be kept or non-ASCII, so the loop may stop just after it and
    // end never falls below begin + 1.
    std::size_t end = s.size();
    while (end > begin + 1 && ascii(end - 1) && drop(static_cast<char32_t>(s[end - 1]))) --end;
    if (ascii(begin) && ascii(end - 1)) return std::string(s.substr(begin, end - begin));

    // Slow path, over the whole text again and not from begin. first == s.size() means nothing was
    // kept yet. For U+3000, "a", U+3000 the kept span is bytes 3 to 4.
    std::size_t first = s.size();
    std::size_t last = 0;
    for (std::size_t i = 0; i < s.size();) {
        auto d = decodeAt(s, i);
        // A bad byte is tested as U+FFFD, which neither trim predicate drops, so it is kept and
        // ends the trimming.
        if (!drop(d.valid ? d.codePoint : 0xFFFD)) {
            if (first == s.size()) first = i;
            last = i + d.length;
        }
        i += d.length;
    }
    if (first == s.size()) return {};
    return std::string(s.substr(first, last - first));
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Compares digit strings of any length without converting them, so nothing overflows. Once leading
// zeros are gone, the longer one is larger, and equal lengths compare as text: "0010" against "9"
// becomes "10" against "9", 2 digits to 1. An empty string equals "0".
std::strong_ordering compareNumeric(std::string_view a, std::string_view b) {
    auto strip = [](std::string_view d) {
        std::size_t k = 0;
        while (k < d.size() && d[k] == '0') ++k;
        return d.substr(k);
    };
    a = strip(a);
    b = strip(b);
    if (a.size() != b.size()) return a.size() <=> b.size();
    int c = a.compare(b);
    return c <=> 0;
}

}  // namespace

// --- UTF-16 view ---------------------------------------------------------------

CodePoint decodeUtf8(std::string_view s, std::size_t i) {
    // The only result of length 0. A loop that adds the length must check its position against the
    // size first, or it would never end.
    if (i >= s.size()) return {0xFFFD, 0, false};
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return {b0, 1, true};
    // Lead byte: sequence length and the allowed range of the second byte, which
    // rules out overlong forms, surrogates and values past U+10FFFF.
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    char32_t cp = 0;
    // C0 and C1 fall through to the error branch: they could only start overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
        // These four limits apply to the second byte alone. E0 needs A0 or more to reach U+0800,
        // ED stops at 9F before U+D800, F0 needs 90 to reach U+10000, and F4 stops at 8F for
        // U+10FFFF.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return {0xFFFD, 1, false};
    }
    // A sequence cut off by the end of the text makes only its lead byte bad; the bytes after it
    // are decoded on their own.
    if (i + len > s.size()) return {0xFFFD, 1, false};
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        // A failure consumes one byte, whatever was read so far, so no good character is
        // swallowed: E4 BD 41 gives two bad bytes and then "A".
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return {0xFFFD, 1, false};
        // Each continuation byte adds six bits. E4 BD A0 starts with 4, becomes 0x13D, then
        // 0x4F60.
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, len, true};
}

void appendUtf8(std::string& out, char32_t cp) {
    // Replaced before the size is chosen, so the branches below only see values UTF-8 can encode.
    // U+20AC, for one, takes the three-byte branch and gives E2 82 AC.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::size_t utf16Length(std::string_view s) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < s.size();) {
        auto d = decodeAt(s, i);
        units += d.valid ? unitsOf(d.codePoint) : 1;
        i += d.length;
    }
    return units;
}

std::size_t utf16OffsetFromByte(std::string_view s, std::size_t byteOffset) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < s.size();) {
        auto d = decodeAt(s, i);
        // Stops before a character that the offset falls inside. In "a你b" byte 2 lies within the
        // second character (bytes 1 to 4), so the result is 1; byte 4 gives 2.
        if (i + d.length > byteOffset) break;
        units += d.valid ? unitsOf(d.codePoint) : 1;
        i += d.length;
    }
    return units;
}

std::size_t byteOffsetFromUtf16(std::string_view s, std::size_t utf16Offset) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < s.size();) {
        if (units == utf16Offset) return i;
        auto d = decodeAt(s, i);
        std::size_t u = d.valid ? unitsOf(d.codePoint) : 1;
        // The offset points between the two halves of a pair. For "a" and an emoji, offset 2 gives
        // byte 1, where the emoji starts.
        if (units + u > utf16Offset) return i;
        units += u;
        i += d.length;
    }
    return s.size();
}

Range utf16RangeFromBytes(std::string_view s, Range byteRange) {
    if (!byteRange.found()) return {};
    std::size_t start = utf16OffsetFromByte(s, byteRange.location);
    // Both ends are rounded back separately. As the conversion never decreases, end - start cannot
    // wrap; a range lying inside one character comes out with length 0, still found.
    std::size_t end = utf16OffsetFromByte(s, saturatedEnd(byteRange));
    return {start, end - start};
}

Range byteRangeFromUtf16(std::string_view s, Range utf16Range) {
    if (!utf16Range.found()) return {};
    std::size_t start = byteOffsetFromUtf16(s, utf16Range.location);
    std::size_t end = byteOffsetFromUtf16(s, saturatedEnd(utf16Range));
    return {start, end - start};
}

char16_t characterAtIndex(std::string_view s, std::size_t utf16Index) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < s.size();) {
        auto d = decodeAt(s, i);
        char32_t cp = d.valid ? d.codePoint : 0xFFFD;
        if (cp >= 0x10000) {
            // The high surrogate carries the top ten bits, the low one the rest. U+1F600 less
            // 0x10000 is 0xF600, giving D83D and DE00.
            if (utf16Index == units) return static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            if (utf16Index == units + 1) return static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
            units += 2;
        } else {
            if (utf16Index == units) return static_cast<char16_t>(cp);
            units += 1;
        }
        i += d.length;
    }
    return 0;
}

std::string substringWithRange(std::string_view s, Range utf16Range) {
    // The converted offsets never exceed s.size(), so substr cannot throw. A location past the end
    // gives an empty text.
    Range bytes = byteRangeFromUtf16(s, utf16Range);
    if (!bytes.found()) return {};
    return std::string(s.substr(bytes.location, bytes.length));
}

std::string substringFromIndex(std::string_view s, std::size_t utf16Index) {
    return std::string(s.substr(byteOffsetFromUtf16(s, utf16Index)));
}

std::string substringToIndex(std::string_view s, std::size_t utf16Index) {
    return std::string(s.substr(0, byteOffsetFromUtf16(s, utf16Index)));
}

std::u16string toUtf16(std::string_view s) {
    std::u16string out;
    // Enough for any input: no sequence yields more units than it has bytes.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        auto d = decodeAt(s, i);
        char32_t cp = d.valid ? d.codePoint : 0xFFFD;
        if (cp >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += d.length;
    }
    return out;
}

std::string fromUtf16(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // counts as lone. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, and the extra ++i
        // skips the low half.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        appendUtf8(out, cp);
    }
    return out;
}

bool isValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto d = decodeAt(s, i);
        if (!d.valid) return false;
        i += d.length;
    }
    return true;
}

// --- whole characters ----------------------------------------------------------

std::vector<std::string_view> composedCharacters(std::string_view s) {
    // The pieces are views into the caller's storage and stay valid only as long as it does. Put
    // together in order they give the text back, bad bytes included.
    std::vector<std::string_view> out;
    forEachCluster(s, [&](std::size_t start, std::size_t end, std::size_t) {
        out.push_back(s.substr(start, end - start));
        return true;
    });
    return out;
}

Range rangeOfComposedCharacterSequence(std::string_view s, std::size_t utf16Index) {
    Range found;
    std::size_t units = 0;
    forEachCluster(s, [&](std::size_t, std::size_t, std::size_t u) {
        // The first character whose end lies past the index contains it. With an empty text or an
        // index past the end this never holds, and found keeps its default, not found.
        if (utf16Index < units + u) {
            found = {units, u};
            return false;
        }
        units += u;
        return true;
    });
    return found;
}

std::string cutToUtf16Length(std::string_view s, std::size_t maxUnits) {
    std::size_t units = 0;
    std::size_t endByte = 0;
    forEachCluster(s, [&](std::size_t, std::size_t end, std::size_t u) {
        // Stops at the first character that does not fit, even if a later, shorter one would. "a"
        // followed by a family emoji of 8 units, cut to 3, leaves just "a".
        if (units + u > maxUnits) return false;
        units += u;
        endByte = end;
        return true;
    });
    return std::string(s.substr(0, endByte));
}

std::string cutForDisplay(std::string_view s, std::size_t maxUnits) {
    // Each UTF-16 unit takes at least one byte, so a short text needs no walk.
    if (s.size() <= maxUnits) return std::string(s);
    std::string cut = cutToUtf16Length(s, maxUnits);
    // More bytes than maxUnits need not mean too long: 300 Chinese characters take 900 bytes yet
    // fit in 300 units. Equal sizes show nothing was cut. Otherwise the ellipsis is added on top,
    // so the result can reach maxUnits + 1 units.
    if (cut.size() == s.size()) return cut;
    return cut + "…";
}

std::string deleteLastCharacter(std::string_view s) {
    // Walks from the front because a boundary can depend on what precedes it, as with flags, which
    // pair up their code points. Stays 0 for an empty text or a single character, leaving "".
    std::size_t lastStart = 0;
    forEachCluster(s, [&](std::size_t start, std::size_t, std::size_t) {
        lastStart = start;
        return true;
    });
    return std::string(s.substr(0, lastStart));
}

// --- everyday operations -------------------------------------------------------

std::string trimWhitespace(std::string_view s) {
    return trimIf(s, isBlank);
}

std::string trimWhitespaceAndNewlines(std::string_view s) {
    return trimIf(s, [](char32_t c) { return isBlank(c) || isNewline(c); });
}

std::vector<std::string> split(std::string_view s, std::string_view separator) {
    std::vector<std::string> parts;
    // An empty separator would be found at start each time without moving it, and the loop below
    // would not end. replaceAll returns early for the same reason.
    if (separator.empty()) {
        parts.emplace_back(s);
        return parts;
    }
    std::size_t start = 0;
    for (;;) {
        std::size_t at = s.find(separator, start);
        if (at == std::string_view::npos) break;
        parts.emplace_back(s.substr(start, at - start));
        start = at + separator.size();
    }
    // The rest after the last separator is added even when empty, so n separators give n + 1
    // parts: "a,,b" gives "a", "", "b", and "a," gives "a", "".
    parts.emplace_back(s.substr(start));
    return parts;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out.append(separator);
        out.append(parts[i]);
    }
    return out;
}

std::string replaceAll(std::string_view s, std::string_view target, std::string_view replacement) {
    if (target.empty()) return std::string(s);
    std::string out;
    out.reserve(s.size());
    std::size_t start = 0;
    for (;;) {
        std::size_t at = s.find(target, start);
        if (at == std::string_view::npos) break;
        out.append(s.substr(start, at - start));
        out.append(replacement);
        // The search goes on in the source after the match, so inserted text is not searched:
        // replacing "a" with "aa" in "aa" gives "aaaa" and ends.
        start = at + target.size();
    }
    out.append(s.substr(start));
    return out;
}

bool hasPrefix(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool hasSuffix(std::string_view s, std::string_view suffix) {
    // The size test must come first: with a longer suffix the subtraction would wrap around.
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string toLower(std::string_view s) {
    std::string out(s);
    // Bytes of 0x80 and above pass through untouched, so multi-byte characters stay intact and the
    // length does not change.
    std::transform(out.begin(), out.end(), out.begin(), asciiLower);
    return out;
}

std::string toUpper(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), asciiUpper);
    return out;
}

bool contains(std::string_view haystack, std::string_view needle) {
    return !needle.empty() && haystack.find(needle) != std::string_view::npos;
}

bool containsIgnoringCase(std::string_view haystack, std::string_view needle) {
    if (needle.empty()) return false;
    auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                          [](char a, char b) { return asciiLower(a) == asciiLower(b); });
    return it != haystack.end();
}

std::strong_ordering compareIgnoringCase(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned bytes; where char is signed, non-ASCII text would otherwise sort
        // before ASCII.
        auto x = static_cast<unsigned char>(asciiLower(a[i]));
        auto y = static_cast<unsigned char>(asciiLower(b[i]));
        if (x != y) return x <=> y;
    }
    // With a shared beginning the shorter text comes first; 0 only when the lengths match too.
    return a.size() <=> b.size();
}

std::string percentEncodeQueryValue(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size() * 3);
    for (char ch : value) {
        // Unsigned before the shift below: a negative char would give a negative index into kHex.
        auto c = static_cast<unsigned char>(ch);
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

std::strong_ordering compareVersions(std::string_view a, std::string_view b) {
    std::vector<std::string> pa = split(a, ".");
    std::vector<std::string> pb = split(b, ".");
    std::size_t n = std::max(pa.size(), pb.size());
    for (std::size_t i = 0; i < n; ++i) {
        // A missing component reads as empty, and compareNumeric treats empty digits as 0, which
        // makes "1.0" equal to "1". A text component still counts: "1.a" is greater than "1".
        std::string_view x = i < pa.size() ? std::string_view(pa[i]) : std::string_view();
        std::string_view y = i < pb.size() ? std::string_view(pb[i]) : std::string_view();
        auto digits = [](std::string_view c) {
            std::size_t k = 0;
            while (k < c.size() && c[k] >= '0' && c[k] <= '9') ++k;
            return k;
        };
        std::size_t dx = digits(x);
        std::size_t dy = digits(y);
        // Numbers decide first, the rest only on a tie: "1.10b" and "1.10" both have 10, then "b"
        // against "" makes the first greater. The first component that differs settles the result.
        if (auto c = compareNumeric(x.substr(0, dx), y.substr(0, dy)); c != 0) return c;
        if (int c = x.substr(dx).compare(y.substr(dy)); c != 0) return c <=> 0;
    }
    return std::strong_ordering::equal;
}

std::string localizedString(std::string_view key, std::string_view /*table*/, std::string_view defaultValue) {
    return std::string(key.empty() ? defaultValue : key);
}

}  // namespace kv
