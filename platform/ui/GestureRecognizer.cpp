/*
 * Tracks a recogniser's touches, moves it through its states and runs its actions. Touches enter
 * through deliver(), which updates the list and calls the touches hooks; a subclass answers there
 * with setState(). During a touch sequence that request goes to the router, otherwise straight to
 * applyState(), which checks the change and runs the actions. resetForNextSequence() then clears
 * the progress, the one way out of a final state.
 */
#include "ui/GestureRecognizer.h"

#include <algorithm>

#include "ui/TouchRouter.h"
#include "ui/View.h"

namespace kv {

GestureRecognizer::GestureRecognizer() = default;

GestureRecognizer::GestureRecognizer(Action action) {
    addTarget(std::move(action));
}

GestureRecognizer::~GestureRecognizer() = default;

// An empty action is not stored and gives 0. Real tokens count up from 1, so removing token 0 does
// nothing.
GestureRecognizer::ActionToken GestureRecognizer::addTarget(Action action) {
    if (!action) return 0;
    ActionToken token = nextToken_++;
    targets_.push_back({token, std::move(action)});
    return token;
}

void GestureRecognizer::removeTarget(ActionToken token) {
    std::erase_if(targets_, [token](const Target& t) { return t.token == token; });
}

void GestureRecognizer::removeAllTargets() {
    targets_.clear();
}

void GestureRecognizer::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Only a recogniser taking part in a touch sequence has anything to end.
    if (enabled || router_.expired()) return;
    // A running gesture ends as Cancelled, which its actions hear about; an undecided one fails
    // silently. Final states are left as they are.
    if (state_ == GestureState::Began || state_ == GestureState::Changed) {
        setState(GestureState::Cancelled);
    } else if (state_ == GestureState::Possible) {
        setState(GestureState::Failed);
    }
}

// Ignores null, itself and duplicates. The reference is weak, so waiting for another recogniser
// does not keep it alive.
void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) {
    if (!other || other.get() == this) return;
    for (const auto& weak : requiredToFail_) {
        if (weak.lock() == other) return;
    }
    requiredToFail_.push_back(other);
}

std::vector<std::shared_ptr<GestureRecognizer>> GestureRecognizer::requiredToFail() const {
    std::vector<std::shared_ptr<GestureRecognizer>> out;
    for (const auto& weak : requiredToFail_) {
        if (auto g = weak.lock()) out.push_back(std::move(g));
    }
    return out;
}

// Averages the tracked touches: (10,20) and (30,40) give (20,30). With none left it uses the
// location stored by the last deliver().
Point GestureRecognizer::locationInView(const View* view) const {
    Point p = lastLocation_;
    std::shared_ptr<View> window = window_.lock();
    if (!touches_.empty()) {
        p = {0, 0};
        for (const Touch& t : touches_) {
            p.x += t.locationInWindow.x;
            p.y += t.locationInWindow.y;
        }
        p.x /= static_cast<double>(touches_.size());
        p.y /= static_cast<double>(touches_.size());
    }
    if (!view) return p;
    return view->convertPointFrom(p, window.get());
}

Point GestureRecognizer::locationOfTouch(std::size_t index, const View* view) const {
    // An index past the end falls back to the centroid.
    if (index >= touches_.size()) return locationInView(view);
    return touches_[index].locationInView(view);
}

void GestureRecognizer::touchesBegan(const std::vector<Touch>&, const Event&) {}
void GestureRecognizer::touchesMoved(const std::vector<Touch>&, const Event&) {}
void GestureRecognizer::touchesEnded(const std::vector<Touch>&, const Event&) {}
void GestureRecognizer::touchesCancelled(const std::vector<Touch>&, const Event&) {}

void GestureRecognizer::reset() {}

bool GestureRecognizer::canPreventGestureRecognizer(const GestureRecognizer&) const {
    return true;
}

bool GestureRecognizer::canBePreventedByGestureRecognizer(const GestureRecognizer&) const {
    return true;
}

void GestureRecognizer::didChangeView(View*) {}

// With a router the state may be unchanged on return, so callers must not assume the request was
// granted.
void GestureRecognizer::setState(GestureState state) {
    if (auto router = router_.lock()) {
        router->requestState(*this, state);
        return;
    }
    // Outside a touch sequence (no router): nothing to arbitrate with.
    applyState(state);
}

// Possible may go to Began, Ended or Failed; Began and Changed to Changed, Ended or Cancelled. The
// other states are final, and a disallowed request is dropped without running actions.
void GestureRecognizer::applyState(GestureState next) {
    const GestureState now = state_;
    bool valid = false;
    switch (now) {
        case GestureState::Possible:
            valid = next != GestureState::Possible && next != GestureState::Changed &&
                    !(next == GestureState::Cancelled);
            break;
        case GestureState::Began:
        case GestureState::Changed:
            valid = next == GestureState::Changed || next == GestureState::Ended ||
                    next == GestureState::Cancelled;
            break;
        default:
            valid = false;
    }
    if (!valid) return;
    // The waiting recognition is dropped and the state stored before the actions run, so an action
    // reading state() sees the new one.
    pending_.reset();
    state_ = next;
    if (next != GestureState::Failed) sendActions();
}

void GestureRecognizer::sendActions() {
    // An action may add or remove actions; run the ones present now.
    std::vector<Target> targets = targets_;
    for (const Target& t : targets) {
        // If the first of three actions removes the second, only the first and third run. The copy
        // also keeps an action alive while it removes itself; one added meanwhile waits for the
        // next change.
        bool stillThere = std::any_of(targets_.begin(), targets_.end(),
                                      [&](const Target& x) { return x.token == t.token; });
        if (stillThere) t.action(*this);
    }
}

void GestureRecognizer::deliver(TouchPhase phase, const std::vector<Touch>& touches, const Event& event) {
    if (touches.empty()) return;
    if (auto w = touches.front().window.lock()) window_ = w;
    for (const Touch& t : touches) {
        // Known touches are refreshed in place, keeping the order they began in. An unknown one is
        // added only on Began, so a late Moved cannot start tracking it.
        auto it =
            std::find_if(touches_.begin(), touches_.end(), [&](const Touch& x) { return x.id == t.id; });
        if (it != touches_.end()) {
            *it = t;
        } else if (phase == TouchPhase::Began) {
            touches_.push_back(t);
        }
    }
    // Stored while the ending touches are still listed, so the location stays available after the
    // last one lifts.
    lastLocation_ = locationInView(nullptr);
    switch (phase) {
        case TouchPhase::Began:
            touchesBegan(touches, event);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            touchesMoved(touches, event);
            break;
        case TouchPhase::Ended:
            touchesEnded(touches, event);
            break;
        case TouchPhase::Cancelled:
            touchesCancelled(touches, event);
            break;
    }
    // Removed only after the hook, so touchesEnded() and touchesCancelled() still count the
    // touches that are ending.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        for (const Touch& t : touches) {
            std::erase_if(touches_, [&](const Touch& x) { return x.id == t.id; });
        }
    }
}

void GestureRecognizer::resetForNextSequence() {
    touches_.clear();
    pending_.reset();
    router_.reset();
    // Set directly because applyState() allows no change back to Possible, and no action should
    // run. Actions, settings and failure requirements are kept; the subclass's reset() comes last
    // and finds the base already clean.
    state_ = GestureState::Possible;
    reset();
}

}  // namespace kv
