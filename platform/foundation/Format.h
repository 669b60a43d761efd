// printf-style formatting with the phone platform's output, including "%@" for
// values: kv::format("%@:+%@", label, Value(2)), kv::format("%.2f%%", rate).
//
// Conversions: %@ %d %i %u %x %X %o %f %F %e %E %g %G %a %A %s %c %C %%, with
// flags (- + space 0 #), width and precision (digits or *), and the length
// modifiers hh h l ll q z t j L. Positional arguments are not supported.
//
// The arguments are type-safe and a mismatch never crashes:
// - Integers follow the length modifier as the platform reads them: no modifier
//   is 32 bits ("%d" of 2^32 + 5 prints 5, "%x" of -1 prints ffffffff), h is 16,
//   hh is 8, l/ll/q/z/t/j are 64.
// - A float argument is widened to double, as variadic calls do, so
//   "%f" of 100.0f / 3.0f prints "33.333336".
// - "%@" prints a Value's description() ("(null)" for nil and nullptr, "<null>"
//   for null), a text as it is, and a number as its decimal text.
// - A Value or text given to a numeric conversion is read the platform's way
//   (leading number, else 0); a double given to an integer conversion is cut
//   toward zero; an integer given to "%f" is converted.
// - A conversion without an argument prints nothing; extra arguments are
//   ignored; an unknown conversion ("%k", "%n", "%p") is copied as written.
// - Width and precision above 4096 are limited to 4096. For %@ and %s they count
//   UTF-16 units, and a precision cut keeps whole characters.
//
// Call it qualified (kv::format) so that std::format is never a candidate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "foundation/Value.h"

namespace kv {

// One argument of kv::format. It refers to the caller's text or Value, so it
// lives only as long as the call.
class FormatArg {
  public:
    enum class Kind : std::uint8_t { Signed, Unsigned, Real, Text, Object, Nil };

    template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
    FormatArg(T n) : kind_(Kind::Signed), signed_(n) {}  // NOLINT(google-explicit-constructor)
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_signed_v<T>, int> = 0>
    FormatArg(T n) : kind_(Kind::Unsigned), unsigned_(n) {}  // NOLINT(google-explicit-constructor)
    template <class T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
    FormatArg(T e) : FormatArg(static_cast<std::underlying_type_t<T>>(e)) {}  // NOLINT
    template <class T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    FormatArg(T d)
        : kind_(Kind::Real), real_(static_cast<double>(d)) {}       // NOLINT(google-explicit-constructor)
    FormatArg(bool b) : kind_(Kind::Signed), signed_(b ? 1 : 0) {}  // NOLINT(google-explicit-constructor)
    FormatArg(std::nullptr_t) : kind_(Kind::Nil) {}                 // NOLINT(google-explicit-constructor)
    FormatArg(const char* s) : kind_(s ? Kind::Text : Kind::Nil), text_(s ? s : "") {}  // NOLINT
    FormatArg(std::string_view s) : kind_(Kind::Text), text_(s) {}    // NOLINT(google-explicit-constructor)
    FormatArg(const std::string& s) : kind_(Kind::Text), text_(s) {}  // NOLINT(google-explicit-constructor)
    FormatArg(const Value& v) : kind_(Kind::Object), object_(&v) {}   // NOLINT(google-explicit-constructor)
    // Containers and dates are wrapped in a Value held by the argument itself.
    template <class T, std::enable_if_t<std::is_same_v<T, Array> || std::is_same_v<T, Dictionary> ||
                                            std::is_same_v<T, Date> || std::is_same_v<T, Bytes>,
                                        int> = 0>
    FormatArg(const T& v) : kind_(Kind::Object), owned_(v) {}  // NOLINT(google-explicit-constructor)

    Kind kind() const { return kind_; }
    long long signedValue() const { return signed_; }
    unsigned long long unsignedValue() const { return unsigned_; }
    double realValue() const { return real_; }
    std::string_view text() const { return text_; }
    const Value& object() const { return object_ ? *object_ : owned_; }

  private:
    Kind kind_;
    long long signed_ = 0;
    unsigned long long unsigned_ = 0;
    double real_ = 0;
    std::string_view text_;
    const Value* object_ = nullptr;
    Value owned_;
};

std::string formatArgs(std::string_view fmt, std::span<const FormatArg> args);

template <class... Args>
std::string format(std::string_view fmt, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return formatArgs(fmt, {});
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return formatArgs(fmt, list);
    }
}

}  // namespace kv
