// Null-safe text for values read from the service's JSON and from database
// rows, where a missing value arrives as nil or as the null value.
// (The null value itself already reads as empty text: length 0, intValue 0,
// equal to no text; see Value.)
#pragma once

#include <string_view>

#include "foundation/Value.h"

namespace kv {

// The empty text for nil and null; a number's decimal text ("%@"); any other
// value unchanged (a text stays the text, a dictionary the dictionary).
Value getRealString(const Value& value);

// True for nil and for the null value.
bool isNULLorNil(const Value& value);

// True when the text contains the other; an empty text is never contained.
bool isContainSubstring(std::string_view text, std::string_view substring);

}  // namespace kv
