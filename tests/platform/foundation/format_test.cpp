/*
 * Pins the text produced by the printf-like formatter, including its %@ conversion for objects.
 * Tests fill a table of label, actual and expected text, and expectAll compares the rows. The
 * tables run from everyday formats through object kinds, flags and integer widths to arguments
 * that do not fit their conversion, where the formatter must still return a defined text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/Format.h"
#include "foundation/Value.h"

namespace {

using kv::Value;

struct Case {
    const char* what;
    std::string actual;
    std::string expected;
};

// The actual texts are already computed when the table arrives here. EXPECT_EQ does not stop at a
// mismatch, so one run reports all differing rows by their label.
void expectAll(const std::vector<Case>& cases) {
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(Format, PlatformOutputOfTheAppsFormats) {
    // A rate as the credit report computes it: a double quotient made single
    // precision, then multiplied by 100 in single precision.
    const float third = static_cast<float>(1.0 / 3.0) * 100.0f;
    // Single precision is the point: 2.0 / 3.0 in float times 100 prints as 66.666672, while
    // double arithmetic would print 66.666667. Dropping the cast or the f suffix changes the
    // expected digits.
    const float twoThirds = static_cast<float>(2.0 / 3.0) * 100.0f;
    expectAll({
        {"%@ text", kv::format("贡献度:+%@", "2"), "贡献度:+2"},
        {"%@ std::string", kv::format("%@.png", std::string("abc")), "abc.png"},
        {"%d", kv::format("%d", 86410), "86410"},
        {"%d negative", kv::format("%d", -5), "-5"},
        {"%i", kv::format("%i", 3), "3"},
        {"%ld", kv::format("%ld小时", 3L), "3小时"},
        {"%li", kv::format("亲，信用达到%li才能够申请此物品哦", 60L), "亲，信用达到60才能够申请此物品哦"},
        {"%lld", kv::format("%lld", 1234567890123LL), "1234567890123"},
        {"%lu", kv::format("%lu", static_cast<unsigned long>(-1)), "18446744073709551615"},
        {"%u", kv::format("%u", 4294967295u), "4294967295"},
        {"%02ld", kv::format("%02ld天%02ld小时", 1L, 1L), "01天01小时"},
        {"%02ld wide", kv::format("%02ld", 123L), "123"},
        {"%08x", kv::format("%08x", 0xbeefu), "0000beef"},
        {"%x", kv::format("%x", 255), "ff"},
        {"%X", kv::format("%X", 255), "FF"},
        {"%f", kv::format("%f", 1.5), "1.500000"},
        {"%.1f", kv::format("%.1f", 2.26), "2.3"},
        {"%.2f", kv::format("%.2f", 3.14159), "3.14"},
        {"%.01f", kv::format("%.01f万", 4.56), "4.6万"},
        {"%f%% of a float rate", kv::format("%f%%", third), "33.333336%"},
        {"%f%% of another float rate", kv::format("%f%%", twoThirds), "66.666672%"},
        {"%.2f%% of a float rate", kv::format("%.2f%%", third), "33.33%"},
        {"%f of float 0.1", kv::format("%f", 0.1f), "0.100000"},
        {"%%", kv::format("100%%"), "100%"},
        {"%s", kv::format("[%s]", "abc"), "[abc]"},
        {"%c", kv::format("%c", 'A'), "A"},
        {"%C", kv::format("%C", 0x4E2D), "中"},
    });
}

// Nil and null stay distinct: nil prints "(null)" and null prints "<null>". Null pointers print
// like nil, for %s as well. Plain numbers are accepted where an object is expected, and true
// prints as 1.
TEST(Format, ObjectConversionOfEveryKind) {
    expectAll({
        {"nil Value", kv::format("%@", Value()), "(null)"},
        {"null Value", kv::format("%@", Value::null()), "<null>"},
        {"nullptr", kv::format("%@", nullptr), "(null)"},
        {"null C string",
         kv::format("%@|%s", static_cast<const char*>(nullptr), static_cast<const char*>(nullptr)),
         "(null)|(null)"},
        {"number Value", kv::format("%@", Value(12)), "12"},
        {"real Value", kv::format("%@", Value(0.5)), "0.5"},
        {"string Value", kv::format("%@", Value("中文")), "中文"},
        {"bool Value", kv::format("%@", Value(true)), "1"},
        {"plain int", kv::format("%@", 7), "7"},
        {"plain double", kv::format("%@", 2.5), "2.5"},
        {"array, held by the argument", kv::format("%@", kv::Array{Value(1), Value(2)}),
         Value(kv::Array{Value(1), Value(2)}).description()},
        {"date", kv::format("%@", kv::Date{0}), Value(kv::Date{0}).description()},
    });
}

// Width and precision of text count UTF-16 units. "中" is one unit, so width 4 adds three blanks;
// the emoji is two, so it adds two. Precision never splits a character: with 1 the emoji does not
// fit and the result is empty, not "x"; with 2 it fits exactly. A width of 99999999 is held to
// 4096.
TEST(Format, FlagsWidthAndPrecision) {
    // A scoped enum does not convert to an integer by itself, so this checks that the formatter
    // takes its underlying value.
    enum class Kind { Share = 3 };
    expectAll({
        {"width", kv::format("[%5d]", 42), "[   42]"},
        {"left", kv::format("[%-5d]", 42), "[42   ]"},
        {"plus", kv::format("[%+d]", 42), "[+42]"},
        {"space", kv::format("[% d]", 42), "[ 42]"},
        {"zero", kv::format("[%05d]", -42), "[-0042]"},
        {"real width", kv::format("[%6.2f]", 3.14159), "[  3.14]"},
        {"star width", kv::format("[%*d]", 5, 42), "[   42]"},
        {"star precision", kv::format("[%.*f]", 1, 2.26), "[2.3]"},
        {"alternate hex", kv::format("%#x", 255), "0xff"},
        {"text width counts UTF-16 units", kv::format("[%-4@]", "中"), "[中   ]"},
        {"text width with emoji", kv::format("[%4@]", "😀"), "[  😀]"},
        {"text precision keeps whole characters", kv::format("[%.1@]", "😀x"), "[]"},
        {"text precision", kv::format("[%.2s]", "😀x"), "[😀]"},
        {"enum", kv::format("%ld", Kind::Share), "3"},
        {"huge width is limited", std::to_string(kv::format("%99999999d", 1).size()), "4096"},
    });
}

// The conversion, not the argument's type, decides how many bits are read. 2^32 + 5 keeps its low
// 32 bits under %d and prints 5, while %ld prints it whole. Likewise 65537 is 0x10001, whose low
// 16 bits are 1, and 257 is 0x101, whose low 8 bits are 1.
TEST(Format, IntegersAreReadWithThePlatformsWidth) {
    expectAll({
        {"%d reads 32 bits", kv::format("%d", (1LL << 32) + 5), "5"},
        {"%ld reads 64 bits", kv::format("%ld", (1LL << 32) + 5), "4294967301"},
        {"%x of -1", kv::format("%x", -1), "ffffffff"},
        {"%lx of -1", kv::format("%lx", -1L), "ffffffffffffffff"},
        {"%hd", kv::format("%hd", 65537), "1"},
        {"%hhu", kv::format("%hhu", 257), "1"},
    });
}

// A conversion without an argument prints nothing, even with a width. Text given to a number
// conversion is read up to its first unfitting character, reals are cut toward zero, 1e300 is held
// at the largest 64-bit value and NaN becomes 0. An unknown conversion is copied as text and uses
// up no argument, so in "%k%d" the 5 still goes to %d.
TEST(Format, MismatchedArgumentsNeverCrash) {
    expectAll({
        {"missing %@", kv::format("a%@b"), "ab"},
        {"missing second %d", kv::format("%d-%d", 1), "1-"},
        {"missing %f", kv::format("[%5.1f]"), "[]"},
        {"extra arguments", kv::format("x", 1, "y"), "x"},
        {"text to %d", kv::format("%d", "12abc"), "12"},
        {"Value text to %ld", kv::format("%ld", Value(" -7x")), "-7"},
        {"Value to %d", kv::format("%d", Value(3.9)), "3"},
        {"Value text to %.2f", kv::format("%.2f", Value("3.14159")), "3.14"},
        {"null Value to %d", kv::format("%d", Value::null()), "0"},
        {"double to %d", kv::format("%d", 3.9), "3"},
        {"huge double to %ld", kv::format("%ld", 1e300), "9223372036854775807"},
        {"NaN to %d", kv::format("%d", std::nan("")), "0"},
        {"int to %f", kv::format("%.1f", 2), "2.0"},
        {"nullptr to %d", kv::format("%d", nullptr), "0"},
        {"unknown conversion", kv::format("%k%d", 5), "%k5"},
        {"%n is not a write", kv::format("a%nb", 5), "a%nb"},
        {"unfinished", kv::format("50%"), "50%"},
        {"unfinished with flags", kv::format("50%-0"), "50%-0"},
        {"text to %c", kv::format("%c", "中文"), "中"},
    });
}

}  // namespace
