#include "foundation/TapRequests.h"

#include <array>
#include <atomic>
#include <mutex>

namespace kv::tap_requests {

namespace {

std::atomic<TapId> lastMade{0};
// Per thread: a request a worker starts was sent by no tap.
thread_local TapId dispatching = 0;
std::mutex answersLock;
// Only the latest taps matter (the window asks about the one before the
// touch coming down): a few recent answers are kept, older ones fall out.
std::array<TapId, 16> answers{};
std::size_t nextSlot = 0;

bool answeredLocked(TapId tap) {
    for (TapId a : answers)
        if (a == tap) return true;
    return false;
}

}  // namespace

TapId next() {
    return ++lastMade;
}

TapId current() {
    return dispatching;
}

Dispatching::Dispatching(TapId tap) : previous_(dispatching) {
    dispatching = tap;
}

Dispatching::~Dispatching() {
    dispatching = previous_;
}

void answered(TapId tap) {
    if (tap == 0) return;
    std::lock_guard lock(answersLock);
    if (answeredLocked(tap)) return;
    answers[nextSlot] = tap;
    nextSlot = (nextSlot + 1) % answers.size();
}

bool wasAnswered(TapId tap) {
    if (tap == 0) return false;
    std::lock_guard lock(answersLock);
    return answeredLocked(tap);
}

}  // namespace kv::tap_requests
