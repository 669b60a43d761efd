// The main run loop and its timers: posted work, timers and delayed calls all
// run on the main thread, timed by the clock in force (a manual one in tests).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/Clock.h"

namespace kv {

// Default-mode timers and delayed calls hold while a scroll view is dragged
// (tracking); common-mode ones keep firing.
enum class RunLoopMode { Default, Common };

class Timer;

class RunLoop {
  public:
    using CallId = std::uint64_t;
    static constexpr std::size_t kDefaultLimit = 100'000;

    // The one main loop, bound to the process's main thread.
    static RunLoop& main();
    static bool isMainThread();

    // Runs fn on a later turn of the loop, in posting order. Any thread.
    void post(std::function<void()> fn);

    // Runs fn once after `delay` seconds; cancellable by id or by target
    // (all pending calls of that target, as a screen does when it closes).
    CallId performAfter(double delay, std::function<void()> fn, const void* target = nullptr,
                        RunLoopMode mode = RunLoopMode::Default);
    bool cancel(CallId id);
    std::size_t cancelPerforms(const void* target);

    // While tracking, default-mode timers wait; when it ends, those now due fire.
    void setTracking(bool tracking);
    bool isTracking() const;

    // Runs until stop(), sleeping until the next timer or posted work.
    void run();
    void stop();
    // Runs ready work until predicate holds; false when `limitSeconds` of real
    // time pass first. For waits on workers (network, chat); never hangs a test.
    bool runUntil(const std::function<bool()>& predicate, double limitSeconds);
    // Runs posted work and timers due by now until nothing is ready; returns how many ran.
    std::size_t runUntilIdle(std::size_t limit = kDefaultLimit);

    // Installs a fresh manual clock for this loop and returns it.
    ManualClock& useManualClock(double start = 1'700'000'000.0);
    // Moves the manual clock forward by `seconds`, firing every timer and delayed
    // call that falls due on the way in time order (the clock reads each one's
    // due time while it runs) and draining posted work after each, including
    // items added on the way. Returns how many items ran.
    std::size_t advance(double seconds, std::size_t limit = 10 * kDefaultLimit);

    // Scheduled timers and delayed calls still pending.
    std::size_t pendingTimerCount() const;

    // Drops all timers, delayed calls and posted work; ends tracking; restores the system clock.
    void resetForTests();

  private:
    friend class Timer;
    RunLoop();

    struct Dropped;
    void schedule(const std::shared_ptr<Timer>& timer);
    void invalidateLocked(Timer& timer, Dropped& dropped);
    std::shared_ptr<Timer> nextDueLocked(double upTo) const;
    void fireTimer(const std::shared_ptr<Timer>& timer, bool onSchedule);
    std::size_t drainPosted(std::size_t limit);
    std::size_t process(double upTo, bool moveClock, std::size_t limit);
    std::size_t processReady(std::size_t limit);
    void waitForWork(std::chrono::steady_clock::time_point deadline);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> posted_;
    std::vector<std::shared_ptr<Timer>> timers_;
    std::uint64_t nextOrder_ = 0;
    std::uint64_t nextId_ = 0;
    bool tracking_ = false;
    bool stopRequested_ = false;
    bool woken_ = false;
};

class Timer : public std::enable_shared_from_this<Timer> {
  public:
    using Callback = std::function<void(Timer&)>;

    // A timer on the main loop, first due `interval` seconds from now. The loop
    // keeps it alive until it is invalidated; a one-shot timer is invalidated after it fires.
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Callback fn,
                                            RunLoopMode mode = RunLoopMode::Default);

    // Stops the timer for good and releases its callback.
    void invalidate();
    bool isValid() const;
    Date fireDate() const;
    // distantFuture() pauses the timer; a date at or before now fires on the next turn.
    void setFireDate(Date date);
    // Fires now. A repeating timer keeps its schedule; a one-shot timer is invalidated.
    void fire();
    // The period of a repeating timer; 0 for a one-shot timer, as on the platform.
    double timeInterval() const { return repeats_ ? interval_ : 0; }
    bool repeats() const { return repeats_; }
    RunLoopMode mode() const { return mode_; }

  private:
    friend class RunLoop;
    Timer(double interval, bool repeats, RunLoopMode mode, const void* target, Callback fn);

    const double interval_;
    const bool repeats_;
    const RunLoopMode mode_;
    const void* const target_;  // set only for delayed calls
    // Guarded by the main loop's mutex.
    std::uint64_t id_ = 0;
    std::uint64_t order_ = 0;      // ties between equal fire dates go to the earlier scheduled
    std::uint64_t dateEdits_ = 0;  // tells a callback's setFireDate apart from the loop's own rescheduling
    double fireDate_ = 0;
    bool valid_ = true;
    Callback fn_;
};

}  // namespace kv
