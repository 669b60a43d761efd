// The device screen: its size in points (320 x 568 unless set; 320 x 480 must
// work too) and its scale (2 pixels per point). Windows start with its bounds.
#pragma once

#include "ui/Geometry.h"

namespace kv {

class Screen {
  public:
    static Rect bounds();
    static Size size() { return bounds().size; }
    // For tests and the command line; a later window starts with this size.
    static void setSize(Size size);
    static double scale();
    static void resetForTests();
};

}  // namespace kv
