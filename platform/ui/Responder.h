// The responder chain: objects that take touches and motion events, and may
// hold the first-responder role (keyboard focus). Views, view controllers and
// the application derive from Responder; unhandled events go to nextResponder.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/Geometry.h"

namespace kv {

class View;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen. The window (later: the touch router with the
// gesture recognisers) makes these; `id` stays the same for one finger from
// Began to Ended/Cancelled.
struct Touch {
    std::uint64_t id = 0;
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
    double timestamp = 0;  // seconds on the run loop's clock
    Point locationInWindow;
    Point previousLocationInWindow;
    std::weak_ptr<View> view;    // the view the touch began in (the hit-test result)
    std::weak_ptr<View> window;  // the window it happens in

    // The location in a view's own coordinates; nullptr gives window coordinates.
    Point locationInView(const View* inView) const;
    Point previousLocationInView(const View* inView) const;
};

enum class EventType { Touches, Motion };
enum class EventSubtype { None, MotionShake };

struct Event {
    EventType type = EventType::Touches;
    EventSubtype subtype = EventSubtype::None;
    double timestamp = 0;
};

class Responder {
  public:
    Responder() = default;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    virtual ~Responder();

    // Where unhandled events go: for a view its view controller (if it is a
    // controller's root view) or else its superview; for a controller its
    // view's superview; nothing by default.
    virtual Responder* nextResponder() const { return nullptr; }

    // First responder. Only views in a window can hold it (the window keeps
    // track; see View). The base answers no.
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool becomeFirstResponder() { return false; }
    virtual bool resignFirstResponder() { return true; }
    virtual bool isFirstResponder() const { return false; }

    // Raw touches. The defaults pass them up the chain unchanged.
    virtual void touchesBegan(const std::vector<Touch>& touches, const Event& event);
    virtual void touchesMoved(const std::vector<Touch>& touches, const Event& event);
    virtual void touchesEnded(const std::vector<Touch>& touches, const Event& event);
    virtual void touchesCancelled(const std::vector<Touch>& touches, const Event& event);

    // Motion events (the shake gesture). The defaults pass them up the chain.
    virtual void motionBegan(EventSubtype motion, const Event& event);
    virtual void motionEnded(EventSubtype motion, const Event& event);
    virtual void motionCancelled(EventSubtype motion, const Event& event);
};

}  // namespace kv
