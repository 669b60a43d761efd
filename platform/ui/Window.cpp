#include "ui/Window.h"

#include <algorithm>

#include "foundation/Clock.h"
#include "ui/Application.h"
#include "ui/Screen.h"
#include "ui/TouchHold.h"
#include "ui/TouchRouter.h"
#include "ui/ViewController.h"

namespace kv {

Window::Window() : Window(Screen::bounds()) {}

Window::Window(const Rect& frame) : View(frame), router_(std::make_shared<TouchRouter>(*this)) {
    // A window starts hidden until it is made visible, as on the platform.
    setHidden(true);
}

Window::~Window() {
    // The router refers to this window; it must go first.
    router_.reset();
    touch_hold::forget(this);
}

// --- Key and visible -------------------------------------------------------------------------------

void Window::registerWithApplication() {
    auto self = std::static_pointer_cast<Window>(weak_from_this().lock());
    if (!self) return;
    Application::shared()->addWindow(self);
}

void Window::makeKeyAndVisible() {
    setHidden(false);
    shown_ = true;
    registerWithApplication();
    makeKeyWindow();
    if (root_ && !rootAppeared_) {
        std::shared_ptr<ViewController> root = root_;
        rootAppeared_ = true;
        root->beginAppearanceTransition(true, false);
        root->endAppearanceTransition();
    }
}

void Window::makeKeyWindow() {
    auto self = std::static_pointer_cast<Window>(weak_from_this().lock());
    if (!self) return;
    Application::shared()->setKeyWindow(self);
}

bool Window::isKeyWindow() const {
    return Application::shared()->keyWindow().get() == this;
}

bool Window::isVisible() const {
    return shown_ && !isHidden();
}

// --- Root view controller ------------------------------------------------------------------------------

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == root_) return;
    std::shared_ptr<ViewController> old = root_;
    const bool visible = isVisible();
    const bool oldAppeared = rootAppeared_;
    if (old && visible && oldAppeared) old->beginAppearanceTransition(false, false);
    if (controller && visible) controller->beginAppearanceTransition(true, false);

    root_ = controller;
    rootAppeared_ = controller && visible;
    if (old) {
        std::shared_ptr<View> oldView = old->view();
        if (oldView && oldView->superview() == this) oldView->removeFromSuperview();
    }
    if (controller) {
        std::shared_ptr<View> view = controller->view();
        if (view) {
            view->setFrame(bounds());
            view->setAutoresizingMask(Autoresizing::FlexibleSize);
            // Below the overlays: the first overlay's position, else on top.
            const View* firstOverlay = nullptr;
            for (const auto& weak : overlays_) {
                auto o = weak.lock();
                if (o && o->superview() == this) {
                    firstOverlay = o.get();
                    break;
                }
            }
            raising_ = true;
            if (firstOverlay) {
                insertSubviewBelow(view, firstOverlay);
            } else {
                addSubview(view);
            }
            raising_ = false;
        }
    }
    if (old && visible && oldAppeared) old->endAppearanceTransition();
    if (controller && visible) controller->endAppearanceTransition();
}

// --- Overlays
// -----------------------------------------------------------------------------------------------

void Window::addOverlay(const std::shared_ptr<View>& view) {
    if (!view || view.get() == this) return;
    std::erase_if(overlays_, [&](const std::weak_ptr<View>& w) {
        auto o = w.lock();
        return !o || o == view;
    });
    overlays_.push_back(view);
    raising_ = true;
    addSubview(view);
    raising_ = false;
    raiseOverlays();
}

void Window::removeOverlay(const View* view) {
    for (const auto& weak : overlays_) {
        auto o = weak.lock();
        if (o && o.get() == view && o->superview() == this) o->removeFromSuperview();
    }
}

std::vector<std::shared_ptr<View>> Window::overlays() const {
    std::vector<std::shared_ptr<View>> out;
    for (const auto& weak : overlays_) {
        auto o = weak.lock();
        if (o && o->superview() == this) out.push_back(std::move(o));
    }
    return out;
}

void Window::raiseOverlays() {
    raising_ = true;
    for (const auto& o : overlays()) bringSubviewToFront(o.get());
    raising_ = false;
}

void Window::didAddSubview(View* subview) {
    View::didAddSubview(subview);
    if (raising_) return;
    // A view added later still goes below the overlays.
    const bool isOverlay =
        std::any_of(overlays_.begin(), overlays_.end(),
                    [subview](const std::weak_ptr<View>& w) { return w.lock().get() == subview; });
    if (!isOverlay) raiseOverlays();
}

void Window::willRemoveSubview(View* subview) {
    View::willRemoveSubview(subview);
    std::erase_if(overlays_, [subview](const std::weak_ptr<View>& w) {
        auto o = w.lock();
        return !o || o.get() == subview;
    });
}

// --- First responder
// ------------------------------------------------------------------------------------------

bool Window::setWindowFirstResponder(Responder* responder) {
    firstResponder_ = responder;
    return true;
}

// --- Events
// -----------------------------------------------------------------------------------------------------

void Window::sendEvent(std::vector<Touch> touches, const Event& event) {
    const double now = currentClock().now();
    Event e = event;
    if (e.timestamp == 0) e.timestamp = now;
    for (Touch& t : touches) {
        if (t.timestamp == 0) t.timestamp = e.timestamp;
    }
    // A finger coming down while the screen changes, or before the change
    // has stood in sight, reaches nothing; fingers already down go on.
    if (touch_hold::remaining(*this) > 0) {
        std::erase_if(touches, [](const Touch& t) { return t.phase == TouchPhase::Began; });
        if (touches.empty()) return;
    }
    std::shared_ptr<TouchRouter> router = router_;
    router->dispatch(std::move(touches), e);
}

void Window::sendMotion(EventSubtype motion, bool began) {
    Event event;
    event.type = EventType::Motion;
    event.subtype = motion;
    event.timestamp = currentClock().now();
    Responder* target = firstResponder_;
    std::shared_ptr<View> rootView;
    if (!target && root_) {
        rootView = root_->view();
        target = rootView.get();
    }
    if (!target) target = this;
    if (began) {
        target->motionBegan(motion, event);
    } else {
        target->motionEnded(motion, event);
    }
}

void Window::cancelAllTouches() {
    std::shared_ptr<TouchRouter> router = router_;
    router->cancelAllTouches();
}

bool Window::isTouchIdle() const {
    return router_->isIdle();
}

}  // namespace kv
