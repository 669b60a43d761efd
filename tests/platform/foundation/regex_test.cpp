/*
 * Compiles patterns and checks matching, searching, replacing and caching on text that mixes
 * ASCII, Chinese, emoji and invalid UTF-8. Match positions are given both as UTF-16 units and as
 * bytes, and much of the file makes sure the two agree. Patterns that do not compile must give an
 * error or a plain non-match. The last test shares one expression between copies and threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Regex.h"

namespace {

using kv::Range;
using kv::Regex;
using kv::RegexOptions;

// Reports a pattern that fails to compile, then hands back "(?!)", which can never match, so the
// test goes on with a usable object.
Regex mustCompile(std::string_view pattern, RegexOptions options = RegexOptions::None) {
    auto r = Regex::compile(pattern, options);
    EXPECT_TRUE(r.ok()) << pattern << ": " << (r.ok() ? "" : r.error().localizedDescription);
    return r.ok() ? std::move(r).value() : std::move(Regex::compile("(?!)")).value();
}

TEST(Regex, WholeMatchOfTheAppsChecks) {
    const std::string phone = "^1[3,4,5,7,8]\\d{9}$";
    // The first alternative takes 11 digits in a row, such as 13812345678. The others allow an
    // area code, an extension or both, so 0571-1234567-123 needs the one with three parts.
    const std::string landline =
        "(\\d{11})|^((\\d{7,8})|(\\d{4}|\\d{3})-(\\d{7,8})|(\\d{4}|\\d{3})-(\\d{7,8})-(\\d{4}|\\d{3}|\\d{2}|"
        "\\d{1})|"
        "(\\d{7,8})-(\\d{4}|\\d{3}|\\d{2}|\\d{1}))$";
    // The look-aheads ask for a digit and an ASCII letter anywhere, and the rest limits the length
    // to 6 to 16 characters. So abcdef fails for want of a digit, and ab12 has both but is too
    // short.
    const std::string password = "^(?=.*\\d)(?=.*[a-zA-Z]).{6,16}$";
    struct Case {
        std::string pattern;
        std::string text;
        bool matches;
    };
    const std::vector<Case> cases = {
        {phone, "13812345678", true},
        {phone, "12812345678", false},
        {phone, "1,123456789", true},  // the comma belongs to the character set
        {phone, "1,1234567890", false},
        {phone, "1381234567", false},
        {phone, "138123456789", false},
        {"(\\d{12})$", "123456789012", true},
        {"(\\d{12})$", "1234567890123", false},  // the whole text must match
        {"(\\d{12})$", "a123456789012", false},
        {landline, "13812345678", true},
        {landline, "12345678", true},
        {landline, "010-12345678", true},
        {landline, "0571-1234567-123", true},
        {landline, "1234567-12", true},
        {landline, "12345", false},
        {landline, "010-123", false},
        {password, "abc123", true},  // look-ahead
        {password, "abcdef", false},
        {password, "123456", false},
        {password, "ab12", false},
        {"\\d+", "１２３", false},  // "\d" is ASCII only
        {"\\d+", "٣", false},
        {"\\[[a-zA-Z0-9\\u4e00-\\u9fa5]+\\]", "[微笑]", true},  // ICU-style \u escapes
        {"\\[[a-zA-Z0-9\\u4e00-\\u9fa5]+\\]", "[😀]", false},
        {"\\x{1F600}", "😀", true},
        {"\\U0001F600\\u4E2D", "😀中", true},
        {"\\\\u4e2d", "\\u4e2d", true},  // an escaped backslash, then the letters
        {"\\Q\\u4e2d\\E", "\\u4e2d", true},
        {"a.c", "a😀c", true},  // "." is one code point, not one UTF-16 unit
        {"", "", true},
        {"", "x", false},
    };
    for (const auto& c : cases) {
        Regex re = mustCompile(c.pattern);
        EXPECT_EQ(re.matchesWhole(c.text), c.matches) << c.pattern << " on " << c.text;
        // The one-call helper must give the same answer as the compiled expression.
        EXPECT_EQ(kv::textMatchesPattern(c.text, c.pattern), c.matches) << c.pattern << " on " << c.text;
    }
}

TEST(Regex, Options) {
    EXPECT_TRUE(mustCompile("abc", RegexOptions::CaseInsensitive).matchesWhole("aBC"));
    EXPECT_FALSE(mustCompile("abc").matchesWhole("aBC"));
    // The ß is the same on both sides, so this needs case folding of the other letters but no
    // expansion of ß to SS.
    EXPECT_TRUE(mustCompile("straße", RegexOptions::CaseInsensitive).matchesWhole("STRAßE"));
    EXPECT_TRUE(mustCompile("a.b", RegexOptions::DotMatchesLineSeparators).matchesWhole("a\nb"));
    EXPECT_FALSE(mustCompile("a.b").matchesWhole("a\nb"));
    EXPECT_EQ(mustCompile("^b", RegexOptions::AnchorsMatchLines).findAll("a\nb").size(), 1u);
    EXPECT_EQ(mustCompile("^b").findAll("a\nb").size(), 0u);
    EXPECT_TRUE(kv::textMatchesPattern("ABC", "abc", RegexOptions::CaseInsensitive));
}

TEST(Regex, FindAllReportsUtf16AndByteRanges) {
    Regex re = mustCompile("face(\\d{3})");
    const std::string text = "😀[face012]中[face345]";
    auto matches = re.findAll(text);
    ASSERT_EQ(matches.size(), 2u);
    // 😀 is 2 units and 4 bytes; 中 is 1 unit and 3 bytes.
    EXPECT_EQ(matches[0].range(), (Range{3, 7}));
    EXPECT_EQ(matches[0].byteRange(), (Range{5, 7}));
    EXPECT_EQ(matches[0].text(), "face012");
    EXPECT_EQ(matches[0].group(1), "012");
    // A group's range counts from the start of the text and not of the match: 3 + 4 letters of
    // "face" = 7.
    EXPECT_EQ(matches[0].groups[1].range, (Range{7, 3}));
    // The emoji, "[face012]", 中 and "[" come before it: 2 + 9 + 1 + 1 = 13 units, or 4 + 9 + 3 + 1
    // = 17 bytes.
    EXPECT_EQ(matches[1].range(), (Range{13, 7}));
    EXPECT_EQ(matches[1].byteRange(), (Range{17, 7}));
    EXPECT_EQ(matches[1].group(1), "345");
    EXPECT_EQ(kv::substringWithRange(text, matches[1].range()), "face345");

    auto first = re.firstMatch(text);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->range(), matches[0].range());
    EXPECT_FALSE(re.firstMatch("no faces").has_value());
}

// Every match's and group's UTF-16 range is the one its bytes give when
// counted from the start of the text, however many matches come before it,
// with bad bytes among them, and for groups that reach outside their match.
TEST(Regex, RangesOfManyMatchesAgreeWithTheirBytes) {
    struct Case {
        const char* pattern;
        std::string text;
        std::size_t matches;
    };
    std::string many;
    // Rounds 0, 3, up to 39 add the piece with the bad byte, 14 in all, which leaves 26 face codes
    // among 40 bracketed items. The literal is split after \xFF because the hex escape would
    // otherwise swallow the letters "ab".
    for (int i = 0; i < 40; ++i)
        many += i % 3 ? "😀[face" + std::to_string(100 + i) + "]中"
                      : "\xFF"
                        "ab[x]";
    // In "abcxdexfx" the second x is at 6 and its group covers 3 to 5, while the first match ends
    // at 4. A range counter that only moved forward from the last match would therefore be wrong.
    const std::vector<Case> cases = {
        {"\\[face(\\d{3})\\]", many, 26},        {"\\[[a-z0-9]+\\]", many, 40},
        {"(?<=(...))x", "abcxdexfx", 3},          // each group starts before the match before it ends
        {"(\\w)(?=(\\W\\w+))", "a😀bc 中d e", 2},  // groups past the match's end
        {"(\\d)|(z)", "1\xC3z2\xE4\xB8z", 4},
        // groups made of bad bytes only, next to one another and to good ones
        {"a(.+?)b",
         "\xFF"
         "a\xFF\xFE\xC3"
         "b中a\xE4\xB8"
         "b",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto matches = mustCompile(c.pattern).findAll(c.text);
        EXPECT_EQ(matches.size(), c.matches);
        for (const auto& m : matches)
            for (const auto& g : m.groups) {
                // A group that took no part has no range to compare.
                if (!g.matched) continue;
                EXPECT_EQ(g.range, kv::utf16RangeFromBytes(c.text, g.byteRange)) << g.text;
                EXPECT_EQ(g.text, c.text.substr(g.byteRange.location, g.byteRange.length));
            }
    }
}

// Callers that compile the same pattern for every row share one expression.
TEST(Regex, CachedExpressions) {
    const auto face = kv::cachedRegex("\\[face(\\d{3})\\]", RegexOptions::CaseInsensitive);
    ASSERT_TRUE(face);
    // Equal pointers mean that the same compiled object is shared. The options count as part of
    // the key, as the case-sensitive lookup below shows.
    EXPECT_EQ(kv::cachedRegex("\\[face(\\d{3})\\]", RegexOptions::CaseInsensitive), face);
    EXPECT_TRUE(face->matchesWhole("[FACE101]"));
    const auto exact = kv::cachedRegex("\\[face(\\d{3})\\]");
    ASSERT_TRUE(exact);
    EXPECT_NE(exact, face);
    EXPECT_FALSE(exact->matchesWhole("[FACE101]"));
    EXPECT_FALSE(kv::cachedRegex("[unclosed"));
    // Asked a second time, a bad pattern must again give null.
    EXPECT_FALSE(kv::cachedRegex("[unclosed"));
}

TEST(Regex, GroupsThatDidNotTakePart) {
    auto m = mustCompile("(a)|(b)").firstMatch("xb");
    ASSERT_TRUE(m.has_value());
    // Group 0 is the whole match, so two groups in the pattern make three entries.
    ASSERT_EQ(m->groups.size(), 3u);
    EXPECT_FALSE(m->groups[1].matched);
    EXPECT_FALSE(m->groups[1].range.found());
    // An unmatched group reads as empty text, so `matched` is what tells it from a group that
    // matched nothing.
    EXPECT_EQ(m->group(1), "");
    EXPECT_TRUE(m->groups[2].matched);
    EXPECT_EQ(m->groups[2].range, (Range{1, 1}));
    EXPECT_EQ(m->group(7), "");  // no such group
}

// Empty matches step forward one character at a time, never into an emoji.
TEST(Regex, EmptyMatchesAdvanceByWholeCodePoints) {
    auto matches = mustCompile("x*").findAll("a😀b");
    std::vector<Range> ranges;
    for (const auto& m : matches) ranges.push_back(m.range());
    // The emoji takes units 1 and 2, so position 2 would split it and is skipped. Position 4 is
    // the end of the text, where an empty match also counts.
    EXPECT_EQ(ranges, (std::vector<Range>{{0, 0}, {1, 0}, {3, 0}, {4, 0}}));
}

TEST(Regex, ReplaceAllWithTemplates) {
    struct Case {
        std::string pattern;
        std::string text;
        std::string replacement;
        std::string expected;
    };
    // A group that did not take part expands to nothing, so "[$1$2]" gives [a] and then [b]. A
    // backslash makes the dollar literal, and the empty pattern matches before, between and after
    // the letters, which turns "ab" into "-a-b-".
    const std::vector<Case> cases = {
        {"(\\d{3})(\\d{4})(\\d{4})", "13812345678", "$1****$3", "138****5678"},
        {"\\s+", " a  b ", "", "ab"},
        {"(a)|(b)", "ab", "[$1$2]", "[a][b]"},
        {"o", "foo", "\\$0", "f$0$0"},
        {"(o)", "foo", "$12", "fo2o2"},  // $1 followed by a literal 2: there is no group 12
        {"x", "abc", "y", "abc"},
        {"", "ab", "-", "-a-b-"},
        {"中", "中文中", "$0$0", "中中文中中"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mustCompile(c.pattern).replaceAll(c.text, c.replacement), c.expected)
            << c.pattern << " on " << c.text;
    }
}

TEST(Regex, BadPatternsAreErrors) {
    for (const char* pattern : {"(", "[a-", "a{2,1}", "\\", "(?<=a+)b", "*"}) {
        auto r = Regex::compile(pattern);
        ASSERT_FALSE(r.ok()) << pattern;
        EXPECT_EQ(r.error().domain, kv::kFoundationErrorDomain);
        EXPECT_EQ(r.error().code, 2048);
        EXPECT_FALSE(r.error().localizedDescription.empty());
        // The helper has no way to report an error, so a pattern that does not compile counts as
        // no match.
        EXPECT_FALSE(kv::textMatchesPattern("anything", pattern));
    }
}

TEST(Regex, InvalidUtf8SubjectsNeverFail) {
    Regex re = mustCompile("\\d");
    // Split so that the digit 2 is not read as part of the hex escape before it.
    const std::string text =
        "1\xFF"
        "2\xC3";
    auto matches = re.findAll(text);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].range(), (Range{0, 1}));
    EXPECT_EQ(matches[1].range(), (Range{2, 1}));  // the bad byte counts as one unit
    EXPECT_FALSE(re.matchesWhole(text));
    // Bytes that are not valid UTF-8 are copied to the result unchanged.
    EXPECT_EQ(re.replaceAll(text, "#"), "#\xFF#\xC3");
    // Each bad byte is one step, so the empty matches fall at 0, 1 and 2.
    EXPECT_EQ(mustCompile("x*").findAll("\xFF\xFF").size(), 3u);
    // "$" and the end of a whole match are the end of the text, not of a well-formed run.
    EXPECT_FALSE(mustCompile("^\\d{3}$").matchesWhole("123\xFF"));
    EXPECT_TRUE(mustCompile("\\d{3}.").matchesWhole("123\xFF"));
    EXPECT_EQ(mustCompile("\\d$").findAll("1\xFF").size(), 0u);
    auto m = mustCompile("a(.)b").firstMatch(
        "\xFE"
        "a\xFF"
        "b");
    ASSERT_TRUE(m.has_value());
    // The leading bad byte takes position 0, and the match covers "a", the bad byte and "b".
    EXPECT_EQ(m->byteRange(), (Range{1, 3}));
    EXPECT_EQ(m->range(), (Range{1, 3}));
    EXPECT_EQ(m->group(1), "\xFF");
}

// One compiled expression serves many texts, copies and threads at once.
TEST(Regex, ReusedAcrossCopiesAndThreads) {
    Regex re = mustCompile("(\\d+)-(\\d+)");
    Regex copy = re;
    EXPECT_EQ(copy.pattern(), re.pattern());
    EXPECT_EQ(copy.captureCount(), 2u);
    // Threads only count mismatches here, and the total is checked once they have all been joined.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // Odd threads use the original and even ones the copy, so both are in use at the same
            // time.
            const Regex& use = t % 2 ? re : copy;
            for (int i = 0; i < 500; ++i) {
                std::string text = "a" + std::to_string(i) + "-" + std::to_string(t) + "b";
                auto m = use.firstMatch(text);
                if (!m || m->group(1) != std::to_string(i) || m->group(2) != std::to_string(t)) ++wrong;
                if (!use.matchesWhole(std::to_string(i) + "-1")) ++wrong;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
    Regex moved = std::move(copy);
    EXPECT_TRUE(moved.matchesWhole("1-2"));
}

}  // namespace
