// Chat and comment texts with face tokens and emoji: the token split, the
// emoji test, and for texts of a length messages really have, the row layout
// and the emoji label.
#include <cstddef>
#include <cstdint>

#include "Foundation/UIViewDrawMessage.h"
#include "FuzzSupport.h"
#include "ui/Color.h"
#include "ui/Font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kv::fuzz::setUpProcess();
    kv::fuzz::warmUp("emoticon", &LLVMFuzzerTestOneInput);
    kv::fuzz::warmUpTexts(&LLVMFuzzerTestOneInput);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv;
    const std::string_view message = fuzz::text(data, size);
    for (const char* pattern : {UIViewDraw::kFacePattern, UIViewDraw::kEmojiLabelPattern}) {
        auto pieces = UIViewDraw::itemIndexesWithPattern(pattern, message);
        if (!pieces) continue;
        // The pieces cover the text without gaps.
        std::size_t at = 0;
        for (const Range& piece : *pieces) {
            if (piece.location != at) __builtin_trap();
            at = piece.location + piece.length;
        }
        if (at != utf16Length(message)) __builtin_trap();
    }
    (void)UIViewDraw::isContainsEmoji(message);
    if (size > 512) return 0;
    const Font font = Font::system(14);
    (void)UIViewDraw::assembleMessage(message, UIViewDraw::kFacePattern, Size{24, 24}, 10, font, Color::black(),
                                      data[0] & 1);
    (void)UIViewDraw::XSXDrawMessage(message, Size{24, 24}, Size{200, 400}, font, Color::black(),
                                     TextAlignment::Left);
    // The measured characters are kept from input to input: the cache is
    // bounded and answers what measuring again would, and without it every
    // input shapes each of its characters anew. libFuzzer's leak check runs
    // an input that grew it a second time, which finds them kept.
    fuzz::settleAndReset();
    return 0;
}
