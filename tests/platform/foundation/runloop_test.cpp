/*
 * Puts the main run loop through its edge cases: timers, delayed and posted calls, the dispatch
 * helpers that hop between worker threads and the loop, and the shared-instance registry. The loop
 * is one object shared by its tests, so their fixture resets it around each test and sets a manual
 * clock; callbacks then run on the test's own thread while it turns the loop. Tests with workers
 * use runUntil, because work sent to main cannot run while the test merely waits. Callbacks
 * capture test locals by reference, so nothing left queued may run after its test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Dispatch.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"

namespace {

using kv::RunLoop;
using kv::RunLoopMode;
using kv::Timer;

class RunLoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset returns the loop to the system clock, so it has to come before useManualClock;
        // the other way round the tests would run in real time.
        loop.resetForTests();
        clock = &loop.useManualClock(start);
    }
    void TearDown() override {
        // Workers first, then the loop: a job that is still finishing may post to main, and the
        // loop reset afterwards drops that post.
        kv::dispatch::resetForTests();
        loop.resetForTests();
    }

    double elapsed() const { return clock->now() - start; }
    // Records "name@elapsed" so order and timing read in one comparison.
    std::function<void()> record(std::string name) {
        // std::to_string rounds to six decimals and the cut keeps four characters, so 0.2 reads
        // "0.20" although the clock cannot hold start + 0.2 exactly. From 10 s on only one decimal
        // would be left.
        return [this, name] { events.push_back(name + "@" + std::to_string(elapsed()).substr(0, 4)); };
    }

    const double start = 1'700'000'000.0;
    RunLoop& loop = RunLoop::main();
    kv::ManualClock* clock = nullptr;
    std::vector<std::string> events;
};

TEST_F(RunLoopTest, AdvanceFiresTimersAndCallsInTimeOrderWithPostedWorkBetween) {
    loop.performAfter(0.5, record("callA"));
    auto oneShot = Timer::scheduled(0.2, false, [&](Timer&) {
        record("oneShot")();
        loop.post(record("postedByOneShot"));
    });
    loop.performAfter(0.2, record("callB"));  // same instant as oneShot, scheduled later: runs after it
    auto ticker = Timer::scheduled(0.3, true, [&](Timer&) { record("tick")(); });
    loop.post(record("posted"));

    // Posted work is drained before the clock moves and again between callbacks due at the same
    // instant, so postedByOneShot gets ahead of callB. The ticker's next date after 0.9 is 1.2,
    // past the window.
    loop.advance(1.0);

    const std::vector<std::string> expected = {"posted@0.00", "oneShot@0.20", "postedByOneShot@0.20",
                                               "callB@0.20",  "tick@0.30",    "callA@0.50",
                                               "tick@0.60",   "tick@0.90"};
    EXPECT_EQ(events, expected);
    EXPECT_DOUBLE_EQ(elapsed(), 1.0);
    EXPECT_FALSE(oneShot->isValid());
    EXPECT_TRUE(ticker->isValid());
    EXPECT_EQ(loop.pendingTimerCount(), 1u);  // only the ticker is left
}

TEST_F(RunLoopTest, WorkAddedByCallbacksFiresWhenItFallsInsideTheWindow) {
    auto outer = Timer::scheduled(1.0, false, [&](Timer&) {
        record("outer")();
        // The returned handle is dropped; the loop's own reference keeps the timer alive until it
        // fires. The delay counts from 1.0, when the outer timer fires, which gives 1.5.
        Timer::scheduled(0.5, false, [&](Timer&) { record("inner")(); });
        loop.performAfter(0.25, record("innerCall"));
        loop.performAfter(5.0, record("tooLate"));
    });

    loop.advance(2.0);

    EXPECT_EQ(events, (std::vector<std::string>{"outer@1.00", "innerCall@1.25", "inner@1.50"}));
    // What remains is the delayed call tooLate, so this count covers performAfter calls as well as
    // timers. It is due at 1.0 + 5.0, exactly the end of the next window, which must be included.
    EXPECT_EQ(loop.pendingTimerCount(), 1u);
    loop.advance(4.0);
    EXPECT_EQ(events.back(), "tooLate@6.00");
}

TEST_F(RunLoopTest, NinetyTickCountdownTicksOncePerSecondAndStopsItself) {
    int remaining = 90;
    std::vector<double> tickTimes;
    auto countdown = Timer::scheduled(1.0, true, [&](Timer& t) {
        tickTimes.push_back(elapsed());
        if (--remaining == 0) t.invalidate();
    });

    // 89 whole seconds have passed, so one tick is left, and the next half second just reaches it.
    loop.advance(89.5);
    EXPECT_EQ(remaining, 1);
    loop.advance(0.5);
    EXPECT_EQ(remaining, 0);
    ASSERT_EQ(tickTimes.size(), 90u);
    // Each tick on its own second: rescheduling counts from the due date, so nothing drifts.
    for (std::size_t i = 0; i < tickTimes.size(); ++i) EXPECT_DOUBLE_EQ(tickTimes[i], double(i + 1));
    EXPECT_FALSE(countdown->isValid());
    loop.advance(10);
    EXPECT_EQ(tickTimes.size(), 90u);
}

TEST_F(RunLoopTest, InvalidateStopsTheTimerAndReleasesItsCallback) {
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<Timer> weakTimer;
    {
        auto timer = Timer::scheduled(1.0, true, [captured](Timer&) { ++*captured; });
        weakTimer = timer;
    }
    // The loop keeps a scheduled timer alive although nobody else holds it.
    loop.advance(2.0);
    EXPECT_EQ(*captured, 2);
    ASSERT_FALSE(weakTimer.expired());

    // lock() returns a temporary owner that keeps the timer alive through invalidate() and dies at
    // the end of the statement. The weak pointer can only be expired on the next line if the loop
    // has let go too.
    weakTimer.lock()->invalidate();
    EXPECT_TRUE(weakTimer.expired());
    EXPECT_EQ(captured.use_count(), 1);  // the callback and its captures are gone
    loop.advance(5.0);
    EXPECT_EQ(*captured, 2);
}

TEST_F(RunLoopTest, DistantFuturePausesAndANewFireDateResumes) {
    int ticks = 0;
    auto timer = Timer::scheduled(1.0, true, [&](Timer&) { ++ticks; });
    timer->setFireDate(kv::distantFuture());
    loop.advance(100);
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(timer->isValid());

    // Resume half a second from now; the period then counts from there.
    timer->setFireDate(kv::now().addingSeconds(0.5));
    // kv::now() follows the manual clock, which stood at start + 100 when the date was set. The
    // tick therefore comes at 100.5 and the next is due at 101.5.
    loop.advance(0.5);
    EXPECT_EQ(ticks, 1);
    EXPECT_DOUBLE_EQ(timer->fireDate().timeIntervalSince1970, clock->now() + 1.0);

    // A fire date of now fires on the next turn, without moving the clock.
    timer->setFireDate(kv::now());
    EXPECT_EQ(loop.runUntilIdle(), 1u);
    EXPECT_EQ(ticks, 2);
}

TEST_F(RunLoopTest, FireNowKeepsARepeatingScheduleAndEndsAOneShot) {
    int repeats = 0;
    int once = 0;
    auto repeating = Timer::scheduled(10.0, true, [&](Timer&) { ++repeats; });
    auto oneShot = Timer::scheduled(10.0, false, [&](Timer&) { ++once; });
    // Saved before firing by hand, to prove that fire() leaves the schedule alone: the timer still
    // ticks at 10 s, which makes two in all.
    const kv::Date due = repeating->fireDate();

    repeating->fire();
    oneShot->fire();
    EXPECT_EQ(repeats, 1);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeating->fireDate(), due);
    EXPECT_FALSE(oneShot->isValid());
    EXPECT_EQ(oneShot->timeInterval(), 0);
    EXPECT_EQ(repeating->timeInterval(), 10.0);

    loop.advance(10.0);
    EXPECT_EQ(repeats, 2);
    EXPECT_EQ(once, 1);
}

TEST_F(RunLoopTest, CallbackMayChangeItsOwnFireDate) {
    int ticks = 0;
    auto timer = Timer::scheduled(1.0, true, [&](Timer& t) {
        ++ticks;
        // The loop must not overwrite this date when the callback returns; with the plain period
        // ten ticks would fit into the window.
        t.setFireDate(kv::now().addingSeconds(5.0));  // back off: this wins over the period
    });
    loop.advance(10.0);
    EXPECT_EQ(ticks, 2);  // at 1 and 6
    EXPECT_DOUBLE_EQ(timer->fireDate().timeIntervalSince1970, start + 11.0);
}

TEST_F(RunLoopTest, CancelByIdAndByTarget) {
    // Only the addresses of these two matter: they are tags that group calls for cancelPerforms.
    int screenA = 0;
    int screenB = 0;
    auto a1 = loop.performAfter(0.5, record("a1"), &screenA);
    loop.performAfter(1.0, record("a2"), &screenA);
    loop.performAfter(1.5, record("b1"), &screenB);
    auto plain = loop.performAfter(0.2, record("plain"));

    EXPECT_TRUE(loop.cancel(plain));
    EXPECT_FALSE(loop.cancel(plain));  // already cancelled
    EXPECT_EQ(loop.cancelPerforms(&screenA), 2u);
    EXPECT_FALSE(loop.cancel(a1));
    EXPECT_EQ(loop.cancelPerforms(nullptr), 0u);

    loop.advance(2.0);
    EXPECT_EQ(events, std::vector<std::string>{"b1@1.50"});
    EXPECT_FALSE(loop.cancel(0));
}

TEST_F(RunLoopTest, ACallCancelledByAnEarlierOneAtTheSameInstantDoesNotRun) {
    RunLoop::CallId second = 0;
    loop.performAfter(1.0, [&] { loop.cancel(second); });
    second = loop.performAfter(1.0, record("second"));
    // Both calls are due at 1.0 and run in scheduling order. The loop has to look at what is still
    // pending before each one; a list of due calls copied up front would run the second anyway.
    loop.advance(1.0);
    EXPECT_TRUE(events.empty());
}

TEST_F(RunLoopTest, TrackingHoldsDefaultModeTimersAndSkipsMissedPeriods) {
    int defaultTicks = 0;
    int commonTicks = 0;
    int delayed = 0;
    auto plain = Timer::scheduled(1.0, true, [&](Timer&) { ++defaultTicks; });
    auto common = Timer::scheduled(
        1.0, true, [&](Timer&) { ++commonTicks; }, RunLoopMode::Common);
    loop.performAfter(2.0, [&] { ++delayed; });

    // Tracking holds back default-mode work, including a performAfter call given no mode, while
    // common-mode timers keep ticking.
    loop.setTracking(true);
    loop.advance(5.5);
    EXPECT_EQ(defaultTicks, 0);
    EXPECT_EQ(delayed, 0);
    EXPECT_EQ(commonTicks, 5);

    // Dragging ends: the held timer fires once (missed periods are skipped), the call runs.
    loop.setTracking(false);
    // The clock stands at 5.5 and the held timer was due at 1.0. After its single tick the next
    // date is 6.0, the next point on its original one-second grid, not 5.5 + 1.0.
    loop.runUntilIdle();
    EXPECT_EQ(defaultTicks, 1);
    EXPECT_EQ(delayed, 1);
    EXPECT_DOUBLE_EQ(plain->fireDate().timeIntervalSince1970, start + 6.0);

    loop.advance(0.5);
    EXPECT_EQ(defaultTicks, 2);
    EXPECT_EQ(commonTicks, 6);
}

TEST_F(RunLoopTest, ClockJumpFiresARepeatingTimerOnceAndRealigns) {
    int ticks = 0;
    auto timer = Timer::scheduled(2.0, true, [&](Timer&) { ++ticks; });
    clock->set(start + 9.0);  // jumps over four periods at once
    // The dates 2, 4, 6 and 8 have all passed but give one tick; the next grid date after 9 is 10.
    loop.runUntilIdle();
    EXPECT_EQ(ticks, 1);
    EXPECT_DOUBLE_EQ(timer->fireDate().timeIntervalSince1970, start + 10.0);
}

TEST_F(RunLoopTest, PostedWorkRunsLaterInOrderAndRunUntilIdleIsBounded) {
    loop.post(record("a"));
    loop.post([&] {
        record("b")();
        loop.post(record("d"));  // posted from inside: runs after what was queued before
    });
    loop.post(record("c"));
    EXPECT_TRUE(events.empty());  // never inline
    EXPECT_EQ(loop.runUntilIdle(), 4u);
    EXPECT_EQ(events, (std::vector<std::string>{"a@0.00", "b@0.00", "c@0.00", "d@0.00"}));

    // Work that keeps reposting itself cannot spin forever.
    std::function<void()> again = [&] { loop.post(again); };
    loop.post(again);
    // Each run queues another copy, so one is still waiting when the limit is reached. It refers
    // to a local of this test, so the reset in TearDown has to drop it without running it.
    EXPECT_EQ(loop.runUntilIdle(50), 50u);
}

TEST_F(RunLoopTest, RunUntilWaitsForAWorkerAndGivesUpAtItsLimit) {
    std::atomic<bool> delivered = false;
    std::thread worker([&] { loop.post([&] { delivered = true; }); });
    EXPECT_TRUE(loop.runUntil([&] { return delivered.load(); }, 30));
    worker.join();

    const auto before = std::chrono::steady_clock::now();
    // The condition never holds, so only the limit can end this wait. The 5 s ceiling below is far
    // above 0.02 s to leave room for a slow machine.
    EXPECT_FALSE(loop.runUntil([] { return false; }, 0.02));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
}

TEST_F(RunLoopTest, SystemClockTimersFireInRealTimeAndStopEndsRun) {
    loop.resetForTests();  // back on the system clock
    bool fired = false;
    auto timer = Timer::scheduled(0.005, false, [&](Timer&) { fired = true; });
    EXPECT_TRUE(loop.runUntil([&] { return fired; }, 30));

    // stop() goes through the queue instead of being called from the worker, so it takes effect
    // inside run(). If the worker is quicker than this thread, the post waits for the first turn.
    std::thread worker([&] { loop.post([&] { loop.stop(); }); });
    loop.run();  // returns once the worker's post stops it
    worker.join();
}

TEST_F(RunLoopTest, ResetDropsEverything) {
    int ran = 0;
    loop.post([&] { ++ran; });
    loop.performAfter(1.0, [&] { ++ran; });
    auto timer = Timer::scheduled(1.0, true, [&](Timer&) { ++ran; });
    loop.setTracking(true);

    loop.resetForTests();
    EXPECT_FALSE(timer->isValid());
    EXPECT_FALSE(loop.isTracking());
    EXPECT_FALSE(kv::currentClock().isManual());
    EXPECT_EQ(loop.pendingTimerCount(), 0u);
    loop.useManualClock();
    loop.advance(5.0);
    EXPECT_EQ(ran, 0);
}

// --- Queues -----------------------------------------------------------------

using DispatchTest = RunLoopTest;

TEST_F(DispatchTest, GlobalWorkHopsBackToMain) {
    std::thread::id workerThread;
    bool backOnMain = false;
    kv::dispatch::global([&] {
        workerThread = std::this_thread::get_id();
        // backOnMain can be a plain bool because it is written and read on the main thread only.
        // workerThread is written before this hop is posted and read after it has run.
        kv::dispatch::main([&] { backOnMain = RunLoop::isMainThread(); });
    });
    ASSERT_TRUE(loop.runUntil([&] { return backOnMain; }, 30));
    EXPECT_NE(workerThread, std::this_thread::get_id());
    EXPECT_TRUE(RunLoop::isMainThread());
}

TEST_F(DispatchTest, MainSyncRunsOnMainAndWaits) {
    int value = 0;
    std::atomic<bool> workerDone = false;
    std::atomic<bool> ranOnMain = false;
    kv::dispatch::global([&] {
        // Blocks the worker until the main loop has run the closure, so the test thread must keep
        // turning the loop. The worker reads value only after the call returns, which is why a
        // plain int is enough.
        bool ok = kv::dispatch::mainSync([&] {
            ranOnMain = RunLoop::isMainThread();
            value = 42;
        });
        // mainSync returned, so the main-thread work is complete.
        if (ok && value == 42) workerDone = true;
    });
    ASSERT_TRUE(loop.runUntil([&] { return workerDone.load(); }, 30));
    EXPECT_TRUE(ranOnMain);

    // Called on main it runs inline.
    EXPECT_TRUE(kv::dispatch::mainSync([&] { value = 7; }));
    // Queueing and waiting on main would block the very thread that has to run the work, hence the
    // inline path.
    EXPECT_EQ(value, 7);
}

TEST_F(DispatchTest, MainSyncDroppedByResetReleasesTheWorker) {
    std::atomic<bool> started = false;
    std::atomic<int> result = -1;
    bool ran = false;
    kv::dispatch::global([&] {
        started = true;
        result = kv::dispatch::mainSync([&] { ran = true; }) ? 1 : 0;
    });
    while (!started) std::this_thread::yield();
    kv::dispatch::resetForTests();  // the main loop never turns: the worker must still be let go
    // started is set before mainSync is entered, so the reset may come just before that call or
    // during its wait; both must give 0. Reading the result at once, while it could still be -1,
    // relies on the reset waiting for the worker.
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(ran);
}

TEST_F(DispatchTest, JoinedResultsArriveInRequestOrderOnMain) {
    // The first job finishes last, so completion order differs from request order.
    std::mutex mutex;
    std::condition_variable cv;
    bool lastDone = false;
    std::vector<std::function<std::string()>> jobs = {
        [&] {
            std::unique_lock lock(mutex);
            // The limit keeps the test from hanging if the third job cannot start while this one
            // occupies a worker.
            cv.wait_for(lock, std::chrono::seconds(10), [&] { return lastDone; });
            return std::string("first");
        },
        [] { return std::string("second"); },
        [&] {
            std::lock_guard lock(mutex);
            lastDone = true;
            cv.notify_all();
            return std::string("third");
        },
    };
    int calls = 0;
    std::vector<std::string> results;
    bool onMain = false;
    kv::dispatch::globalJoin<std::string>(std::move(jobs), [&](std::vector<std::string> r) {
        ++calls;
        onMain = RunLoop::isMainThread();
        results = std::move(r);
    });
    ASSERT_TRUE(loop.runUntil([&] { return calls > 0; }, 30));
    // Another drain gives a wrongly repeated completion the chance to show up in calls.
    loop.runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(results, (std::vector<std::string>{"first", "second", "third"}));

    // No jobs still completes, once, on a later turn.
    int emptyCalls = 0;
    // Adding 1 plus the size makes the total 1 only for a single call with an empty vector.
    kv::dispatch::globalJoin<int>({},
                                  [&](std::vector<int> r) { emptyCalls += 1 + static_cast<int>(r.size()); });
    EXPECT_EQ(emptyCalls, 0);
    loop.runUntilIdle();
    EXPECT_EQ(emptyCalls, 1);
}

TEST_F(DispatchTest, WorkQueuedAtResetIsDroppedSafely) {
    std::atomic<int> ranOnWorker = 0;
    int ranOnMain = 0;
    for (int i = 0; i < 200; ++i) {
        kv::dispatch::global([&] {
            ++ranOnWorker;
            kv::dispatch::main([&] { ++ranOnMain; });
        });
    }
    kv::dispatch::resetForTests();
    loop.resetForTests();
    // How many of the 200 jobs ran before the reset varies from run to run, so the count is only
    // compared with itself later.
    const int workerCount = ranOnWorker.load();
    loop.useManualClock();
    EXPECT_EQ(loop.runUntilIdle(), 0u);
    EXPECT_EQ(ranOnMain, 0);
    EXPECT_EQ(ranOnWorker.load(), workerCount);  // nothing left running after the reset
}

// --- Shared instances ---------------------------------------------------------

struct Counter {
    static inline int made = 0;
    // Set only while a test runs; null otherwise, so an instance destroyed later does not write
    // into a vector that is gone.
    static inline std::vector<std::string>* destroyed = nullptr;
    explicit Counter(std::string n = "counter") : name(std::move(n)) { ++made; }
    ~Counter() {
        if (destroyed) destroyed->push_back(name);
    }
    std::string name;
    int value = 0;
};
struct OtherCounter : Counter {
    OtherCounter() : Counter("other") {}
};

class SingletonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kv::resetAllSingletons();
        Counter::made = 0;
        Counter::destroyed = &destroyed;
    }
    void TearDown() override {
        // Instances are destroyed while the log is still attached and alive; only then is the
        // pointer cleared.
        kv::resetAllSingletons();
        Counter::destroyed = nullptr;
    }
    std::vector<std::string> destroyed;
};

TEST_F(SingletonTest, ResetGivesAFreshInstanceAndHoldersKeepTheOld) {
    auto first = kv::SharedInstance<Counter>::get();
    first->value = 5;
    EXPECT_EQ(kv::SharedInstance<Counter>::get(), first);

    kv::SharedInstance<Counter>::reset();
    EXPECT_FALSE(kv::SharedInstance<Counter>::exists());
    auto second = kv::SharedInstance<Counter>::get();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->value, 0);
    EXPECT_EQ(first->value, 5);
    EXPECT_EQ(Counter::made, 2);
}

TEST_F(SingletonTest, ResetAllReachesEveryInstanceNewestFirst) {
    // The returned pointer is not kept, so the registry holds the last reference and the reset
    // below destroys the object at once, as the log expects.
    kv::SharedInstance<Counter>::get([] { return std::make_shared<Counter>("made by factory"); });
    kv::SharedInstance<OtherCounter>::get();
    kv::resetAllSingletons();
    EXPECT_EQ(destroyed, (std::vector<std::string>{"other", "made by factory"}));
    EXPECT_FALSE(kv::SharedInstance<Counter>::exists());
    EXPECT_FALSE(kv::SharedInstance<OtherCounter>::exists());
}

TEST_F(SingletonTest, ConcurrentFirstUseMakesOneInstance) {
    std::atomic<bool> go = false;
    std::vector<std::thread> threads;
    std::vector<std::shared_ptr<Counter>> got(8);
    for (std::size_t i = 0; i < got.size(); ++i) {
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            // Each thread writes its own element of a vector already at full size, so no lock is
            // needed; the joins come before the reads.
            got[i] = kv::SharedInstance<Counter>::get();
        });
    }
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(Counter::made, 1);
    for (const auto& g : got) EXPECT_EQ(g, got[0]);
}

}  // namespace

namespace {

TEST_F(RunLoopTest, StepsThatAddUpToTheDelayFireIt) {
    // 0.1 + 0.1 lands an ulp short of 0.2 at this clock's magnitude.
    const double steps[][2] = {{0.1, 2}, {0.05, 4}, {0.01, 20}, {1.0 / 3, 3}};
    // Doubles are 2^-22 s apart at this clock value. A third of a second rounds to 1398101 such
    // steps, and three of them make 4194303, one short of a full second, yet the call has to count
    // as due.
    for (const auto& [step, count] : steps) {
        SCOPED_TRACE(step);
        bool fired = false;
        loop.performAfter(step * count, [&] { fired = true; });
        for (int i = 0; i < count; ++i) loop.advance(step);
        EXPECT_TRUE(fired);
    }
}

}  // namespace
