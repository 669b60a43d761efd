#include "foundation/RunLoop.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>

#include "foundation/ClockSteps.h"
#include "foundation/Log.h"

namespace kv {

namespace {

std::thread::id gMainThread;

// Bind the main loop to the thread that runs static initialisation (the
// process's main thread), before any worker can reach it first.
[[maybe_unused]] RunLoop& gMainAtStartup = RunLoop::main();

// The platform's floor for a timer's period.
constexpr double kMinimumInterval = 0.0001;

std::function<void()> gBeforeMove;
bool gInBeforeMove = false;

// Runs the hook before the manual clock moves; false when there is none (or
// it is running already: what it runs moves no clock).
bool beforeClockMoves() {
    if (!gBeforeMove || gInBeforeMove) return false;
    gInBeforeMove = true;
    const auto hook = gBeforeMove;
    hook();
    gInBeforeMove = false;
    return true;
}

}  // namespace

void clock_steps::setBeforeMove(std::function<void()> hook) {
    gBeforeMove = std::move(hook);
}

// Timers and callbacks taken out under the lock, destroyed after it is released,
// because their destructors may call back into the loop.
struct RunLoop::Dropped {
    std::vector<std::shared_ptr<Timer>> timers;
    std::vector<Timer::Callback> callbacks;
};

RunLoop::RunLoop() {
    gMainThread = std::this_thread::get_id();
}

RunLoop& RunLoop::main() {
    // Never destroyed: workers may post while the process exits.
    static RunLoop* loop = new RunLoop;
    return *loop;
}

bool RunLoop::isMainThread() {
    main();
    return std::this_thread::get_id() == gMainThread;
}

void RunLoop::post(std::function<void()> fn) {
    if (!fn) return;
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(fn));
    }
    wake_.notify_all();
}

// --- Timers ---------------------------------------------------------------

Timer::Timer(double interval, bool repeats, RunLoopMode mode, const void* target, Callback fn)
    : interval_(repeats ? std::max(interval, kMinimumInterval) : std::max(interval, 0.0)),
      repeats_(repeats),
      mode_(mode),
      target_(target),
      fn_(std::move(fn)) {}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Callback fn, RunLoopMode mode) {
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, mode, nullptr, std::move(fn)));
    RunLoop::main().schedule(timer);
    return timer;
}

void RunLoop::schedule(const std::shared_ptr<Timer>& timer) {
    {
        std::lock_guard lock(mutex_);
        timer->id_ = ++nextId_;
        timer->order_ = ++nextOrder_;
        timer->fireDate_ = currentClock().now() + timer->interval_;
        timers_.push_back(timer);
        woken_ = true;
    }
    wake_.notify_all();
}

void RunLoop::invalidateLocked(Timer& timer, Dropped& dropped) {
    if (!timer.valid_) return;
    timer.valid_ = false;
    if (timer.fn_) dropped.callbacks.push_back(std::move(timer.fn_));
    timer.fn_ = nullptr;
    auto it = std::find_if(timers_.begin(), timers_.end(), [&](const auto& t) { return t.get() == &timer; });
    if (it != timers_.end()) {
        dropped.timers.push_back(std::move(*it));
        *it = std::move(timers_.back());
        timers_.pop_back();
    }
}

void Timer::invalidate() {
    RunLoop& loop = RunLoop::main();
    RunLoop::Dropped dropped;
    std::lock_guard lock(loop.mutex_);
    // `dropped` may hold the last reference to this timer; declared before the
    // lock, it dies after the lock is released.
    loop.invalidateLocked(*this, dropped);
}

bool Timer::isValid() const {
    std::lock_guard lock(RunLoop::main().mutex_);
    return valid_;
}

Date Timer::fireDate() const {
    std::lock_guard lock(RunLoop::main().mutex_);
    return Date{fireDate_};
}

void Timer::setFireDate(Date date) {
    RunLoop& loop = RunLoop::main();
    {
        std::lock_guard lock(loop.mutex_);
        if (!valid_) return;
        fireDate_ = date.timeIntervalSince1970;
        order_ = ++loop.nextOrder_;
        ++dateEdits_;
        loop.woken_ = true;
    }
    loop.wake_.notify_all();
}

void Timer::fire() {
    RunLoop::main().fireTimer(shared_from_this(), false);
}

