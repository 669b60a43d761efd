// Gesture recognisers: objects attached to a view that watch the touches of the
// view and its subviews and turn them into a gesture (tap, long press, pan,
// swipe). The window's touch router (TouchRouter.h) gives them the touches
// before the views get them, arbitrates between recognisers and cancels the
// views' touches when one recognises.
//
// States: Possible until it recognises or fails. A discrete gesture goes
// Possible -> Ended (Recognized) or Failed; a continuous one goes Possible ->
// Began -> Changed... -> Ended or Cancelled. Actions run on Began, Changed,
// Ended and Cancelled, never on Failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/Value.h"
#include "ui/Geometry.h"
#include "ui/Responder.h"

namespace kv {

class View;
class GestureRecognizer;
class TouchRouter;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };
inline constexpr GestureState kGestureRecognized = GestureState::Ended;

// Optional answers of a recogniser's delegate; the defaults are the
// platform's. Held without ownership: the owner clears it before it goes.
class GestureRecognizerDelegate {
  public:
    virtual ~GestureRecognizerDelegate() = default;
    // Asked when the recogniser is about to leave Possible; false fails it.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    // True lets both recognise at once instead of one preventing the other
    // (either side's delegate may allow it).
    virtual bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer& /*other*/) {
        return false;
    }
    // Asked for each new touch before the recogniser sees it; false hides the touch from it.
    virtual bool shouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
};

class GestureRecognizer {
  public:
    using Action = std::function<void(GestureRecognizer& sender)>;
    using ActionToken = std::uint64_t;

    GestureRecognizer();
    explicit GestureRecognizer(Action action);
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;
    virtual ~GestureRecognizer();

    // --- Actions --------------------------------------------------------------
    // Runs `action` on each state change that reports (see above), in the
    // order actions were added. The token removes it again.
    ActionToken addTarget(Action action);
    void removeTarget(ActionToken token);
    void removeAllTargets();

    // --- State and settings -----------------------------------------------------
    GestureState state() const { return state_; }
    // The view it is attached to; null when detached (or the view is gone).
    View* view() const { return view_; }
    bool isEnabled() const { return enabled_; }
    // Disabling cancels a gesture in progress (or fails a possible one).
    void setEnabled(bool enabled);

    // When it recognises, the views' touches it has seen are cancelled (default true).
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool on) { cancelsTouchesInView_ = on; }
    // While it is still possible, views get no touchesBegan (default false) /
    // no touchesEnded (default true) for its touches.
    bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
    void setDelaysTouchesBegan(bool on) { delaysTouchesBegan_ = on; }
    bool delaysTouchesEnded() const { return delaysTouchesEnded_; }
    void setDelaysTouchesEnded(bool on) { delaysTouchesEnded_ = on; }

    GestureRecognizerDelegate* delegate() const { return delegate_; }
    void setDelegate(GestureRecognizerDelegate* delegate) { delegate_ = delegate; }

    // This one recognises only after `other` has failed (e.g. a single tap
    // waiting for a double tap); if `other` recognises, this one fails.
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);
    // The recognisers it waits for that still exist.
    std::vector<std::shared_ptr<GestureRecognizer>> requiredToFail() const;

    // --- Touches --------------------------------------------------------------
    // The centroid of its touches (of the last ones, once they ended), in
    // `view`'s coordinates; null gives window coordinates.
    virtual Point locationInView(const View* view) const;
    std::size_t numberOfTouches() const { return touches_.size(); }
    Point locationOfTouch(std::size_t index, const View* view) const;

    // One generic map of values a screen attaches to the recogniser (a row
    // index, a model), replacing per-use associated keys.
    Value& attachedValues() { return attached_; }
    const Value& attachedValues() const { return attached_; }

    // --- For subclasses and the touch router ------------------------------------
    // The touches it receives; `touches` holds only its own of this event. The
    // base keeps touches() current around these calls.
    virtual void touchesBegan(const std::vector<Touch>& touches, const Event& event);
    virtual void touchesMoved(const std::vector<Touch>& touches, const Event& event);
    virtual void touchesEnded(const std::vector<Touch>& touches, const Event& event);
    virtual void touchesCancelled(const std::vector<Touch>& touches, const Event& event);
    // Back to a clean Possible once the touch sequence is over; subclasses drop
    // their progress (and timers) here and call the base.
    virtual void reset();
    // Whether recognising this prevents `other` (and the other way round). Both
    // must agree; the defaults say yes.
    virtual bool canPreventGestureRecognizer(const GestureRecognizer& other) const;
    virtual bool canBePreventedByGestureRecognizer(const GestureRecognizer& other) const;
    // Continuous gestures report Began/Changed; discrete ones only Ended.
    virtual bool isContinuous() const { return false; }

  protected:
    // Asks for a state change. From Possible to Began/Ended the router decides
    // (failure requirements, delegate, other recognisers), so state() may stay
    // Possible for a while or become Failed. Invalid changes are ignored.
    void setState(GestureState state);
    // The touches currently down that it tracks, in the order they began.
    const std::vector<Touch>& touches() const { return touches_; }
    // After the recogniser was attached to a view or detached (null).
    virtual void didChangeView(View* view);

  private:
    friend class View;
    friend class TouchRouter;

    struct Target {
        ActionToken token;
        Action action;
    };

    // Used by the router.
    void applyState(GestureState state);  // sets and reports, no arbitration
    void deliver(TouchPhase phase, const std::vector<Touch>& touches, const Event& event);
    void resetForNextSequence();
    void sendActions();
    bool isUndecided() const { return state_ == GestureState::Possible; }
    bool hasRecognized() const {
        return state_ == GestureState::Began || state_ == GestureState::Changed ||
               state_ == GestureState::Ended;
    }

    View* view_ = nullptr;
    std::weak_ptr<TouchRouter> router_;
    GestureRecognizerDelegate* delegate_ = nullptr;
    std::vector<Target> targets_;
    ActionToken nextToken_ = 1;
    std::vector<std::weak_ptr<GestureRecognizer>> requiredToFail_;
    std::vector<Touch> touches_;
    Point lastLocation_;  // window coordinates, kept after the touches end
    std::weak_ptr<View> window_;
    std::optional<GestureState> pending_;  // a recognition waiting for others to fail
    GestureState state_ = GestureState::Possible;
    Value attached_;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool delaysTouchesBegan_ = false;
    bool delaysTouchesEnded_ = true;
};

}  // namespace kv
