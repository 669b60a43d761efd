#include "ui/LineBreakWords.h"

#include <algorithm>

#include "foundation/Text.h"

namespace kv {

namespace {

bool isSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Ideographs and kana: a line may break between any two of them.
bool isIdeograph(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x3040 && c <= 0x30FF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x2FA1F);
}

bool isClosing(char32_t c) {
    static constexpr char32_t kClosing[] = {U'。', U'，', U'、', U'；', U'：', U'？', U'！', U'）', U'》', U'」',
                                            U'』', U'】', U'〕', U'〉', U'”', U'’', U'…', U'．', U'］', U'｝',
                                            U'～', U'％', U',', U'.', U';', U':', U'!', U'?', U')', U']',
                                            U'}', U'%'};
    return std::find(std::begin(kClosing), std::end(kClosing), c) != std::end(kClosing);
}

bool isOpening(char32_t c) {
    static constexpr char32_t kOpening[] = {U'（', U'《', U'「', U'『', U'【', U'〔', U'〈', U'“', U'‘',
                                            U'［', U'｛', U'(', U'[', U'{'};
    return std::find(std::begin(kOpening), std::end(kOpening), c) != std::end(kOpening);
}

}  // namespace

std::vector<BreakPiece> lineBreakPieces(std::string_view text) {
    std::vector<BreakPiece> pieces;
    std::string word;
    bool wordIsOpenings = false;  // only opening marks so far: they wait for what follows
    auto flush = [&] {
        if (word.empty()) return;
        pieces.push_back({std::move(word), false});
        word.clear();
        wordIsOpenings = false;
    };
    // Closing marks join the word before them, even across a finished ideograph.
    auto lastWord = [&]() -> BreakPiece* {
        return !pieces.empty() && !pieces.back().space ? &pieces.back() : nullptr;
    };
    for (std::size_t i = 0; i < text.size();) {
        const CodePoint cp = decodeUtf8(text, i);
        const std::string_view ch = text.substr(i, cp.length ? cp.length : 1);
        i += cp.length ? cp.length : 1;
        const char32_t c = cp.codePoint;
        if (isSpace(c)) {
            flush();
            pieces.push_back({std::string(ch), true});
        } else if (isClosing(c)) {
            if (word.empty()) {
                if (BreakPiece* last = lastWord()) {
                    last->text += ch;
                    continue;
                }
            }
            word += ch;
        } else if (isOpening(c)) {
            if (!word.empty() && !wordIsOpenings) flush();
            word += ch;
            wordIsOpenings = true;
        } else if (isIdeograph(c)) {
            if (!wordIsOpenings) flush();
            word += ch;
            flush();
        } else {
            if (wordIsOpenings) wordIsOpenings = false;
            word += ch;
        }
    }
    flush();
    return pieces;
}

}  // namespace kv
