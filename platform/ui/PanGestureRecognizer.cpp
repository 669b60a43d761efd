/*
 * Follows a set of fingers through their centroid and derives a pan's translation and velocity
 * from it. The touch handlers first update the followed fingers, the centroid and the time
 * samples, and only then the state, so whatever reads the pan on a state change sees the current
 * move. Translation is a carried-over base plus the centroid's distance from an origin; when
 * fingers join or leave, that sum is folded into the base. Velocity comes from the samples alone,
 * and reset() clears all of this for the next gesture.
 */
#include "ui/PanGestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "ui/View.h"

namespace kv {

namespace {

constexpr double kVelocityWindow = 0.1;  // seconds of moves the velocity reads

// A window-space vector in `view`'s space (and back), through the linear part
// of the conversions.
Point vectorToView(Point v, const View* view) {
    if (!view) return v;
    // Subtracting the converted origin cancels the view's offset, which a distance must not pick
    // up. For a view at (100, 50), the vector (3, 4) gives b = (-97, -46) and a = (-100, -50), so
    // (3, 4) again.
    Point a = view->convertPointFrom({0, 0}, nullptr);
    Point b = view->convertPointFrom(v, nullptr);
    return {b.x - a.x, b.y - a.y};
}

Point vectorFromView(Point v, const View* view) {
    if (!view) return v;
    Point a = view->convertPointTo({0, 0}, nullptr);
    Point b = view->convertPointTo(v, nullptr);
    return {b.x - a.x, b.y - a.y};
}

bool contains(const std::vector<Touch>* list, std::uint64_t id) {
    return list && std::any_of(list->begin(), list->end(), [id](const Touch& t) { return t.id == id; });
}

}  // namespace

Point PanGestureRecognizer::centroid(const std::vector<Touch>* except) const {
    Point sum;
    int n = 0;
    for (const Touch& t : touches()) {
        if (std::find(used_.begin(), used_.end(), t.id) == used_.end() || contains(except, t.id)) continue;
        sum.x += t.locationInWindow.x;
        sum.y += t.locationInWindow.y;
        ++n;
    }
    // With no finger left to average, the last known centroid stands in, which also avoids a
    // division by zero.
    if (n == 0) return lastCentroid_;
    return {sum.x / n, sum.y / n};
}

Point PanGestureRecognizer::windowTranslation() const {
    return {translationBase_.x + lastCentroid_.x - origin_.x,
            translationBase_.y + lastCentroid_.y - origin_.y};
}

void PanGestureRecognizer::rebase(Point newCentroid) {
    // Must come first, as it reads the old origin and centroid. With base 0, origin x 100 and
    // centroid x 130 the base becomes 30, and a new centroid at 180 still reports 30.
    translationBase_ = windowTranslation();
    origin_ = newCentroid;
    lastCentroid_ = newCentroid;
}

void PanGestureRecognizer::addSample(double time, Point location) {
    // Overwriting on an equal or earlier time keeps the sample times strictly rising.
    if (!samples_.empty() && samples_.back().time >= time) {
        samples_.back().location = location;
    } else {
        samples_.push_back({time, location});
    }
    // Tests the second sample, so one at or beyond the window's edge stays in front. Times 0,
    // 0.05, 0.12 and 0.16 lose only the 0.
    while (samples_.size() > 2 && samples_.back().time - samples_[1].time >= kVelocityWindow)
        samples_.pop_front();
}

Point PanGestureRecognizer::translationInView(const View* view) const {
    return vectorToView(windowTranslation(), view);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
    translationBase_ = vectorFromView(translation, view);
    origin_ = lastCentroid_;
}

Point PanGestureRecognizer::velocityInView(const View* view) const {
    if (samples_.size() < 2) return {0, 0};
    const Sample& last = samples_.back();
    const Sample* first = &last;
    for (auto it = samples_.rbegin(); it != samples_.rend(); ++it) {
        // The small allowance keeps rounding from dropping a sample exactly one window old. If
        // only the newest is in range, dt is 0 and so is the velocity.
        if (last.time - it->time > kVelocityWindow + 1e-9) break;
        first = &*it;
    }
    double dt = last.time - first->time;
    if (dt <= 0) return {0, 0};
    Point v{(last.location.x - first->location.x) / dt, (last.location.y - first->location.y) / dt};
    return vectorToView(v, view);
}

void PanGestureRecognizer::touchesBegan(const std::vector<Touch>& touches, const Event&) {
    bool changed = false;
    double time = 0;
    for (const Touch& t : touches) {
        time = std::max(time, t.timestamp);
        // Fingers beyond the maximum are ignored for good: lifting a followed one does not promote
        // them.
        if (used_.size() < maxTouches_) {
            used_.push_back(t.id);
            changed = true;
        }
    }
    if (!changed) return;
    Point c = centroid();
    if (used_.size() == touches.size() && samples_.empty()) {
        origin_ = c;
        lastCentroid_ = c;
    } else {
        rebase(c);
    }
    addSample(time, c);
}

void PanGestureRecognizer::touchesMoved(const std::vector<Touch>& touches, const Event&) {
    double time = -1;
    for (const Touch& t : touches) {
        if (std::find(used_.begin(), used_.end(), t.id) != used_.end()) time = std::max(time, t.timestamp);
    }
    if (time < 0) return;
    lastCentroid_ = centroid();
    addSample(time, lastCentroid_);
    if (state() == GestureState::Possible) {
        Point t = windowTranslation();
        // The translation is not zeroed on Began, so the first report includes the distance
        // already moved: (6, 8) is 10 points and begins the pan.
        if (used_.size() >= minTouches_ && std::hypot(t.x, t.y) >= kPanHysteresis)
            setState(GestureState::Began);
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const std::vector<Touch>& touches, const Event&) {
    double time = -1;
    for (const Touch& t : touches) {
        if (std::find(used_.begin(), used_.end(), t.id) != used_.end()) time = std::max(time, t.timestamp);
    }
    if (time < 0) return;
    // The lift's own location counts, as a last move.
    lastCentroid_ = centroid();
    addSample(time, lastCentroid_);
    Point rest = centroid(&touches);
    std::erase_if(used_, [&](std::uint64_t id) { return contains(&touches, id); });
    const bool active = state() == GestureState::Began || state() == GestureState::Changed;
    // Too few fingers end a running pan, but one still Possible fails only when none are left.
    if (used_.empty() || (active && used_.size() < minTouches_)) {
        setState(active ? GestureState::Ended : GestureState::Failed);
        return;
    }
    rebase(rest);
    // The centroid jumps when a finger leaves, from 150 to 100 for fingers at 100 and 200, and old
    // samples would turn that jump into speed.
    samples_.clear();
    addSample(time, rest);
}

void PanGestureRecognizer::touchesCancelled(const std::vector<Touch>&, const Event&) {
    const bool active = state() == GestureState::Began || state() == GestureState::Changed;
    setState(active ? GestureState::Cancelled : GestureState::Failed);
}

void PanGestureRecognizer::reset() {
    used_.clear();
    samples_.clear();
    origin_ = {};
    lastCentroid_ = {};
    translationBase_ = {};
    GestureRecognizer::reset();
}

}  // namespace kv
