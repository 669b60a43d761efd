// A label sized to its text, as sizeToFit does, but no wider than the room
// it has: a longer text then ends in "…" there (a name beside a row's edge,
// a time or a button).
#pragma once

#include <algorithm>

#include "ui/Label.h"

namespace kv {

inline void sizeLabelToFitWithin(Label& label, double maxWidth) {
    label.sizeToFit();
    Rect f = label.frame();
    if (f.size.width <= maxWidth) return;
    f.size.width = std::max(0.0, maxWidth);
    label.setFrame(f);
}

}  // namespace kv
