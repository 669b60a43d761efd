// Where a line of Chinese text may break, as the web page's layout asks: every
// ideograph is a word of its own, spaces are spaces, runs of other letters
// stay whole, and punctuation stays with what it belongs to, so that no line
// starts with a closing mark ("。", "，", "》") and none ends with an opening
// one ("《", "（").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct BreakPiece {
    std::string text;
    bool space = false;
};

std::vector<BreakPiece> lineBreakPieces(std::string_view text);

}  // namespace kv
