/*
 * Sends two complete taps straight to a window within one call, and picks the tappable view out of
 * a navigation item's right bar items.
 */
#include "ui/TapDriving.h"

#include <vector>

#include "foundation/Clock.h"
#include "ui/BarButtonItem.h"
#include "ui/Control.h"
#include "ui/Driver.h"
#include "ui/NavigationItem.h"
#include "ui/Responder.h"
#include "ui/View.h"
#include "ui/Window.h"

namespace kv::driving {

Status tapTwiceInOneTurn(const Driver& driver, const View& view) {
    // The point is worked out once, before the first tap, so the second lands on the same spot
    // even if the first has moved or covered the view.
    Result<Point> point = driver.touchPoint(view);
    if (!point) return point.error();
    auto* window = dynamic_cast<Window*>(view.window());
    if (!window) return Error(kDriverErrorDomain, kDriverNoWindow, "the view is in no window");
    // Finger ids of their own, far from the driver's.
    static std::uint64_t finger = 1u << 30;
    for (int tap = 0; tap < 2; ++tap) {
        // Each tap takes a new id shared by its Began and Ended, so the window sees two separate
        // fingers.
        const std::uint64_t id = ++finger;
        for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Ended}) {
            Touch touch;
            touch.id = id;
            touch.phase = phase;
            touch.timestamp = currentClock().now();
            touch.locationInWindow = window->convertPointFrom(*point, nullptr);
            Event event;
            event.timestamp = touch.timestamp;
            window->sendEvent({touch}, event);
        }
    }
    return {};
}

std::shared_ptr<View> rightBarControl(const NavigationItem& item) {
    for (const auto& bar : item.rightBarButtonItems()) {
        auto view = bar->view();
        if (std::dynamic_pointer_cast<Control>(view)) return view;
    }
    return nullptr;
}

}  // namespace kv::driving
