/*
 * Runs the animations of views and layers on top of a model that already holds the final values.
 * An AnimationEngine keeps the running animations per layer and works out from the clock what each
 * shows; the Layer hooks ask it for that presentation and tell it of property changes.
 * View::animate records the changes made in its block and turns them into basic animations, while
 * a transaction does so for layers without a view. Run loop timers end the animations, and
 * completion groups call back once the last member has reported.
 */
#include "ui/Animation.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "ui/Layer.h"

namespace kv {

// --- Timing functions ------------------------------------------------------------------------------

TimingFunction TimingFunction::controlPoints(double x1, double y1, double x2, double y2) {
    TimingFunction f;
    f.kind_ = Kind::Bezier;
    // Only the x values are clamped, which keeps x(t) rising so that valueAt can bisect it. The y
    // values stay free, so a curve may go below 0 or above 1.
    f.x1_ = std::clamp(x1, 0.0, 1.0);
    f.y1_ = y1;
    f.x2_ = std::clamp(x2, 0.0, 1.0);
    f.y2_ = y2;
    return f;
}

TimingFunction TimingFunction::spring(double dampingRatio, double initialVelocity, double duration) {
    TimingFunction f;
    f.kind_ = Kind::Spring;
    // The lower limit keeps the damping above zero, because valueAt divides by it. A duration of
    // zero or less becomes 0.25 for the same reason.
    f.damping_ = std::max(dampingRatio, 0.05);
    f.velocity_ = initialVelocity;
    f.duration_ = duration > 0 ? duration : 0.25;
    return f;
}

TimingFunction TimingFunction::forOptions(AnimationOptions options) {
    // The curve sits in bits 16 to 19 of the options: 0x20000 shifted down gives 2 and so easeOut.
    // Values without a case here, 0 among them, mean ease in and out.
    switch ((static_cast<unsigned>(options) >> 16) & 0xFu) {
        case 1:
            return easeIn();
        case 2:
            return easeOut();
        case 3:
            return linear();
        case 7:
            return keyboard();
        default:
            return easeInEaseOut();
    }
}

double TimingFunction::valueAt(double x) const {
    x = std::clamp(x, 0.0, 1.0);
    switch (kind_) {
        case Kind::Linear:
            return x;
        case Kind::Bezier: {
            // x(t) is monotonic for control x in 0..1: bisect for t, then read y(t).
            auto bez = [](double t, double p1, double p2) {
                const double u = 1 - t;
                return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
            };
            double lo = 0, hi = 1, t = x;
            // Each pass halves the interval, so sixty passes narrow t down as far as a double can
            // tell.
            for (int i = 0; i < 60; ++i) {
                t = (lo + hi) / 2;
                if (bez(t, x1_, x2_) < x) {
                    lo = t;
                } else {
                    hi = t;
                }
            }
            return bez(t, y1_, y2_);
        }
        case Kind::Spring: {
            // The formulas below only come within about a thousandth of 1 at the end; returning 1
            // here makes the spring land exactly on its target.
            if (x >= 1) return 1;
            const double t = x * duration_;
            const double v0 = velocity_;
            if (damping_ < 1) {
                // Decays to a thousandth of its swing by the end.
                const double w0 = 6.9 / (damping_ * duration_);
                const double wd = w0 * std::sqrt(1 - damping_ * damping_);
                return 1 - std::exp(-damping_ * w0 * t) *
                               (std::cos(wd * t) + (damping_ * w0 - v0) / wd * std::sin(wd * t));
            }
            // A damping of 1 or more is treated as exactly 1, the case without a swing. At the end
            // (1 + 9.23) * exp(-9.23) is about 0.001, which matches the branch above when v0 is 0.
            const double w0 = 9.23 / duration_;
            return 1 - std::exp(-w0 * t) * (1 + (w0 - v0) * t);
        }
    }
    return x;
}

// --- Transform parts ------------------------------------------------------------------------------------

TransformParts TransformParts::of(const AffineTransform& t) {
    TransformParts p;
    p.tx = t.tx;
    p.ty = t.ty;
    p.scaleX = std::hypot(t.a, t.b);
    if (p.scaleX > 0) {
        p.rotation = std::atan2(t.b, t.a);
        p.scaleY = (t.a * t.d - t.b * t.c) / p.scaleX;
    } else {
        // With a scaleX of 0 the first column holds no angle, so it is taken from the second. A
        // flip passes through this state halfway.
        p.rotation = std::atan2(-t.c, t.d);
        p.scaleY = std::hypot(t.c, t.d);
    }
    return p;
}

AffineTransform TransformParts::compose() const {
    const double c = std::cos(rotation), s = std::sin(rotation);
    AffineTransform t;
    t.a = scaleX * c;
    t.b = scaleX * s;
    t.c = -scaleY * s;
    t.d = scaleY * c;
    t.tx = tx;
    t.ty = ty;
    return t;
}

double LayerAnimation::activeDuration() const {
    const double cycles = repeatCount > 0 ? repeatCount : 1;
    // Returned before the product, since an infinite count times a duration of 0 would be NaN. For
    // finite counts, 0.3 seconds with autoreverse and two repeats makes 0.3 * 2 * 2 = 1.2.
    if (std::isinf(cycles)) return std::numeric_limits<double>::infinity();
    return effectiveDuration() * (autoreverses ? 2 : 1) * cycles;
}

namespace {

constexpr double kEndTolerance = 1e-6;

// --- Values
// -------------------------------------------------------------------------------------------------

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

// Blends two values of the same kind; t may lie outside 0..1 with a spring or an overshooting
// curve, and then goes past the ends. Values of different kinds can't be blended, so the first
// holds until t reaches 1.
AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double t) {
    if (from.index() != to.index()) return t < 1 ? from : to;
    return std::visit(
        [&](const auto& a) -> AnimationValue {
            using T = std::decay_t<decltype(a)>;
            const T& b = std::get<T>(to);
            if constexpr (std::is_same_v<T, double>) {
                return lerp(a, b, t);
            } else if constexpr (std::is_same_v<T, Point>) {
                return Point{lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
            } else if constexpr (std::is_same_v<T, Size>) {
                return Size{lerp(a.width, b.width, t), lerp(a.height, b.height, t)};
            } else if constexpr (std::is_same_v<T, Rect>) {
                return Rect(lerp(a.origin.x, b.origin.x, t), lerp(a.origin.y, b.origin.y, t),
                            lerp(a.size.width, b.size.width, t), lerp(a.size.height, b.size.height, t));
            } else if constexpr (std::is_same_v<T, Color>) {
                if (a.isPattern() || b.isPattern()) return t < 1 ? a : b;
                return Color(lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t));
            } else if constexpr (std::is_same_v<T, AffineTransform>) {
                // Blends the parts instead of the matrix entries. Halfway from no rotation to 180
                // degrees the entries would average to a zero matrix and the layer would vanish,
                // while the parts give 90 degrees at full scale.
                TransformParts p = TransformParts::of(a), q = TransformParts::of(b);
                TransformParts r;
                r.scaleX = lerp(p.scaleX, q.scaleX, t);
                r.scaleY = lerp(p.scaleY, q.scaleY, t);
                r.rotation = lerp(p.rotation, q.rotation, t);
                r.tx = lerp(p.tx, q.tx, t);
                r.ty = lerp(p.ty, q.ty, t);
                return r.compose();
            } else {
                if (a.size() != b.size()) return t < 0.5 ? a : b;
                std::vector<double> out(a.size());
                for (std::size_t i = 0; i < a.size(); ++i) out[i] = lerp(a[i], b[i], t);
                return out;
            }
        },
        from);
}

// Gives the end of an animation that has byValue but no toValue. A step of another kind than the
// start is ignored, and for lists only the entries both have are added.
AnimationValue addValues(const AnimationValue& from, const AnimationValue& by) {
    if (from.index() != by.index()) return from;
    return std::visit(
        [&](const auto& a) -> AnimationValue {
            using T = std::decay_t<decltype(a)>;
            const T& b = std::get<T>(by);
            if constexpr (std::is_same_v<T, double>) {
                return a + b;
            } else if constexpr (std::is_same_v<T, Point>) {
                return Point{a.x + b.x, a.y + b.y};
            } else if constexpr (std::is_same_v<T, Size>) {
                return Size{a.width + b.width, a.height + b.height};
            } else if constexpr (std::is_same_v<T, Rect>) {
                return Rect(a.origin.x + b.origin.x, a.origin.y + b.origin.y, a.size.width + b.size.width,
                            a.size.height + b.size.height);
            } else if constexpr (std::is_same_v<T, Color>) {
                return Color(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a);
            } else if constexpr (std::is_same_v<T, AffineTransform>) {
                return b.concat(a);
            } else {
                std::vector<double> out = a;
                for (std::size_t i = 0; i < out.size() && i < b.size(); ++i) out[i] += b[i];
                return out;
            }
        },
        from);
}

AnimationValue fromAnimatable(const AnimatableValue& v) {
    return std::visit([](const auto& x) -> AnimationValue { return x; }, v);
}

// The names must be ones that readValue and writeValue know. They also serve as the animation's
// key, which is why a new animation of a property replaces the one running on it.
const char* keyPathOf(AnimatableProperty p) {
    switch (p) {
        case AnimatableProperty::Position:
            return "position";
        case AnimatableProperty::Bounds:
            return "bounds";
        case AnimatableProperty::Transform:
            return "transform";
        case AnimatableProperty::Opacity:
            return "opacity";
        case AnimatableProperty::BackgroundColor:
            return "backgroundColor";
    }
    return "";
}

// A key path's value as shown: the presentation where it has one, else the model.
std::optional<AnimationValue> readValue(const Layer& layer, const LayerPresentation* pres,
                                        const std::string& key) {
    // Each part is picked on its own, because a presentation holds only what some animation has
    // written. A null pres gives the pure model value.
    const Point position = pres && pres->position ? *pres->position : layer.position();
    const Rect bounds = pres && pres->bounds ? *pres->bounds : layer.bounds();
    const AffineTransform transform = pres && pres->transform ? *pres->transform : layer.affineTransform();
    if (key == "position") return position;
    if (key == "position.x") return position.x;
    if (key == "position.y") return position.y;
    if (key == "bounds") return bounds;
    if (key == "bounds.size") return bounds.size;
    if (key == "bounds.origin") return bounds.origin;
    if (key == "opacity") return pres && pres->opacity ? *pres->opacity : layer.opacity();
    if (key == "backgroundColor")
        return pres && pres->backgroundColor ? *pres->backgroundColor : layer.backgroundColor();
    if (key == "transform") return transform;
    TransformParts parts = TransformParts::of(transform);
    if (key == "transform.rotation.z" || key == "transform.rotation") return parts.rotation;
    if (key == "transform.scale" || key == "transform.scale.x") return parts.scaleX;
    if (key == "transform.scale.y") return parts.scaleY;
    if (key == "transform.translation.x") return parts.tx;
    if (key == "transform.translation.y") return parts.ty;
    if (key == "transform.translation") return Size{parts.tx, parts.ty};
    if (key == "locations") {
        if (pres && pres->locations) return *pres->locations;
        if (auto* g = dynamic_cast<const GradientLayer*>(&layer)) return g->locations();
    }
    // An unknown key path ends here, as does "locations" on a layer that is no gradient and has
    // none in the presentation. A basic animation that gets no start value this way shows nothing.
    return std::nullopt;
}

// Writes a key path's value into the presentation (other parts from what is shown).
void writeValue(const Layer& layer, LayerPresentation& pres, const std::string& key,
                const AnimationValue& v) {
    const double* d = std::get_if<double>(&v);
    auto transformParts = [&] {
        return TransformParts::of(pres.transform ? *pres.transform : layer.affineTransform());
    };
    if (key == "position") {
        if (auto* p = std::get_if<Point>(&v)) pres.position = *p;
    } else if (key == "position.x" || key == "position.y") {
        if (!d) return;
        // Starts from what the presentation already holds, so animations of position.x and
        // position.y running together both count and the later one does not wipe out the earlier.
        Point p = pres.position ? *pres.position : layer.position();
        (key == "position.x" ? p.x : p.y) = *d;
        pres.position = p;
    } else if (key == "bounds") {
        if (auto* r = std::get_if<Rect>(&v)) pres.bounds = *r;
    } else if (key == "bounds.size" || key == "bounds.origin") {
        Rect r = pres.bounds ? *pres.bounds : layer.bounds();
        if (auto* s = std::get_if<Size>(&v)) r.size = *s;
        if (auto* o = std::get_if<Point>(&v)) r.origin = *o;
        pres.bounds = r;
    } else if (key == "opacity") {
        if (d) pres.opacity = *d;
    } else if (key == "backgroundColor") {
        if (auto* c = std::get_if<Color>(&v)) pres.backgroundColor = *c;
    } else if (key == "transform") {
        if (auto* t = std::get_if<AffineTransform>(&v)) pres.transform = *t;
    } else if (key.rfind("transform.", 0) == 0) {
        // Takes the transform apart, replaces one part and puts it together again. This lets a
        // rotation and a scale animation run on one layer at the same time. A value of the wrong
        // kind returns before anything is written.
        TransformParts parts = transformParts();
        if (key == "transform.translation") {
            // Accepts a Size, the kind readValue returns for this path, and a Point as well.
            if (auto* s = std::get_if<Size>(&v)) {
                parts.tx = s->width;
                parts.ty = s->height;
            } else if (auto* p = std::get_if<Point>(&v)) {
                parts.tx = p->x;
                parts.ty = p->y;
            } else {
                return;
            }
        } else {
            if (!d) return;
            if (key == "transform.rotation.z" || key == "transform.rotation") {
                parts.rotation = *d;
            } else if (key == "transform.scale") {
                parts.scaleX = parts.scaleY = *d;
            } else if (key == "transform.scale.x") {
                parts.scaleX = *d;
            } else if (key == "transform.scale.y") {
                parts.scaleY = *d;
            } else if (key == "transform.translation.x") {
                parts.tx = *d;
            } else if (key == "transform.translation.y") {
                parts.ty = *d;
            } else {
                return;
            }
        }
        pres.transform = parts.compose();
    } else if (key == "locations") {
        if (auto* l = std::get_if<std::vector<double>>(&v)) pres.locations = *l;
    }
}

// --- The engine --------------------------------------------------------------------------------------------

// Completion of several animations together (a view animation block, a transaction).
struct CompletionGroup {
    std::function<void(bool)> completion;
    int remaining = 0;
    bool allFinished = true;
    bool sealed = false;
    bool fired = false;

