#include "Foundation/LMPhotoProgressView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace kv {

namespace {
void setColor(cairo_t* cr, const Color& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}
}  // namespace

LMPhotoProgressView::LMPhotoProgressView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::clear());
}

void LMPhotoProgressView::setProgress(float progress) {
    progress_ = progress;
    setNeedsDisplay();
}

const Color& LMPhotoProgressView::trackTintColor() {
    if (!trackTintColor_) trackTintColor_ = Color{0, 0, 0, 0.7};
    return *trackTintColor_;
}

void LMPhotoProgressView::setTrackTintColor(const Color& color) {
    trackTintColor_ = color;
}

const Color& LMPhotoProgressView::progressTintColor() {
    if (!progressTintColor_) progressTintColor_ = Color::white();
    return *progressTintColor_;
}

void LMPhotoProgressView::setProgressTintColor(const Color& color) {
    progressTintColor_ = color;
}

void LMPhotoProgressView::draw(cairo_t* cr, const Rect&) {
    const Rect r = bounds();
    const double cx = r.origin.x + r.size.width / 2;
    const double cy = r.origin.y + r.size.height / 2;
    const double radius = std::min(r.size.width, r.size.height) / 2;
    constexpr double pi = std::numbers::pi;
    const double a = (static_cast<double>(progress_) * 359.9 - 90) * pi / 180;
    const float cosA = std::cos(static_cast<float>(a));
    const float sinA = std::sin(static_cast<float>(a));

    cairo_save(cr);
    // Drawn in a group of its own so that the punched middle shows what lies
    // below the ring instead of clearing the picture under it.
    cairo_push_group(cr);
    // The track: the whole disc.
    setColor(cr, trackTintColor());
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy);
    cairo_arc(cr, cx, cy, radius, 0, 2 * pi);
    cairo_close_path(cr);
    cairo_fill(cr);

    // The filled sector, clockwise on screen from twelve o'clock to a.
    setColor(cr, progressTintColor());
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy);
    cairo_arc(cr, cx, cy, radius, -pi / 2, a);
    cairo_close_path(cr);
    cairo_fill(cr);

    // Round ends centred on the band, at 0.85 r.
    const double d = 0.3 * radius;
    cairo_new_path(cr);
    cairo_arc(cr, cx, r.origin.y + d / 2, d / 2, 0, 2 * pi);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_arc(cr, r.origin.x + radius * (cosA * 0.85 + 1), r.origin.y + radius * (sinA * 0.85 + 1), d / 2, 0,
              2 * pi);
    cairo_fill(cr);

    // Punch out the middle: a band between 0.7 r and r remains.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, 0.7 * radius, 0, 2 * pi);
    cairo_fill(cr);
    cairo_pop_group_to_source(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace kv
