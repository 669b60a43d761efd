/*
 * Keeps one timed hold per window in a map keyed by the window's address. hold writes it,
 * remaining weighs it against running transitions, and timeUntilIdle drops expired holds while it
 * looks for the longest wait. Without forget, a window later built at the same address could
 * inherit an old hold.
 */
#include "ui/TouchHold.h"

#include <algorithm>
#include <map>

#include "foundation/Clock.h"
#include "ui/ControllerTransition.h"
#include "ui/View.h"

namespace kv::touch_hold {

namespace {

struct Hold {
    double from = 0;
    double until = 0;
};

// Window -> its hold; main thread only.
std::map<const View*, Hold>& holds() {
    static std::map<const View*, Hold> held;
    return held;
}

// Seconds left of a hold at `now`; none once the clock was set back before
// it began (a test's fresh clock).
double left(const Hold& hold, double now) {
    return now < hold.from ? 0 : std::max(hold.until - now, 0.0);
}

const View* windowOf(const View& view) {
    return view.isWindow() ? &view : view.window();
}

}  // namespace

void hold(const View& view, double seconds) {
    const View* window = windowOf(view);
    // Written as !(seconds > 0) so that NaN is turned away along with zero and negative times.
    if (!window || !(seconds > 0)) return;
    const double now = currentClock().now();
    Hold& held = holds()[window];
    // With 0.2 seconds left and 0.5 asked for, the hold restarts from now; with 0.8 left it stays.
    if (left(held, now) < seconds) held = {now, now + seconds};
}

double remaining(const View& window) {
    double wait = ControllerTransition::timeUntilIdle();
    if (auto it = holds().find(&window); it != holds().end()) wait = std::max(wait, left(it->second, currentClock().now()));
    return std::max(wait, 0.0);
}

double timeUntilIdle() {
    const double now = currentClock().now();
    double wait = 0;
    for (auto it = holds().begin(); it != holds().end();) {
        const double l = left(it->second, now);
        if (l <= 0) {
            it = holds().erase(it);
        } else {
            wait = std::max(wait, l);
            ++it;
        }
    }
    return wait;
}

void forget(const View* window) {
    holds().erase(window);
}

}  // namespace kv::touch_hold
