// The base of controls: a state (normal, highlighted, selected, disabled, as bit
// flags), closures registered for control events (target-action), and touch
// tracking that turns raw touches into touch-down, drag and touch-up events.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/Value.h"

#include "ui/View.h"

namespace kv {

// Bit flags, so Selected | Highlighted names the pressed look of a selected control.
enum class ControlState : unsigned {
    Normal = 0,
    Highlighted = 1u << 0,
    Disabled = 1u << 1,
    Selected = 1u << 2,
};
constexpr ControlState operator|(ControlState a, ControlState b) {
    return static_cast<ControlState>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

enum class ControlEvents : unsigned {
    None = 0,
    TouchDown = 1u << 0,
    TouchDownRepeat = 1u << 1,  // a second (or later) tap of a multi-tap
    TouchDragInside = 1u << 2,
    TouchDragOutside = 1u << 3,
    TouchDragEnter = 1u << 4,
    TouchDragExit = 1u << 5,
    TouchUpInside = 1u << 6,
    TouchUpOutside = 1u << 7,
    TouchCancel = 1u << 8,
    ValueChanged = 1u << 12,
    EditingDidBegin = 1u << 16,
    EditingChanged = 1u << 17,
    EditingDidEnd = 1u << 18,
    EditingDidEndOnExit = 1u << 19,
    AllTouchEvents = 0x0FFFu,
    AllEditingEvents = 0xF0000u,
    AllEvents = 0xFFFFFFFFu,
};
constexpr ControlEvents operator|(ControlEvents a, ControlEvents b) {
    return static_cast<ControlEvents>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool operator&(ControlEvents a, ControlEvents b) {
    return (static_cast<unsigned>(a) & static_cast<unsigned>(b)) != 0;
}

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
  public:
    using Action = std::function<void(Control& sender)>;
    using ActionToken = std::uint64_t;

    // A touch that ends this far (points) outside the bounds still counts as inside.
    static constexpr double kTouchSlop = 70;

    Control();
    explicit Control(const Rect& frame);

    // Runs `action` for each of `events`, in the order actions were added.
    // The token removes it again.
    ActionToken addTarget(Action action, ControlEvents events);
    void removeTarget(ActionToken token);
    // Removes every action registered for any of `events`.
    void removeActions(ControlEvents events);
    ControlEvents allControlEvents() const;
    // Runs the actions registered for any of `events` (each action once).
    void sendActionsForControlEvents(ControlEvents events);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    ControlState state() const;

    ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment a);
    ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(ContentVerticalAlignment a);

    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    // Touch tracking hooks for subclasses. beginTracking answering false stops
    // the tracking of that touch (no drag events follow; up events still come).
    virtual bool beginTracking(const Touch& touch, const Event& event);
    virtual bool continueTracking(const Touch& touch, const Event& event);
    virtual void endTracking(const Touch* touch, const Event& event);
    virtual void cancelTracking(const Event& event);

    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<Touch>& touches, const Event& event) override;
    // A finger already down on a control this one replaced goes on here (a
    // list's fill put it in the same place): the control tracks it as its
    // own, and its lift acts, but the touch-down actions do not run again:
    // the finger came down once. False when disabled (it takes no finger).
    bool takeOverTouch(const Touch& touch, const Event& event);

    // Values an owner attaches to find again in its action (a row's record, a photo index).
    Value& attachedValues() { return attached_; }
    const Value& attachedValues() const { return attached_; }

  protected:
    // After enabled, selected or highlighted changed: restyle here.
    virtual void stateDidChange();

  private:
    Value attached_;
    struct Target {
        ActionToken token;
        ControlEvents events;
        Action action;
    };
    bool insideWithSlop(const Touch& touch) const;
    void startTracking(const Touch& touch, const Event& event);

    std::vector<Target> targets_;
    ActionToken nextToken_ = 1;
    ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;    // a touch is down on the control
    bool wantsDrags_ = false;  // beginTracking agreed to follow it
    bool touchInside_ = false;
};

}  // namespace kv
