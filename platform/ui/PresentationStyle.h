// How a controller is presented modally. Most cover the screen and take the
// presenter's place; a controller that also derives from `PresentedOverContext`
// (the alert controller) is laid over the presenter instead: its view goes
// to `frameForPresentation`, the presenter stays in view and neither
// disappears nor reappears, and the controller animates itself in and out.
#pragma once

#include "ui/Geometry.h"

namespace kv {

class PresentedOverContext {
  public:
    virtual ~PresentedOverContext() = default;
    virtual Rect frameForPresentation(const Rect& windowBounds) = 0;
};

}  // namespace kv