void RunLoop::fireTimer(const std::shared_ptr<Timer>& timer, bool onSchedule) {
    Timer::Callback fn;
    std::uint64_t edits = 0;
    double due = 0;
    {
        std::lock_guard lock(mutex_);
        if (!timer->valid_) return;
        // The callback is moved out while it runs, so an invalidate inside it
        // cannot destroy the function that is executing.
        fn = std::move(timer->fn_);
        timer->fn_ = nullptr;
        edits = timer->dateEdits_;
        due = timer->fireDate_;
    }
    if (fn) fn(*timer);

    Dropped dropped;
    std::lock_guard lock(mutex_);
    if (!timer->valid_) {
        dropped.callbacks.push_back(std::move(fn));
        return;
    }
    timer->fn_ = std::move(fn);
    if (!timer->repeats_) {
        invalidateLocked(*timer, dropped);
        return;
    }
    if (!onSchedule || timer->dateEdits_ != edits) return;
    // Next period counted from the due date, not from when it ran, so ticks do
    // not drift; periods already missed are skipped, not fired in a burst.
    const double interval = timer->interval_;
    const double now = currentClock().now();
    double next = due + interval;
    if (next <= now) {
        next = due + (std::floor((now - due) / interval) + 1) * interval;
        if (next <= now) next += interval;
    }
    timer->fireDate_ = next;
    timer->order_ = ++nextOrder_;
}

std::size_t RunLoop::pendingTimerCount() const {
    std::lock_guard lock(mutex_);
    return timers_.size();
}

// --- Delayed calls ----------------------------------------------------------

RunLoop::CallId RunLoop::performAfter(double delay, std::function<void()> fn, const void* target,
                                      RunLoopMode mode) {
    if (!fn) return 0;
    std::shared_ptr<Timer> call(
        new Timer(delay, false, mode, target, [fn = std::move(fn)](Timer&) { fn(); }));
    schedule(call);
    std::lock_guard lock(mutex_);
    return call->id_;
}

bool RunLoop::cancel(CallId id) {
    if (id == 0) return false;
    Dropped dropped;
    std::lock_guard lock(mutex_);
    auto it = std::find_if(timers_.begin(), timers_.end(), [&](const auto& t) { return t->id_ == id; });
    if (it == timers_.end()) return false;
    invalidateLocked(**it, dropped);
    return true;
}

std::size_t RunLoop::cancelPerforms(const void* target) {
    if (!target) return 0;
    Dropped dropped;
    std::lock_guard lock(mutex_);
    std::vector<Timer*> matches;
    for (const auto& t : timers_) {
        if (t->target_ == target) matches.push_back(t.get());
    }
    for (Timer* t : matches) invalidateLocked(*t, dropped);
    return matches.size();
}

// --- Modes ------------------------------------------------------------------

void RunLoop::setTracking(bool tracking) {
    {
        std::lock_guard lock(mutex_);
        tracking_ = tracking;
        woken_ = true;
    }
    wake_.notify_all();
}

bool RunLoop::isTracking() const {
    std::lock_guard lock(mutex_);
    return tracking_;
}

// --- Turning the loop -------------------------------------------------------

// Clock times are seconds since 1970 in a double, good to about 0.24 µs; steps
// that add up to a duration (two advances of 0.1 s against a 0.2 s timer) can
// fall an ulp short, so anything due within a microsecond counts as due.
constexpr double kDueTolerance = 1e-6;

std::shared_ptr<Timer> RunLoop::nextDueLocked(double upTo) const {
    const Timer* best = nullptr;
    std::shared_ptr<Timer> result;
    for (const auto& t : timers_) {
        if (t->fireDate_ > upTo + kDueTolerance) continue;
        if (tracking_ && t->mode_ == RunLoopMode::Default) continue;
        if (!best || t->fireDate_ < best->fireDate_ ||
            (t->fireDate_ == best->fireDate_ && t->order_ < best->order_)) {
            best = t.get();
            result = t;
        }
    }
    return result;
}

std::size_t RunLoop::drainPosted(std::size_t limit) {
    std::size_t count = 0;
    while (count < limit) {
        std::function<void()> fn;
        {
            std::lock_guard lock(mutex_);
            if (posted_.empty()) break;
            fn = std::move(posted_.front());
            posted_.pop_front();
        }
        fn();
        ++count;
    }
    return count;
}

