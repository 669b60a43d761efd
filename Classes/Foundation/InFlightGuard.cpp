#include "Foundation/InFlightGuard.h"

namespace kv {

struct InFlightGuard::Ticket::Hold {
    std::weak_ptr<State> state;
    unsigned generation = 0;
    bool released = false;

    void release() {
        if (released) return;
        released = true;
        // A reset guard may already be held by a newer ticket: leave that one be.
        if (auto s = state.lock(); s && s->generation == generation) s->pending = false;
    }
    ~Hold() { release(); }
};

void InFlightGuard::Ticket::release() const {
    if (hold_) hold_->release();
}

bool InFlightGuard::Ticket::released() const {
    return !hold_ || hold_->released;
}

InFlightGuard::InFlightGuard() : state_(std::make_shared<State>()) {}

std::optional<InFlightGuard::Ticket> InFlightGuard::begin() {
    if (state_->pending) return std::nullopt;
    state_->pending = true;
    auto hold = std::make_shared<Ticket::Hold>();
    hold->state = state_;
    hold->generation = ++state_->generation;
    return Ticket(std::move(hold));
}

void InFlightGuard::reset() {
    state_->pending = false;
    ++state_->generation;
}

}  // namespace kv
