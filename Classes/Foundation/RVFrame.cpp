/*
 * Works out edges and sizes from the view's current frame on each call and keeps no state of its
 * own. Each setter copies the frame, changes one field and hands the whole rectangle back through
 * setFrame.
 */
#include "Foundation/RVFrame.h"

namespace kv {

double RVFrame::top(const View& view) {
    return view.frame().origin.y;
}
double RVFrame::left(const View& view) {
    return view.frame().origin.x;
}
double RVFrame::bottom(const View& view) {
    return view.frame().origin.y + view.frame().size.height;
}
double RVFrame::right(const View& view) {
    return view.frame().origin.x + view.frame().size.width;
}
double RVFrame::width(const View& view) {
    return view.frame().size.width;
}
double RVFrame::height(const View& view) {
    return view.frame().size.height;
}

void RVFrame::setTop(View& view, double top) {
    Rect f = view.frame();
    f.origin.y = top;
    view.setFrame(f);
}

void RVFrame::setLeft(View& view, double left) {
    Rect f = view.frame();
    f.origin.x = left;
    view.setFrame(f);
}

// Moves the view without resizing it: with a height of 40, a bottom of 100 gives a y of 60. Set
// the height first, since setHeight keeps the top and shifts the bottom.
void RVFrame::setBottom(View& view, double bottom) {
    Rect f = view.frame();
    f.origin.y = bottom - f.size.height;
    view.setFrame(f);
}

void RVFrame::setRight(View& view, double right) {
    Rect f = view.frame();
    f.origin.x = right - f.size.width;
    view.setFrame(f);
}

void RVFrame::setWidth(View& view, double width) {
    Rect f = view.frame();
    f.size.width = width;
    view.setFrame(f);
}

void RVFrame::setHeight(View& view, double height) {
    Rect f = view.frame();
    f.size.height = height;
    view.setFrame(f);
}

}  // namespace kv
