#include "ui/Backdrop.h"

#include "ui/Application.h"
#include "ui/Window.h"

namespace kv {

Backdrop::Backdrop(const Color& dim) {
    setBackgroundColor(dim);
    setAutoresizingMask(Autoresizing::FlexibleSize);
}

std::shared_ptr<Window> Backdrop::hostWindow(const View* near) {
    if (near) {
        if (auto* w = dynamic_cast<Window*>(near->window())) {
            if (w->isVisible()) return std::static_pointer_cast<Window>(w->shared_from_this());
        }
    }
    std::shared_ptr<Window> key = Application::shared()->keyWindow();
    return key && key->isVisible() ? key : nullptr;
}

void Backdrop::showIn(Window& window) {
    setFrame(window.bounds());
    window.addOverlay(std::static_pointer_cast<View>(shared_from_this()));
}

void Backdrop::touchesBegan(const std::vector<Touch>& touches, const Event&) {
    // The backdrop keeps its touches: nothing behind it can be touched. Only a
    // touch that began on the backdrop itself is a tap outside: one on the
    // card it holds, passed up the responder chain, closes nothing.
    for (const Touch& touch : touches) {
        if (touch.view.lock().get() == this) pressed_ = true;
    }
}

void Backdrop::touchesEnded(const std::vector<Touch>&, const Event&) {
    if (!pressed_) return;
    pressed_ = false;
    std::shared_ptr<View> keep = weak_from_this().lock();
    if (onTapOutside) onTapOutside();
}

}  // namespace kv
