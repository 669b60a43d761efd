#include "Foundation/InFlightGuard.h"

#include "foundation/Clock.h"
#include "ui/Application.h"
#include "ui/TouchHold.h"
#include "ui/Window.h"

namespace kv {

namespace {

// When the last request a guard sent succeeded, on the clock (main thread).
double lastSuccessAt = -1e18;

}  // namespace

struct InFlightGuard::Ticket::Hold {
    std::weak_ptr<State> state;
    bool ended = false;

    void end(bool ok) {
        if (ended) return;
        ended = true;
        auto s = state.lock();
        if (!s) return;
        s->sending = false;
        s->done = ok;
        if (ok) lastSuccessAt = currentClock().now();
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
    // Re-armed as the answer lands, the screen has just changed under the
    // finger (a title, a row's order, an emptied field): the second tap of a
    // double tap, aimed at what was there before, must not be taken for a
    // new choice until the change has stood in sight.
    const double since = currentClock().now() - lastSuccessAt;
    if (since >= 0 && since < touch_hold::kSettleHold) {
        if (auto window = Application::shared()->keyWindow()) touch_hold::hold(*window, touch_hold::kSettleHold - since);
    }
}

}  // namespace kv
