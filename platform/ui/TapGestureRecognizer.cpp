/*
 * Counts taps while the state is Possible and moves to Ended or Failed. touchesBegan opens a tap
 * and notes where each finger lands, touchesMoved checks the drift, and touchesEnded closes the
 * tap once the last finger lifts. Between taps a run loop timer fails the gesture unless the next
 * touch cancels it; reset() clears the counts for a new attempt.
 */
#include "ui/TapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {
double distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}
}  // namespace

TapGestureRecognizer::~TapGestureRecognizer() {
    cancelTimer();
}

void TapGestureRecognizer::cancelTimer() {
    // Zero means that no call is pending.
    if (timer_) RunLoop::main().cancel(timer_);
    timer_ = 0;
}

void TapGestureRecognizer::failAfter(double seconds) {
    cancelTimer();
    // Common mode: the wait must end even while a scroll view tracks.
    timer_ = RunLoop::main().performAfter(
        seconds,
        [this] {
            // The call has already fired, so its id is dropped before setState() can lead to
            // another cancelTimer().
            timer_ = 0;
            setState(GestureState::Failed);
        },
        this, RunLoopMode::Common);
}

void TapGestureRecognizer::touchesBegan(const std::vector<Touch>& touches, const Event&) {
    if (state() != GestureState::Possible) return;
    cancelTimer();
    if (!tapInProgress_) {
        if (tapsDone_ > 0 && distance(touches.front().locationInWindow, firstLocation_) > kMultiTapDistance) {
            setState(GestureState::Failed);
            return;
        }
        if (tapsDone_ == 0) firstLocation_ = touches.front().locationInWindow;
        tapInProgress_ = true;
        fingersThisTap_ = 0;
        starts_.clear();
    }
    for (const Touch& t : touches) starts_.push_back({t.id, t.locationInWindow});
    // Keeps the peak, so fingers may land in separate events: one, then another, counts as two.
    fingersThisTap_ = std::max(fingersThisTap_, this->touches().size());
    if (fingersThisTap_ > static_cast<std::size_t>(touchesRequired_)) setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesMoved(const std::vector<Touch>& touches, const Event&) {
    if (state() != GestureState::Possible) return;
    for (const Touch& t : touches) {
        auto it =
            std::find_if(starts_.begin(), starts_.end(), [&](const auto& s) { return s.first == t.id; });
        // Measured from this finger's own start; moving 6 across and 8 down gives 10, which
        // already fails.
        if (it != starts_.end() && distance(t.locationInWindow, it->second) >= kTapMovementAllowance) {
            setState(GestureState::Failed);
            return;
        }
    }
}

void TapGestureRecognizer::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
    touchesMoved(touches, event);
    if (state() != GestureState::Possible) return;
    if (this->touches().size() > touches.size()) return;  // fingers still down
    tapInProgress_ = false;
    if (fingersThisTap_ != static_cast<std::size_t>(touchesRequired_)) {
        setState(GestureState::Failed);
        return;
    }
    // For a double tap the first lift makes this 1 and starts the wait; the second makes it 2 and
    // ends the gesture.
    if (++tapsDone_ >= tapsRequired_) {
        setState(GestureState::Ended);
    } else {
        failAfter(kMultiTapInterval);
    }
}

void TapGestureRecognizer::touchesCancelled(const std::vector<Touch>&, const Event&) {
    setState(GestureState::Failed);
}

void TapGestureRecognizer::reset() {
    cancelTimer();
    tapsDone_ = 0;
    fingersThisTap_ = 0;
    tapInProgress_ = false;
    starts_.clear();
    GestureRecognizer::reset();
}

}  // namespace kv
