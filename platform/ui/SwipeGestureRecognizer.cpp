/*
 * Judges a swipe by how far the mean point of the fingers travels. Touch-down stores a start point
 * and time, moves measure the offset from them, and the first offset that is long enough ends or
 * fails the gesture. Once the state has left Possible, further moves are ignored.
 */
#include "ui/SwipeGestureRecognizer.h"

#include <cmath>

namespace kv {

Point SwipeGestureRecognizer::centroid() const {
    Point sum;
    for (const Touch& t : touches()) {
        sum.x += t.locationInWindow.x;
        sum.y += t.locationInWindow.y;
    }
    // Dividing by 1 when there are no touches avoids 0/0.
    const double n = touches().empty() ? 1.0 : static_cast<double>(touches().size());
    return {sum.x / n, sum.y / n};
}

void SwipeGestureRecognizer::touchesBegan(const std::vector<Touch>& touches, const Event&) {
    if (state() != GestureState::Possible) return;
    // Too many fingers fail at once; with too few the gesture waits, and the next landing
    // overwrites the start.
    if (this->touches().size() > static_cast<std::size_t>(touchesRequired_)) {
        setState(GestureState::Failed);
        return;
    }
    // Measured from when the last required finger lands.
    start_ = centroid();
    startTime_ = touches.front().timestamp;
    started_ = true;
}

void SwipeGestureRecognizer::touchesMoved(const std::vector<Touch>& touches, const Event&) {
    if (state() != GestureState::Possible || !started_) return;
    if (this->touches().size() != static_cast<std::size_t>(touchesRequired_)) return;
    if (touches.front().timestamp - startTime_ > kSwipeMaximumDuration) {
        setState(GestureState::Failed);
        return;
    }
    Point c = centroid();
    const double dx = c.x - start_.x;
    const double dy = c.y - start_.y;
    const bool horizontal = std::fabs(dx) >= std::fabs(dy);
    const double along = horizontal ? std::fabs(dx) : std::fabs(dy);
    const double across = horizontal ? std::fabs(dy) : std::fabs(dx);
    if (along < kSwipeMinimumDistance) return;
    SwipeDirection moved = horizontal ? (dx > 0 ? SwipeDirection::Right : SwipeDirection::Left)
                                      : (dy > 0 ? SwipeDirection::Down : SwipeDirection::Up);
    // With dx 40 and dy -15 the movement is Right and 15 <= 20 passes; dy -25 would fail, as would
    // a direction that is not allowed.
    setState(across <= along / 2 && (direction_ & moved) ? GestureState::Ended : GestureState::Failed);
}

void SwipeGestureRecognizer::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
    // The lift is measured too, since a fast swipe may first reach the distance there.
    touchesMoved(touches, event);
    if (state() == GestureState::Possible) setState(GestureState::Failed);
}

void SwipeGestureRecognizer::touchesCancelled(const std::vector<Touch>&, const Event&) {
    setState(GestureState::Failed);
}

void SwipeGestureRecognizer::reset() {
    started_ = false;
    GestureRecognizer::reset();
}

}  // namespace kv
