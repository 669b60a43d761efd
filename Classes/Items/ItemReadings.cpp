/*
 * Turns loosely typed answer values into texts, truths, integers and display texts without
 * reporting errors: an unexpected shape reads as absent, false, 0 or nil. The order flag rests on
 * the truth reading and the application state on the integer reading, so a change to either shows
 * there too. Nothing is kept between calls.
 */
#include "Items/ItemReadings.h"

#include <cctype>
#include <cmath>
#include <limits>

namespace kv::items {

Text readText(const Value& value) {
    if (value.isNull()) return std::string();
    if (value.isString() || value.isNumber()) return value.stringValue();
    return std::nullopt;
}

std::string readTextOrEmpty(const Value& value) { return readText(value).value_or(std::string()); }

bool readTruth(const Value& value) {
    if (value.isBool()) return value.boolValue();
    if (value.isNumber()) return value.doubleValue() != 0;
    if (!value.isString()) return false;
    for (char ch : value.asString()) {
        // Only the first character after blanks decides: " yes" is true, while "01" and "-1" are
        // false.
        if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') continue;
        return (ch >= '1' && ch <= '9') || ch == 'Y' || ch == 'y' || ch == 'T' || ch == 't';
    }
    return false;
}

long readInteger(const Value& value) {
    if (value.isNumber()) {
        const double d = value.doubleValue();
        // Must come before the limits: NaN fails both comparisons, and casting it or an
        // out-of-range number to long is undefined.
        if (std::isnan(d)) return 0;
        if (d >= static_cast<double>(std::numeric_limits<long>::max())) return std::numeric_limits<long>::max();
        if (d <= static_cast<double>(std::numeric_limits<long>::min())) return std::numeric_limits<long>::min();
        return static_cast<long>(d);
    }
    if (!value.isString()) return 0;
    const std::string& text = value.asString();
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long result = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        const int digit = text[i] - '0';
        // Saturate, as the platform's reading does, rather than overflow.
        if (result > (std::numeric_limits<long>::max() - digit) / 10) {
            // Tested before the multiplication, so the overflow never happens. Digits end at the
            // first other character: "-12ab" gives -12.
            return negative ? std::numeric_limits<long>::min() : std::numeric_limits<long>::max();
        }
        result = result * 10 + digit;
    }
    return negative ? -result : result;
}

bool readIsOrder(const Value& value, bool current) {
    if (value.isNull()) return current;
    return readTruth(value);
}

std::string applicationStateText(const Text& state, bool withIncomplete) {
    // An absent state reads as 0 and so gets the default text.
    switch (readInteger(Value(orEmpty(state)))) {
        case 1:
            return "等待中";
        case 2:
            return "申请成功";
        case 3:
            return "申请失败";
        case 4:
            return withIncomplete ? "资料待完善" : "未知状态";
        default:
            return "未知状态";
    }
}

const Value& dictionaryAt(const Value& value, std::string_view keyPath) {
    // The result can refer into `value`, so the caller must keep that alive while using it.
    const Value& found = value.valueForKeyPath(keyPath);
    return found.isDictionary() ? found : nilValue();
}

}  // namespace kv::items
