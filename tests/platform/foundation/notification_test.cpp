/*
 * Registers handlers with a notification centre, posts to it, and checks who was called and in
 * what order. It covers the ways a registration can end: by token, by observer, by the owner's
 * death, by an ObserverSet's destructor, and from inside a running post. Handlers mostly report
 * through the fixture's `calls` list, which the tests compare with the expected sequence. Most
 * tests use the fixture's own centre, while the last one goes through the shared default centre.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "foundation/Singleton.h"

namespace {

using kv::Notification;
using kv::NotificationCenter;

class NotificationTest : public ::testing::Test {
  protected:
    // The fixture holds the sole lasting reference, so a test can destroy the centre early by
    // resetting this pointer.
    std::shared_ptr<NotificationCenter> center = std::make_shared<NotificationCenter>();
    std::vector<std::string> calls;
    // Builds a handler that appends who and name, such as "A1:One". It captures the fixture, so it
    // must not run after the test has ended.
    NotificationCenter::Handler record(std::string who) {
        return [this, who](const Notification& n) { calls.push_back(who + ":" + n.name); };
    }
    // Only the addresses of these are used, as observer and sender identities; their values play
    // no part.
    int observerA = 0, observerB = 0, senderX = 0, senderY = 0;
};

TEST_F(NotificationTest, SenderFilterAndNameSelectObservers) {
    struct Case {
        const char* what;
        std::string observed;
        const void* filter;
        std::string posted;
        const void* object;
        bool called;
    };
    const Case cases[] = {
        {"any sender", "Refresh", nullptr, "Refresh", &senderX, true},
        {"any sender, nil object", "Refresh", nullptr, "Refresh", nullptr, true},
        {"matching sender", "Refresh", &senderX, "Refresh", &senderX, true},
        {"other sender", "Refresh", &senderX, "Refresh", &senderY, false},
        {"filter but nil object", "Refresh", &senderX, "Refresh", nullptr, false},
        {"other name", "Refresh", nullptr, "Reload", &senderX, false},
        {"every name", "", nullptr, "Reload", nullptr, true},
    };
    for (const Case& c : cases) {
        // A new centre per case keeps observers of earlier cases from answering this post.
        auto fresh = std::make_shared<NotificationCenter>();
        bool called = false;
        fresh->addObserver(
            &observerA, c.observed, [&](const Notification&) { called = true; }, c.filter);
        fresh->post(c.posted, c.object);
        EXPECT_EQ(called, c.called) << c.what;
    }
}

TEST_F(NotificationTest, DeliversObjectAndUserInfoToObserversInOrderAdded) {
    Notification got;
    center->addObserver(&observerA, "LoginSuccess", record("first"));
    center->addObserver(&observerB, "LoginSuccess", [&](const Notification& n) {
        calls.push_back("second:" + n.name);
        got = n;
    });
    center->post("LoginSuccess", &senderX, kv::Value::dictionary({{"uid", 12}}));
    EXPECT_EQ(calls, (std::vector<std::string>{"first:LoginSuccess", "second:LoginSuccess"}));
    EXPECT_EQ(got.object, &senderX);
    EXPECT_EQ(got.userInfo["uid"].intValue(), 12);
}

TEST_F(NotificationTest, RemovalByTokenObserverAndName) {
    auto token = center->addObserver(&observerA, "One", record("A1"));
    center->addObserver(&observerA, "Two", record("A2"));
    center->addObserver(&observerB, "One", record("B1"));
    center->addObserver(&observerB, "Two", record("B2"));

    // The token takes away A1 alone, and the next line takes away B2 alone, which leaves A2 and
    // B1.
    center->removeObserver(token);
    center->removeObserver(&observerB, "Two");
    center->post("One");
    center->post("Two");
    EXPECT_EQ(calls, (std::vector<std::string>{"B1:One", "A2:Two"}));

    calls.clear();
    center->removeObserver(&observerA);
    center->post("One");
    center->post("Two");
    EXPECT_EQ(calls, std::vector<std::string>{"B1:One"});
    EXPECT_EQ(center->observerCount(), 1u);
}

TEST_F(NotificationTest, DestroyedWeakObserverIsNeverCalled) {
    struct Screen {
        int reloads = 0;
    };
    auto screen = std::make_shared<Screen>();
    // Given a shared_ptr, the centre keeps no owning reference, as the expired check below proves.
    // The handler gets the object as a parameter; capturing the pointer instead would keep the
    // screen alive.
    center->addObserver(screen, "Reload", [](Screen& s, const Notification&) { ++s.reloads; });
    center->post("Reload");
    EXPECT_EQ(screen->reloads, 1);

    std::weak_ptr<Screen> weak = screen;
    screen.reset();
    ASSERT_TRUE(weak.expired());
    center->post("Reload");  // would touch freed memory if it were called (ASan)
    // The dead owner's registration no longer counts after the post.
    EXPECT_EQ(center->observerCount(), 0u);

    // An owner destroyed by an earlier observer of the same post is skipped too.
    auto victim = std::make_shared<Screen>();
    // Added first, so it runs first and frees the owner of the next handler in the middle of the
    // post.
    center->addObserver(&observerA, "Close", [&](const Notification&) { victim.reset(); });
    center->addObserver(victim, "Close", [](Screen& s, const Notification&) { ++s.reloads; });
    center->post("Close");
    EXPECT_FALSE(victim);
}

TEST_F(NotificationTest, ObserversRemovedOrAddedDuringAPost) {
    // Declared ahead of the first handler, which captures it by reference, and filled in before
    // the post reads it.
    kv::ObserverToken second = 0;
    center->addObserver(&observerA, "Tick", [&](const Notification& n) {
        calls.push_back("first:" + n.name);
        center->removeObserver(second);                           // later in this same post: must not run
        center->addObserver(&observerA, "Tick", record("late"));  // from the next post on
    });
    second = center->addObserver(&observerB, "Tick", record("second"));
    center->addObserver(&observerB, "Tick", [&](const Notification&) {
        calls.push_back("self-removing");
        center->removeObserver(&observerB);  // removes itself while running
    });

    center->post("Tick");
    EXPECT_EQ(calls, (std::vector<std::string>{"first:Tick", "self-removing"}));
    calls.clear();
    center->removeObserver(&observerA, "");  // empty name: all of A's names
    // B removed itself during the first post, and both of A's handlers, the original and "late",
    // have just been removed.
    center->post("Tick");
    EXPECT_TRUE(calls.empty());
}

TEST_F(NotificationTest, ObserverSetRemovesItsRegistrationsWhenDestroyed) {
    struct Screen {
        explicit Screen(NotificationCenter& c, std::vector<std::string>& log) {
            observers.observe(c, "Refresh", [&log](const Notification&) { log.push_back("screen"); });
        }
        // Passing `this` makes the screen's address the observer identity. The member is
        // initialised before the constructor body runs, so observe can be called there.
        kv::ObserverSet observers{this};
    };
    // An earlier observer closes the first screen during the post: its handler must not run.
    std::unique_ptr<Screen> screen;
    center->addObserver(&observerA, "Refresh", [&](const Notification&) { screen.reset(); });
    screen = std::make_unique<Screen>(*center, calls);
    auto later = std::make_unique<Screen>(*center, calls);
    EXPECT_EQ(center->observerCount("Refresh"), 3u);

    center->post("Refresh");
    EXPECT_FALSE(screen);
    EXPECT_EQ(calls, std::vector<std::string>{"screen"});  // only `later` was called
    // Three registrations less the closed screen's one leaves observerA's and that of `later`.
    EXPECT_EQ(center->observerCount("Refresh"), 2u);

    // The screen's own identity is on its registrations, so it can also remove them itself.
    center->removeObserver(later.get(), "Refresh");
    EXPECT_EQ(center->observerCount("Refresh"), 1u);
    // The set's registration is already gone, so destroying it must not take another observer's
    // with it.
    later.reset();
    EXPECT_EQ(center->observerCount("Refresh"), 1u);  // just observerA's
}

TEST_F(NotificationTest, ObserverSetOutlivingItsCentreIsHarmless) {
    auto set = std::make_unique<kv::ObserverSet>();
    set->observe(*center, "X", record("x"));
    center.reset();
    set.reset();  // the centre is gone; nothing to remove, nothing to crash
    SUCCEED();
}

TEST_F(NotificationTest, DefaultCenterIsFreshAfterSingletonReset) {
    auto& before = NotificationCenter::defaultCenter();
    before.addObserver(&observerA, "Logout", record("old"));
    kv::resetAllSingletons();
    // The centre is fetched again because `before` must not be used once the singletons are reset.
    auto& after = NotificationCenter::defaultCenter();
    after.post("Logout");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(after.observerCount(), 0u);
}

}  // namespace
