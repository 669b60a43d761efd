// The first letter of the Mandarin reading of a Chinese character, for the
// friend book's lettered sections: lower case 'a' to 'z' for U+4E00 to
// U+9FA5 (the letters of PinyinLetter's table), '#' for every other value,
// Latin letters and digits included. One lookup, no state.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

char firstLetterOfHanzi(std::uint32_t codeUnit);

// The section letter of a display name: its first UTF-16 unit through
// firstLetterOfHanzi; '#' for an empty name.
char firstLetterOfName(const std::string& name);

}  // namespace kv