    void fireIfDone() {
        if (!sealed || fired || remaining > 0) return;
        fired = true;
        if (completion) {
            // Moved out of the group first, so that the callback and whatever it captured are
            // released when this call ends.
            auto fn = std::move(completion);
            fn(allFinished);
        }
    }
};

// One animation at work on one layer. Its start already includes beginTime, so the elapsed time is
// negative during a delay. A timer id of 0 means that no timer is pending.
struct Running {
    std::shared_ptr<LayerAnimation> animation;
    std::string key;
    bool named = false;                  // keyed by the caller (animationKeys lists it)
    double start = 0;                    // clock time
    std::optional<AnimationValue> from;  // a basic animation's start, resolved when added
    RunLoop::CallId endTimer = 0;
    RunLoop::CallId startTimer = 0;
    bool ended = false;  // reported; kept only to fill forwards
    bool viewAnimation = false;
    bool allowsInteraction = true;
    std::vector<std::shared_ptr<CompletionGroup>> groups;
};

// A property change noted while a block runs, with the value from before it. The layer is a raw
// pointer; layerGone drops the entry if the layer is destroyed before the block ends.
struct Change {
    Layer* layer;
    AnimatableProperty property;
    AnimatableValue oldValue;
};

// One level of View::animate or performWithoutAnimation. The levels nest and the innermost
// receives the changes; with animates false it swallows them, so they take effect at once.
struct CaptureFrame {
    bool animates = true;
    std::vector<Change> changes;
};

struct TransactionFrame {
    double duration = 0.25;
    TimingFunction timing = TimingFunction::defaultCurve();
    bool disableActions = false;
    // Shared with the animations that join it, since they usually outlive the frame, which commit
    // removes.
    std::shared_ptr<CompletionGroup> group = std::make_shared<CompletionGroup>();
};

// Holds the state shared by all animations: running ones by layer, open capture frames and open
// transactions. Animations leave by their end timer, by removal or replacement, or with their
// layer, and each is reported once.
class AnimationEngine : public std::enable_shared_from_this<AnimationEngine> {
  public:
    static AnimationEngine& shared() {
        static_assert(sizeof(AnimationOptions) == sizeof(unsigned));
        return *SharedInstance<AnimationEngine>::get();
    }
    // Lets queries and removals go without creating the engine; without one there is nothing
    // running to find or remove.
    static AnimationEngine* ifExists() {
        return SharedInstance<AnimationEngine>::exists() ? SharedInstance<AnimationEngine>::get().get()
                                                         : nullptr;
    }

