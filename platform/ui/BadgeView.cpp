/*
 * Draws a short text in a filled pill, with an optional white ring, and keeps the pill centred on
 * one of nine points of its superview. Setters that can change the size or position run place(),
 * which takes the size from sizeThatFits(), derives a frame from the superview's bounds and
 * applies it; a colour change needs just a redraw. draw() fills the bounds that result. The view
 * starts hidden because its text starts empty, and setBadgeText() switches that with the text.
 */
#include "ui/BadgeView.h"

#include <algorithm>
#include <cmath>

#include "ui/Renderer.h"
#include "ui/TextDriving.h"
#include "ui/TextLayout.h"

namespace kv {

namespace {

constexpr double kHorizontalPadding = 5;
constexpr double kVerticalPadding = 2;

}  // namespace

BadgeView::BadgeView() {
    driving::registerTextReaders();
    setBackgroundColor(Color::clear());
    setUserInteractionEnabled(false);
    setHidden(true);
}

std::shared_ptr<BadgeView> BadgeView::make(View& parent, BadgeAlignment alignment) {
    auto badge = std::make_shared<BadgeView>();
    // Set before addSubview(), so a place() run from didMoveToSuperview() already uses this
    // alignment.
    badge->alignment_ = alignment;
    parent.addSubview(badge);
    return badge;
}

void BadgeView::setBadgeText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    setHidden(text_.empty());
    place();
    setNeedsDisplay();
}

void BadgeView::setBadgeAlignment(BadgeAlignment alignment) {
    alignment_ = alignment;
    place();
}

void BadgeView::setBadgePositionAdjustment(Point adjustment) {
    adjustment_ = adjustment;
    place();
}

void BadgeView::setBadgeBackgroundColor(const Color& color) {
    fill_ = color;
    setNeedsDisplay();
}

void BadgeView::setBadgeTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void BadgeView::setBadgeTextFont(const Font& font) {
    font_ = font;
    place();
    setNeedsDisplay();
}

void BadgeView::setBadgeStrokeWidth(double width) {
    // A negative width becomes 0, as the width is added to the size and used as an inset in
    // draw().
    strokeWidth_ = std::max(0.0, width);
    place();
    setNeedsDisplay();
}

Size BadgeView::sizeThatFits(Size) const {
    Size text = measureText(text_, font_);
    // With a line height of 14.3, no stroke and a text 6.2 wide, the height is 15 + 4 = 19 and the
    // text needs 7 + 10 = 17, so the badge is 19 by 19.
    const double height = std::ceil(font_.lineHeight()) + 2 * kVerticalPadding + 2 * strokeWidth_;
    // A round badge for one character, a pill for more.
    return Size{std::max(height, std::ceil(text.width) + 2 * kHorizontalPadding + 2 * strokeWidth_), height};
}

void BadgeView::didMoveToSuperview() {
    place();
}

void BadgeView::layoutSubviews() {
    place();
}

void BadgeView::place() {
    const Size s = sizeThatFits({});
    // Without a superview the badge's own size serves as the area.
    const Rect p = superview() ? superview()->bounds() : Rect(Point{}, s);
    double x = p.minX();
    double y = p.minY();
    switch (alignment_) {
        case BadgeAlignment::TopLeft:
            x = p.minX() - s.width / 2;
            y = p.minY() - s.height / 2;
            break;
        case BadgeAlignment::TopRight:
            // An 18 by 18 badge on a 40 by 40 superview at the origin gets x = 40 - 9 = 31 and y =
            // -9, so its centre lies on the corner.
            x = p.maxX() - s.width / 2;
            y = p.minY() - s.height / 2;
            break;
        case BadgeAlignment::TopCenter:
            x = p.midX() - s.width / 2;
            y = p.minY() - s.height / 2;
            break;
        case BadgeAlignment::CenterLeft:
            x = p.minX() - s.width / 2;
            y = p.midY() - s.height / 2;
            break;
        case BadgeAlignment::CenterRight:
            x = p.maxX() - s.width / 2;
            y = p.midY() - s.height / 2;
            break;
        case BadgeAlignment::BottomLeft:
            x = p.minX() - s.width / 2;
            y = p.maxY() - s.height / 2;
            break;
        case BadgeAlignment::BottomRight:
            x = p.maxX() - s.width / 2;
            y = p.maxY() - s.height / 2;
            break;
        case BadgeAlignment::BottomCenter:
            x = p.midX() - s.width / 2;
            y = p.maxY() - s.height / 2;
            break;
        case BadgeAlignment::Center:
            x = p.midX() - s.width / 2;
            y = p.midY() - s.height / 2;
            break;
    }
    const Rect f(std::round(x + adjustment_.x), std::round(y + adjustment_.y), s.width, s.height);
    // layoutSubviews() also ends here, so an equal frame is not set again on each layout pass.
    if (!(frame() == f)) setFrame(f);
}

void BadgeView::draw(cairo_t* cr, const Rect&) {
    if (text_.empty()) return;
    const Rect b = bounds();
    // The ring is the rim of a white pill left visible by the inset one above it. sizeThatFits()
    // adds the stroke on both sides, so the inner pill keeps its size.
    if (strokeWidth_ > 0) {
        addPath(cr, Path::roundedRect(b, b.height() / 2));
        fillCurrentPath(cr, Color::white());
    }
    const Rect pill = b.insetBy(strokeWidth_, strokeWidth_);
    addPath(cr, Path::roundedRect(pill, pill.height() / 2));
    fillCurrentPath(cr, fill_);
    TextStyle style;
    style.font = font_;
    style.color = textColor_;
    style.alignment = TextAlignment::Center;
    style.numberOfLines = 1;
    drawText(cr, AttributedText(text_), style, pill, TextVerticalAlignment::Center);
}

}  // namespace kv
