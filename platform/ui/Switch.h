// An on/off switch (51 x 31 points). A tap flips it and sends ValueChanged;
// setting `on` from code sends nothing.
#pragma once

#include "ui/Control.h"

namespace kv {

class Switch : public Control {
  public:
    Switch();
    explicit Switch(const Rect& frame);

    // The size is always the switch's own; only the origin is taken.
    void setFrame(const Rect& frame) override;

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);

    const Color& onTintColor() const { return onTint_; }
    void setOnTintColor(const Color& color);
    const Color& tintColor() const { return tint_; }
    void setTintColor(const Color& color);
    const Color& thumbTintColor() const { return thumbTint_; }
    void setThumbTintColor(const Color& color);

    static constexpr Size kSize{51, 31};

    Size sizeThatFits(Size size) const override;
    void draw(cairo_t* cr, const Rect& dirty) override;
    void endTracking(const Touch* touch, const Event& event) override;

  private:
    bool on_ = false;
    Color onTint_ = Color::rgb(76, 217, 100);
    Color tint_ = Color::white(0.9);
    Color thumbTint_ = Color::white();
};

}  // namespace kv
