/*
 * Draws a wheel of spokes whose brightness fades behind a moving head and turns it with a
 * repeating timer. The timer is also the animating state: startAnimating creates it and
 * stopAnimating invalidates and drops it. Each tick moves phase_ on by one and asks for a redraw,
 * and draw shades the spokes from phase_ alone. Changing the style resizes the view about its
 * centre.
 */
#include "ui/ActivityIndicatorView.h"

#include <cairo.h>

#include <cmath>
#include <numbers>

#include "foundation/RunLoop.h"

namespace kv {

namespace {
constexpr int kSpokes = 12;
constexpr double kTurnSeconds = 1.0;  // one full turn
}  // namespace

double ActivityIndicatorView::sideFor(ActivityIndicatorStyle style) {
    return style == ActivityIndicatorStyle::WhiteLarge ? 37 : 20;
}

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style)
    : style_(style), color_(style == ActivityIndicatorStyle::Gray ? Color::gray() : Color::white()) {
    double side = sideFor(style);
    setFrame(Rect(0, 0, side, side));
    setUserInteractionEnabled(false);
    setHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView() {
    if (timer_) timer_->invalidate();
}

void ActivityIndicatorView::setStyle(ActivityIndicatorStyle style) {
    if (style_ == style) return;
    style_ = style;
    color_ = style == ActivityIndicatorStyle::Gray ? Color::gray() : Color::white();
    Rect f = frame();
    double side = sideFor(style);
    // Keeps the centre fixed: a 20 point wheel at the origin has its centre at 10, so at 37 points
    // it starts at -8.5.
    setFrame(Rect(f.midX() - side / 2, f.midY() - side / 2, side, side));
    setNeedsDisplay();
}

void ActivityIndicatorView::setColor(const Color& color) {
    if (color_ == color) return;
    color_ = color;
    setNeedsDisplay();
}

void ActivityIndicatorView::startAnimating() {
    // A second start must not replace a running timer, or the first would go on ticking unowned.
    if (timer_) return;
    setHidden(false);
    // The view owns the timer and the timer owns this callback, so a strong capture would keep
    // both alive for ever.
    std::weak_ptr<View> weak = weak_from_this();
    timer_ = Timer::scheduled(
        kTurnSeconds / kSpokes, true,
        [weak](Timer&) {
            auto self = std::static_pointer_cast<ActivityIndicatorView>(weak.lock());
            if (!self) return;
            self->phase_ = (self->phase_ + 1) % kSpokes;
            self->setNeedsDisplay();
        },
        RunLoopMode::Common);
    setNeedsDisplay();
}

void ActivityIndicatorView::stopAnimating() {
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    if (hidesWhenStopped_) setHidden(true);
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // A running wheel stays visible and the new setting waits for stopAnimating. A stopped one
    // obeys at once, so false shows it standing still.
    if (!timer_) setHidden(hides);
}

Size ActivityIndicatorView::sizeThatFits(Size) const {
    double side = sideFor(style_);
    return Size{side, side};
}

void ActivityIndicatorView::draw(cairo_t* cr, const Rect&) {
    const Rect& b = bounds();
    const double radius = std::min(b.size.width, b.size.height) / 2;
    if (radius <= 0) return;
    const double inner = radius * 0.45, width = radius * 0.18;
    cairo_save(cr);
    cairo_translate(cr, b.midX(), b.midY());
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at `phase_` is brightest; the ones behind it fade out.
        int age = ((phase_ - i) % kSpokes + kSpokes) % kSpokes;
        // With phase_ 2, spoke 5 has -3 % 12 = -3, then age 9 and alpha about 0.39. Age 0 gives 1
        // and age 11 gives 0.25, so no spoke vanishes.
        double alpha = 1.0 - 0.75 * age / (kSpokes - 1);
        // The quarter turn taken off puts spoke 0 at the top.
        double angle = 2 * std::numbers::pi * i / kSpokes - std::numbers::pi / 2;
        cairo_set_source_rgba(cr, color_.r, color_.g, color_.b, color_.a * alpha);
        cairo_move_to(cr, std::cos(angle) * inner, std::sin(angle) * inner);
        // The round cap reaches half a line width past the end, so stopping short by that much
        // keeps the tip within the radius.
        cairo_line_to(cr, std::cos(angle) * (radius - width / 2), std::sin(angle) * (radius - width / 2));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

}  // namespace kv
