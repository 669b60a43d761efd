/*
 * Turns touches into a long press with one run-loop timer: the last required finger to land starts
 * it, and its firing moves the state from Possible to Began. Until then an extra finger, a lift or
 * too wide a move cancels the timer and fails the gesture; afterwards the first lift ends it.
 * Landing points are kept per finger until reset() clears them for the next gesture.
 */
#include "ui/LongPressGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace kv {

LongPressGestureRecognizer::~LongPressGestureRecognizer() {
    // The pending call captures this, so it must not outlive the recogniser.
    cancelTimer();
}

void LongPressGestureRecognizer::cancelTimer() {
    if (timer_) RunLoop::main().cancel(timer_);
    timer_ = 0;
}

void LongPressGestureRecognizer::touchesBegan(const std::vector<Touch>& touches, const Event&) {
    if (state() != GestureState::Possible) return;
    for (const Touch& t : touches) starts_.push_back({t.id, t.locationInWindow});
    const std::size_t down = this->touches().size();
    if (down > static_cast<std::size_t>(touchesRequired_)) {
        cancelTimer();
        setState(GestureState::Failed);
        return;
    }
    if (down == static_cast<std::size_t>(touchesRequired_) && !timer_) {
        // Common mode: a press inside a dragged scroll view still matures.
        timer_ = RunLoop::main().performAfter(
            minimumPressDuration_,
            [this] {
                // Cleared before the state changes: the call has fired, so a later cancelTimer()
                // has nothing to cancel.
                timer_ = 0;
                setState(GestureState::Began);
            },
            this, RunLoopMode::Common);
    }
}

void LongPressGestureRecognizer::touchesMoved(const std::vector<Touch>& touches, const Event&) {
    if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
        return;
    }
    if (state() != GestureState::Possible) return;
    for (const Touch& t : touches) {
        auto it =
            std::find_if(starts_.begin(), starts_.end(), [&](const auto& s) { return s.first == t.id; });
        if (it == starts_.end()) continue;
        // Measured straight from the landing point, not along the path: with 10 allowed, a finger
        // 6 across and 8 down is exactly 10 away and still passes.
        if (std::hypot(t.locationInWindow.x - it->second.x, t.locationInWindow.y - it->second.y) >
            allowableMovement_) {
            cancelTimer();
            setState(GestureState::Failed);
            return;
        }
    }
}

void LongPressGestureRecognizer::touchesEnded(const std::vector<Touch>&, const Event&) {
    cancelTimer();
    if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Ended);
    } else if (state() == GestureState::Possible) {
        setState(GestureState::Failed);
    }
}

void LongPressGestureRecognizer::touchesCancelled(const std::vector<Touch>&, const Event&) {
    cancelTimer();
    const bool active = state() == GestureState::Began || state() == GestureState::Changed;
    setState(active ? GestureState::Cancelled : GestureState::Failed);
}

void LongPressGestureRecognizer::reset() {
    cancelTimer();
    starts_.clear();
    GestureRecognizer::reset();
}

}  // namespace kv
