// Readers of answer dictionaries that never hand out the null value: the
// text under a key, and the value at a dotted key path ("res.sc.ios_ver").
#pragma once

#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace kv {

// The value under the key when it is a text; otherwise (absent, null, a
// number, any other kind, or a receiver that is no dictionary) the empty text.
std::string stringValueForKey(const Value& dictionary, std::string_view key);

// The value at the key path with the null value turned into the empty text;
// any other value unchanged (absent stays absent, a number stays a number).
Value stringValueForKeyPath(const Value& dictionary, std::string_view keyPath);

}  // namespace kv
