#include "Friends/firstLetterOfHanzi.h"

#include "Foundation/PinyinLetter.h"
#include "foundation/Text.h"

namespace kv {

char firstLetterOfHanzi(std::uint32_t codeUnit) {
    // Unsigned: a value below U+4E00 wraps far above the table.
    const std::uint32_t index = codeUnit - 0x4E00u;
    if (index > 0x51A5u) return '#';
    return PinyinLetter::pinyinFirstLetterd(static_cast<char16_t>(codeUnit), false);
}

char firstLetterOfName(const std::string& name) {
    if (name.empty()) return '#';
    return firstLetterOfHanzi(characterAtIndex(name, 0));
}

}  // namespace kv
