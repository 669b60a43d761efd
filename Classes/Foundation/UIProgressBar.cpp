/*
 * Paints a capsule-shaped bar with cairo: first the track in two tones, then its outline, then the
 * progress capsule on top. The setters only store a value and ask for a redraw; the geometry is
 * worked out afresh in draw(), which takes the horizontal extent of the progress from
 * progressSpan(). Both capsules go through the same two-tone fill.
 */
#include "Foundation/UIProgressBar.h"

#include <cairo.h>

#include "ui/Renderer.h"

namespace kv {

namespace {

constexpr double kLineWidth = 2;

// Fills the capsule's upper half in one colour and its lower half in another.
void fillTwoTone(cairo_t* cr, const Path& capsule, const Rect& area, const Color& upper, const Color& lower) {
    const double middle = area.origin.y + area.size.height / 2;
    // The save and restore pair matters because cairo_clip can only narrow the current clip:
    // without the restore, the lower half would be cut against the upper one and nothing would
    // show. The capsule is added after the clip, since cairo_clip clears the path.
    cairo_save(cr);
    cairo_rectangle(cr, area.origin.x, area.origin.y, area.size.width, middle - area.origin.y);
    cairo_clip(cr);
    addPath(cr, capsule);
    fillCurrentPath(cr, upper);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_rectangle(cr, area.origin.x, middle, area.size.width, area.origin.y + area.size.height - middle);
    cairo_clip(cr);
    addPath(cr, capsule);
    fillCurrentPath(cr, lower);
    cairo_restore(cr);
}

Color withAlpha(Color c, double alpha) {
    c.a = alpha;
    return c;
}

}  // namespace

UIProgressBar::UIProgressBar() {
    setBackgroundColor(Color::clear());
}

UIProgressBar::UIProgressBar(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::clear());
}

std::shared_ptr<UIProgressBar> UIProgressBar::initWithFrame(const Rect& frame) {
    return std::make_shared<UIProgressBar>(frame);
}

void UIProgressBar::setNewRect(const Rect& rect) {
    setFrame(rect);
    setNeedsDisplay();
}

void UIProgressBar::setMinValue(float value) {
    minValue_ = value;
    setNeedsDisplay();
}

void UIProgressBar::setMaxValue(float value) {
    maxValue_ = value;
    setNeedsDisplay();
}

// The value is stored unclamped; progressSpan() deals with zero, negative and too large values
// when drawing.
void UIProgressBar::setCurrentValue(float value) {
    currentValue_ = value;
    setNeedsDisplay();
}

void UIProgressBar::setLineColor(const Color& color) {
    lineColor_ = color;
    setNeedsDisplay();
}

void UIProgressBar::setProgressColor(const Color& color) {
    progressColor_ = color;
    setNeedsDisplay();
}

void UIProgressBar::setProgressRemainingColor(const Color& color) {
    progressRemainingColor_ = color;
    setNeedsDisplay();
}

std::optional<UIProgressBar::Span> UIProgressBar::progressSpan(double w, double h) const {
    const double range = static_cast<double>(maxValue_) - static_cast<double>(minValue_);
    if (range <= 0) return std::nullopt;  // no length can be told without a range
    const double r = static_cast<float>(h / 2 - 2);
    const double m = static_cast<double>(currentValue_) / range * w;
    const double q = r - 2;
    if (m <= 0) return std::nullopt;
    // Near the right end the bar snaps to its full length. With w 100 and h 20, r is 8 and q is 6,
    // so an m of 95 exceeds 90 and gives 4 to 96.
    if (m > w - q - 4) return Span{4, w - 4};
    if (m >= q + 4) return Span{4, m + q + 4};
    return Span{4, q + 4};
}

void UIProgressBar::draw(cairo_t* cr, const Rect& /*dirty*/) {
    const Rect b = bounds();
    const double w = b.size.width;
    const double h = b.size.height;
    const double r = static_cast<float>(h / 2 - 2);
    const Rect track(b.origin.x + 2, b.origin.y + 2, w - 4, h - 4);
    const Path trackPath = Path::roundedRect(track, r);
    fillTwoTone(cr, trackPath, track, withAlpha(progressRemainingColor_, progressRemainingColor_.a * 0.7),
                progressRemainingColor_);
    // The outline is stroked after both halves are filled and their clips undone, so it runs
    // unbroken round the capsule.
    addPath(cr, trackPath);
    cairo_set_source_rgba(cr, lineColor_.r, lineColor_.g, lineColor_.b, lineColor_.a);
    cairo_set_line_width(cr, kLineWidth);
    cairo_stroke(cr);

    const auto span = progressSpan(w, h);
    if (!span) return;
    const double q = r - 2;
    // The bar sits 2 units inside the track: at h 20 the track is 16 high with radius 8, the bar
    // 12 high with radius 6.
    const Rect bar(b.origin.x + span->from, b.origin.y + 4, span->to - span->from, h - 8);
    const Path barPath = Path::roundedRect(bar, q);
    fillTwoTone(cr, barPath, bar, withAlpha(progressColor_, progressColor_.a * 0.78), progressColor_);
}

}  // namespace kv
