#include "foundation/Clock.h"

#include <chrono>
#include <mutex>
#include <vector>

namespace kv {

namespace {

struct ClockState {
    std::mutex mutex;
    std::atomic<Clock*> current{nullptr};
    // Every clock ever installed; references handed out stay valid for the process.
    std::vector<std::shared_ptr<Clock>> kept;
};

// Never destroyed: workers may read the clock while the process exits.
ClockState& state() {
    static ClockState* s = [] {
        auto* st = new ClockState;
        auto system = std::make_shared<SystemClock>();
        st->current.store(system.get());
        st->kept.push_back(std::move(system));
        return st;
    }();
    return *s;
}

}  // namespace

double SystemClock::now() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

Clock& currentClock() {
    return *state().current.load(std::memory_order_acquire);
}

void installClock(std::shared_ptr<Clock> clock) {
    ClockState& s = state();
    std::lock_guard lock(s.mutex);
    if (!clock) {
        s.current.store(s.kept.front().get(), std::memory_order_release);
        return;
    }
    Clock* raw = clock.get();
    bool known = false;
    for (const auto& c : s.kept) known = known || c.get() == raw;
    if (!known) s.kept.push_back(std::move(clock));
    s.current.store(raw, std::memory_order_release);
}

Date now() {
    return Date{currentClock().now()};
}

// The platform's distant future: the first moment of the year 4001.
Date distantFuture() {
    return Date{64'092'211'200.0};
}

}  // namespace kv
