/*
 * Maps one UTF-16 unit to a letter: a Han character through a table read from the bundle, an ASCII
 * letter to itself, anything else to '#'.
 */
#include "Foundation/PinyinLetter.h"

#include <string>

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Singleton.h"

namespace kv {
namespace {

constexpr char16_t kFirstHan = 0x4E00;
constexpr char16_t kLastHan = 0x9FA5;
constexpr std::size_t kTableSize = kLastHan - kFirstHan + 1;

// Read from the bundle once; a shared instance so a test that points the
// bundle elsewhere never sees another test's table.
struct PinyinTable {
    std::string letters;

    PinyinTable() {
        auto path = Bundle::main().pathForResource("PinyinFirstLetters", "txt");
        if (!path) return;
        auto text = FileManager::readText(*path);
        // The table holds one byte per character in code order; a shorter file leaves letters
        // empty, and every Han character then gives '#'.
        if (text.ok() && text->size() >= kTableSize) letters = text->substr(0, kTableSize);
    }
};

}  // namespace

char PinyinLetter::pinyinFirstLetterd(char16_t character, bool isUpperLetter) {
    char letter = '#';
    if (character >= kFirstHan && character <= kLastHan) {
        const std::string& letters = SharedInstance<PinyinTable>::get()->letters;
        if (!letters.empty()) {
            // U+4E2D, for example, reads index 0x2D, which is 45.
            char found = letters[character - kFirstHan];
            if (found >= 'a' && found <= 'z') letter = found;
        }
    } else if ((character >= u'A' && character <= u'Z') || (character >= u'a' && character <= u'z')) {
        letter = static_cast<char>(character);
    }
    // Letters from the table are lower case; without isUpperLetter an ASCII 'B' still stays 'B'.
    if (isUpperLetter && letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    return letter;
}

}  // namespace kv
