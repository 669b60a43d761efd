// The spinning wheel: twelve spokes turning on the run loop's clock while
// animating, hidden while stopped (unless told otherwise).
#pragma once

#include <memory>

#include "ui/View.h"

namespace kv {

class Timer;

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
  public:
    // Sized for the style (37 points for WhiteLarge, 20 otherwise).
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    ~ActivityIndicatorView() override;

    ActivityIndicatorStyle style() const { return style_; }
    void setStyle(ActivityIndicatorStyle style);
    // White for the white styles, grey for Gray, unless set.
    const Color& color() const { return color_; }
    void setColor(const Color& color);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_ != nullptr; }
    // True by default: the view is hidden whenever it is not animating.
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    // The spoke drawn brightest now (0..11).
    int phase() const { return phase_; }

    Size sizeThatFits(Size size) const override;
    void draw(cairo_t* cr, const Rect& dirty) override;

  private:
    static double sideFor(ActivityIndicatorStyle style);

    ActivityIndicatorStyle style_;
    Color color_;
    std::shared_ptr<Timer> timer_;
    int phase_ = 0;
    bool hidesWhenStopped_ = true;
};

}  // namespace kv
