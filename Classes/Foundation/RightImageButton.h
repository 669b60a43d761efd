// A red title followed by a right-pointing arrow ("supplyPersonNext"), used
// for the "see more" links of the detail screens.
#pragma once

#include <memory>
#include <string>

#include "ui/Button.h"

namespace kv {

class RightImageButton : public Button {
  public:
    static constexpr long kLabelTag = 888;
    static constexpr long kArrowTag = 999;

    RightImageButton() = default;
    explicit RightImageButton(const Rect& frame) : Button(frame) {}

    // Replaces the label and arrow (never stacks them) and fits the width:
    // text width + 30 with the image flag, + 20 without.
    void setTitle(const std::string& title, bool containImage, Size isSize);
    using Button::setTitle;
};

}  // namespace kv
