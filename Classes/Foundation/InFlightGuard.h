// The one guard of a control that sends a request (a done button, a bar
// button, a confirm in an alert, a row's button, a comment bar): a second
// trigger while its request is out does nothing, and after a success nothing
// more is sent from the screen, so a double tap never sends, pays, pops or
// alerts twice, however quickly the answer comes between the taps.
//
//     auto ticket = saveGuard_.begin();
//     if (!ticket) return;             // one is out, or already done
//     record->save(..., [ticket = *ticket](bool ok) {
//         ticket.finish(ok);           // a refusal lets go; a success keeps it
//         ...
//     });
//
// After a failure the guard is let go at once, so the member can try again.
// After a success it stays held for the rest of the screen's life (screens are
// made anew for each visit and the guard goes with its screen when it leaves
// the stack), so a screen that stays a while for its toast or success alert
// cannot send a second time. A screen that is ready to send anew after a
// success (a comment bar that emptied its field, a row whose button changed)
// says so with rearm().
//
// A ticket ends once, whichever of its copies ends it first; later endings do
// nothing. A ticket whose last copy goes without an ending counts as a failure,
// so a refusal that drops its completion never locks the control. Main thread
// only, like the screens that own it. A guard destroyed with its screen leaves
// its tickets harmless.
#pragma once

#include <memory>
#include <optional>

namespace kv {

class InFlightGuard {
    struct State {
        bool sending = false;
        bool done = false;  // a success the screen has not re-armed after
    };

  public:
    class Ticket {
      public:
        // The request was refused or never answered: the member can try again.
        void failed() const;
        // The request did what it was for: the guard stays held.
        void succeeded() const;
        void finish(bool ok) const { ok ? succeeded() : failed(); }
        bool ended() const;

      private:
        friend class InFlightGuard;
        struct Hold;
        explicit Ticket(std::shared_ptr<Hold> hold) : hold_(std::move(hold)) {}
        std::shared_ptr<Hold> hold_;
    };

    InFlightGuard();

    // A ticket holding the guard when it is free; nothing while a request is
    // out or after a success the screen has not re-armed after.
    std::optional<Ticket> begin();
    // A request is out.
    bool pending() const { return state_->sending; }
    // Nothing can begin now: a request is out or one succeeded.
    bool held() const { return state_->sending || state_->done; }
    // The screen is ready to send anew after a success. A request still out
    // keeps the guard.
    void rearm();

  private:
    std::shared_ptr<State> state_;
};

}  // namespace kv
