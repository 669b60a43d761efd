// Where a line of Chinese text may break, as the web page's layout asks: every
// ideograph is a word of its own, spaces are spaces, runs of other letters
// stay whole, and punctuation stays with what it belongs to, so that no line
// starts with a closing mark ("。", "，", "》") and none ends with an opening
// one ("《", "（").
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace kv {

// The pieces as spans of the text, into `pieces` (emptied first, so a caller
// that splits many texts reuses one vector): a page's layout splits every text
// of the page.
struct BreakSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool space = false;
};

void lineBreakSpans(std::string_view text, std::vector<BreakSpan>& pieces);

}  // namespace kv
