// A 100 x 80 key of an extra keyboard panel: icon on the upper half, title on
// the lower half.
#pragma once

#include <memory>
#include <string>

#include "ui/Button.h"

namespace kv {

class ExterKeyBoardItem : public Button {
  public:
    static constexpr Size kSize{100, 80};

    static std::shared_ptr<ExterKeyBoardItem> initWithItemName(std::string title, const Rect& frame);
    ExterKeyBoardItem(std::string title, const Rect& frame);

    void setIcon(const std::string& icon, const std::string& selectedIcon);
    // Keeps the origin; the size is always 100 x 80.
    void setFrame(const Rect& frame) override;
    Rect imageRectForContentRect(const Rect& contentRect) const override;
    Rect titleRectForContentRect(const Rect& contentRect) const override;
};

}  // namespace kv