    AnimationEngine() {
        AnimationHooks hooks;
        // The hooks hold a bare this, so the destructor has to clear them before the engine is
        // gone.
        hooks.didChange = [this](Layer& l, AnimatableProperty p, const AnimatableValue& old) {
            didChange(l, p, old);
        };
        hooks.presentation = [this](const Layer& l) { return presentation(l); };
        hooks.willDestroy = [this](Layer& l) { layerGone(l); };
        Layer::setAnimationHooks(std::move(hooks));
    }
    ~AnimationEngine() {
        Layer::setAnimationHooks({});
        for (auto& [layer, list] : layers_) {
            for (auto& r : list) cancelTimers(*r);
        }
    }

    bool enabled = true;
    std::vector<CaptureFrame> captures;
    std::vector<TransactionFrame> transactions;

    std::vector<std::shared_ptr<CompletionGroup>> openTransactionGroups() const {
        std::vector<std::shared_ptr<CompletionGroup>> out;
        for (const auto& t : transactions) out.push_back(t.group);
        return out;
    }

    void add(Layer& layer, std::shared_ptr<LayerAnimation> animation, std::string key, bool viewAnimation,
             bool allowsInteraction, std::vector<std::shared_ptr<CompletionGroup>> groups) {
        if (!animation) return;
        auto r = std::make_shared<Running>();
        r->named = !key.empty();
        // The running number keeps animations added without a key from replacing each other, and
        // the leading control byte sets them apart from ordinary names. With named false they stay
        // out of find and keys.
        r->key = r->named ? std::move(key) : "\x01" + std::to_string(nextAnonymous_++);
        r->animation = animation;
        r->viewAnimation = viewAnimation;
        r->allowsInteraction = allowsInteraction;
        const double now = currentClock().now();
        r->start = now + animation->beginTime;
        if (auto* basic = dynamic_cast<BasicAnimation*>(animation.get())) {
            // Missing from: what is on screen now (before the one it replaces goes).
            if (basic->fromValue) {
                r->from = basic->fromValue;
            } else {
                std::optional<LayerPresentation> pres = presentation(layer);
                r->from = readValue(layer, pres ? &*pres : nullptr, basic->keyPath);
            }
        }
        // Replaces the one under the same key; that one reports as unfinished on a later turn, and
        // its groups count it off then.
        remove(layer, r->key);
        // Joins every open transaction and not just the innermost, so the completion of an outer
        // one also waits for animations added in a nested one.
        for (const auto& t : openTransactionGroups()) groups.push_back(t);
        for (const auto& g : groups) ++g->remaining;
        r->groups = std::move(groups);
        layers_[&layer].push_back(r);

        // The timers hold weak pointers, so a pending one neither keeps a removed animation alive
        // nor touches an engine that is gone. The layer's address is used by ended just to look up
        // the map.
        std::weak_ptr<AnimationEngine> weakSelf = weak_from_this();
        std::weak_ptr<Running> weakRun = r;
        const Layer* layerKey = &layer;
        if (animation->didStart) {
            auto startFn = [weakSelf, weakRun] {
                auto self = weakSelf.lock();
                auto run = weakRun.lock();
                if (!self || !run || run->ended) return;
                run->startTimer = 0;
                auto anim = run->animation;
                if (anim->didStart) anim->didStart(*anim);
            };
            if (animation->beginTime > 0) {
                r->startTimer =
                    RunLoop::main().performAfter(animation->beginTime, startFn, this, RunLoopMode::Common);
            } else {
                // Posted even without a delay, so didStart does not run inside the call that adds
                // the animation. If it is removed before its turn comes, ended is set and didStart
                // is skipped.
                RunLoop::main().post(startFn);
            }
        }
        const double active = animation->activeDuration();
        // An animation that repeats forever gets no end timer; it stops only when it is removed,
        // replaced, or loses its layer.
        if (std::isfinite(active)) {
            // A microsecond early: the clock counts seconds since 1970, so steps
            // that add up to the duration may miss it by a rounding.
            r->endTimer = RunLoop::main().performAfter(
                std::max(0.0, animation->beginTime + active - kEndTolerance),
                [weakSelf, weakRun, layerKey] {
                    auto self = weakSelf.lock();
                    auto run = weakRun.lock();
                    if (self && run) self->ended(layerKey, run);
                },
                this, RunLoopMode::Common);
        }
    }

