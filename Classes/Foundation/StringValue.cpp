/*
 * Both readers look the value up once; the key reader replaces whatever is not text, while the
 * path reader replaces only null.
 */
#include "Foundation/StringValue.h"

namespace kv {

std::string stringValueForKey(const Value& dictionary, std::string_view key) {
    const Value& value = dictionary[key];
    return value.isString() ? value.asString() : std::string();
}

Value stringValueForKeyPath(const Value& dictionary, std::string_view keyPath) {
    const Value& value = dictionary.valueForKeyPath(keyPath);
    if (value.isNull()) return Value(std::string());
    return value;
}

}  // namespace kv
