// Animations on the run loop's clock: view animations (View::animate and
// friends, declared in View.h), keyed layer animations (basic, key-frame,
// groups; Layer::addAnimation) and transactions.
//
// The model value changes at once; what moves is the presentation the
// renderer draws (Layer::presentationOf). An animation ends when the clock
// passes its end (under the manual clock: when a test advances it that far),
// never before; its did-stop callback and a view animation's completion run
// then, with finished = true, or on a later turn with finished = false when it
// was replaced, removed or its layer went away. Each runs exactly once.
#pragma once

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/Value.h"
#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/View.h"

namespace kv {

// The platform's option bits: curves at bit 16, transitions at bit 20.
enum class AnimationOptions : unsigned {
    None = 0,
    AllowUserInteraction = 1u << 1,   // the animating views keep taking touches
    BeginFromCurrentState = 1u << 2,  // start from what is shown, not the old model value
    Repeat = 1u << 3,                 // forever (the completion then runs only when interrupted)
    Autoreverse = 1u << 4,
    ShowHideTransitionViews = 1u << 8,  // transitionFromView hides/shows instead of removing/adding

    CurveEaseInOut = 0u << 16,
    CurveEaseIn = 1u << 16,
    CurveEaseOut = 2u << 16,
    CurveLinear = 3u << 16,
    CurveKeyboard = 7u << 16,  // the keyboard's own curve (as its notifications give it)

