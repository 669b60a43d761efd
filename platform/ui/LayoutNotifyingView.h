// A screen's root view that tells its screen after each layout pass, so the
// screen can lay its content out for the size it is shown at (a tab bar
// taking or giving back its share of the view changes that size).
#pragma once

#include <functional>
#include <utility>

#include "ui/View.h"

namespace kv {

class LayoutNotifyingView : public View {
  public:
    LayoutNotifyingView(const Rect& frame, std::function<void()> laidOut)
        : View(frame), laidOut_(std::move(laidOut)) {}
    void layoutSubviews() override {
        View::layoutSubviews();
        if (laidOut_) laidOut_();
    }

  private:
    std::function<void()> laidOut_;
};

}  // namespace kv
