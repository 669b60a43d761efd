// The guard every sending control uses: one ticket at a time; a failure lets
// go at once, a success keeps the guard until the screen re-arms it; a ticket
// ends once by whichever copy ends it first, or as a failure when the last
// copy goes without an ending.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "Foundation/InFlightGuard.h"

namespace {

using kv::InFlightGuard;

// begin() answers with an optional ticket. A refused call returns an empty one and leaves the
// running ticket untouched, so asking again is harmless to the first request.
TEST(InFlightGuardTest, ASecondTriggerWhileARequestIsOutGetsNothing) {
    InFlightGuard guard;
    auto first = guard.begin();
    ASSERT_TRUE(first);
    EXPECT_TRUE(guard.pending());
    EXPECT_FALSE(guard.begin());
    EXPECT_FALSE(guard.begin());
    EXPECT_FALSE(first->ended());
}

TEST(InFlightGuardTest, AFailureLetsGoASuccessHoldsUntilTheScreenRearms) {
    const struct {
        const char* name;
        // Takes the optional by reference so that an entry can empty it and thereby drop the last
        // copy of the ticket.
        std::function<void(std::optional<InFlightGuard::Ticket>&)> end;
        bool heldAfter;
    } ends[] = {
        {"failed", [](auto& t) { t->failed(); }, false},
        {"finished not ok", [](auto& t) { t->finish(false); }, false},
        {"failed by a copy", [](auto& t) { InFlightGuard::Ticket copy = *t; copy.failed(); }, false},
        {"completion dropped without an ending", [](auto& t) { t.reset(); }, false},
        {"copy kept by a callback, then dropped",
         [](auto& t) {
             // The callback owns a copy, so emptying the optional does not end the ticket yet;
             // clearing the callback destroys the last copy, and that counts as a failure.
             std::function<void()> completion = [ticket = *t] { (void)ticket; };
             t.reset();
             completion = nullptr;
         },
         false},
        {"succeeded", [](auto& t) { t->succeeded(); }, true},
        {"finished ok", [](auto& t) { t->finish(true); }, true},
        {"succeeded, then its copies dropped", [](auto& t) { t->succeeded(); t.reset(); }, true},
        {"succeeded, then a late failure of a copy", [](auto& t) { InFlightGuard::Ticket c = *t; t->succeeded(); c.failed(); }, true},
        {"failed, then a late success of a copy", [](auto& t) { InFlightGuard::Ticket c = *t; t->failed(); c.succeeded(); }, false},
    };
    for (const auto& e : ends) {
        InFlightGuard guard;
        auto ticket = guard.begin();
        ASSERT_TRUE(ticket) << e.name;
        e.end(ticket);
        // Pending and held are separate states: a success ends the request but still blocks new
        // ones.
        EXPECT_FALSE(guard.pending()) << e.name;
        EXPECT_EQ(guard.held(), e.heldAfter) << e.name;
        // Where the guard is free, this call takes a new ticket that is dropped at once, which
        // ends it as a failure and leaves the guard free again for the check after rearm().
        EXPECT_EQ(!guard.begin(), e.heldAfter) << e.name;
        guard.rearm();
        EXPECT_TRUE(guard.begin()) << e.name << ": a re-armed guard sends again";
    }
}

TEST(InFlightGuardTest, RearmingWhileARequestIsOutKeepsIt) {
    InFlightGuard guard;
    auto ticket = guard.begin();
    // Re-arming lifts the hold left by a success, not a running request, so begin() is still
    // refused until the ticket ends.
    guard.rearm();
    EXPECT_TRUE(guard.pending());
    EXPECT_FALSE(guard.begin());
    ticket->failed();
    EXPECT_TRUE(guard.begin());
}

TEST(InFlightGuardTest, ATicketOutlivingItsGuardIsHarmless) {
    for (bool ok : {false, true}) {
        std::optional<InFlightGuard::Ticket> ticket;
        {
            // The guard is destroyed at the end of this block while its ticket lives on. Ending
            // the ticket afterwards must still work and be remembered by the ticket itself.
            InFlightGuard guard;
            ticket = guard.begin();
        }
        ticket->finish(ok);
        EXPECT_TRUE(ticket->ended());
    }
}

}  // namespace
