// A read-only text: one font and colour, or attributed ranges; alignment, line
// limit, line breaking and truncation, a shadow, a highlighted colour and
// shrink-to-fit. The text is centred vertically in the bounds, as the platform
// draws labels.
#pragma once

#include <optional>
#include <string>

#include "ui/TextLayout.h"
#include "ui/View.h"

namespace kv {

class Label : public View {
  public:
    Label();
    explicit Label(const Rect& frame);

    // Setting the text drops attributed ranges; setting attributed text sets the text.
    const std::string& text() const { return attributed_.text; }
    void setText(std::string text);
    const AttributedText& attributedText() const { return attributed_; }
    void setAttributedText(AttributedText text);

    const Font& font() const { return style_.font; }
    void setFont(const Font& font);
    const Color& textColor() const { return style_.color; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return style_.alignment; }
    void setTextAlignment(TextAlignment alignment);
    // 1 by default; 0 means as many lines as the text needs.
    int numberOfLines() const { return style_.numberOfLines; }
    void setNumberOfLines(int lines);
    // TruncateTail by default.
    LineBreakMode lineBreakMode() const { return style_.lineBreak; }
    void setLineBreakMode(LineBreakMode mode);
    const Color& shadowColor() const { return style_.shadowColor; }
    void setShadowColor(const Color& color);
    Size shadowOffset() const { return style_.shadowOffset; }
    void setShadowOffset(Size offset);
    const std::optional<Color>& highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(std::optional<Color> color);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool isEnabled() const { return enabled_; }
    // A disabled label draws its text greyed.
    void setEnabled(bool enabled);

    // Single-line labels only: the font shrinks, down to minimumScaleFactor of
    // its size, until the text fits the width.
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool on);
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(double factor);

    // The style text is drawn in now (highlight, shrink-to-fit and the enabled
    // state applied) for a width.
    TextStyle effectiveStyle(double width) const;

    // Where the text goes inside `bounds` with a line limit: its measured size
    // at the bounds' origin. Subclasses may move it.
    virtual Rect textRectForBounds(const Rect& bounds, int numberOfLines) const;
    // Draws the text centred vertically in `rect`.
    virtual void drawTextInRect(cairo_t* cr, const Rect& rect);

    // A single-line label measures without a width limit, as the platform does.
    Size sizeThatFits(Size size) const override;
    void draw(cairo_t* cr, const Rect& dirty) override;

  private:
    void changed();

    AttributedText attributed_;
    TextStyle style_;
    std::optional<Color> highlightedTextColor_;
    double minimumScaleFactor_ = 0;
    bool adjustsFontSize_ = false;
    bool highlighted_ = false;
    bool enabled_ = true;
};

}  // namespace kv
