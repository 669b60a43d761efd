/*
 * Expands printf-style patterns with typed arguments instead of C varargs, so a mismatch between
 * conversion and argument is converted rather than read as wrong memory. The main loop copies
 * literal text, parses each % sequence into a Directive and takes arguments strictly from left to
 * right. Numbers are then converted to one wide type and printed by snprintf with a rebuilt C
 * format, while texts and characters are padded here. No state is kept between calls.
 */
#include "foundation/Format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "foundation/Text.h"

namespace kv {

namespace {

// Upper limit for width and precision, so a pattern or a * argument cannot ask for a huge amount
// of padding.
constexpr int kMaxWidth = 4096;

// Long stands for all the 64-bit modifiers; None means 32 bits for integer conversions.
enum class Length { None, Char, Short, Long };

struct Directive {
    std::string flags;  // subset of "-+ 0#", in the order written
    // For width and precision -1 means not given, which differs from 0: "%.0f" prints no decimals,
    // while "%f" prints six.
    int width = -1;
    int precision = -1;
    Length length = Length::None;
    char conversion = 0;

    bool hasFlag(char f) const { return flags.find(f) != std::string::npos; }
};

// Reads digits, saturating at kMaxWidth.
int readNumber(std::string_view fmt, std::size_t& i) {
    long n = 0;
    while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
        // Clamping at every digit keeps n from overflowing however long the number is: "99999"
        // goes 9, 99, 999, 4096, 4096. With no digits the result is 0, so "%.f" means precision 0,
        // as in C.
        n = std::min<long>(n * 10 + (fmt[i] - '0'), kMaxWidth);
        ++i;
    }
    return static_cast<int>(n);
}

// Casting a double outside the range of long long is undefined in C++, so NaN becomes 0 and large
// values stop at the limits. The bound is 2 to the power 63, because the largest 64-bit integer
// has no exact double.
long long saturatingTrunc(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return INT64_MAX;
    if (d <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<long long>(d);
}

// The argument's bits as a 64-bit integer, before the length modifier applies.
long long integerOf(const FormatArg& a) {
    switch (a.kind()) {
        case FormatArg::Kind::Signed:
            return a.signedValue();
        case FormatArg::Kind::Unsigned:
            // Values above the signed maximum turn negative here, but the bits survive and
            // appendInteger casts them back for unsigned conversions.
            return static_cast<long long>(a.unsignedValue());
        case FormatArg::Kind::Real:
            return saturatingTrunc(a.realValue());
        case FormatArg::Kind::Text:
            return Value(a.text()).longLongValue();
        case FormatArg::Kind::Object:
            return a.object().longLongValue();
        case FormatArg::Kind::Nil:
            return 0;
    }
    return 0;
}

double realOf(const FormatArg& a) {
    switch (a.kind()) {
        case FormatArg::Kind::Signed:
            return static_cast<double>(a.signedValue());
        case FormatArg::Kind::Unsigned:
            return static_cast<double>(a.unsignedValue());
        case FormatArg::Kind::Real:
            return a.realValue();
        case FormatArg::Kind::Text:
            return Value(a.text()).doubleValue();
        case FormatArg::Kind::Object:
            return a.object().doubleValue();
        case FormatArg::Kind::Nil:
            return 0;
    }
    return 0;
}

// Chooses the text by the argument's own kind, so "%@" and "%s" accept numbers as well as texts
// and objects.
std::string objectText(const FormatArg& a) {
    switch (a.kind()) {
        case FormatArg::Kind::Signed:
            return std::to_string(a.signedValue());
        case FormatArg::Kind::Unsigned:
            return std::to_string(a.unsignedValue());
        case FormatArg::Kind::Real:
            return Value(a.realValue()).description();
        case FormatArg::Kind::Text:
            return std::string(a.text());
        case FormatArg::Kind::Object:
            return a.object().description();
        case FormatArg::Kind::Nil:
            return "(null)";
    }
    return {};
}

// Width and precision for texts count UTF-16 units, as the platform's strings do.
void appendPaddedText(std::string& out, std::string_view text, const Directive& conv) {
    std::string cut = conv.precision >= 0 ? cutToUtf16Length(text, static_cast<std::size_t>(conv.precision))
                                          : std::string(text);
    std::size_t units = utf16Length(cut);
    // Measured after the cut, so precision applies before width. "上午" is two units, so "%5@" puts
    // three spaces before it. Text already wider than the width is left whole.
    std::size_t pad = conv.width > 0 && units < static_cast<std::size_t>(conv.width) ? conv.width - units : 0;
    if (conv.hasFlag('-')) {
        out += cut;
        out.append(pad, ' ');
    } else {
        // Texts are filled with spaces even when the 0 flag is given.
        out.append(pad, ' ');
        out += cut;
    }
}

// The type of value must match the length and conversion in cfmt exactly, since snprintf cannot
// check it. Callers pass long long or unsigned long long with "ll", and double with no modifier.
template <class T>
void appendPrintf(std::string& out, const std::string& cfmt, T value) {
    char buf[128];
    int n = std::snprintf(buf, sizeof buf, cfmt.c_str(), value);
    if (n < 0) return;
    // The count n leaves out the closing zero byte, so 127 characters fit the buffer and 128 do
    // not.
    if (static_cast<std::size_t>(n) < sizeof buf) {
        out.append(buf, static_cast<std::size_t>(n));
        return;
    }
    // Reached with large widths or precisions, or with huge values: 1e300 printed with "%.0f" has
    // 301 digits. The extra byte holds the closing zero.
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::snprintf(big.data(), big.size(), cfmt.c_str(), value);
    out.append(big.data(), static_cast<std::size_t>(n));
}

// The C format for one numeric conversion: flags, width, precision, then the
// given length modifier and conversion.
std::string cFormat(const Directive& conv, const char* length, char conversion) {
    std::string f(1, '%');
    f += conv.flags;
    if (conv.width >= 0) f += std::to_string(conv.width);
    if (conv.precision >= 0) {
        f += '.';
        f += std::to_string(conv.precision);
    }
    f += length;
    f += conversion;
    return f;
}

void appendInteger(std::string& out, const Directive& conv, const FormatArg& a) {
    long long bits = integerOf(a);
    const bool isSigned = conv.conversion == 'd' || conv.conversion == 'i' || conv.conversion == 'D';
    // The platform reads as many bits as the length modifier says.
    if (isSigned) {
        long long v = bits;
        // Without a modifier only the low 32 bits count, so 4294967295 prints as -1 with "%d".
        // Long passes all 64 bits through.
        if (conv.length == Length::None) v = static_cast<std::int32_t>(bits);
        if (conv.length == Length::Short) v = static_cast<std::int16_t>(bits);
        if (conv.length == Length::Char) v = static_cast<std::int8_t>(bits);
        appendPrintf(out, cFormat(conv, "ll", 'd'), v);
    } else {
        auto v = static_cast<unsigned long long>(bits);
        if (conv.length == Length::None) v = static_cast<std::uint32_t>(bits);
        if (conv.length == Length::Short) v = static_cast<std::uint16_t>(bits);
        // Narrowing to an unsigned type drops the sign extension: -1 prints as 255 with "%hhu" and
        // as 4294967295 with "%u".
        if (conv.length == Length::Char) v = static_cast<std::uint8_t>(bits);
        // U and O are not standard C conversions, so snprintf gets the lowercase letters; x and X
        // stay apart because they choose the case of the digits.
        char c = conv.conversion == 'U' ? 'u' : conv.conversion == 'O' ? 'o' : conv.conversion;
        appendPrintf(out, cFormat(conv, "ll", c), v);
    }
}

void appendCharacter(std::string& out, const Directive& conv, const FormatArg& a) {
    std::string ch;
    if (a.kind() == FormatArg::Kind::Text) {
        // A text argument gives its first character, taken as a whole UTF-8 sequence so that a
        // multibyte character is not split.
        CodePoint cp = decodeUtf8(a.text(), 0);
        if (cp.length) ch = std::string(a.text().substr(0, cp.length));
    } else {
        long long cp = integerOf(a);
        // Plain "%c" keeps the low byte, so 321 prints as "A" (65). "%C" and "%lc" take the whole
        // code point.
        if (conv.conversion == 'c' && conv.length != Length::Long) cp = static_cast<unsigned char>(cp);
        // Zero, negative and too large values add no character, though the width is still filled
        // with spaces.
        if (cp > 0 && cp <= 0x10FFFF) appendUtf8(ch, static_cast<char32_t>(cp));
    }
    Directive textSpec = conv;
    // Precision has no meaning for characters here; left in, "%.0c" would cut the character away.
    textSpec.precision = -1;
    appendPaddedText(out, ch, textSpec);
}

}  // namespace

std::string formatArgs(std::string_view fmt, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(fmt.size() + 16);
    std::size_t next = 0;  // next argument
    // Returns null once the arguments run out. The conversion then prints nothing, and a * counts
    // as 0, so a short argument list does not read past the end.
    auto takeArg = [&]() -> const FormatArg* { return next < args.size() ? &args[next++] : nullptr; };

    std::size_t i = 0;
    while (i < fmt.size()) {
        std::size_t pct = fmt.find('%', i);
        if (pct == std::string_view::npos) {
            out.append(fmt.substr(i));
            break;
        }
        out.append(fmt.substr(i, pct - i));
        std::size_t j = pct + 1;
        Directive conv;
        // Flags are read before the width, so in "%05d" the 0 is a flag and 5 is the width.
        // Repeated flags are kept once, which bounds the rebuilt format's length.
        while (j < fmt.size() && std::string_view("-+ 0#").find(fmt[j]) != std::string_view::npos) {
            if (!conv.hasFlag(fmt[j])) conv.flags += fmt[j];
            ++j;
        }
        if (j < fmt.size() && fmt[j] == '*') {
            ++j;
            // Stars take their arguments before the value does: "%*.*f" with 8, 2 and 3.14159
            // prints "3.14" after four spaces.
            const FormatArg* w = takeArg();
            long long n = w ? integerOf(*w) : 0;
            if (n < 0) {  // a negative width means left-justified, as in C
                if (!conv.hasFlag('-')) conv.flags += '-';
                n = -n;
            }
            conv.width = static_cast<int>(std::min<long long>(n, kMaxWidth));
        } else if (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9') {
            conv.width = readNumber(fmt, j);
        }
        if (j < fmt.size() && fmt[j] == '.') {
            ++j;
            if (j < fmt.size() && fmt[j] == '*') {
                ++j;
                const FormatArg* p = takeArg();
                long long n = p ? integerOf(*p) : 0;
                // A negative precision counts as not given, as in C, rather than as 0.
                conv.precision = n < 0 ? -1 : static_cast<int>(std::min<long long>(n, kMaxWidth));
            } else {
                conv.precision = readNumber(fmt, j);
            }
        }
        while (j < fmt.size() && std::string_view("hlqLztj").find(fmt[j]) != std::string_view::npos) {
            char m = fmt[j];
            if (m == 'h') {
                // A first h means 16 bits and a second narrows it to 8.
                conv.length = conv.length == Length::Short ? Length::Char : Length::Short;
            } else if (m != 'L') {
                // The modifiers l, ll, q, z, t and j all select 64 bits. L is read but changes
                // nothing, since real values are handled as double.
                conv.length = Length::Long;
            }
            ++j;
        }
        if (j >= fmt.size()) {  // an unfinished conversion is copied as written
            out.append(fmt.substr(pct));
            break;
        }
        conv.conversion = fmt[j];
        ++j;
        // Kept from the % sign through the conversion letter, so an unknown conversion can be
        // copied unchanged.
        const std::string_view written = fmt.substr(pct, j - pct);
        switch (conv.conversion) {
            case '%':
                // Takes no argument and ignores flags and width, so "%5%" also prints a single
                // percent sign.
                out += '%';
                break;
            case '@':
            case 's':
            case 'S':
                if (const FormatArg* a = takeArg()) appendPaddedText(out, objectText(*a), conv);
                break;
            case 'd':
            case 'i':
            case 'D':
            case 'u':
            case 'U':
            case 'o':
            case 'O':
            case 'x':
            case 'X':
                if (conv.conversion == 'D' || conv.conversion == 'U' || conv.conversion == 'O') {
                    // These capital letters imply the long form, so they print all 64 bits even
                    // without a modifier.
                    conv.length = Length::Long;
                }
                if (const FormatArg* a = takeArg()) appendInteger(out, conv, *a);
                break;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                if (const FormatArg* a = takeArg())
                    appendPrintf(out, cFormat(conv, "", conv.conversion), realOf(*a));
                break;
            case 'c':
            case 'C':
                if (const FormatArg* a = takeArg()) appendCharacter(out, conv, *a);
                break;
            default:
                // No argument is used up, so later conversions keep their places. "%1$@" prints as
                // written: "$" ends the unknown conversion and "@" follows as plain text.
                out.append(written);
                break;
        }
        // Scanning goes on after the conversion in the pattern, not in the output, so percent
        // signs inside an argument's text are not expanded again.
        i = j;
    }
    return out;
}

}  // namespace kv
