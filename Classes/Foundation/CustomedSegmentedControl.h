// The client's segmented control: a class of its own so that the app-wide
// look set at start-up (segment background and divider images, title
// attributes, the shift of the end segments' titles) reaches only these.
// Each control takes that look when it is
// made; what a screen sets afterwards wins.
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
    CustomedSegmentedControl();
    explicit CustomedSegmentedControl(std::vector<Item> items);
    static std::shared_ptr<CustomedSegmentedControl> initWithItems(std::vector<Item> items);

    SegmentedControlStyle segmentedControlStyle() const { return style_; }
    void setSegmentedControlStyle(SegmentedControlStyle style) { style_ = style; }

  private:
    void takeAppearance();

    SegmentedControlStyle style_ = SegmentedControlStyle::Plain;
};

}  // namespace kv
