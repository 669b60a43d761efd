// How the item records read the values of an answer or a row: a text that
// stays absent when the key is missing, the truth and integer readings, and
// the face-to-face rule, so every constructor reads a shape the same way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace kv::items {

using Text = std::optional<std::string>;

// Absent for a missing key and for values that are no text or number; the
// empty text for null; a number as its decimal text.
Text readText(const Value& value);
// readText, with absent read as the empty text.
std::string readTextOrEmpty(const Value& value);
// Yes for a non-zero number and for a text whose first character after
// blanks is 1-9, Y, y, T or t; no for anything else, absent and null included.
bool readTruth(const Value& value);
// A number as it is (cut to a whole number), a text by its leading decimal
// digits (after blanks and a sign); 0 for everything else.
long readInteger(const Value& value);
// The "isOrder" rule: null keeps the current flag, anything else (absent
// included) is read as a truth value.
bool readIsOrder(const Value& value, bool current);

// The text of an optional field, empty when absent.
inline const std::string& orEmpty(const Text& text) {
    static const std::string kEmpty;
    return text ? *text : kEmpty;
}
// The field as a value: nil when absent, so a dictionary built from it can
// leave the key out.
inline Value textValue(const Text& text) { return text ? Value(*text) : Value(); }
// Present and not empty.
inline bool hasText(const Text& text) { return text && !text->empty(); }

// The text of an application's state: 1 "等待中", 2 "申请成功", 3 "申请失败",
// 4 "资料待完善" where the list knows that state; "未知状态" otherwise.
std::string applicationStateText(const Text& state, bool withIncomplete);

// The dictionary under the key path when it is one; nil otherwise.
const Value& dictionaryAt(const Value& value, std::string_view keyPath);

}  // namespace kv::items
