// The pinyin keyboard's candidates: the characters a composition of typed
// letters may stand for. A composition is chosen from one syllable at a time,
// as on the phone's keyboard: the candidates are those of its longest leading
// syllable, and choosing one leaves the letters after that syllable composing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct PinyinCandidates {
    // How many letters at the start of the composition the candidates stand for.
    std::size_t letters = 0;
    // Whole characters, most used first.
    std::vector<std::string> characters;
};

// The characters of one syllable ("hao"), most used first; empty when it is none.
std::string_view pinyinSyllableCharacters(std::string_view letters);

// For a composition ("nihao": those of "ni"); none when it starts with no syllable.
PinyinCandidates pinyinCandidates(std::string_view composition);

}  // namespace kv
