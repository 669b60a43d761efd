// The one in-flight guard of an action that sends a request (a done button, a
// bar button, a confirm in an alert): while its request is pending, a second
// trigger does nothing, so a double tap never sends, pays or pops twice.
//
//     auto ticket = saveGuard_.begin();
//     if (!ticket) return;             // one is pending: ignore the tap
//     record->save(..., [ticket = *ticket](bool ok) { ticket.release(); ... });
//
// A ticket frees the guard once, whichever of its copies releases first; later
// releases do nothing. A ticket whose last copy goes without a release frees
// the guard too, so a refusal that drops its completion never locks the form.
// Main thread only, like the screens that own it. A guard destroyed with its
// screen leaves its tickets harmless.
#pragma once

#include <memory>
#include <optional>

namespace kv {

class InFlightGuard {
    struct State {
        bool pending = false;
        unsigned generation = 0;
    };

  public:
    class Ticket {
      public:
        // Frees the guard if this ticket still holds it; idempotent.
        void release() const;
        bool released() const;

      private:
        friend class InFlightGuard;
        struct Hold;
        explicit Ticket(std::shared_ptr<Hold> hold) : hold_(std::move(hold)) {}
        std::shared_ptr<Hold> hold_;
    };

    InFlightGuard();

    // A ticket holding the guard when nothing is pending; nothing when one is.
    std::optional<Ticket> begin();
    bool pending() const { return state_->pending; }
    // Frees the guard whatever its tickets do (a screen starting over).
    void reset();

  private:
    std::shared_ptr<State> state_;
};

}  // namespace kv
