// The full-window layer under alerts, sheets and pop-ups: it dims what lies
// behind, takes every touch that misses the card on it (so nothing behind can
// be touched), and can report a tap outside the card. Shown as an overlay of
// a window, above the app's own views.
#pragma once

#include <functional>
#include <memory>

#include "ui/View.h"

namespace kv {

class Window;

class Backdrop : public View {
  public:
    explicit Backdrop(const Color& dim = Color::clear());

    // The window to show in: `near`'s window when it is in a shown window,
    // else the application's key window; null when there is none.
    static std::shared_ptr<Window> hostWindow(const View* near = nullptr);

    // Fills the window and goes above everything in it.
    void showIn(Window& window);

    // A tap on the backdrop itself (not on a view it holds).
    std::function<void()> onTapOutside;

    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;

  private:
    bool pressed_ = false;
};

}  // namespace kv
