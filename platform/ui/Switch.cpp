/*
 * Draws a pill with a round thumb and flips its state when a touch ends inside it. The setters
 * store a value and ask for a redraw, and draw() works everything out from the stored state and
 * colours.
 */
#include "ui/Switch.h"

#include <cairo.h>

#include <numbers>

#include "ui/Renderer.h"

namespace kv {

Switch::Switch() {
    setFrame(Rect(Point{}, kSize));
}

Switch::Switch(const Rect& frame) {
    setFrame(frame);
}

// A 100 x 50 frame at (10, 20) becomes 51 x 31 at (10, 20).
void Switch::setFrame(const Rect& frame) {
    Control::setFrame(Rect(frame.origin, kSize));
}

// The second argument is ignored: the thumb jumps at the next draw.
void Switch::setOn(bool on, bool) {
    if (on_ == on) return;
    on_ = on;
    setNeedsDisplay();
}

void Switch::setOnTintColor(const Color& color) {
    onTint_ = color;
    setNeedsDisplay();
}

void Switch::setTintColor(const Color& color) {
    tint_ = color;
    setNeedsDisplay();
}

void Switch::setThumbTintColor(const Color& color) {
    thumbTint_ = color;
    setNeedsDisplay();
}

Size Switch::sizeThatFits(Size) const {
    return kSize;
}

void Switch::draw(cairo_t* cr, const Rect&) {
    const Rect& b = bounds();
    const double h = b.size.height, r = h / 2;
    addPath(cr, Path::roundedRect(b, r));
    fillCurrentPath(cr, on_ ? onTint_ : tint_);
    // With a height of 31, r is 15.5 and the thumb's radius 13.5; its centre lies 15.5 from the
    // left edge when off and 35.5 when on.
    const double thumb = r - 2;
    const double cx = on_ ? b.maxX() - r : b.minX() + r;
    // cairo_arc would draw a line from a current point left by an earlier path.
    cairo_new_path(cr);
    cairo_arc(cr, cx, b.midY(), thumb, 0, 2 * std::numbers::pi);
    cairo_set_source_rgba(cr, thumbTint_.r, thumbTint_.g, thumbTint_.b, thumbTint_.a);
    cairo_fill(cr);
}

void Switch::endTracking(const Touch* touch, const Event& event) {
    Control::endTracking(touch, event);
    if (!touch || !isTouchInside()) return;
    on_ = !on_;
    setNeedsDisplay();
    // Sent after the flip, so handlers read the new state.
    sendActionsForControlEvents(ControlEvents::ValueChanged);
}

}  // namespace kv
