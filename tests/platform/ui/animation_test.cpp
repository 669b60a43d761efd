// View and layer animations on the manual clock: model values change at once,
// presentations move, completions run when the clock passes the end and not
// before, interrupted ones report unfinished exactly once.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "../../support/TestEnvironment.h"
#include "UiTestSupport.h"
#include "foundation/RunLoop.h"
#include "ui/Animation.h"
#include "ui/Renderer.h"
#include "ui/Window.h"

namespace kv {
namespace {

// Steps a manual clock through view, layer and transaction animations and compares what is drawn
// with the model values. The shown helpers read a layer's presentation and fall back to its model,
// so the same call works before, during and after an animation. Completions append their finished
// flag to a vector, which gives both the result and the number of reports. advance moves time,
// while runTurn lets reports through that are due without waiting for an end time. Many tests stop
// a millisecond short of the end and then cross it, to pin down the exact moment.
class AnimationTest : public testing::UiTest {
  protected:
    static void advance(double s) { RunLoop::main().advance(s); }

    // The value drawn now for a layer: its presentation, else the model.
    static double shownOpacity(const Layer& l) {
        // Two fallbacks: the layer may have no presentation at all, or one that leaves opacity
        // unset because another property is moving.
        auto p = Layer::presentationOf(l);
        return p && p->opacity ? *p->opacity : l.opacity();
    }
    static Point shownPosition(const Layer& l) {
        auto p = Layer::presentationOf(l);
        return p && p->position ? *p->position : l.position();
    }
    static AffineTransform shownTransform(const Layer& l) {
        auto p = Layer::presentationOf(l);
        return p && p->transform ? *p->transform : l.affineTransform();
    }