    // Removes the animation under `key`; it stops unfinished (reported on a later turn).
    void remove(const Layer& layer, const std::string& key) {
        auto it = layers_.find(&layer);
        if (it == layers_.end()) return;
        auto& list = it->second;
        auto found = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r->key == key; });
        if (found == list.end()) return;
        std::shared_ptr<Running> r = *found;
        list.erase(found);
        // Layers without animations have no entry, which lets presentation answer for them right
        // after the lookup.
        if (list.empty()) layers_.erase(it);
        interrupted(r);
    }

    void removeAll(const Layer& layer) {
        auto it = layers_.find(&layer);
        if (it == layers_.end()) return;
        std::vector<std::shared_ptr<Running>> list = std::move(it->second);
        layers_.erase(it);
        for (auto& r : list) interrupted(r);
    }

    std::shared_ptr<LayerAnimation> find(const Layer& layer, const std::string& key) const {
        auto it = layers_.find(&layer);
        if (it == layers_.end()) return nullptr;
        for (const auto& r : it->second) {
            if (r->named && r->key == key) return r->animation;
        }
        return nullptr;
    }

    std::vector<std::string> keys(const Layer& layer) const {
        std::vector<std::string> out;
        auto it = layers_.find(&layer);
        if (it == layers_.end()) return out;
        for (const auto& r : it->second) {
            if (r->named) out.push_back(r->key);
        }
        return out;
    }

    bool hasRunning(const Layer& layer, const std::string& key) const {
        auto it = layers_.find(&layer);
        if (it == layers_.end()) return false;
        // An animation that has ended but still fills forwards does not count. A new one then
        // starts from the old model value even with BeginFromCurrentState.
        return std::any_of(it->second.begin(), it->second.end(),
                           [&](const auto& r) { return r->key == key && !r->ended; });
    }

    bool blocks(const Layer& layer) const {
        auto it = layers_.find(&layer);
        if (it == layers_.end()) return false;
        return std::any_of(it->second.begin(), it->second.end(), [](const auto& r) {
            // An animation still waiting for its delay blocks touches too, as it has not ended.
            return r->viewAnimation && !r->allowsInteraction && !r->ended;
        });
    }

    std::size_t runningCount() const {
        std::size_t n = 0;
        for (const auto& [layer, list] : layers_) {
            n += static_cast<std::size_t>(
                std::count_if(list.begin(), list.end(), [](const auto& r) { return !r->ended; }));
        }
        return n;
    }

    double timeUntilIdle(double horizon) const {
        const double now = currentClock().now();
        double longest = 0;
        for (const auto& [layer, list] : layers_) {
            for (const auto& r : list) {
                if (r->ended) continue;
                // Includes what is left of a delay, because start lies in the future then.
                // Anything beyond the horizon is left out rather than cut down to it: with 0.2 and
                // 3 seconds left and a horizon of 1 the result is 0.2. An endless animation counts
                // only when the horizon is infinite.
                const double left = r->start + r->animation->activeDuration() - now;
                if (left <= horizon) longest = std::max(longest, left);
            }
        }
        return longest;
    }

    std::optional<LayerPresentation> presentation(const Layer& layer) const {
        auto it = layers_.find(&layer);
        if (it == layers_.end()) return std::nullopt;
        const double now = currentClock().now();
        LayerPresentation pres;
        bool any = false;
        // Evaluated in the order added, so where two animations write the same key path the later
        // one shows.
        for (const auto& r : it->second) {
            any |= evaluate(*r->animation, now - r->start, r->from, layer, pres);
        }
        // With no animation showing anything, the result is empty rather than a presentation
        // without values.
        if (!any) return std::nullopt;
        return pres;
    }

  private:
    // Progress 0..1 through the current cycle at `local` seconds, or nullopt
    // when the animation shows nothing then.
    static std::optional<double> progress(const LayerAnimation& a, double local) {
        const double active = a.activeDuration();
        const bool backwards = a.fillMode == FillMode::Backwards || a.fillMode == FillMode::Both;
        const bool forwards = a.fillMode == FillMode::Forwards || a.fillMode == FillMode::Both;
        bool atEnd = false;
        if (local < 0) {
            if (!backwards) return std::nullopt;
            local = 0;
        }
        if (local >= active) {
            if (!forwards) return std::nullopt;
            local = active;
            atEnd = true;
        }
        const double d = a.effectiveDuration();
        // A segment is one run in one direction. With a duration of 0.5 and autoreverse, 0.6
        // seconds is segment 1 at 0.2, turned round to 0.8. Filling forwards at 1.0 ends segment 1
        // at fraction 1, turned round to 0, the starting value.
        const double segments = local / d;
        double seg = std::floor(segments);
        if (atEnd && seg > 0 && seg == segments) seg -= 1;  // the end belongs to the last segment
        double frac = std::clamp(segments - seg, 0.0, 1.0);
        if (a.autoreverses && static_cast<long long>(seg) % 2 == 1) frac = 1 - frac;
        // The curve is applied after the turn, so the way back retraces the way out.
        return a.timingFunction.valueAt(frac);
    }

    bool evaluate(const LayerAnimation& a, double local, const std::optional<AnimationValue>& resolvedFrom,
                  const Layer& layer, LayerPresentation& pres) const {
        if (auto* group = dynamic_cast<const AnimationGroup*>(&a)) {
            const double active = a.activeDuration();
            const bool forwards = a.fillMode == FillMode::Forwards || a.fillMode == FillMode::Both;
            const bool backwards = a.fillMode == FillMode::Backwards || a.fillMode == FillMode::Both;
            if (local < 0 && !backwards) return false;
            if (local >= active && !forwards) return false;
            // The group's own repeats, reversal and curve are applied first and so shape the time
            // its children see. At progress 0.25 of a 2 second group the children are at 0.5, and
            // a child with beginTime 0.2 is 0.3 seconds in.
            std::optional<double> p = progress(a, local);
            if (!p) return false;
            const double groupLocal = *p * a.effectiveDuration();  // position on the group's own time line
            bool any = false;
            for (const auto& child : group->animations) {
                // No start was resolved for a child when the group was added, so one without
                // fromValue starts from the model value.
                if (child) any |= evaluate(*child, groupLocal - child->beginTime, std::nullopt, layer, pres);
            }
            return any;
        }
        std::optional<double> p = progress(a, local);
        if (!p) return false;
        if (auto* basic = dynamic_cast<const BasicAnimation*>(&a)) {
            std::optional<AnimationValue> from = resolvedFrom ? resolvedFrom : basic->fromValue;
            if (!from) from = readValue(layer, nullptr, basic->keyPath);
            if (!from) return false;
            // The end is toValue, else the start plus byValue, else the current model value.
            // Starting at 10 with byValue 5 it ends at 15; with neither, it follows the model if
            // that changes meanwhile.
            std::optional<AnimationValue> to = basic->toValue;
            if (!to && basic->byValue) to = addValues(*from, *basic->byValue);
            if (!to) to = readValue(layer, nullptr, basic->keyPath);
            if (!to) return false;
            writeValue(layer, pres, basic->keyPath, interpolate(*from, *to, *p));
            return true;
        }
        if (auto* frames = dynamic_cast<const KeyframeAnimation*>(&a)) {
            const auto& values = frames->values;
            if (values.empty()) return false;
            const std::size_t n = values.size();
            std::vector<double> times = frames->keyTimes;
            // Key times that don't match the number of values are ignored and the values spread
            // evenly: three get 0, 0.5 and 1.
            if (times.size() != n) {
                times.resize(n);
                for (std::size_t i = 0; i < n; ++i) times[i] = n == 1 ? 0 : double(i) / double(n - 1);
            }
            const double x = *p;
            // Finds the last keyframe reached. With times 0, 0.5, 1 and x = 0.75 this is index 1,
            // and u below becomes 0.5. Past the last time the last value holds.
            std::size_t i = 0;
            while (i + 1 < n && x >= times[i + 1]) ++i;
            AnimationValue v = values[i];
            // In the other modes the value stays put until the next keyframe's time is reached.
            if (frames->calculationMode == CalculationMode::Linear && i + 1 < n) {
                const double span = times[i + 1] - times[i];
                double u = span > 0 ? (x - times[i]) / span : 1;
                // Entry i shapes the way from value i to value i + 1; segments beyond the end of
                // the list run evenly.
                if (i < frames->timingFunctions.size()) u = frames->timingFunctions[i].valueAt(u);
                v = interpolate(values[i], values[i + 1], u);
            }
            writeValue(layer, pres, frames->keyPath, v);
            return true;
        }
        return false;  // a plain LayerAnimation times something and moves nothing
    }

    void cancelTimers(Running& r) {
        if (r.endTimer) RunLoop::main().cancel(r.endTimer);
        if (r.startTimer) RunLoop::main().cancel(r.startTimer);
        r.endTimer = r.startTimer = 0;
    }

    void ended(const Layer* layer, const std::shared_ptr<Running>& r) {
        r->endTimer = 0;
        if (r->ended) return;
        r->ended = true;
        // Taken out before the report, so that didStop already sees the layer without it. With
        // removedOnCompletion false it stays listed as ended, and its fillMode decides whether it
        // still shows.
        if (r->animation->removedOnCompletion) {
            auto it = layers_.find(layer);
            if (it != layers_.end()) {
                std::erase(it->second, r);
                if (it->second.empty()) layers_.erase(it);
            }
        }
        report(r, true);
    }

    void interrupted(const std::shared_ptr<Running>& r) {
        cancelTimers(*r);
        // One that ended earlier and was kept for its fill has already reported and must not be
        // counted off its groups again.
        if (r->ended) return;
        r->ended = true;
        // Never from inside the call that replaced or removed it.
        RunLoop::main().post([r] { report(r, false); });
    }

    static void report(const std::shared_ptr<Running>& r, bool finished) {
        std::shared_ptr<LayerAnimation> anim = r->animation;
        // The animation's own didStop runs before the group's completion, even when this is the
        // last member.
        if (anim->didStop) anim->didStop(*anim, finished);
        for (const auto& g : r->groups) {
            g->allFinished = g->allFinished && finished;
            --g->remaining;
            g->fireIfDone();
        }
    }

    void didChange(Layer& layer, AnimatableProperty property, const AnimatableValue& oldValue) {
        if (!captures.empty()) {
            CaptureFrame& frame = captures.back();
            // Layers without a view are not animated by a view block. As the method returns here,
            // they get no implicit animation either while a frame is open, even inside a
            // transaction.
            if (!frame.animates || !layer.view()) return;
            for (const Change& c : frame.changes) {
                if (c.layer == &layer && c.property == property) return;  // keep the first old value
            }
            frame.changes.push_back({&layer, property, oldValue});
            return;
        }
        // Implicit animations of extra layers inside a transaction.
        if (transactions.empty() || !enabled || layer.view()) return;
        const TransactionFrame& tx = transactions.back();
        bool disabled = false;
        // One open transaction with disabled actions is enough to switch them off, while duration
        // and curve come from the innermost alone.
        for (const auto& t : transactions) disabled = disabled || t.disableActions;
        if (disabled || tx.duration <= 0) return;
        auto anim = BasicAnimation::make(keyPathOf(property));
        anim->fromValue = fromAnimatable(oldValue);
        anim->duration = tx.duration;
        anim->timingFunction = tx.timing;
        // There is no toValue, so it heads for the model value. The key path as key means that a
        // second change of the property replaces the first animation.
        add(layer, anim, anim->keyPath, false, true, {});
    }

    // Runs while a layer is being destroyed. Both the map and the capture frames know layers by
    // address only, and an entry left behind could be mistaken for a new layer at the same
    // address.
    void layerGone(Layer& layer) {
        removeAll(layer);
        for (CaptureFrame& f : captures)
            std::erase_if(f.changes, [&](const Change& c) { return c.layer == &layer; });
    }

    std::map<const Layer*, std::vector<std::shared_ptr<Running>>> layers_;
    std::uint64_t nextAnonymous_ = 1;
};

