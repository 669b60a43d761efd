// Where drawText puts a text's glyphs, for checks of what is drawn (the
// drawn-layout check); kept apart from TextLayout.h, which most code includes.
#pragma once

#include <string>
#include <vector>

#include "ui/TextLayout.h"

namespace kv {

// The ink of the lines drawText draws in `rect` (empty for blanks only),
// and whether the limits left characters out, and if so whether an ellipsis
// says so. Ink may reach past `rect`.
struct DrawnTextPlacement {
    Rect ink;
    std::vector<Rect> lines;  // each line's own ink: a short last line leaves room beside it
    bool leftOut = false;
    bool ellipsized = false;
    // The characters each kept line holds, in order, as the text has them:
    // what the lines draw is these and nothing else.
    std::vector<std::string> lineTexts;
};
DrawnTextPlacement placeDrawnText(const AttributedText& text, const TextStyle& style, const Rect& rect,
                                  TextVerticalAlignment vertical = TextVerticalAlignment::Top);

}  // namespace kv
