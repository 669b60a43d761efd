// The one source of "now" for timers, delays, animations and date texts.
// Tests install a manual clock and move it with RunLoop::advance.
#pragma once

#include <atomic>
#include <memory>

#include "foundation/Value.h"

namespace kv {

class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since 1970 (wall time).
    virtual double now() const = 0;
    virtual bool isManual() const { return false; }
};

class SystemClock final : public Clock {
  public:
    double now() const override;
};

// Time stands still until advanced. Starts at a fixed, readable moment.
// Workers may read it while the main thread moves it, hence the atomic.
class ManualClock final : public Clock {
  public:
    explicit ManualClock(double start = 1'700'000'000.0) : now_(start) {}
    double now() const override { return now_.load(std::memory_order_acquire); }
    bool isManual() const override { return true; }
    void set(double t) { now_.store(t, std::memory_order_release); }

  private:
    std::atomic<double> now_;
};

// The clock in force (the system clock unless a test installed another).
// A replaced clock stays alive, so a reference taken on another thread never dangles.
Clock& currentClock();
// nullptr restores the system clock.
void installClock(std::shared_ptr<Clock> clock);
// Now, as a date, from the clock in force.
Date now();
// The date that never comes: a timer set to it is paused.
Date distantFuture();

}  // namespace kv