AnimationEngine& engine() {
    return AnimationEngine::shared();
}

std::optional<AnimatableValue> modelValue(const Layer& layer, AnimatableProperty p) {
    switch (p) {
        case AnimatableProperty::Position:
            return layer.position();
        case AnimatableProperty::Bounds:
            return layer.bounds();
        case AnimatableProperty::Transform:
            return layer.affineTransform();
        case AnimatableProperty::Opacity:
            return layer.opacity();
        case AnimatableProperty::BackgroundColor:
            return layer.backgroundColor();
    }
    return std::nullopt;
}

bool sameValue(const AnimatableValue& a, const AnimatableValue& b) {
    return a == b;
}

void postCompletion(AnimationCompletion completion) {
    if (!completion) return;
    // Posted, so the completion does not run before the animate or transition call has returned,
    // even when there was nothing to animate.
    RunLoop::main().post([completion = std::move(completion)] { completion(true); });
}

// Runs `changes` capturing the view changes they make, and animates them.
void animateChanges(double duration, double delay, AnimationOptions options, const TimingFunction& timing,
                    const std::function<void()>& changes, AnimationCompletion completion) {
    AnimationEngine& e = engine();
    const bool animates = e.enabled && duration > 0;
    // Pushed even when nothing is to be animated: the frame then swallows the changes, which would
    // otherwise go to an enclosing block's frame and be animated there.
    e.captures.push_back({animates, {}});
    if (changes) changes();
    CaptureFrame frame = std::move(e.captures.back());
    e.captures.pop_back();

    auto group = std::make_shared<CompletionGroup>();
    group->completion = std::move(completion);
    if (animates) {
        for (const Change& c : frame.changes) {
            std::optional<AnimatableValue> now = modelValue(*c.layer, c.property);
            // A property set and then put back within the block makes no animation.
            if (!now || sameValue(*now, c.oldValue)) continue;
            const std::string key = keyPathOf(c.property);
            auto anim = BasicAnimation::make(key);
            // Suppose opacity is fading from 1 to 0 and shows 0.5 when a new block sets it to 1.
            // With the option the new fade starts at 0.5; without it, it starts at the old model
            // value 0 and the layer jumps.
            if ((options & AnimationOptions::BeginFromCurrentState) && e.hasRunning(*c.layer, key)) {
                std::optional<LayerPresentation> pres = e.presentation(*c.layer);
                anim->fromValue = readValue(*c.layer, pres ? &*pres : nullptr, key);
            } else {
                anim->fromValue = fromAnimatable(c.oldValue);
            }
            // A fixed end, so a later change of the model does not move this animation.
            anim->toValue = fromAnimatable(*now);
            anim->duration = duration;
            anim->beginTime = delay > 0 ? delay : 0;
            // The model holds the new value already, so without filling backwards the layer would
            // show the end during the delay and jump back when the animation starts.
            anim->fillMode = delay > 0 ? FillMode::Backwards : FillMode::Removed;
            anim->timingFunction = timing;
            if (options & AnimationOptions::Repeat) anim->repeatCount = LayerAnimation::kRepeatForever;
            anim->autoreverses = options & AnimationOptions::Autoreverse;
            e.add(*c.layer, anim, key, true, options & AnimationOptions::AllowUserInteraction, {group});
        }
    }
    group->sealed = true;
    // Nothing joined the group, so no report will come to fire it. The completion is posted here
    // and fired is set by hand.
    if (group->remaining == 0 && !group->fired) {
        group->fired = true;
        postCompletion(std::move(group->completion));
    }
}

