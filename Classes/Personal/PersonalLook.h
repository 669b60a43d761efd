// The look the personal pages share: their font, the accent colour of
// counters, dots and selected titles, and the page background.
#pragma once

#include "ui/Color.h"
#include "ui/Font.h"

namespace kv::personal {

inline Font font(double size) { return Font::named("FZLTXHJW--GB1-0", size); }
inline Color accent() { return Color::rgb(232, 58, 22); }
inline Color pageBackground() { return Color::rgb(245, 240, 235); }

}  // namespace kv::personal
