// Gesture recognisers through a real window: touches are hit-tested, reach the
// recognisers first, and the views get theirs as the recognisers decide. All
// timing is on the manual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "ui/Button.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/SwipeGestureRecognizer.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"

namespace kv {
namespace {

// Records the raw touches a view receives.
class TouchLog : public View {
  public:
    using View::View;
    // Holds one entry per callback, not per touch, so the log also shows how touches were grouped.
    std::vector<std::string> events;
    void touchesBegan(const std::vector<Touch>& t, const Event&) override { add("began", t); }
    void touchesMoved(const std::vector<Touch>& t, const Event&) override { add("moved", t); }
    void touchesEnded(const std::vector<Touch>& t, const Event&) override { add("ended", t); }
    void touchesCancelled(const std::vector<Touch>& t, const Event&) override { add("cancelled", t); }

  private:
    // Two touches delivered in one call read as "beganx2"; a single touch gets no suffix.
    void add(const char* what, const std::vector<Touch>& t) {
        std::string s = what;
        if (t.size() > 1) s += "x" + std::to_string(t.size());
        events.push_back(s);
    }
};

// Turns a state into the word used in the expected logs. The last return is reached only by a
// value outside the listed states.
std::string stateName(GestureState s) {
    switch (s) {
        case GestureState::Possible:
            return "possible";
        case GestureState::Began:
            return "began";
        case GestureState::Changed:
            return "changed";
        case GestureState::Ended:
            return "ended";
        case GestureState::Cancelled:
            return "cancelled";
        case GestureState::Failed:
            return "failed";
    }
    return "?";
}

// Gives each test a visible window with one logging view of 320 by 568 points, to which the
// recognisers are attached. Touches go in through the window's sendEvent, so hit-testing and the
// order between recognisers and views are exercised too.
class GestureTest : public testing::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
        target = std::make_shared<TouchLog>(Rect{0, 0, 320, 568});
        window->addSubview(target);
    }

    double now() const { return currentClock().now(); }

    // One finger (id) at a window point, now.
    void touch(std::uint64_t id, TouchPhase phase, Point p) {
        Touch t;
        t.id = id;
        t.phase = phase;
        t.locationInWindow = p;
        // The stamp comes from the same clock that the run loop advances, so the speed a
        // recogniser measures follows from the steps a test makes.
        t.timestamp = now();
        window->sendEvent({t});
    }
    // The id ties the phases of one finger together: a test with two fingers must pass the same id
    // to down, move and up.
    void down(Point p, std::uint64_t id = 1) { touch(id, TouchPhase::Began, p); }
    void move(Point p, std::uint64_t id = 1) { touch(id, TouchPhase::Moved, p); }
    void up(Point p, std::uint64_t id = 1) { touch(id, TouchPhase::Ended, p); }
    // No time passes between the two phases, so the lift comes at the very instant of the touch.
    void tap(Point p) {
        down(p);
        up(p);
    }
    // Moves from `from` by `step` per frame of 1/60 s, `frames` times (the finger stays down).
    Point drag(Point from, Point step, int frames) {
        Point p = from;
        for (int i = 0; i < frames; ++i) {
            // Time moves before the finger does, so the first move is already one frame after the
            // touch went down. Advancing the run loop also fires timers that fall due meanwhile.
            RunLoop::main().advance(1.0 / 60);
            p = {p.x + step.x, p.y + step.y};
            move(p);
        }
        // The caller needs this last point to lift the finger, or to go on dragging, without a
        // jump.
        return p;
    }