// The look of a transition, played on `layer` (the new content is already in place).
void addTransition(Layer& layer, double duration, AnimationOptions options, AnimationCompletion completion) {
    AnimationEngine& e = engine();
    if (!e.enabled || duration <= 0) {
        postCompletion(std::move(completion));
        return;
    }
    // Bits 20 to 23 choose the look. Kinds 1 and 2 fold the width, 6 and 7 the height, and the
    // rest fade in.
    const unsigned kind = (static_cast<unsigned>(options) >> 20) & 0xFu;
    std::shared_ptr<PropertyAnimation> anim;
    if (kind == 1 || kind == 2 || kind == 6 || kind == 7) {
        // A flip turns the layer edge-on and back: seen flat, its width (or height) folds to nothing and
        // opens again.
        auto flip = KeyframeAnimation::make(kind <= 2 ? "transform.scale.x" : "transform.scale.y");
        TransformParts parts = TransformParts::of(layer.affineTransform());
        // Starts and ends at the layer's own scale, so a layer scaled to 2 runs 2, 0, 2 and does
        // not snap when the animation goes.
        const double s = kind <= 2 ? parts.scaleX : parts.scaleY;
        flip->values = {s, 0.0, s};
        anim = flip;
    } else {
        auto fade = BasicAnimation::make("opacity");
        // Without a toValue the fade ends at the layer's own opacity, whatever that is.
        fade->fromValue = 0.0;
        anim = fade;
    }
    anim->duration = duration;
    anim->timingFunction = TimingFunction::forOptions(options);
    auto group = std::make_shared<CompletionGroup>();
    group->completion = std::move(completion);
    // A fixed key lets a new transition on the same layer replace the running one, whose
    // completion then gets false.
    e.add(layer, anim, "transition", true, options & AnimationOptions::AllowUserInteraction, {group});
    group->sealed = true;
    group->fireIfDone();
}

}  // namespace

