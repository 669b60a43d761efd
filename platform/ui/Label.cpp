/*
 * Keeps one text with its style and lets layoutText and drawText measure and paint it. Setters
 * return early on an unchanged value and otherwise store it and ask for a redraw. Drawing goes
 * from draw through the overridable drawTextInRect, where effectiveStyle derives a temporary style
 * for the given width; the stored style_ stays as the caller set it.
 */
#include "ui/Label.h"

#include <algorithm>

namespace kv {

Label::Label() {
    style_.numberOfLines = 1;
    style_.lineBreak = LineBreakMode::TruncateTail;
    style_.shadowOffset = Size{0, -1};
    setUserInteractionEnabled(false);
    setContentMode(ContentMode::Redraw);
}

Label::Label(const Rect& frame) : Label() {
    setFrame(frame);
}

void Label::changed() {
    setNeedsDisplay();
}

void Label::setText(std::string text) {
    // Equal characters alone are not enough to return: while attributed runs exist, the text is
    // replaced so that they go.
    if (attributed_.runs.empty() && attributed_.text == text) return;
    attributed_ = AttributedText(std::move(text));
    changed();
}

void Label::setAttributedText(AttributedText text) {
    if (attributed_ == text) return;
    attributed_ = std::move(text);
    changed();
}

void Label::setFont(const Font& font) {
    if (style_.font == font) return;
    style_.font = font;
    changed();
}

void Label::setTextColor(const Color& color) {
    if (style_.color == color) return;
    style_.color = color;
    changed();
}

void Label::setTextAlignment(TextAlignment alignment) {
    if (style_.alignment == alignment) return;
    style_.alignment = alignment;
    changed();
}

void Label::setNumberOfLines(int lines) {
    // Clamped before the comparison, so -3 on a label that already has 0 lines causes no redraw.
    lines = std::max(0, lines);
    if (style_.numberOfLines == lines) return;
    style_.numberOfLines = lines;
    changed();
}

void Label::setLineBreakMode(LineBreakMode mode) {
    if (style_.lineBreak == mode) return;
    style_.lineBreak = mode;
    changed();
}

void Label::setShadowColor(const Color& color) {
    if (style_.shadowColor == color) return;
    style_.shadowColor = color;
    changed();
}

void Label::setShadowOffset(Size offset) {
    if (style_.shadowOffset == offset) return;
    style_.shadowOffset = offset;
    changed();
}

void Label::setHighlightedTextColor(std::optional<Color> color) {
    if (highlightedTextColor_ == color) return;
    highlightedTextColor_ = std::move(color);
    changed();
}

void Label::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    changed();
}

void Label::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    changed();
}

void Label::setAdjustsFontSizeToFitWidth(bool on) {
    if (adjustsFontSize_ == on) return;
    adjustsFontSize_ = on;
    changed();
}

void Label::setMinimumScaleFactor(double factor) {
    factor = std::clamp(factor, 0.0, 1.0);
    if (minimumScaleFactor_ == factor) return;
    minimumScaleFactor_ = factor;
    changed();
}

TextStyle Label::effectiveStyle(double width) const {
    TextStyle style = style_;
    if (highlighted_ && highlightedTextColor_) style.color = *highlightedTextColor_;
    // Runs after the highlight, so a label that is both highlighted and disabled is grey.
    if (!enabled_) style.color = Color::white(0.56);
    // A factor of 0 keeps the font size, as the platform documents it.
    if (adjustsFontSize_ && style.numberOfLines == 1 && width > 0 && minimumScaleFactor_ > 0 &&
        !attributed_.text.empty()) {
        const double size = style.font.pointSize();
        const double minimum = size * minimumScaleFactor_;
        AttributedText oneLine = attributed_;
        TextStyle probe = style;
        // Only the probe clips; the returned style keeps the label's own break mode for text still
        // too wide at the smallest size.
        probe.lineBreak = LineBreakMode::Clip;
        double natural = layoutText(oneLine, probe).size.width;
        if (natural > width) {
            // Width grows almost linearly with size: start there, then step down.
            double s = std::max(minimum, size * width / natural);
            probe.font = style.font.withSize(s);
            while (s > minimum && layoutText(oneLine, probe).size.width > width) {
                // With size 20, factor 0.5, width 100 and natural width 160, s starts at 12.5 and
                // may step to 12, 11.5 and so on. The max makes it land exactly on 10, which ends
                // the loop even if the text never fits.
                s = std::max(minimum, s - 0.5);
                probe.font = style.font.withSize(s);
            }
            style.font = probe.font;
        }
    }
    return style;
}

Rect Label::textRectForBounds(const Rect& bounds, int numberOfLines) const {
    TextStyle style = effectiveStyle(bounds.size.width);
    // Set only after effectiveStyle, so whether the font shrinks depends on the label's own line
    // limit, not on the argument.
    style.numberOfLines = std::max(0, numberOfLines);
    TextFrame frame = layoutText(attributed_, style, bounds.size);
    return Rect(bounds.origin, frame.size);
}

void Label::drawTextInRect(cairo_t* cr, const Rect& rect) {
    drawText(cr, attributed_, effectiveStyle(rect.size.width), rect, TextVerticalAlignment::Center);
}

Size Label::sizeThatFits(Size size) const {
    if (attributed_.text.empty()) return Size{};
    Size constraint{kTextUnbounded, kTextUnbounded};
    // The height passed in is not read, and a width of 0 or less means no limit.
    if (style_.numberOfLines != 1 && size.width > 0) constraint.width = size.width;
    // Uses the stored style, so shrink-to-fit does not reduce the size asked for.
    TextStyle style = style_;
    return layoutText(attributed_, style, constraint).size;
}

void Label::draw(cairo_t* cr, const Rect&) {
    // The dirty rect is ignored, since centring and shrinking depend on the whole bounds.
    drawTextInRect(cr, bounds());
}

}  // namespace kv
