// A title button with a shadow path that shrinks to 85 % about its centre
// while pressed.
#pragma once

#include <memory>

#include "ui/Button.h"

namespace kv {

class HomeTitleButton : public Button {
  public:
    static constexpr double kPressDuration = 0.5;

    HomeTitleButton();
    explicit HomeTitleButton(const Rect& frame);
    static std::shared_ptr<HomeTitleButton> initWithFrame(const Rect& frame);

    void enableShadow();
    void disableShadow();
    // Moves the view's layer anchor to `point` (unit coordinates) without moving the view.
    static void setAnchorPoint(Point point, View& view);
    void touchDown(Control& sender);
    void touchUp() {}

    Size originalSize;
    Point originalCenter;

    void layoutSubviews() override;

  private:
    void commonInit();
};

}  // namespace kv
