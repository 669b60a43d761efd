/*
 * Cuts UTF-8 text into the pieces between which a line may break, in one pass that keeps a single
 * pending word. Each character is classed as space, closing mark, opening mark, ideograph or
 * other, and the class decides whether it extends the word or finishes it. The spans are byte
 * offsets and cover the text without gaps.
 */
#include "ui/LineBreakWords.h"

#include <algorithm>

#include "foundation/Text.h"

namespace kv {

namespace {

bool isSpace(char32_t c) {
    // A no-break space is not listed, so it stays inside its word.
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

void lineBreakSpans(std::string_view text, std::vector<BreakSpan>& pieces) {
    pieces.clear();
    // The word being read: always the text just before the character at hand.
    std::size_t wordBegin = 0, wordEnd = 0;
    bool wordIsOpenings = false;  // only opening marks so far: they wait for what follows
    auto flush = [&] {
        if (wordBegin == wordEnd) return;
        pieces.push_back({wordBegin, wordEnd, false});
        wordBegin = wordEnd;
        wordIsOpenings = false;
    };
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        const CodePoint cp = decodeUtf8(text, i);
        // A decoded length of 0 still advances one byte, or the loop would never end.
        i += cp.length ? cp.length : 1;
        const char32_t c = cp.codePoint;
        if (wordBegin == wordEnd) wordBegin = wordEnd = at;
        if (isSpace(c)) {
            flush();
            // Each whitespace character gets its own piece, so two spaces in a row give two.
            pieces.push_back({at, i, true});
            wordBegin = wordEnd = i;
        } else if (isClosing(c)) {
            // Closing marks join the word before them, even across a finished ideograph.
            if (wordBegin == wordEnd && !pieces.empty() && !pieces.back().space && pieces.back().end == at) {
                // For "中。" the ideograph is already stored as bytes 0 to 3, and the mark stretches
                // that piece to 6.
                pieces.back().end = i;
                wordBegin = wordEnd = i;
                continue;
            }
            wordEnd = i;
        } else if (isOpening(c)) {
            // "foo(bar)" splits before the bracket, while several opening marks in a row stay
            // together.
            if (wordBegin != wordEnd && !wordIsOpenings) flush();
            wordEnd = i;
            wordIsOpenings = true;
        } else if (isIdeograph(c)) {
            // Waiting opening marks stay with the ideograph, so "（中" is one piece; any other word
            // ends before it.
            if (!wordIsOpenings) flush();
            wordEnd = i;
            flush();
        } else {
            wordIsOpenings = false;
            wordEnd = i;
        }
    }
    // Stores the last word, including opening marks that nothing followed.
    flush();
}

}  // namespace kv
