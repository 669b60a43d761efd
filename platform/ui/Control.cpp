/*
 * Turns raw touches into control events and runs the closures registered for them. A touch that
 * begins goes through startTracking, and the later move, end and cancel handlers act on the
 * tracking_ and touchInside_ flags it set. On a tracked touch they update the highlight, call the
 * subclass hook and then send the events. Changes of enabled, selected or highlighted meet in
 * stateDidChange, which asks for a redraw. Touch handlers hold a shared pointer to the control
 * while they work, because an action may release it.
 */
#include "ui/Control.h"

#include <algorithm>

namespace kv {

Control::Control() = default;

Control::Control(const Rect& frame) : View(frame) {}

Control::ActionToken Control::addTarget(Action action, ControlEvents events) {
    // Tokens are handed out from 1 upward, so 0 tells the caller that nothing was registered.
    if (!action || events == ControlEvents::None) return 0;
    ActionToken token = nextToken_++;
    targets_.push_back(Target{token, events, std::move(action)});
    return token;
}

void Control::removeTarget(ActionToken token) {
    std::erase_if(targets_, [token](const Target& t) { return t.token == token; });
}

void Control::removeActions(ControlEvents events) {
    // One shared event is enough to drop the whole entry: an action added for TouchDown |
    // TouchUpInside no longer runs on TouchUpInside after removeActions(TouchDown).
    std::erase_if(targets_, [events](const Target& t) { return t.events & events; });
}

ControlEvents Control::allControlEvents() const {
    unsigned all = 0;
    for (const Target& t : targets_) all |= static_cast<unsigned>(t.events);
    return static_cast<ControlEvents>(all);
}

void Control::sendActionsForControlEvents(ControlEvents events) {
    // Copies first: an action may add or remove actions, or release the control.
    std::vector<Action> due;
    for (const Target& t : targets_) {
        // An action removed by an earlier one in the same send still runs, since the list of due
        // actions is already fixed.
        if (t.events & events) due.push_back(t.action);
    }
    if (due.empty()) return;
    std::shared_ptr<View> keep = weak_from_this().lock();
    for (Action& action : due) action(*this);
}

void Control::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Cleared directly, not through setHighlighted, so stateDidChange runs once for both changes.
    if (!enabled) highlighted_ = false;
    stateDidChange();
}

void Control::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    stateDidChange();
}

ControlState Control::state() const {
    // The flags add up: highlighted and selected together give 1 | 4 = 5, and no flag at all
    // leaves Normal.
    unsigned s = 0;
    if (highlighted_) s |= static_cast<unsigned>(ControlState::Highlighted);
    if (!enabled_) s |= static_cast<unsigned>(ControlState::Disabled);
    if (selected_) s |= static_cast<unsigned>(ControlState::Selected);
    return static_cast<ControlState>(s);
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment a) {
    if (hAlign_ == a) return;
    hAlign_ = a;
    setNeedsLayout();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment a) {
    if (vAlign_ == a) return;
    vAlign_ = a;
    setNeedsLayout();
}

void Control::stateDidChange() {
    setNeedsDisplay();
}

bool Control::beginTracking(const Touch&, const Event&) {
    return true;
}
bool Control::continueTracking(const Touch&, const Event&) {
    return true;
}
void Control::endTracking(const Touch*, const Event&) {}
void Control::cancelTracking(const Event&) {}

bool Control::insideWithSlop(const Touch& touch) const {
    // A negative inset grows the rect: a control of 100 by 40 points takes touches from -70 to 170
    // across and from -70 to 110 down.
    return bounds().insetBy(-kTouchSlop, -kTouchSlop).contains(touch.locationInView(this));
}

// A disabled control takes no part: its touches go up the responder chain.

void Control::touchesBegan(const std::vector<Touch>& touches, const Event& event) {
    if (!enabled_ || touches.empty()) {
        View::touchesBegan(touches, event);
        return;
    }
    std::shared_ptr<View> keep = weak_from_this().lock();
    const Touch& touch = touches.front();
    startTracking(touch, event);
    ControlEvents events = ControlEvents::TouchDown;
    // Both events go out in one send, so an action registered for both runs once on a second tap.
    if (touch.tapCount > 1) events = events | ControlEvents::TouchDownRepeat;
    sendActionsForControlEvents(events);
}

bool Control::takeOverTouch(const Touch& touch, const Event& event) {
    if (!enabled_) return false;
    std::shared_ptr<View> keep = weak_from_this().lock();
    startTracking(touch, event);
    return true;
}

void Control::startTracking(const Touch& touch, const Event& event) {
    // Set before beginTracking, so a hook that asks isTracking() or isTouchInside() already sees
    // the touch as down.
    tracking_ = true;
    touchInside_ = true;
    wantsDrags_ = beginTracking(touch, event);
    setHighlighted(true);
}

void Control::touchesMoved(const std::vector<Touch>& touches, const Event& event) {
    // Tracking is tested before enabled_, so a control disabled in the middle of a touch still
    // follows that touch to its end.
    if (!tracking_ || touches.empty()) {
        if (!enabled_) View::touchesMoved(touches, event);
        return;
    }
    std::shared_ptr<View> keep = weak_from_this().lock();
    const Touch& touch = touches.front();
    const bool inside = insideWithSlop(touch);
    // The previous side is kept to notice a crossing: moving from inside to outside sends
    // TouchDragOutside | TouchDragExit together.
    const bool was = touchInside_;
    touchInside_ = inside;
    setHighlighted(inside);
    if (wantsDrags_) wantsDrags_ = continueTracking(touch, event);
    ControlEvents events = inside ? ControlEvents::TouchDragInside : ControlEvents::TouchDragOutside;
    if (inside != was)
        events = events | (inside ? ControlEvents::TouchDragEnter : ControlEvents::TouchDragExit);
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
    if (!tracking_ || touches.empty()) {
        if (!enabled_) View::touchesEnded(touches, event);
        return;
    }
    std::shared_ptr<View> keep = weak_from_this().lock();
    const Touch& touch = touches.front();
    const bool inside = insideWithSlop(touch);
    // Tracking ends before the hook and the actions run, so they find the control ready for a new
    // touch, while touchInside_ still tells where this one lifted.
    tracking_ = false;
    touchInside_ = inside;
    setHighlighted(false);
    endTracking(&touch, event);
    sendActionsForControlEvents(inside ? ControlEvents::TouchUpInside : ControlEvents::TouchUpOutside);
}

void Control::touchesCancelled(const std::vector<Touch>& touches, const Event& event) {
    // The list may be empty here, because a cancel never reads a touch.
    if (!tracking_) {
        if (!enabled_) View::touchesCancelled(touches, event);
        return;
    }
    std::shared_ptr<View> keep = weak_from_this().lock();
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    cancelTracking(event);
    sendActionsForControlEvents(ControlEvents::TouchCancel);
}

}  // namespace kv
