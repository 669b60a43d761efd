/*
 * Finds the longest leading syllable of the typed letters by trying ever shorter prefixes in a
 * sorted table, and splits that entry into single characters.
 */
#include "ui/PinyinCandidates.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace kv {

namespace {

struct Syllable {
    std::string_view letters;
    std::string_view characters;  // most used first
};

// Entries must be sorted by letters, or the binary search misses some.
constexpr Syllable kSyllables[] = {
#include "ui/PinyinSyllables.inc"
};

}  // namespace

std::string_view pinyinSyllableCharacters(std::string_view letters) {
    auto it = std::lower_bound(std::begin(kSyllables), std::end(kSyllables), letters,
                               [](const Syllable& s, std::string_view l) { return s.letters < l; });
    // lower_bound stops at the first entry not less than the letters, which may be a different
    // syllable, hence the comparison.
    return it != std::end(kSyllables) && it->letters == letters ? it->characters : std::string_view();
}

PinyinCandidates pinyinCandidates(std::string_view composition) {
    std::string lower;
    for (char c : composition) {
        // Anything but a letter ends the search text: "ni'hao" is looked up as "ni".
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The longest syllable is six letters ("zhuang", "shuang").
    for (std::size_t n = std::min<std::size_t>(lower.size(), 6); n > 0; --n) {
        std::string_view characters = pinyinSyllableCharacters(std::string_view(lower).substr(0, n));
        if (characters.empty()) continue;
        PinyinCandidates out;
        // Tells the caller how much of the composition a choice uses up, 2 for "nihao".
        out.letters = n;
        // Every character of the table is three bytes of UTF-8.
        for (std::size_t i = 0; i + 3 <= characters.size(); i += 3) {
            out.characters.emplace_back(characters.substr(i, 3));
        }
        return out;
    }
    return {};
}

}  // namespace kv
