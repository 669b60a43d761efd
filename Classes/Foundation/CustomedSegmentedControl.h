// The client's segmented control: a class of its own so that the app-wide
// look (segment background images set at start-up) reaches only these.
#pragma once

#include <memory>
#include <vector>

#include "ui/SegmentedControl.h"

namespace kv {

// The platform's segment styles; kept for the screens, every style draws the
// same look.
enum class SegmentedControlStyle { Plain, Bordered, Bar, Bezeled };

class CustomedSegmentedControl : public SegmentedControl {
  public:
    using SegmentedControl::SegmentedControl;
    static std::shared_ptr<CustomedSegmentedControl> initWithItems(std::vector<Item> items);

    SegmentedControlStyle segmentedControlStyle() const { return style_; }
    void setSegmentedControlStyle(SegmentedControlStyle style) { style_ = style; }

  private:
    SegmentedControlStyle style_ = SegmentedControlStyle::Plain;
};

}  // namespace kv
