// Reading and moving a view's edges and size: the frame accessors the detail
// and profile screens use instead of rebuilding rectangles by hand.
#pragma once

#include "ui/View.h"

namespace kv {

struct RVFrame {
    static double top(const View& view);
    static void setTop(View& view, double top);
    static double left(const View& view);
    static void setLeft(View& view, double left);
    static double bottom(const View& view);
    static void setBottom(View& view, double bottom);
    static double right(const View& view);
    static void setRight(View& view, double right);
    static double width(const View& view);
    static void setWidth(View& view, double width);
    static double height(const View& view);
    static void setHeight(View& view, double height);
};

}  // namespace kv
