/*
 * Evens out loosely typed service values; NetController uses it to compare a member id held as a
 * number with one held as text.
 */
#include "Foundation/NullHandle.h"

#include "foundation/Text.h"

namespace kv {

Value getRealString(const Value& value) {
    if (value.isNilOrNull()) return Value(std::string());
    if (value.isNumber()) return Value(value.description());
    return value;
}

bool isNULLorNil(const Value& value) {
    return value.isNilOrNull();
}

bool isContainSubstring(std::string_view text, std::string_view substring) {
    return contains(text, substring);
}

}  // namespace kv
