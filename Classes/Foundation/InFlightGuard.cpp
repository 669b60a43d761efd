/*
 * Copies of a ticket share one Hold, which reaches the guard's state through a weak pointer. The
 * first ending, or the Hold's destruction, writes the outcome into that state, and begin() reads
 * it to decide whether another ticket may go out.
 */
#include "Foundation/InFlightGuard.h"

namespace kv {

struct InFlightGuard::Ticket::Hold {
    std::weak_ptr<State> state;
    bool ended = false;

    void end(bool ok) {
        // Keeps the destructor's failure from overwriting a success reported earlier.
        if (ended) return;
        ended = true;
        auto s = state.lock();
        if (!s) return;
        s->sending = false;
        s->done = ok;
    }
    ~Hold() { end(false); }
};

void InFlightGuard::Ticket::failed() const {
    if (hold_) hold_->end(false);
}

void InFlightGuard::Ticket::succeeded() const {
    if (hold_) hold_->end(true);
}

bool InFlightGuard::Ticket::ended() const {
    return !hold_ || hold_->ended;
}

InFlightGuard::InFlightGuard() : state_(std::make_shared<State>()) {}

std::optional<InFlightGuard::Ticket> InFlightGuard::begin() {
    if (held()) return std::nullopt;
    state_->sending = true;
    auto hold = std::make_shared<Ticket::Hold>();
    hold->state = state_;
    return Ticket(std::move(hold));
}

void InFlightGuard::rearm() {
    if (!state_->done) return;
    state_->done = false;
}

}  // namespace kv
