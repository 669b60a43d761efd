// The whole characters of a text in one walk. Asking for the character at
// each index in turn (rangeOfComposedCharacterSequence) walks from the start
// every time, which is quadratic in the text's length.
#pragma once

#include <string_view>
#include <vector>

namespace kv {

// Every whole character of the text, in order, as views into it; together
// they are the text. A byte that is not well-formed UTF-8 is a character of
// its own, as everywhere else.
std::vector<std::string_view> composedCharacters(std::string_view s);

}  // namespace kv
