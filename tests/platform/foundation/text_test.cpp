/*
 * Checks the text helpers, which keep strings as UTF-8 bytes but count lengths and indexes in
 * UTF-16 units. The first group covers measuring, cutting, deleting and indexing, where a
 * character made of several code points must stay in one piece and malformed bytes must survive.
 * The second covers everyday work: trimming, splitting, replacing, case, percent encoding and
 * version order. The tests are mostly tables of input and expected output, and share only the
 * constant sample strings.
 */
#include <gtest/gtest.h>

#include <compare>
#include <string>
#include <vector>

#include "foundation/Characters.h"
#include "foundation/Text.h"

namespace {

using kv::Range;

// Characters built from several code points.
const std::string kFamily = "👨‍👩‍👧‍👦";  // 4 emoji joined by 3 ZWJ: 11 units
// Each regional indicator lies above U+FFFF and so takes a surrogate pair, which makes 2 + 2 units
// for one visible flag.
const std::string kFlagCN = "🇨🇳";                         // two regional indicators: 4 units
const std::string kFlagUS = "🇺🇸";
const std::string kThumbTone = "👍🏽";  // emoji + skin tone: 4 units
const std::string kEAcute = "e\xCC\x81";    // e + U+0301 combining acute: 2 units
const std::string kHangulJamo = "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB";  // ᄒ ᅡ ᆫ: one syllable, 3 units

TEST(TextUtf16, LengthsCountUtf16Units) {
    struct Case {
        std::string text;
        std::size_t units;
    };
    // A code point up to U+FFFF counts 1 and a higher one 2, however many bytes it has: a
    // full-width digit is three bytes but one unit, and "a😀b" is 1 + 2 + 1. The heart is two code
    // points, the sign and a variation selector.
    const std::vector<Case> cases = {
        {"", 0},      {"abc", 3},      {"中文", 2},   {"😀", 2},   {kFamily, 11},
        {kFlagCN, 4}, {kThumbTone, 4}, {kEAcute, 2},  {"a😀b", 4}, {kHangulJamo, 3},
        {"\r\n", 2},  {"❤️", 2},   {"１２３", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(kv::utf16Length(c.text), c.units) << c.text;
}

TEST(TextUtf16, CutKeepsWholeCharacters) {
    struct Case {
        std::string text;
        std::size_t max;
        std::string expected;
    };
    // The limit is an upper bound, and the result stops at the last whole character that fits. In
    // "caf" + kEAcute the first three letters use 3 units and the accented one needs 2, so a limit
    // of 4 gives back 3 units and a limit of 5 gives all. If even the first character is too long,
    // the result is empty.
    const std::vector<Case> cases = {
        {"abc😀", 4, "abc"},  // would split the surrogate pair
        {"abc😀", 5, "abc😀"},
        {"abc😀", 100, "abc😀"},
        {"a" + kFamily, 5, "a"},  // would split the ZWJ sequence
        {"a" + kFamily, 11, "a"},
        {"a" + kFamily, 12, "a" + kFamily},
        {kFlagCN + kFlagUS, 6, kFlagCN},  // would split the second flag
        {kFlagCN + kFlagUS, 3, ""},
        {"caf" + kEAcute + "!", 4, "caf"},  // would drop the accent from its letter
        {"caf" + kEAcute + "!", 5, "caf" + kEAcute},
        {kThumbTone + "好", 3, ""},  // would drop the skin tone
        {kThumbTone + "好", 4, kThumbTone},
        {"中文字", 2, "中文"},
        {"😀😀😀", 2, "😀"},  // adjacent emoji are characters of their own
        {"😀😀😀", 5, "😀😀"},
        {kThumbTone + kThumbTone, 4, kThumbTone},
        {kFamily + "😀", 11, kFamily},
        {kHangulJamo + "x", 2, ""},
        {"a\r\nb", 2, "a"},  // CR LF is one character
        {"abc", 0, ""},
        {"", 5, ""},
    };
    for (const auto& c : cases) {
        std::string cut = kv::cutToUtf16Length(c.text, c.max);
        EXPECT_EQ(cut, c.expected) << c.text << " to " << c.max;
        EXPECT_LE(kv::utf16Length(cut), c.max);
    }
}

TEST(TextUtf16, BackspaceRemovesOneWholeCharacter) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // Two flags are four regional indicators in a row, and only the last pair may go. An invalid
    // byte is removed as a character of its own, and empty text stays empty.
    const std::vector<Case> cases = {
        {"abc", "ab"},
        {"hi" + kFamily, "hi"},
        {kFlagCN + kFlagUS, kFlagCN},
        {"x" + kEAcute, "x"},
        {"好" + kThumbTone, "好"},
        {"", ""},
        {"中文", "中"},
        {"😀😀", "😀"},
        {kFamily + kFamily, kFamily},
        {"a\r\n", "a"},
        {"x\xFF", "x"},
    };
    for (const auto& c : cases) EXPECT_EQ(kv::deleteLastCharacter(c.text), c.expected) << c.text;
}

TEST(TextUtf16, ComposedCharacterRangeAtIndex) {
    // Units: "a" is 0, the family 1 to 11, "b" 12. An index anywhere inside the family gives its
    // whole range, and 13, the length itself, is already out of range.
    const std::string s = "a" + kFamily + "b";
    EXPECT_EQ(kv::rangeOfComposedCharacterSequence(s, 0), (Range{0, 1}));
    EXPECT_EQ(kv::rangeOfComposedCharacterSequence(s, 1), (Range{1, 11}));
    EXPECT_EQ(kv::rangeOfComposedCharacterSequence(s, 6), (Range{1, 11}));
    EXPECT_EQ(kv::rangeOfComposedCharacterSequence(s, 12), (Range{12, 1}));
    EXPECT_FALSE(kv::rangeOfComposedCharacterSequence(s, 13).found());

    const std::string emoji = "😀😀😀";
    EXPECT_EQ(kv::rangeOfComposedCharacterSequence(emoji, 0), (Range{0, 2}));
    EXPECT_EQ(kv::rangeOfComposedCharacterSequence(emoji, 3), (Range{2, 2}));
}

// The one walk over a text's characters finds what asking index by index
// finds: the same pieces, in order, that together are the text.
TEST(TextUtf16, AllCharactersInOneWalkMatchTheCharacterAtEachIndex) {
    // Runs of regional indicators and "\n\r" are here because the grouping depends on neighbours:
    // the indicators pair up, while a reversed line ending is not one character.
    const std::vector<std::string> texts = {
        "",
        "abc",
        "a" + kFamily + "b",
        kFlagCN + kFlagUS + kFlagCN,
        "\xF0\x9F\x87\xA8" + kFlagUS,  // a lone regional indicator before a flag
        kThumbTone + kEAcute + "中文",
        kHangulJamo + "x",
        "a\r\nb\n\r",
        "x\xFF\xC3y\xE4\xB8",  // bad bytes, a cut sequence at the end
        "[face012]😀😀" + kFamily,
    };
    for (const std::string& text : texts) {
        std::vector<std::string> byIndex;
        const std::size_t length = kv::utf16Length(text);
        for (std::size_t k = 0; k < length;) {
            const Range r = kv::rangeOfComposedCharacterSequence(text, k);
            // An empty range would leave k where it is and loop forever, so the test has to stop
            // here and not just record a failure.
            ASSERT_TRUE(r.found() && r.length > 0) << text;
            byIndex.push_back(kv::substringWithRange(text, r));
            k = r.end();
        }
        std::vector<std::string> walked;
        std::string joined;
        for (std::string_view piece : kv::composedCharacters(text)) {
            walked.emplace_back(piece);
            joined += piece;
        }
        EXPECT_EQ(walked, byIndex) << text;
        // Both walks could lose the same bytes and still agree, so the pieces are also checked
        // against the text itself.
        EXPECT_EQ(joined, text);
    }
}

TEST(TextUtf16, IndexesAndSubstringsAroundSurrogatePairs) {
    const std::string s = "a😀b中";  // units: a=0, 😀=1..2, b=3, 中=4
    EXPECT_EQ(kv::characterAtIndex(s, 0), u'a');
    // U+1F600 minus 0x10000 is 0xF600; its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00.
    EXPECT_EQ(kv::characterAtIndex(s, 1), 0xD83D);
    EXPECT_EQ(kv::characterAtIndex(s, 2), 0xDE00);
    EXPECT_EQ(kv::characterAtIndex(s, 3), u'b');
    EXPECT_EQ(kv::characterAtIndex(s, 4), u'中');
    EXPECT_EQ(kv::characterAtIndex(s, 5), 0);

    // In bytes the text is 1 + 4 + 1 + 3 = 9 long, so unit 3, the "b", starts at byte 5. Offsets
    // past the end are clamped to the size.
    EXPECT_EQ(kv::byteOffsetFromUtf16(s, 3), 5u);
    EXPECT_EQ(kv::byteOffsetFromUtf16(s, 2), 1u);  // inside the pair: its start
    EXPECT_EQ(kv::byteOffsetFromUtf16(s, 99), s.size());
    EXPECT_EQ(kv::utf16OffsetFromByte(s, 5), 3u);
    EXPECT_EQ(kv::utf16OffsetFromByte(s, 3), 1u);  // inside the emoji's bytes
    EXPECT_EQ(kv::utf16OffsetFromByte(s, s.size()), 5u);

    EXPECT_EQ(kv::substringWithRange(s, {1, 2}), "😀");
    EXPECT_EQ(kv::substringWithRange(s, {3, 99}), "b中");
    EXPECT_EQ(kv::substringWithRange(s, {99, 1}), "");
    EXPECT_EQ(kv::substringFromIndex(s, 3), "b中");
    EXPECT_EQ(kv::substringToIndex(s, 2), "a");  // never half an emoji
    EXPECT_EQ(kv::substringToIndex(s, 3), "a😀");
    // Units 3 and 4 are "b" and "中", that is 1 + 3 bytes from byte 5.
    EXPECT_EQ(kv::byteRangeFromUtf16(s, {3, 2}), (Range{5, 4}));
    EXPECT_EQ(kv::utf16RangeFromBytes(s, {5, 4}), (Range{3, 2}));

    EXPECT_EQ(kv::toUtf16(s), u"a😀b中");
    EXPECT_EQ(kv::fromUtf16(u"a😀b中"), s);
    EXPECT_EQ(kv::fromUtf16(std::u16string(1, char16_t(0xD83D)) + u"x"), "\xEF\xBF\xBDx");  // lone surrogate
}

// Bad bytes count as one unit each and are kept as they are.
TEST(TextUtf16, InvalidUtf8NeverCrashesAndIsKept) {
    struct Case {
        std::string text;
        std::size_t units;
    };
    // A malformed sequence is counted byte by byte, so the encoded surrogate gives 3 units, and
    // the last case 2 for the emoji plus 3 for the cut-off bytes. The "cd" stands in a literal of
    // its own because c and d are hex digits and would be read as part of the \x80 escape.
    const std::vector<Case> cases = {
        {"\xFF", 1},
        {"a\xC3", 2},         // truncated sequence
        {"\xED\xA0\x80", 3},  // an encoded surrogate
        {"\xC0\xAF", 2},      // overlong "/"
        {"ab\x80"
         "cd",
         5},                      // stray continuation byte
        {"\xF4\x90\x80\x80", 4},  // past U+10FFFF
        {"😀\xF0\x9F\x98", 5},     // emoji then a cut-off emoji
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_FALSE(kv::isValidUtf8(c.text));
        EXPECT_EQ(kv::utf16Length(c.text), c.units);
        EXPECT_EQ(kv::toUtf16(c.text).size(), c.units);
        for (std::size_t max = 0; max <= c.units; ++max) {
            std::string cut = kv::cutToUtf16Length(c.text, max);
            EXPECT_LE(kv::utf16Length(cut), max);
            EXPECT_EQ(c.text.compare(0, cut.size(), cut), 0);  // a prefix of the original bytes
        }
        EXPECT_EQ(kv::cutToUtf16Length(c.text, c.units), c.text);
        EXPECT_LT(kv::deleteLastCharacter(c.text).size(), c.text.size());
        EXPECT_EQ(kv::substringFromIndex(c.text, 0), c.text);
        (void)kv::characterAtIndex(c.text, c.units - 1);
        (void)kv::trimWhitespaceAndNewlines(c.text);
    }
    // Converting to UTF-16 puts U+FFFD in place of the bad byte, so unlike the cuts above it does
    // not preserve the original bytes.
    EXPECT_EQ(kv::toUtf16("a\xFF"), u"a\uFFFD");
}

TEST(TextEveryday, Trimming) {
    struct Case {
        std::string text;
        std::string whitespace;
        std::string whitespaceAndNewlines;
    };
    // The plain trim treats CR and LF as content, so "\r\n\t" loses only its tab. U+00A0 is the
    // two bytes C2 A0 and must go as a pair; a lone C2 is not a space and stays.
    const std::vector<Case> cases = {
        {"  hi \t", "hi", "hi"},
        {"\xE3\x80\x80中文\xE3\x80\x80", "中文", "中文"},  // ideographic space U+3000
        {"\n hi \n", "\n hi \n", "hi"},
        {" a b ", "a b", "a b"},
        {"   ", "", ""},
        {"\r\n\t", "\r\n", ""},
        {"", "", ""},
        // An ASCII end next to a multi-byte space, an invalid byte or a cut-off sequence.
        {" x\xC2\xA0 ", "x", "x"},
        {"\xE3\x80\x80 x \n", "x \n", "x"},
        {"\n\xC2\xA0\xFF\t", "\n\xC2\xA0\xFF", "\xFF"},
        {"\t\xC2 ", "\xC2", "\xC2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kv::trimWhitespace(c.text), c.whitespace) << ::testing::PrintToString(c.text);
        EXPECT_EQ(kv::trimWhitespaceAndNewlines(c.text), c.whitespaceAndNewlines)
            << ::testing::PrintToString(c.text);
    }
}

TEST(TextEveryday, SplitJoinReplace) {
    using V = std::vector<std::string>;
    EXPECT_EQ(kv::split("a,b,,c", ","), (V{"a", "b", "", "c"}));
    // Empty text still yields one piece, and n separators yield n + 1, so joining the pieces gives
    // back the text.
    EXPECT_EQ(kv::split("", ","), (V{""}));
    EXPECT_EQ(kv::split("abc", ""), (V{"abc"}));
    EXPECT_EQ(kv::split("1||2||", "||"), (V{"1", "2", ""}));
    EXPECT_EQ(kv::join(kv::split("a,b,,c", ","), ","), "a,b,,c");
    EXPECT_EQ(kv::join({}, ","), "");

    // Matches are taken from the left without overlap: the first two letters become "b" and the
    // third is left over.
    EXPECT_EQ(kv::replaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(kv::replaceAll("x", "", "y"), "x");
    EXPECT_EQ(kv::replaceAll("a-b-c", "-", "——"), "a——b——c");
    EXPECT_EQ(kv::replaceAll("abab", "ab", "abab"), "abababab");  // no re-scan of inserted text
}

TEST(TextEveryday, PrefixSuffixAndCase) {
    EXPECT_TRUE(kv::hasPrefix("http://x", "http://"));
    EXPECT_FALSE(kv::hasPrefix("ht", "http"));
    EXPECT_TRUE(kv::hasSuffix("a.png", ".png"));
    EXPECT_FALSE(kv::hasSuffix("png", ".png"));
    EXPECT_TRUE(kv::hasPrefix("abc", ""));

    EXPECT_EQ(kv::toLower("AbC中文Ä"), "abc中文Ä");  // ASCII only
    EXPECT_EQ(kv::toUpper("jid@host中"), "JID@HOST中");

    EXPECT_TRUE(kv::containsIgnoringCase("Hello 世界", "hELLo"));
    EXPECT_TRUE(kv::containsIgnoringCase("Hello 世界", "世界"));
    EXPECT_FALSE(kv::containsIgnoringCase("Hello", "world"));
    // An empty needle counts as not found, although an empty prefix counts as present above.
    EXPECT_FALSE(kv::containsIgnoringCase("Hello", ""));
    EXPECT_FALSE(kv::contains("Hello", ""));
    EXPECT_TRUE(kv::contains("Hello", "ell"));
    EXPECT_FALSE(kv::contains("Hello", "ELL"));

    EXPECT_EQ(kv::compareIgnoringCase("abc", "ABC"), std::strong_ordering::equal);
    EXPECT_EQ(kv::compareIgnoringCase("abc", "ABD"), std::strong_ordering::less);
    EXPECT_EQ(kv::compareIgnoringCase("abcd", "ABC"), std::strong_ordering::greater);
}

TEST(TextEveryday, PercentEncodingKeepsOnlyUnreserved) {
    struct Case {
        std::string value;
        std::string encoded;
    };
    // Works on UTF-8 bytes with upper-case hex, so one Chinese character becomes three escapes. A
    // space becomes %20 and a plus %2B, since form decoding reads a bare plus as a space. The
    // percent sign is escaped too, so text that is already encoded would be encoded twice.
    const std::vector<Case> cases = {
        {"a b&c=d/e?f", "a%20b%26c%3Dd%2Fe%3Ff"},
        {"1+1", "1%2B1"},
        {"中", "%E4%B8%AD"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"100%", "100%25"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(kv::percentEncodeQueryValue(c.value), c.encoded) << c.value;
}

TEST(TextEveryday, VersionCompareIsNumericAware) {
    struct Case {
        std::string a;
        std::string b;
        std::strong_ordering order;
    };
    // Parts between the dots compare by value: 10 beats 9 and 02 equals 2. Missing parts count as
    // 0, which makes "1.0" equal "1" and empty text equal "0". The 20-digit part is too large for
    // a 64-bit integer, so a conversion to one could not order that pair.
    const std::vector<Case> cases = {
        {"1.10", "1.9", std::strong_ordering::greater},
        {"2.3.1", "2.3.10", std::strong_ordering::less},
        {"1.0", "1", std::strong_ordering::equal},
        {"1.0.1", "1", std::strong_ordering::greater},
        {"10", "9", std::strong_ordering::greater},
        {"1.02", "1.2", std::strong_ordering::equal},
        {"2.0", "2.0.0.0", std::strong_ordering::equal},
        {"", "0", std::strong_ordering::equal},
        {"3.1.99999999999999999999", "3.1.100000000000000000000", std::strong_ordering::less},
        {"1.2b", "1.2a", std::strong_ordering::greater},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kv::compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        // 0 <=> order turns less into greater and back, so swapping the arguments must mirror the
        // result.
        EXPECT_EQ(kv::compareVersions(c.b, c.a), 0 <=> c.order) << c.b << " vs " << c.a;
    }
}

TEST(TextEveryday, LocalizedStringIsIdentity) {
    // The key comes back as the text, and the fallback is used only when the key is empty.
    EXPECT_EQ(kv::localizedString("下拉可以刷新", "PullTableViewLan", "fallback"), "下拉可以刷新");
    EXPECT_EQ(kv::localizedString("", "PullTableViewLan", "默认"), "默认");
}

}  // namespace
