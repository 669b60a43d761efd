#include "ui/ControllerTransition.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/Clock.h"
#include "ui/Animation.h"
#include "ui/Keyboard.h"
#include "ui/View.h"

namespace kv {

namespace {

// Transitions waiting for their timer, main thread only.
std::vector<const ControllerTransition*>& inFlight() {
    static std::vector<const ControllerTransition*> transitions;
    return transitions;
}

}  // namespace

std::shared_ptr<ControllerTransition> ControllerTransition::start(double duration, std::function<void()> finish,
                                                                  std::vector<std::weak_ptr<View>> moving) {
    std::shared_ptr<ControllerTransition> t(new ControllerTransition());
    t->finish_ = std::move(finish);
    t->moving_ = std::move(moving);
    if (duration <= 0) {
        t->finishNow();
        return t;
    }
    t->end_ = currentClock().now() + duration;
    inFlight().push_back(t.get());
    // The run loop keeps the transition until it ends; a loop reset (between
    // tests) drops it unfinished, so nothing stale runs later.
    t->call_ = RunLoop::main().performAfter(
        duration,
        [t] {
            t->call_ = 0;
            t->finishNow();
        },
        t.get(), RunLoopMode::Common);
    return t;
}

ControllerTransition::~ControllerTransition() {
    std::erase(inFlight(), this);
    if (call_) RunLoop::main().cancel(call_);
}

void ControllerTransition::finishNow() {
    if (!finish_) return;
    std::erase(inFlight(), this);
    if (call_) {
        RunLoop::main().cancel(call_);
        call_ = 0;
    }
    // Cleared before it runs, so an end that starts a new transition or asks
    // to settle this one again finds it finished.
    auto finish = std::move(finish_);
    finish_ = nullptr;
    finish();
}

double ControllerTransition::timeUntilIdle() {
    const double now = currentClock().now();
    double longest = 0;
    for (const ControllerTransition* t : inFlight()) longest = std::max(longest, t->end_ - now);
    return longest;
}

bool ControllerTransition::isMoving(const View& view) {
    const double now = currentClock().now();
    for (const ControllerTransition* t : inFlight()) {
        if (t->end_ <= now) continue;
        if (t->moving_.empty()) {
            // The keyboard never moves with a screen.
            const auto keyboard = Keyboard::shared()->view();
            if (!keyboard || !view.isDescendantOf(keyboard.get())) return true;
            continue;
        }
        for (const auto& weak : t->moving_) {
            auto moving = weak.lock();
            if (moving && view.isDescendantOf(moving.get())) return true;
        }
    }
    return false;
}

void ControllerTransition::settle(std::weak_ptr<ControllerTransition>& transition) {
    auto running = transition.lock();
    transition.reset();
    if (running) running->finishNow();
}

void ControllerTransition::settle(std::shared_ptr<ControllerTransition>& transition) {
    if (!transition) return;
    // Kept alive through its end, which may clear the slot or fill it anew.
    auto running = transition;
    transition.reset();
    running->finishNow();
}

void ControllerTransition::animateViews(double duration, const std::function<void()>& changes) {
    if (duration > 0) {
        View::animate(duration, 0, AnimationOptions::CurveEaseInOut, changes);
    } else {
        changes();
    }
}

}  // namespace kv