    // Records each completion (finished flag) in order.
    AnimationCompletion record(std::vector<bool>* into) {
        // The pointer is copied into the callback, so the vector must outlive the animation. Tests
        // that let the view die first keep the vector outside its scope.
        return [into](bool finished) { into->push_back(finished); };
    }
};

// The end is delay plus duration: the delayed row finishes at 0.5 + 0.25 = 0.75 s.
TEST_F(AnimationTest, CompletionRunsWhenTheClockPassesTheEndAndNotBefore) {
    struct Case {
        const char* name;
        double duration, delay;
        double endsAt;
    };
    const Case cases[] = {
        {"plain", 0.3, 0, 0.3},
        {"delayed", 0.25, 0.5, 0.75},
        {"long", 2.0, 0, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = std::make_shared<View>(Rect{0, 0, 10, 10});
        std::vector<bool> done;
        View::animate(
            c.duration, c.delay, AnimationOptions::CurveLinear, [&] { v->setAlpha(0); }, record(&done));
        EXPECT_EQ(v->alpha(), 0);  // the model changes at once
        // One millisecond short of the end nothing may be reported; the next step lands on the end
        // itself.
        advance(c.endsAt - 0.001);
        EXPECT_TRUE(done.empty());
        advance(0.001);
        EXPECT_EQ(done, std::vector<bool>{true});
        EXPECT_EQ(Animations::runningCount(), 0u);
        advance(10);
        EXPECT_EQ(done.size(), 1u);  // exactly once
    }
}

TEST_F(AnimationTest, ThePresentationMovesAlongTheCurveWhileTheModelIsAlreadyThere) {
    auto v = std::make_shared<View>(Rect{0, 0, 10, 10});
    // The view starts with alpha 1 and its centre at x 5, so opacity runs from 1 to 0.2 and x from
    // 5 to 105, beginning after the half-second delay.
    View::animate(1.0, 0.5, AnimationOptions::CurveLinear, [&] {
        v->setAlpha(0.2);
        v->setCenter({105, 5});
    });
    // During the delay the old values show.
    advance(0.25);
    EXPECT_DOUBLE_EQ(shownOpacity(*v->layer()), 1.0);
    // The clock is now at 1.0 s, half way through the movement: opacity 1 - 0.8 / 2 = 0.6 and x 5
    // + 100 / 2 = 55. The model still reads 0.2.
    advance(0.25 + 0.5);
    EXPECT_NEAR(shownOpacity(*v->layer()), 0.6, 1e-3);
    EXPECT_NEAR(shownPosition(*v->layer()).x, 55, 1e-3);
    EXPECT_DOUBLE_EQ(v->alpha(), 0.2);
    advance(0.5);
    // At 1.5 s the animation has ended and the presentation is gone, so drawing falls back to the
    // model.
    EXPECT_FALSE(Layer::presentationOf(*v->layer()));
}

TEST_F(AnimationTest, AnEmptyOrZeroLengthAnimationCompletesOnTheNextTurn) {
    auto v = std::make_shared<View>(Rect{0, 0, 10, 10});
    std::vector<bool> done;
    // The block changes nothing, so there is no animation to carry the completion. It still
    // reports true after one turn and does not wait out the 0.3 s.
    View::animate(
        0.3, [] {}, record(&done));
    // A zero duration applies the change at once but still defers the completion, so callers can
    // rely on it not running inside the call.
    View::animate(
        0, [&] { v->setAlpha(0.5); }, record(&done));
    EXPECT_TRUE(done.empty());  // never inside the call
    runTurn();
    EXPECT_EQ(done, (std::vector<bool>{true, true}));
    EXPECT_EQ(v->alpha(), 0.5);
}

// The replaced animation reports false, and the new one runs its own full second. The option
// decides just where the new one starts.
TEST_F(AnimationTest, ANewAnimationOfTheSamePropertyInterruptsTheOld) {
    struct Case {
        AnimationOptions options;
        double startsFrom;  // the x shown right after the second animation starts
    };
    // First: x from 0 to 100 over 1 s, linear; at 0.5 s a second one heads to 0.
    const Case cases[] = {
        {AnimationOptions::CurveLinear, 100},  // from the old model value
        {AnimationOptions::CurveLinear | AnimationOptions::BeginFromCurrentState, 50},  // from what is shown
    };
    for (const Case& c : cases) {
        // x -5 with width 10 puts the centre at 0. After half a second the layer shows 50 while
        // the model already holds 100, which tells the two starting points apart.
        auto v = std::make_shared<View>(Rect{-5, 0, 10, 10});
        std::vector<bool> first, second;
        View::animate(
            1.0, 0, AnimationOptions::CurveLinear,
            [&] {
                v->setCenter({100, 5});
            },
            record(&first));
        advance(0.5);
        View::animate(
            1.0, 0, c.options,
            [&] {
                v->setCenter({0, 5});
            },
            record(&second));
        // Read before time moves, so this is the second animation's first value: 100 from the
        // model, or 50 when it begins from the current state.
        EXPECT_NEAR(shownPosition(*v->layer()).x, c.startsFrom, 1e-3);
        EXPECT_TRUE(first.empty());  // reported on a later turn, not inside the call
        runTurn();
        EXPECT_EQ(first, std::vector<bool>{false});
        advance(0.999);
        EXPECT_TRUE(second.empty());
        advance(0.001);
        EXPECT_EQ(second, std::vector<bool>{true});
        // Checked again after the second has finished, so the interrupted one has not been
        // reported twice.
        EXPECT_EQ(first.size(), 1u);
    }
}

TEST_F(AnimationTest, OneCompletionForSeveralViewsAndUnfinishedWhenOneIsRemoved) {
    auto a = std::make_shared<View>(Rect{0, 0, 10, 10});
    auto b = std::make_shared<View>(Rect{0, 0, 10, 10});
    std::vector<bool> done;
    View::animate(
        0.4,
        [&] {
            a->setAlpha(0);
            b->setFrame({50, 50, 20, 20});
            b->setBackgroundColor(Color::red());
        },
        record(&done));
    // Setting the frame counts twice because it changes both the centre and the size; together
    // with a's alpha and b's colour that makes 4.
    EXPECT_EQ(Animations::runningCount(), 4u);  // alpha, position, bounds, colour
    advance(0.2);
    // Cuts three of the four short. The shared completion still waits for the last one and then
    // reports false, because not everything ran to its end.
    b->layer()->removeAllAnimations();
    runTurn();
    EXPECT_TRUE(done.empty());  // a's animation still runs
    advance(0.2);
    EXPECT_EQ(done, std::vector<bool>{false});
}

// The braces destroy the view's owner while its animation is running. The block's reference to v
// is no danger, since animate has already run the block by then.
TEST_F(AnimationTest, ALayerThatGoesAwayEndsItsAnimationUnfinishedOnALaterTurn) {
    std::vector<bool> done;
    {
        auto v = std::make_shared<View>(Rect{0, 0, 10, 10});
        View::animate(
            1.0, [&] { v->setAlpha(0); }, record(&done));
    }
    EXPECT_TRUE(done.empty());
    runTurn();
    EXPECT_EQ(done, std::vector<bool>{false});
    // Passing the original end time must not bring a second report.
    advance(2);
    EXPECT_EQ(done.size(), 1u);
}

TEST_F(AnimationTest, SpringsSettleOnTheTargetAtTheEndAndOvershootWhenLightlyDamped) {
    auto v = std::make_shared<View>(Rect{-5, 0, 10, 10});
    std::vector<bool> done;
    // The third argument is the damping: 0.3 swings past the target, while 1.0 further down does
    // not.
    View::animateWithSpring(
        1.0, 0, 0.3, 0, AnimationOptions::None,
        [&] {
            v->setCenter({100, 5});
        },
        record(&done));
    double most = 0;
    // 99 steps of 0.01 s stop just before the end and keep the furthest x seen. It must go beyond
    // 100.5, so rounding alone cannot pass for an overshoot.
    for (int i = 0; i < 99; ++i) {
        advance(0.01);
        most = std::max(most, shownPosition(*v->layer()).x);
    }
    EXPECT_GT(most, 100.5);
    EXPECT_TRUE(done.empty());
    advance(0.01);
    EXPECT_EQ(done, std::vector<bool>{true});
    // Exact equality is possible here because the animation has ended and the model value is
    // shown.
    EXPECT_EQ(shownPosition(*v->layer()).x, 100);

    // Critically damped: never past the target.
    View::animateWithSpring(1.0, 0, 1.0, 0, AnimationOptions::None, [&] { v->setCenter({200, 5}); }, {});
    // The second spring runs from 100 to 200. Each sample is checked, as an overshoot could be
    // brief; 1e-9 allows for rounding.
    for (int i = 0; i < 100; ++i) {
        advance(0.01);
        EXPECT_LE(shownPosition(*v->layer()).x, 200 + 1e-9);
    }
}

// valueAt turns a fraction of the time into a fraction of the way. At half time ease-in is still
// behind 0.5, ease-out is ahead, and the symmetric curve is exactly there.
TEST_F(AnimationTest, TimingCurves) {
    EXPECT_NEAR(TimingFunction::easeInEaseOut().valueAt(0.5), 0.5, 1e-9);
    EXPECT_LT(TimingFunction::easeIn().valueAt(0.5), 0.5);
    EXPECT_GT(TimingFunction::easeOut().valueAt(0.5), 0.5);
    // The keyboard curve does most of its travel early: more than half the way at 30 percent of
    // the time.
    EXPECT_GT(TimingFunction::keyboard().valueAt(0.3), 0.5);
    EXPECT_EQ(TimingFunction::linear().valueAt(0.3), 0.3);
    // Control points above 1 overshoot before settling.
    TimingFunction pop = TimingFunction::controlPoints(0.5, 1.7, 0.6, 0.85);
    double most = 0;
    // Samples 101 points from 0 to 1. The curve must rise above 1.05 somewhere and still end at 1.
    for (int i = 0; i <= 100; ++i) most = std::max(most, pop.valueAt(i / 100.0));
    EXPECT_GT(most, 1.05);
    EXPECT_NEAR(pop.valueAt(1), 1, 1e-9);
    // The keyboard's curve number selects the keyboard curve.
    EXPECT_NEAR(TimingFunction::forOptions(animationOptionsForCurve(7)).valueAt(0.3),
                TimingFunction::keyboard().valueAt(0.3), 1e-12);
}

// --- Keyed layer animations --------------------------------------------------------------------------

TEST_F(AnimationTest, RepeatAndAutoreversePlayForwardAndBackUntilTheEnd) {
    // The model opacity stays at 1 throughout; a keyed animation changes what is shown and not the
    // model.
    auto v = std::make_shared<View>(Rect{0, 0, 10, 10});
    auto fade = BasicAnimation::make("opacity");
    fade->fromValue = 0.0;
    fade->toValue = 1.0;
    fade->duration = 1;
    // Forward and back take 2 s together, so two repeats end at 4 s.
    fade->repeatCount = 2;
    fade->autoreverses = true;
    std::vector<bool> stops;
    fade->didStop = [&](LayerAnimation&, bool finished) { stops.push_back(finished); };
    v->layer()->addAnimation(fade, "fade");
    ASSERT_EQ(v->layer()->animationForKey("fade"), fade);

    struct Probe {
        double at;  // seconds since added
        double opacity;
    };
    // At 1.25 s the fade is a quarter into its way back, so 0.75. At 2.5 s it is half way through
    // the second forward run, 0.5, and at 3.75 s three quarters back, 0.25. No timing function is
    // set, and the values show linear play.
    const Probe probes[] = {{0.25, 0.25}, {1.0, 1.0}, {1.25, 0.75}, {2.5, 0.5}, {3.75, 0.25}};
    double t = 0;
    for (const Probe& p : probes) {
        // Probe times count from the start, so the clock moves by the difference from the last
        // one.
        advance(p.at - t);
        t = p.at;
        EXPECT_NEAR(shownOpacity(*v->layer()), p.opacity, 1e-3) << "at " << p.at;
    }
    advance(3.999 - t);
    EXPECT_TRUE(stops.empty());
    advance(0.001);
    EXPECT_EQ(stops, std::vector<bool>{true});
    EXPECT_FALSE(v->layer()->animationForKey("fade"));
    EXPECT_EQ(shownOpacity(*v->layer()), 1.0);  // back to the model
}

TEST_F(AnimationTest, ForeverRepeatingRotationNeverEndsUntilRemoved) {
    auto v = std::make_shared<View>(Rect{0, 0, 10, 10});
    auto spin = BasicAnimation::make("transform.rotation.z");
    spin->fromValue = 0.0;
    spin->toValue = 2 * std::numbers::pi;
    spin->duration = 1;
    spin->repeatCount = LayerAnimation::kRepeatForever;
    std::vector<bool> stops;
    spin->didStop = [&](LayerAnimation&, bool finished) { stops.push_back(finished); };
    v->layer()->addAnimation(spin, "spin");
    // A hundred full turns and a quarter. The angle is read back from the matrix with atan2 and
    // must be a quarter turn, pi / 2.
    advance(100.25);
    AffineTransform t = shownTransform(*v->layer());
    EXPECT_NEAR(std::atan2(t.b, t.a), std::numbers::pi / 2, 1e-3);
    // An endless animation makes the time until idle infinite, so callers must not use it as a
    // finite wait.
    EXPECT_TRUE(std::isinf(Animations::timeUntilIdle()));
    // Removal is the one way this animation ends, and it counts as unfinished.
    v->layer()->removeAnimation("spin");
    runTurn();
    EXPECT_EQ(stops, std::vector<bool>{false});
}

TEST_F(AnimationTest, KeyframesFollowTheirKeyTimes) {
    auto v = std::make_shared<View>(Rect{0, 0, 10, 10});
    auto frames = KeyframeAnimation::make("position.x");
    // Values and key times pair up by position. Times are fractions of the duration: 0 to 100
    // takes the first 0.8, and 100 to 50 the remaining 0.2.
    frames->values = {0.0, 100.0, 50.0};
    frames->keyTimes = {0, 0.8, 1};
    frames->duration = 1;
    v->layer()->addAnimation(frames, "x");
    // 0.4 is half of the first leg, so x is 50.
    advance(0.4);
    // The clock counts seconds since 1970: positions carry its rounding.
    EXPECT_NEAR(shownPosition(*v->layer()).x, 50, 1e-3);
    EXPECT_EQ(shownPosition(*v->layer()).y, 5);  // the other coordinate stays the model's
    // Now at 0.9, half way between key times 0.8 and 1: between 100 and 50, x is 75.
    advance(0.5);
    EXPECT_NEAR(shownPosition(*v->layer()).x, 75, 1e-3);
}

// The child lasts 0.5 s inside a group of 1.5 s. The child's last value must hold through the rest
// of the group and after it, while the stop is reported once.
TEST_F(AnimationTest, AGroupThatFillsForwardsKeepsItsEndAndStopsOnce) {
    auto v = std::make_shared<View>(Rect{0, 0, 10, 10});
    auto grow = BasicAnimation::make("transform.scale");
    grow->fromValue = 0.0;
    grow->toValue = 1.0;
    grow->duration = 0.5;
    grow->timingFunction = TimingFunction::controlPoints(0.5, 1.7, 0.6, 0.85);
    auto group = AnimationGroup::make();
    group->animations = {grow};
    group->duration = 1.5;
    // Both settings matter for the checks at the end: the fill mode keeps the last value showing,
    // and removedOnCompletion = false keeps the group under its key.
    group->fillMode = FillMode::Forwards;
    group->removedOnCompletion = false;
    int stops = 0;
    group->didStop = [&](LayerAnimation&, bool finished) {
        EXPECT_TRUE(finished);
        ++stops;
    };
    v->layer()->addAnimation(group, "popup");
    // Half way through the child a linear scale would be 0.5; the curve with a control point at
    // 1.7 is already past that.
    advance(0.25);
    EXPECT_GT(shownTransform(*v->layer()).a, 0.5);  // overshooting on the way
    advance(0.75);
    EXPECT_NEAR(shownTransform(*v->layer()).a, 1, 1e-3);  // the child ended; the group holds it
    // The clock is at 2.0 s, past the group's end at 1.5 s.
    advance(1.0);
    EXPECT_EQ(stops, 1);
    EXPECT_NEAR(shownTransform(*v->layer()).a, 1, 1e-3);
    EXPECT_EQ(v->layer()->animationForKey("popup"), group);
    // A group that merely holds its end value no longer counts as running, so it does not keep the
    // animation system busy.
    EXPECT_EQ(Animations::runningCount(), 0u);
}

// Uses a bare gradient layer without a view or window; the clock alone drives it.
TEST_F(AnimationTest, GradientLocationsAnimateAndStayWhenFilledForwards) {
    auto gradient = std::make_shared<GradientLayer>();
    gradient->setColors({Color::red(), Color::white()});
    gradient->setLocations({0, 0});
    auto fill = BasicAnimation::make("locations");
    fill->fromValue = std::vector<double>{0, 0};
    fill->toValue = std::vector<double>{0.6, 0.6};
    fill->duration = 0.6;
    fill->fillMode = FillMode::Forwards;
    fill->removedOnCompletion = false;
    gradient->addAnimation(fill, "fill");
    // Half of 0.6 s, so both locations are half way from 0 to 0.6, at 0.3.
    advance(0.3);
    auto p = Layer::presentationOf(*gradient);
    ASSERT_TRUE(p && p->locations);
    EXPECT_NEAR((*p->locations)[0], 0.3, 1e-3);
    advance(1);
    // The animation ended at 0.6 s, but the fill keeps a presentation alive with 0.6, where the
    // model's own locations are still 0.
    p = Layer::presentationOf(*gradient);
    ASSERT_TRUE(p && p->locations);
    EXPECT_NEAR((*p->locations)[1], 0.6, 1e-3);
}

// --- Transactions and transitions ----------------------------------------------------------------------

TEST_F(AnimationTest, ATransactionCompletesAfterEverythingInsideIt) {
    // The view's own layer gets a keyed animation and the bare sublayer an implicit one, so the
    // transaction has to wait for both kinds.
    auto v = std::make_shared<View>(Rect{0, 0, 10, 10});
    auto extra = std::make_shared<Layer>();
    v->layer()->addSublayer(extra);
    int done = 0;
    AnimationTransaction::begin();
    AnimationTransaction::setAnimationDuration(0.6);
    // Set before the changes are made. It is due at 0.6 s, the longer of the sublayer's 0.6 and
    // the fade's 0.4.
    AnimationTransaction::setCompletionBlock([&] { ++done; });
    extra->setOpacity(0);  // implicit, over the transaction's duration
    auto fade = BasicAnimation::make("opacity");
    fade->duration = 0.4;
    fade->fromValue = 0.0;
    v->layer()->addAnimation(fade, "fade");
    AnimationTransaction::commit();
    advance(0.3);
    // Wide limits on purpose of the check: it asks whether the change is under way, not which
    // curve it follows.
    EXPECT_GT(shownOpacity(*extra), 0.05);  // on its way
    EXPECT_LT(shownOpacity(*extra), 0.95);
    // 0.599 s in total, past the fade's end but just before the transaction's.
    advance(0.299);
    EXPECT_EQ(done, 0);
    advance(0.001);
    EXPECT_EQ(done, 1);

    // Disabled actions: the change shows at once; an empty transaction completes on the next turn.
    AnimationTransaction::begin();
    AnimationTransaction::setDisableActions(true);
    AnimationTransaction::setCompletionBlock([&] { ++done; });
    extra->setOpacity(1);
    AnimationTransaction::commit();
    // Read without moving the clock, so an implicit animation would still show a value near 0.
    EXPECT_EQ(shownOpacity(*extra), 1.0);
    runTurn();
    // The counter is shared by both transactions, so 2 means one report from each.
    EXPECT_EQ(done, 2);
}

TEST_F(AnimationTest, TransitionsSwapViewsAndCompleteOnTheClock) {
    auto container = std::make_shared<View>(Rect{0, 0, 100, 100});
    auto front = std::make_shared<View>(Rect{0, 0, 100, 100});
    auto back = std::make_shared<View>(Rect{0, 0, 100, 100});
    container->addSubview(front);
    std::vector<bool> done;
    // The views are swapped inside the call and the flip is played on the container's layer, which
    // is why the transform is read there.
    View::transitionFromView(front, back, 0.5, AnimationOptions::TransitionFlipFromRight, record(&done));
    EXPECT_EQ(back->superview(), container.get());
    EXPECT_EQ(front->superview(), nullptr);
    advance(0.25);
    // Half of a flip is 90 degrees, where the horizontal scale, the cosine of the angle, is 0.
    EXPECT_NEAR(shownTransform(*container->layer()).a, 0, 1e-3);  // edge-on half way
    advance(0.249);
    EXPECT_TRUE(done.empty());
    advance(0.001);
    EXPECT_EQ(done, std::vector<bool>{true});

    View::transition(
        container, 0.2, AnimationOptions::TransitionCrossDissolve,
        [&] { container->setBackgroundColor(Color::red()); }, record(&done));
    EXPECT_EQ(container->backgroundColor(), Color::red());  // the change is not itself animated
    advance(0.1);
    // The dissolve shows as the container's opacity. The margin of 0.2 leaves the exact curve
    // open.
    EXPECT_NEAR(shownOpacity(*container->layer()), 0.5, 0.2);
    advance(0.1);
    // One entry from each transition, as both write to the same vector.
    EXPECT_EQ(done, (std::vector<bool>{true, true}));
}

TEST_F(AnimationTest, AnimatingViewsTakeNoTouchesUnlessAllowed) {
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    auto button = std::make_shared<View>(Rect{0, 0, 100, 100});
    window->addSubview(button);
    int taps = 0;
    // Counts touches that end on this view. It holds a plain pointer to the test's counter, which
    // is declared earlier and so outlives it.
    struct Counter : View {
        int* n;
        explicit Counter(int* c) : View(Rect{0, 0, 100, 100}), n(c) {}
        void touchesEnded(const std::vector<Touch>&, const Event&) override { ++*n; }
    };
    // Lies exactly over the button and is added after it, so it gets the touch at 50, 50 unless it
    // is refusing touches.
    auto target = std::make_shared<Counter>(&taps);
    window->addSubview(target);
    // Sends one touch in two events with the same id, the second marked as ended; the counter
    // reacts to that second one.
    auto tap = [&] {
        Touch t;
        t.id = 1;
        t.locationInWindow = {50, 50};
        window->sendEvent({t});
        t.phase = TouchPhase::Ended;
        window->sendEvent({t});
    };
    View::animate(1.0, [&] { target->setAlpha(0.5); });
    // The first animation does not allow interaction, so this tap must not reach the target; after
    // the full second the same tap counts.
    tap();
    EXPECT_EQ(taps, 0);
    advance(1);
    tap();
    EXPECT_EQ(taps, 1);
    View::animate(1.0, 0, AnimationOptions::AllowUserInteraction, [&] { target->setAlpha(1); });
    // Still well inside the one-second animation, so the tap that follows tests a moving view that
    // allows touches.
    advance(0.4);  // the member's next tap, not a double tap's second
    tap();
    EXPECT_EQ(taps, 2);
}

TEST_F(AnimationTest, TheRendererDrawsThePresentation) {
    auto root = std::make_shared<View>(Rect{0, 0, 200, 40});
    root->setBackgroundColor(Color::white());
    auto box = std::make_shared<View>(Rect{0, 0, 40, 40});
    box->setBackgroundColor(Color::red());
    root->addSubview(box);
    // The left edge runs from 0 to 160, so half way the box covers 80 to 120 while its model frame
    // already says 160 to 200.
    View::animate(1.0, 0, AnimationOptions::CurveLinear, [&] { box->setFrame({160, 0, 40, 40}); });
    advance(0.5);
    Bitmap frame = renderView(*root);  // the box is at x 80..120 now
    // The bitmap has two pixels per point, hence the factor 2. Point 100 lies in the moving box;
    // points 20 and 180, inside its old and final places, must both be white.
    EXPECT_TRUE(testing::pixelIs(frame, 2 * 100, 2 * 20, testing::kRed));
    EXPECT_TRUE(testing::pixelIs(frame, 2 * 20, 2 * 20, testing::kWhite));
    EXPECT_TRUE(testing::pixelIs(frame, 2 * 180, 2 * 20, testing::kWhite));
    ASSERT_TRUE(renderToPNG(*root, test::outputDirectory() + "/animation_halfway.png"));
}

}  // namespace
}  // namespace kv
