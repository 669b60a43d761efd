// A container transition in flight (a push, a pop, a modal presentation, a
// child swap): its end runs exactly once, when the run loop's clock passes the
// transition's duration, or at once when the owner needs it settled first.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "foundation/RunLoop.h"

namespace kv {

class View;

class ControllerTransition {
  public:
    // Runs `finish` after `duration` seconds (before start() returns when the
    // duration is 0 or less). The timer keeps running while a scroll view
    // tracks a finger, as the platform's animations do.
    // `moving` names the views that move (the container whose screens change);
    // none means the whole screen.
    static std::shared_ptr<ControllerTransition> start(double duration, std::function<void()> finish,
                                                       std::vector<std::weak_ptr<View>> moving = {});

    ControllerTransition(const ControllerTransition&) = delete;
    ControllerTransition& operator=(const ControllerTransition&) = delete;
    // Dropping a running transition cancels its timer without finishing it.
    ~ControllerTransition();

    // Runs the end now when it has not run yet.
    void finishNow();
    bool isRunning() const { return static_cast<bool>(finish_); }

    // Ends `transition` (when set and still running) and clears the slot.
    static void settle(std::shared_ptr<ControllerTransition>& transition);
    static void settle(std::weak_ptr<ControllerTransition>& transition);

    // Seconds until every transition in flight has ended (0 when none runs),
    // so a test settling the screen waits for the ends too: an alert's own
    // animation is shorter than its dismissal, whose end runs the action.
    static double timeUntilIdle();

    // Whether `view` lies in a screen that moves now: inside a running
    // transition's moving views, or anywhere but the keyboard while one runs
    // that names none. Such a view takes no new touch until it stands.
    static bool isMoving(const View& view);

    // The view changes of a transition: shown moving over `duration` (a view
    // animation), or made at once when the duration is 0.
    static void animateViews(double duration, const std::function<void()>& changes);

  private:
    ControllerTransition() = default;

    std::function<void()> finish_;
    RunLoop::CallId call_ = 0;
    double end_ = 0;  // on the run loop's clock
    std::vector<std::weak_ptr<View>> moving_;
};

}  // namespace kv