// --- View animations
// ---------------------------------------------------------------------------------------------

void View::animate(double duration, const std::function<void()>& changes, AnimationCompletion completion) {
    animate(duration, 0, AnimationOptions::None, changes, std::move(completion));
}

void View::animate(double duration, double delay, AnimationOptions options,
                   const std::function<void()>& changes, AnimationCompletion completion) {
    animateChanges(duration, delay, options, TimingFunction::forOptions(options), changes,
                   std::move(completion));
}

void View::animateWithSpring(double duration, double delay, double dampingRatio, double initialVelocity,
                             AnimationOptions options, const std::function<void()>& changes,
                             AnimationCompletion completion) {
    animateChanges(duration, delay, options, TimingFunction::spring(dampingRatio, initialVelocity, duration),
                   changes, std::move(completion));
}

void View::transition(const std::shared_ptr<View>& view, double duration, AnimationOptions options,
                      const std::function<void()>& changes, AnimationCompletion completion) {
    // The changes run first and at once, also when view is null; what plays afterwards is the new
    // content coming in.
    performWithoutAnimation(changes);
    if (!view) {
        postCompletion(std::move(completion));
        return;
    }
    addTransition(*view->layer(), duration, options, std::move(completion));
}

void View::transitionFromView(const std::shared_ptr<View>& from, const std::shared_ptr<View>& to,
                              double duration, AnimationOptions options, AnimationCompletion completion) {
    if (!from || !to || from == to) {
        postCompletion(std::move(completion));
        return;
    }
    View* container = from->superview();
    // Keeps the container alive through the swap, since its layer is used below and taking from
    // out may release what was holding it.
    std::shared_ptr<View> keepContainer = container ? container->shared_from_this() : nullptr;
    performWithoutAnimation([&] {
        if (options & AnimationOptions::ShowHideTransitionViews) {
            from->setHidden(true);
            to->setHidden(false);
        } else if (container) {
            // The new view goes in first because from marks the place for it. One that is already
            // in the container keeps its position.
            if (to->superview() != container) container->insertSubviewAbove(to, from.get());
            from->removeFromSuperview();
        }
    });
    // Plays on the container when there is one, so the outgoing view is gone and the whole
    // container folds or fades.
    Layer& target = container ? *container->layer() : *to->layer();
    addTransition(target, duration, options, std::move(completion));
}

