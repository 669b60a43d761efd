// Small view factories the wish screens share.
#pragma once

#include <memory>

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"

namespace kv::wishviews {

// A clear label of that font and colour, added to `parent`.
inline std::shared_ptr<Label> label(View& parent, const Rect& frame, const Font& font, const Color& colour) {
    auto l = std::make_shared<Label>(frame);
    l->setFont(font);
    l->setTextColor(colour);
    l->setBackgroundColor(Color::clear());
    parent.addSubview(l);
    return l;
}

}  // namespace kv::wishviews
