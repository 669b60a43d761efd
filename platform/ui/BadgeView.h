// A small count badge: a text in a red pill that places itself at a corner,
// an edge or the centre of its superview. An empty text hides it (a caller
// that caps counts passes its own "99+").
#pragma once

#include <memory>
#include <string>

#include "ui/Font.h"
#include "ui/View.h"

namespace kv {

// Numbered as the component numbers them (screens set 9 for the centre).
enum class BadgeAlignment {
    TopLeft = 1,
    TopRight = 2,
    TopCenter = 3,
    CenterLeft = 4,
    CenterRight = 5,
    BottomLeft = 6,
    BottomRight = 7,
    BottomCenter = 8,
    Center = 9,
};

class BadgeView : public View {
  public:
    BadgeView();
    // A badge added to `parent` at once, placed by the alignment.
    static std::shared_ptr<BadgeView> make(View& parent, BadgeAlignment alignment);

    const std::string& badgeText() const { return text_; }
    void setBadgeText(std::string text);
    BadgeAlignment badgeAlignment() const { return alignment_; }
    void setBadgeAlignment(BadgeAlignment alignment);
    // Moves the badge from its aligned place.
    Point badgePositionAdjustment() const { return adjustment_; }
    void setBadgePositionAdjustment(Point adjustment);
    const Color& badgeBackgroundColor() const { return fill_; }
    void setBadgeBackgroundColor(const Color& color);
    const Color& badgeTextColor() const { return textColor_; }
    void setBadgeTextColor(const Color& color);
    const Font& badgeTextFont() const { return font_; }
    void setBadgeTextFont(const Font& font);
    // A white ring around the pill; 0 for none.
    double badgeStrokeWidth() const { return strokeWidth_; }
    void setBadgeStrokeWidth(double width);

    Size sizeThatFits(Size size) const override;
    void didMoveToSuperview() override;
    void layoutSubviews() override;
    void draw(cairo_t* cr, const Rect& dirty) override;

  private:
    void place();

    std::string text_;
    BadgeAlignment alignment_ = BadgeAlignment::TopRight;
    Point adjustment_;
    Color fill_ = Color::rgb(255, 0, 0);
    Color textColor_ = Color::white();
    Font font_ = Font::boldSystem(12);
    double strokeWidth_ = 0;
};

}  // namespace kv