    template <class G>
    std::shared_ptr<G> attach(View& view, std::vector<std::string>* log, const std::string& name) {
        // The handler writes "name:state" at the moment of the call, because the state is back at
        // possible once the sequence is over. It keeps a bare pointer to the log, which must
        // therefore outlive the recogniser.
        auto g = std::make_shared<G>(
            [log, name](GestureRecognizer& r) { log->push_back(name + ":" + stateName(r.state())); });
        view.addGestureRecognizer(g);
        return g;
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<TouchLog> target;
    // Recognisers in one test share this log, so it shows the order between them and not just what
    // each one did.
    std::vector<std::string> log;
};

// --- Touch delivery -----------------------------------------------------------------------------------

TEST_F(GestureTest, TouchesReachTheHitViewAndNotACoveredOne) {
    // The cover is added after the target and so lies above it on the left half: x = 50 hits the
    // cover, x = 250 the target.
    auto cover = std::make_shared<TouchLog>(Rect{0, 0, 160, 568});
    window->addSubview(cover);
    tap({50, 50});
    tap({250, 50});
    EXPECT_EQ(cover->events, (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(target->events, (std::vector<std::string>{"began", "ended"}));

    // A hidden cover takes no touches: the view below gets them.
    cover->setHidden(true);
    tap({50, 50});
    // Two events from the earlier tap on the right half, plus the two that now pass the hidden
    // cover.
    EXPECT_EQ(target->events.size(), 4u);
    EXPECT_TRUE(window->isTouchIdle());
}

// The view is chosen once, when the touch begins. A finger that slides onto another view keeps
// reporting to the first one, and the view now under it hears nothing.
TEST_F(GestureTest, MovesAndEndsFollowTheViewTheTouchBeganIn) {
    auto left = std::make_shared<TouchLog>(Rect{0, 0, 160, 568});
    window->addSubview(left);
    down({50, 50});
    move({250, 50});  // now over `target`
    up({250, 50});
    EXPECT_EQ(left->events, (std::vector<std::string>{"began", "moved", "ended"}));
    EXPECT_TRUE(target->events.empty());
}

TEST_F(GestureTest, TwoFingersArriveTogether) {
    auto tap2 = attach<TapGestureRecognizer>(*target, &log, "tap2");
    tap2->setNumberOfTouchesRequired(2);
    // The phase is not set, so the first event relies on a new touch starting in the began phase.
    // Both fingers travel in one event, which the touch helper cannot do.
    Touch a, b;
    a.id = 1;
    a.locationInWindow = {100, 100};
    b.id = 2;
    b.locationInWindow = {140, 100};
    window->sendEvent({a, b});
    a.phase = b.phase = TouchPhase::Ended;
    window->sendEvent({a, b});
    EXPECT_EQ(log, (std::vector<std::string>{"tap2:ended"}));
    // Recognised: the view's touches were cancelled, not ended.
    EXPECT_EQ(target->events, (std::vector<std::string>{"beganx2", "cancelledx2"}));
}

// --- Pan
// ------------------------------------------------------------------------------------------------------

TEST_F(GestureTest, PanBeginsPastTheHysteresisAndReportsTranslationAndVelocity) {
    // The pan starts somewhere above 9 and at or below 12 points of movement. Until then the view
    // receives its touches as if no recogniser were there.
    auto pan = attach<PanGestureRecognizer>(*target, &log, "pan");
    down({100, 100});
    drag({100, 100}, {3, 0}, 3);  // 9 points: not yet
    EXPECT_EQ(pan->state(), GestureState::Possible);
    EXPECT_EQ(target->events, (std::vector<std::string>{"began", "moved", "moved", "moved"}));

    Point p = drag({109, 100}, {3, 0}, 1);  // 12 points: begins
    EXPECT_EQ(pan->state(), GestureState::Began);
    // The translation counts from where the finger went down, not from where the pan began, so the
    // points spent on the hysteresis are included.
    EXPECT_EQ(pan->translationInView(target.get()).x, 12);
    // Recognising cancelled the view's touch.
    EXPECT_EQ(target->events.back(), "cancelled");

    p = drag(p, {5, 0}, 20);  // 300 points per second
    // The 12 points so far plus 20 steps of 5 make 112, and 5 points in 1/60 s make 300 points per
    // second. A null view asks for window coordinates.
    EXPECT_DOUBLE_EQ(pan->translationInView(nullptr).x, 112);
    EXPECT_NEAR(pan->velocityInView(target.get()).x, 300, 0.01);
    EXPECT_NEAR(pan->velocityInView(target.get()).y, 0, 1e-6);
    EXPECT_EQ(pan->locationInView(target.get()).x, p.x);

    up(p);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "pan:began");
    EXPECT_EQ(log.back(), "pan:ended");
    // Each of the 20 moves after the beginning reports one change; the move that began the pan is
    // logged as began alone.
    EXPECT_EQ(std::count(log.begin(), log.end(), "pan:changed"), 20);
    // After the sequence it is ready for the next.
    EXPECT_EQ(pan->state(), GestureState::Possible);
    EXPECT_EQ(target->events.size(), 5u);  // no ended after the cancel
}

// The expected speed is the step times 60, for example (4, 3) per frame gives (240, 180). In the
// last case the finger stands still for 0.2 s before lifting, and the earlier speed no longer
// counts.
TEST_F(GestureTest, PanVelocityAtTheLiftReadsTheLastMovesAndRestingKillsIt) {
    struct Case {
        const char* name;
        Point step;         // per 1/60 s
        double restBefore;  // seconds the finger rests before lifting
        Point velocity;     // at Ended
    };
    const Case cases[] = {
        {"fast right", {10, 0}, 0, {600, 0}},
        {"slow up", {0, -1}, 0, {0, -60}},
        {"diagonal", {4, 3}, 0, {240, 180}},
        {"rests first", {10, 0}, 0.2, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pan = std::make_shared<PanGestureRecognizer>();
        // No case expects -1, so an ended callback that does not come cannot pass for a velocity
        // of zero.
        Point atEnd{-1, -1};
        // The velocity is read inside the callback, while the state is still ended, and not after
        // the lift, when the pan has already been reset.
        pan->addTarget([&](GestureRecognizer& g) {
            if (g.state() == GestureState::Ended)
                atEnd = static_cast<PanGestureRecognizer&>(g).velocityInView(nullptr);
        });
        target->addGestureRecognizer(pan);
        down({160, 300});
        Point p = drag({160, 300}, c.step, 30);
        RunLoop::main().advance(c.restBefore);
        up(p);
        // The clock's seconds since 1970 carry about 0.2 microseconds of rounding.
        EXPECT_NEAR(atEnd.x, c.velocity.x, 0.01);
        EXPECT_NEAR(atEnd.y, c.velocity.y, 0.01);
        // The pan is taken off again so that the next case's touches are not contested by an old
        // one.
        target->removeGestureRecognizer(pan.get());
    }
}

TEST_F(GestureTest, PanTranslationFollowsTheViewsTransformAndSetTranslation) {
    auto scaled = std::make_shared<View>(Rect{0, 0, 100, 100});
    scaled->setTransform(AffineTransform::scale(2, 2));
    window->addSubview(scaled);
    auto pan = std::make_shared<PanGestureRecognizer>();
    scaled->addGestureRecognizer(pan);
    // The scale works around the centre, so this point is the same in the window before and after
    // it, and it is sure to hit the view.
    Point start = scaled->center();
    down(start);
    Point p = drag(start, {6, 0}, 10);  // 60 window points
    EXPECT_DOUBLE_EQ(pan->translationInView(nullptr).x, 60);
    EXPECT_DOUBLE_EQ(pan->translationInView(scaled.get()).x, 30);  // half in the doubled view

    // Setting the translation to zero makes the count start afresh from the current point: five
    // steps of 2 give 10 in the window and 5 in the doubled view.
    pan->setTranslation({0, 0}, scaled.get());
    p = drag(p, {2, 0}, 5);
    EXPECT_DOUBLE_EQ(pan->translationInView(nullptr).x, 10);
    EXPECT_DOUBLE_EQ(pan->translationInView(scaled.get()).x, 5);
    up(p);
}

TEST_F(GestureTest, PanFailsWithoutMovementAndIgnoresFingersBeyondTheMaximum) {
    auto pan = attach<PanGestureRecognizer>(*target, &log, "pan");
    pan->setMaximumNumberOfTouches(1);
    // A touch that lifts without moving makes the pan fail. Failing calls no handler, so the log
    // stays empty and the view gets its normal end.
    tap({50, 50});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(target->events, (std::vector<std::string>{"began", "ended"}));

    down({100, 100}, 1);
    // If this finger counted, the centroid would go from 150 to 165 and the translation below
    // would read 15 instead of 30.
    down({200, 200}, 2);  // ignored by the pan
    move({130, 100}, 1);
    EXPECT_DOUBLE_EQ(pan->translationInView(nullptr).x, 30);  // the centroid of one finger
    up({130, 100}, 1);
    // The pan ended with the first finger; the lift of the ignored one adds nothing after it.
    up({200, 200}, 2);
    EXPECT_EQ(log.back(), "pan:ended");
}

TEST_F(GestureTest, DisablingAPanMidwayCancelsIt) {
    auto pan = attach<PanGestureRecognizer>(*target, &log, "pan");
    down({100, 100});
    Point p = drag({100, 100}, {20, 0}, 2);
    // The cancel is reported from within this call, without waiting for another touch or for the
    // clock.
    pan->setEnabled(false);
    EXPECT_EQ(log.back(), "pan:cancelled");
    // The finger is still down, but the rest of this touch must not bring the pan back or leave
    // the window waiting for it.
    drag(p, {20, 0}, 2);
    up(p);
    EXPECT_EQ(log.back(), "pan:cancelled");
    EXPECT_TRUE(window->isTouchIdle());

    // Switched off and on again while idle, it works as before.
    pan->setEnabled(true);
    pan->setEnabled(false);
    pan->setEnabled(true);
    down({100, 100});
    drag({100, 100}, {20, 0}, 2);
    up({140, 100});
    EXPECT_EQ(log.back(), "pan:ended");
}

// --- Tap against pan, require-to-fail --------------------------------------------------------------------

TEST_F(GestureTest, TapAndPanOnOneViewDecideByMovement) {
    struct Case {
        const char* name;
        double moveBy;
        std::vector<std::string> want;
    };
    // The distance is covered in two steps. Twice 2 points stays within what the tap allows and
    // below what the pan needs; with twice 20 the first step begins the pan and the second is its
    // one change.
    const Case cases[] = {
        {"still", 0, {"tap:ended"}},
        {"jitter", 4, {"tap:ended"}},
        {"drag", 40, {"pan:began", "pan:changed", "pan:ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        RunLoop::main().advance(1);  // each case a touch of its own, not a double tap
        auto tapG = attach<TapGestureRecognizer>(*target, &log, "tap");
        auto pan = attach<PanGestureRecognizer>(*target, &log, "pan");
        down({100, 100});
        Point p{100, 100};
        if (c.moveBy > 0) p = drag(p, {c.moveBy / 2, 0}, 2);
        up(p);
        EXPECT_EQ(log, c.want);
        target->removeGestureRecognizer(tapG.get());
        target->removeGestureRecognizer(pan.get());
    }
}

// The single tap depends on the double tap's failure, so it is reported late, when the wait for a
// second tap runs out on the clock and not at the lift.
TEST_F(GestureTest, SingleTapWaitsForTheDoubleTapToFailOnTheClock) {
    struct Case {
        const char* name;
        std::vector<double> tapsAt;  // seconds after the first tap's lift
        double settle;               // seconds advanced after the last tap
        std::vector<std::string> want;
    };
    // The wait ends between 0.34 and 0.36 s after a lift. Taps 0.5 s apart therefore count as two
    // singles. Of three quick taps the first two make the double, and the third starts a new count
    // that ends as a single.
    const Case cases[] = {
        {"one tap, just before the window closes", {0}, 0.34, {}},
        {"one tap, the window closed", {0}, 0.36, {"single:ended"}},
        {"two quick taps", {0, 0.2}, 1.0, {"double:ended"}},
        {"two slow taps", {0, 0.5}, 1.0, {"single:ended", "single:ended"}},
        {"three quick taps", {0, 0.2, 0.4}, 1.0, {"double:ended", "single:ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        auto single = attach<TapGestureRecognizer>(*target, &log, "single");
        auto dbl = attach<TapGestureRecognizer>(*target, &log, "double");
        dbl->setNumberOfTapsRequired(2);
        single->requireGestureRecognizerToFail(dbl);
        double at = 0;
        for (double t : c.tapsAt) {
            // The times are counted from the first tap, so the clock is advanced by the difference
            // to the previous one: 0, 0.2, 0.4 means two steps of 0.2.
            RunLoop::main().advance(t - at);
            at = t;
            tap({100, 100});
        }
        RunLoop::main().advance(c.settle);
        EXPECT_EQ(log, c.want);
        // In the 0.34 s case the double tap is still undecided, so the window may not be idle yet
        // and is not asked.
        if (c.settle > 0.35) {
            EXPECT_TRUE(window->isTouchIdle());
        }
        target->removeGestureRecognizer(single.get());
        target->removeGestureRecognizer(dbl.get());
        // A pause keeps the next case's first tap from being taken as a follow-up to this case's
        // last one.
        RunLoop::main().advance(1);
    }
}

TEST_F(GestureTest, TheViewsEndIsHeldWhileADoubleTapMayStillComeThenCancelled) {
    auto dbl = attach<TapGestureRecognizer>(*target, &log, "double");
    dbl->setNumberOfTapsRequired(2);
    tap({100, 100});
    // delaysTouchesEnded: the end waits while the double tap is possible.
    EXPECT_EQ(target->events, (std::vector<std::string>{"began"}));
    RunLoop::main().advance(0.2);
    tap({100, 100});
    EXPECT_EQ(log, (std::vector<std::string>{"double:ended"}));
    // The first touch's end was held back and is not delivered: once the double tap is recognised,
    // both touches are cancelled together in a single call.
    EXPECT_EQ(target->events, (std::vector<std::string>{"began", "began", "cancelledx2"}));

    // A lone tap: the double tap fails on the clock and the held end arrives.
    target->events.clear();
    tap({100, 100});
    RunLoop::main().advance(0.4);
    EXPECT_EQ(target->events, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(GestureTest, DelaysTouchesBeganHoldsTheBeginUntilTheRecogniserFails) {
    auto pan = attach<PanGestureRecognizer>(*target, &log, "pan");
    // Without this setting the view hears the begin at once and is cancelled later. With it, the
    // view hears nothing while the pan is undecided.
    pan->setDelaysTouchesBegan(true);
    down({100, 100});
    EXPECT_TRUE(target->events.empty());
    up({100, 100});  // the pan fails: the held touches arrive in order
    EXPECT_EQ(target->events, (std::vector<std::string>{"began", "ended"}));

    target->events.clear();
    down({100, 100});
    // The steps add up to 30 points, well past the pan's threshold, so the held begin is dropped
    // instead of being delivered.
    drag({100, 100}, {10, 0}, 3);
    up({130, 100});
    EXPECT_TRUE(target->events.empty());  // the pan took the touch before the view ever saw it
}

// By default a recognised tap cancels the view's touch. With that turned off, one touch yields
// both the tap and a normal end in the view.
TEST_F(GestureTest, CancelsTouchesInViewOffLetsTheViewFinish) {
    auto tapG = attach<TapGestureRecognizer>(*target, &log, "tap");
    tapG->setCancelsTouchesInView(false);
    tap({10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"tap:ended"}));
    EXPECT_EQ(target->events, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(GestureTest, AButtonWinsOverASingleTapAboveIt) {
    auto button = std::make_shared<Button>(Rect{100, 100, 80, 40});
    int pressed = 0;
    button->addTarget([&](Control&) { ++pressed; }, ControlEvents::TouchUpInside);
    target->addSubview(button);
    attach<TapGestureRecognizer>(*target, &log, "tap");
    // This is the middle of the button. The tap recogniser sits on the button's superview, so it
    // could claim the touch as well, yet it gives way to the control.
    tap({140, 120});
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(log.empty());
    tap({20, 20});  // beside the button the tap recognises
    EXPECT_EQ(log, (std::vector<std::string>{"tap:ended"}));

    // A pan above the button takes a drag away from it.
    auto pan = attach<PanGestureRecognizer>(*target, &log, "pan");
    down({140, 120});
    // The pan is not held back as the tap is: once the finger has moved far enough it takes over,
    // and the count of presses stays at 1.
    drag({140, 120}, {0, 10}, 3);
    up({140, 150});
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(log.back(), "pan:ended");
}

// --- Long press
// ---------------------------------------------------------------------------------------------

TEST_F(GestureTest, LongPressBeginsAtItsMinimumDurationOnTheClock) {
    struct Case {
        double duration;
        double held;
        bool begins;
    };
    // The pairs lie close to the limit: 0.39 s is too short for 0.4 while exactly 0.4 is enough,
    // so the minimum itself counts. The last case runs on the recogniser's own default.
    const Case cases[] = {
        {0.4, 0.39, false}, {0.4, 0.4, true}, {1.0, 0.99, false}, {1.0, 1.2, true}, {0.5, 0.6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.duration << " held " << c.held);
        log.clear();
        RunLoop::main().advance(1);  // each case a touch of its own, not a double tap
        auto lp = attach<LongPressGestureRecognizer>(*target, &log, "press");
        // A duration of 0.5 is not set, so that case checks the default, and not just the setter.
        if (c.duration != 0.5) lp->setMinimumPressDuration(c.duration);
        down({100, 100});
        RunLoop::main().advance(c.held);
        // Looked at while the finger is still down: the press has to begin from the clock, not
        // from the lift.
        EXPECT_EQ(!log.empty(), c.begins);
        up({100, 100});
        std::vector<std::string> want;
        if (c.begins) want = {"press:began", "press:ended"};
        EXPECT_EQ(log, want);
        target->removeGestureRecognizer(lp.get());
    }
}

TEST_F(GestureTest, LongPressFailsWhenTheFingerWandersAndReportsMovesOnceBegun) {
    auto lp = attach<LongPressGestureRecognizer>(*target, &log, "press");
    down({100, 100});
    move({100, 115});  // beyond the 10 point allowance
    RunLoop::main().advance(1);
    up({100, 115});
    EXPECT_TRUE(log.empty());

    down({100, 100});
    // Five points are within the allowance, so the press survives and begins after 0.5 s.
    move({105, 100});
    RunLoop::main().advance(0.5);
    // Once begun, the press no longer fails through movement: these 45 points, far beyond the
    // allowance, are reported as a change.
    move({150, 100});
    up({150, 100});
    EXPECT_EQ(log, (std::vector<std::string>{"press:began", "press:changed", "press:ended"}));
    // The last location can still be read after the press has ended.
    EXPECT_EQ(lp->locationInView(target.get()).x, 150);
}

TEST_F(GestureTest, LongPressPreventsATapOnTheSameView) {
    attach<LongPressGestureRecognizer>(*target, &log, "press");
    attach<TapGestureRecognizer>(*target, &log, "tap");
    down({100, 100});
    // Longer than the default 0.5 s, so the press begins first and the lift no longer counts as a
    // tap. In the quick tap below, the press has not begun and the tap is free to recognise.
    RunLoop::main().advance(0.6);
    up({100, 100});
    EXPECT_EQ(log, (std::vector<std::string>{"press:began", "press:ended"}));
    log.clear();
    tap({100, 100});
    EXPECT_EQ(log, (std::vector<std::string>{"tap:ended"}));
}

// --- Delegate
// ---------------------------------------------------------------------------------------------------

struct ScriptedDelegate : GestureRecognizerDelegate {
    // Fixed answers for the three questions a recogniser asks. The defaults allow touches and
    // beginning but refuse simultaneous recognition.
    bool receive = true;
    bool begin = true;
    bool together = false;
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return begin; }
    bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override { return together; }
    bool shouldReceiveTouch(GestureRecognizer&, const Touch&) override { return receive; }
};

TEST_F(GestureTest, TheDelegateGatesTouchesBeginningAndSimultaneity) {
    struct Case {
        const char* name;
        bool receive, begin, together;
        std::vector<std::string> want;
    };
    // The inner view lies within the target, so both pans see the same finger and one normally
    // shuts out the other. If the inner one gets no touches or may not begin, the outer one takes
    // over.
    const Case cases[] = {
        {"plain: the pan on the view wins over the outer pan",
         true,
         true,
         false,
         {"inner:began", "inner:ended"}},
        {"no touches for the inner one", false, true, false, {"outer:began", "outer:ended"}},
        {"inner may not begin", true, false, false, {"outer:began", "outer:ended"}},
        {"together", true, true, true, {"inner:began", "outer:began", "inner:ended", "outer:ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        auto inner = std::make_shared<View>(Rect{50, 50, 200, 200});
        target->addSubview(inner);
        ScriptedDelegate d;
        d.receive = c.receive;
        d.begin = c.begin;
        d.together = c.together;
        auto innerPan = attach<PanGestureRecognizer>(*inner, &log, "inner");
        // Only the inner pan has a delegate, so its yes alone is enough to let the two run
        // together.
        innerPan->setDelegate(&d);
        attach<PanGestureRecognizer>(*target, &log, "outer");
        down({100, 100});
        // One move of 30 points crosses the threshold at once, so the logs contain a beginning and
        // an end but no change.
        move({130, 100});
        up({130, 100});
        EXPECT_EQ(log, c.want);
        inner->removeFromSuperview();
        // The loop runs over a copy of the list, because removing a recogniser changes the view's
        // own list while it is being walked.
        for (const auto& g : std::vector(target->gestureRecognizers()))
            target->removeGestureRecognizer(g.get());
    }
}

// --- Swipe
// --------------------------------------------------------------------------------------------------------

TEST_F(GestureTest, SwipeRecognisesQuickStraightMovesInItsDirections) {
    struct Case {
        const char* name;
        SwipeDirection allowed;
        Point step;  // per 1/60 s, 6 frames
        bool recognised;
    };
    // Six steps take 0.1 s. The left case covers 60 points, the slanted one goes 60 across but
    // also 48 down, and the slow one gets just 6 points far. Directions can be combined, and one
    // point of sideways drift per step does not spoil a downward swipe.
    const Case cases[] = {
        {"left", SwipeDirection::Left, {-10, 0}, true},
        {"right only, moving left", SwipeDirection::Right, {-10, 0}, false},
        {"up or down, moving down", SwipeDirection::Up | SwipeDirection::Down, {1, 10}, true},
        {"too slanted", SwipeDirection::Right, {10, 8}, false},
        {"too slow", SwipeDirection::Right, {1, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        auto swipe = attach<SwipeGestureRecognizer>(*target, &log, "swipe");
        swipe->setDirection(c.allowed);
        down({160, 300});
        Point p = drag({160, 300}, c.step, 6);
        up(p);
        // A case passes on whether the swipe reported anything by the time the finger has lifted;
        // its state is not compared.
        EXPECT_EQ(!log.empty(), c.recognised);
        target->removeGestureRecognizer(swipe.get());
    }
}

}  // namespace
}  // namespace kv