    TransitionNone = 0u << 20,
    TransitionFlipFromLeft = 1u << 20,
    TransitionFlipFromRight = 2u << 20,
    TransitionCurlUp = 3u << 20,
    TransitionCurlDown = 4u << 20,
    TransitionCrossDissolve = 5u << 20,
    TransitionFlipFromTop = 6u << 20,
    TransitionFlipFromBottom = 7u << 20,
};
constexpr AnimationOptions operator|(AnimationOptions a, AnimationOptions b) {
    return static_cast<AnimationOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool operator&(AnimationOptions a, AnimationOptions b) {
    return (static_cast<unsigned>(a) & static_cast<unsigned>(b)) != 0;
}
// The options for a curve number as keyboard notifications carry it (7 is the keyboard's).
constexpr AnimationOptions animationOptionsForCurve(long curve) {
    return static_cast<AnimationOptions>((static_cast<unsigned>(curve) & 0xFu) << 16);
}

// How progress through an animation maps to progress of its value: a cubic
// Bézier from (0,0) to (1,1) with two control points (values may overshoot),
// or a damped spring.
class TimingFunction {
  public:
    TimingFunction() = default;  // linear
    static TimingFunction linear() { return {}; }
    static TimingFunction easeIn() { return controlPoints(0.42, 0, 1, 1); }
    static TimingFunction easeOut() { return controlPoints(0, 0, 0.58, 1); }
    static TimingFunction easeInEaseOut() { return controlPoints(0.42, 0, 0.58, 1); }
    // The layer animations' "default" curve.
    static TimingFunction defaultCurve() { return controlPoints(0.25, 0.1, 0.25, 1); }
    static TimingFunction keyboard() { return controlPoints(0.38, 0.7, 0.125, 1); }
    static TimingFunction controlPoints(double x1, double y1, double x2, double y2);
    // Settles at 1 by the end; damping 1 does not overshoot; velocity in
    // distances per second at the start, for `duration` seconds.
    static TimingFunction spring(double dampingRatio, double initialVelocity, double duration);
    static TimingFunction forOptions(AnimationOptions options);

    // Progress of the value at time fraction x (0..1).
    double valueAt(double x) const;

  private:
    enum class Kind { Linear, Bezier, Spring };
    Kind kind_ = Kind::Linear;
    double x1_ = 0, y1_ = 0, x2_ = 1, y2_ = 1;
    double damping_ = 1, velocity_ = 0, duration_ = 1;
};

// A value a layer animation moves through.
using AnimationValue = std::variant<double, Point, Size, Rect, AffineTransform, Color, std::vector<double>>;

// Sub-transform components as layer animations name them ("transform.rotation.z"...).
struct TransformParts {
    double scaleX = 1, scaleY = 1, rotation = 0, tx = 0, ty = 0;
    static TransformParts of(const AffineTransform& t);
    AffineTransform compose() const;
};

enum class FillMode { Removed, Forwards, Backwards, Both };

// The base of layer animations: timing and life-cycle callbacks.
class LayerAnimation {
  public:
    virtual ~LayerAnimation() = default;

    double duration = 0;        // seconds; 0 means the platform's 0.25
    double beginTime = 0;       // seconds after it is added (inside a group: after the group starts)
    double repeatCount = 0;     // 0 and 1 play once; kRepeatForever never ends
    bool autoreverses = false;  // each repeat plays forward then back
    FillMode fillMode = FillMode::Removed;
    bool removedOnCompletion = true;
    TimingFunction timingFunction;  // linear unless set
    std::function<void(LayerAnimation&)> didStart;
    std::function<void(LayerAnimation&, bool finished)> didStop;
    Value attachedValues;  // what the owner wants to find again in didStop

    static constexpr double kRepeatForever = std::numeric_limits<double>::infinity();

    double effectiveDuration() const { return duration > 0 ? duration : 0.25; }
    // Start to end, repeats and reversals included (infinity when it never ends).
    double activeDuration() const;
};

// Animates one property named by a key path: "position", "position.x",
// "position.y", "bounds", "bounds.size", "opacity", "backgroundColor",
// "transform", "transform.rotation.z" (also "transform.rotation"),
// "transform.scale", "transform.scale.x", "transform.scale.y",
// "transform.translation.x", "transform.translation.y", "locations" (gradient
// layers). Other key paths run and end but move nothing on screen.
class PropertyAnimation : public LayerAnimation {
  public:
    explicit PropertyAnimation(std::string keyPath) : keyPath(std::move(keyPath)) {}
    std::string keyPath;
};

// From one value to another. Missing from: what is shown when added; missing
// to: the model value; by: from + by.
class BasicAnimation : public PropertyAnimation {
  public:
    using PropertyAnimation::PropertyAnimation;
    static std::shared_ptr<BasicAnimation> make(std::string keyPath) {
        return std::make_shared<BasicAnimation>(std::move(keyPath));
    }
    std::optional<AnimationValue> fromValue;
    std::optional<AnimationValue> toValue;
    std::optional<AnimationValue> byValue;
};

enum class CalculationMode { Linear, Discrete };

// Through a list of values; keyTimes (0..1, one per value) place them, else
// they are spread evenly; timingFunctions (one per segment) shape each segment.
class KeyframeAnimation : public PropertyAnimation {
  public:
    using PropertyAnimation::PropertyAnimation;
    static std::shared_ptr<KeyframeAnimation> make(std::string keyPath) {
        return std::make_shared<KeyframeAnimation>(std::move(keyPath));
    }
    std::vector<AnimationValue> values;
    std::vector<double> keyTimes;
    std::vector<TimingFunction> timingFunctions;
    CalculationMode calculationMode = CalculationMode::Linear;
};

// Runs its animations together on its own time line; each child's beginTime
// counts from the group's start and the group's duration cuts them off. The
// children's own callbacks are not called, only the group's.
class AnimationGroup : public LayerAnimation {
  public:
    static std::shared_ptr<AnimationGroup> make() { return std::make_shared<AnimationGroup>(); }
    std::vector<std::shared_ptr<LayerAnimation>> animations;
};

// Groups changes made together: the duration and curve of implicit
// animations, a completion that runs once every animation added inside has
// ended (at once on the next turn when there was none), and disabled
// actions. Implicit animations: inside a transaction, changes to extra layers
// (not a view's own layer) animate over the transaction's duration (0.25 s
// unless set) unless actions are disabled. Transactions nest.
class AnimationTransaction {
  public:
    static void begin();
    static void commit();
    static void setAnimationDuration(double seconds);
    static double animationDuration();
    static void setAnimationTimingFunction(TimingFunction f);
    static void setDisableActions(bool disable);
    static bool disableActions();
    static void setCompletionBlock(std::function<void()> completion);
};

// For hosts, drivers and tests.
class Animations {
  public:
    // Animations still running (those kept after they ended, filling forwards, do not count).
    static std::size_t runningCount();
    // Seconds until the last running animation ends; 0 without any, infinity
    // when one repeats forever.
    static double timeUntilIdle();
    // The same, leaving out the animations that end more than `horizon` seconds from now.
    static double timeUntilIdle(double horizon);
    // True when the view or an ancestor runs a view animation made without
    // AllowUserInteraction: touches do not reach it then.
    static bool blocksInteraction(const View& view);
};

}  // namespace kv