// Runs posted work and every eligible timer due by `upTo`, earliest first.
// With `moveClock` the manual clock is set to each timer's due time as it fires;
// otherwise `upTo` < 0 means "due by the clock's now", re-read after each item.
std::size_t RunLoop::process(double upTo, bool moveClock, std::size_t limit) {
    std::size_t count = drainPosted(limit);
    auto* manual = moveClock ? dynamic_cast<ManualClock*>(&currentClock()) : nullptr;
    double heldBefore = -1;  // the due time the hook last ran for
    while (count < limit) {
        std::shared_ptr<Timer> timer;
        double due = 0;
        {
            std::lock_guard lock(mutex_);
            timer = nextDueLocked(upTo < 0 ? currentClock().now() : upTo);
            if (timer) due = timer->fireDate_;
        }
        if (!timer) break;
        if (manual && due > manual->now() && due != heldBefore) {
            heldBefore = due;
            // What the hook ran may have scheduled something sooner.
            if (beforeClockMoves()) {
                count += drainPosted(limit - std::min(limit, count));
                continue;
            }
        }
        if (manual && due > manual->now()) manual->set(due);
        fireTimer(timer, true);
        ++count;
        count += drainPosted(limit - std::min(limit, count));
    }
    if (count >= limit) logWarn("run loop: work limit reached; something keeps rescheduling itself");
    return count;
}

std::size_t RunLoop::processReady(std::size_t limit) {
    return process(-1, false, limit);
}

std::size_t RunLoop::runUntilIdle(std::size_t limit) {
    if (!isMainThread()) {
        logError("RunLoop::runUntilIdle called off the main thread");
        return 0;
    }
    return processReady(limit);
}

ManualClock& RunLoop::useManualClock(double start) {
    auto clock = std::make_shared<ManualClock>(start);
    ManualClock& ref = *clock;
    installClock(std::move(clock));
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wake_.notify_all();
    return ref;
}

std::size_t RunLoop::advance(double seconds, std::size_t limit) {
    if (!isMainThread()) {
        logError("RunLoop::advance called off the main thread");
        return 0;
    }
    auto* manual = dynamic_cast<ManualClock*>(&currentClock());
    if (!manual) {
        logError("RunLoop::advance needs a manual clock; running what is ready instead");
        return processReady(limit);
    }
    const double end = manual->now() + std::max(seconds, 0.0);
    std::size_t count = process(end, true, limit);
    if (end > manual->now() && beforeClockMoves())
        count += process(end, true, limit - std::min(limit, count));
    manual->set(std::max(end, manual->now()));
    return count + drainPosted(limit - std::min(limit, count));
}

void RunLoop::waitForWork(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (!posted_.empty() || woken_ || stopRequested_) {
        woken_ = false;
        return;
    }
    Clock& clock = currentClock();
    if (!clock.isManual()) {
        // The system clock moves by itself: wake for the earliest eligible timer.
        double earliest = -1;
        for (const auto& t : timers_) {
            if (tracking_ && t->mode_ == RunLoopMode::Default) continue;
            if (earliest < 0 || t->fireDate_ < earliest) earliest = t->fireDate_;
        }
        if (earliest >= 0) {
            const double wait = std::clamp(earliest - clock.now(), 0.0, 3600.0);
            auto due = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(wait));
            deadline = std::min(deadline, due);
        }
    }
    wake_.wait_until(lock, deadline, [&] { return !posted_.empty() || woken_ || stopRequested_; });
    woken_ = false;
}

void RunLoop::run() {
    if (!isMainThread()) {
        logError("RunLoop::run called off the main thread");
        return;
    }
    for (;;) {
        processReady(kDefaultLimit);
        {
            std::lock_guard lock(mutex_);
            if (stopRequested_) {
                stopRequested_ = false;
                return;
            }
        }
        waitForWork(std::chrono::steady_clock::now() + std::chrono::hours(1));
    }
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, double limitSeconds) {
    if (!isMainThread()) {
        logError("RunLoop::runUntil called off the main thread");
        return false;
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(std::max(limitSeconds, 0.0)));
    for (;;) {
        if (predicate()) return true;
        const std::size_t ran = processReady(kDefaultLimit);
        if (predicate()) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        // The predicate may watch state that a worker changes without posting,
        // so look again after a short nap rather than only on new work.
        if (ran == 0) waitForWork(std::min(deadline, now + std::chrono::milliseconds(2)));
    }
}

void RunLoop::resetForTests() {
    // Destructors of dropped work may post or schedule again; a few rounds settle it.
    for (int round = 0; round < 8; ++round) {
        Dropped dropped;
        std::deque<std::function<void()>> posted;
        {
            std::lock_guard lock(mutex_);
            for (auto& t : timers_) {
                t->valid_ = false;
                if (t->fn_) dropped.callbacks.push_back(std::move(t->fn_));
                t->fn_ = nullptr;
            }
            dropped.timers.swap(timers_);
            posted.swap(posted_);
            tracking_ = false;
            stopRequested_ = false;
            woken_ = false;
            if (dropped.timers.empty() && posted.empty()) break;
        }
    }
    installClock(nullptr);
}

}  // namespace kv
