// The in-flight guard every sending action uses: one ticket at a time, freed
// once by whichever copy releases first, or when the last copy goes unreleased
// (a refusal that drops its completion), and never freeing a newer ticket.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "Foundation/InFlightGuard.h"

namespace {

using kv::InFlightGuard;

TEST(InFlightGuardTest, ASecondTriggerWhilePendingGetsNothing) {
    InFlightGuard guard;
    auto first = guard.begin();
    ASSERT_TRUE(first);
    EXPECT_TRUE(guard.pending());
    EXPECT_FALSE(guard.begin());
    EXPECT_FALSE(guard.begin());

    first->release();
    EXPECT_FALSE(guard.pending());
    EXPECT_TRUE(first->released());
    auto second = guard.begin();
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->released());
}

TEST(InFlightGuardTest, FreedOnceWhicheverWayTheRequestEnds) {
    const struct {
        const char* name;
        std::function<void(std::optional<InFlightGuard::Ticket>&)> end;
    } ends[] = {
        {"released by a copy", [](auto& t) { InFlightGuard::Ticket copy = *t; copy.release(); }},
        {"released twice", [](auto& t) { t->release(); t->release(); }},
        {"completion dropped unreleased", [](auto& t) { t.reset(); }},
        {"copy kept by a callback, then dropped",
         [](auto& t) {
             std::function<void()> completion = [ticket = *t] { (void)ticket; };
             t.reset();
             completion = nullptr;
         }},
    };
    for (const auto& e : ends) {
        InFlightGuard guard;
        auto ticket = guard.begin();
        ASSERT_TRUE(ticket) << e.name;
        e.end(ticket);
        EXPECT_FALSE(guard.pending()) << e.name;
        EXPECT_TRUE(guard.begin()) << e.name;
    }
}

TEST(InFlightGuardTest, AStaleTicketNeverFreesANewerOne) {
    InFlightGuard guard;
    auto stale = guard.begin();
    guard.reset();  // the screen started over
    auto fresh = guard.begin();
    ASSERT_TRUE(fresh);
    stale->release();
    EXPECT_TRUE(guard.pending());
    EXPECT_FALSE(guard.begin());
    fresh->release();
    EXPECT_FALSE(guard.pending());
}

TEST(InFlightGuardTest, ATicketOutlivingItsGuardIsHarmless) {
    std::optional<InFlightGuard::Ticket> ticket;
    {
        InFlightGuard guard;
        ticket = guard.begin();
    }
    ticket->release();
    EXPECT_TRUE(ticket->released());
}

}  // namespace