void View::performWithoutAnimation(const std::function<void()>& changes) {
    AnimationEngine& e = engine();
    // The innermost frame receives the changes, so this also works inside an animate block: what
    // is set here takes effect at once, and the outer block does not see it.
    e.captures.push_back({false, {}});
    if (changes) changes();
    e.captures.pop_back();
}

bool View::areAnimationsEnabled() {
    return engine().enabled;
}

void View::setAnimationsEnabled(bool enabled) {
    // Affects view animations, transitions and implicit animations started from now on. Running
    // ones go on, and Layer::addAnimation does not ask for it.
    engine().enabled = enabled;
}

// --- Layer animations
// -------------------------------------------------------------------------------------------

void Layer::addAnimation(std::shared_ptr<LayerAnimation> animation, const std::string& key) {
    // Not a view animation, so it doesn't block touches. An empty key is allowed and makes the
    // animation unreachable by name.
    engine().add(*this, std::move(animation), key, false, true, {});
}

void Layer::removeAnimation(const std::string& key) {
    if (AnimationEngine* e = AnimationEngine::ifExists()) e->remove(*this, key);
}

void Layer::removeAllAnimations() {
    if (AnimationEngine* e = AnimationEngine::ifExists()) e->removeAll(*this);
}

std::shared_ptr<LayerAnimation> Layer::animationForKey(const std::string& key) const {
    AnimationEngine* e = AnimationEngine::ifExists();
    return e ? e->find(*this, key) : nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
    AnimationEngine* e = AnimationEngine::ifExists();
    return e ? e->keys(*this) : std::vector<std::string>{};
}

// --- Transactions
// -----------------------------------------------------------------------------------------------

void AnimationTransaction::begin() {
    // A nested transaction starts from the default duration and curve and takes nothing over from
    // the outer one.
    engine().transactions.emplace_back();
}

void AnimationTransaction::commit() {
    AnimationEngine& e = engine();
    if (e.transactions.empty()) return;
    std::shared_ptr<CompletionGroup> group = e.transactions.back().group;
    e.transactions.pop_back();
    // If animations are still running, the last of them to report fires the completion. Otherwise
    // nobody would, so it is posted below.
    group->sealed = true;
    if (group->remaining == 0 && !group->fired) {
        group->fired = true;
        if (auto fn = std::move(group->completion)) RunLoop::main().post([fn] { fn(true); });
    }
}

void AnimationTransaction::setAnimationDuration(double seconds) {
    AnimationEngine& e = engine();
    // Applies to changes made after this call; animations already started keep their duration.
    // Without an open transaction the call does nothing.
    if (!e.transactions.empty()) e.transactions.back().duration = seconds;
}

double AnimationTransaction::animationDuration() {
    AnimationEngine& e = engine();
    return e.transactions.empty() ? 0.25 : e.transactions.back().duration;
}

void AnimationTransaction::setAnimationTimingFunction(TimingFunction f) {
    AnimationEngine& e = engine();
    if (!e.transactions.empty()) e.transactions.back().timing = f;
}

void AnimationTransaction::setDisableActions(bool disable) {
    AnimationEngine& e = engine();
    if (!e.transactions.empty()) e.transactions.back().disableActions = disable;
}

bool AnimationTransaction::disableActions() {
    AnimationEngine& e = engine();
    // Answers for the innermost transaction alone, while didChange also heeds the outer ones.
    return !e.transactions.empty() && e.transactions.back().disableActions;
}

void AnimationTransaction::setCompletionBlock(std::function<void()> completion) {
    AnimationEngine& e = engine();
    if (e.transactions.empty()) return;
    if (!completion) {
        e.transactions.back().group->completion = nullptr;
        return;
    }
    // The group has existed since begin, so animations added before this call count as well. The
    // bool is dropped: the block runs whether they finished or were interrupted.
    e.transactions.back().group->completion = [fn = std::move(completion)](bool) { fn(); };
}

// --- Queries
// -------------------------------------------------------------------------------------------------------

std::size_t Animations::runningCount() {
    AnimationEngine* e = AnimationEngine::ifExists();
    return e ? e->runningCount() : 0;
}

double Animations::timeUntilIdle() {
    return timeUntilIdle(std::numeric_limits<double>::infinity());
}

double Animations::timeUntilIdle(double horizon) {
    AnimationEngine* e = AnimationEngine::ifExists();
    return e ? e->timeUntilIdle(horizon) : 0;
}

bool Animations::blocksInteraction(const View& view) {
    AnimationEngine* e = AnimationEngine::ifExists();
    if (!e) return false;
    // Walks up to the root, because a view moves along with any ancestor being animated and so
    // takes no touches either.
    for (const View* v = &view; v; v = v->superview()) {
        if (e->blocks(*v->layer())) return true;
    }
    return false;
}

}  // namespace kv
