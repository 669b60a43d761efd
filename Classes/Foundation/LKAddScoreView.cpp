/*
 * Drives one pop-up through a fixed cycle: showMessage fades it in, startFrom fills the gauge,
 * animationDidStop either goes on to a newer target or schedules the fade-out, and dismiss takes
 * the view down. The flags fadeIn_, isAnimationing_ and fadeOut_ say which stage is running, and
 * showMessage chooses by them whether to retarget, queue or start afresh. Callbacks that end a
 * stage hold the view weakly, so it must be owned by a shared pointer. The full-score burst lives
 * in its own overlay and does not depend on the pop-up staying on screen.
 */
#include "Foundation/LKAddScoreView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/Singleton.h"
#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace kv {

namespace {

Color scorePink() {
    return Color::rgb(248, 103, 63);
}

// Height of the pink message copy: from the label area's top down to the gauge edge.
double pinkHeightFor(double level) {
    // The gauge is 64 high and starts at y 5, the label area at y 23, so the fill edge lies (1 -
    // level) * 64 + 5 - 23 below the label area's top. Level 0.5 gives 14, half of the text area;
    // level 0 gives 46, clamped to 28, and level 1 gives -18, clamped to 0.
    return std::clamp((1 - level) * 64 + 5 - 23, 0.0, 28.0);
}

// startFrom adds the fill under this key and dismiss removes it by the same one.
const char* const kFillKey = "fill";

}  // namespace

LKAddScoreView::LKAddScoreView() {
    build();
}

LKAddScoreView::~LKAddScoreView() {
    RunLoop::main().cancel(fadeOutCall_);
    RunLoop::main().cancel(dismissCall_);
}

std::shared_ptr<LKAddScoreView> LKAddScoreView::shareInstance() {
    return SharedInstance<LKAddScoreView>::get();
}

void LKAddScoreView::build() {
    setFrame({0, 0, 86, 74});
    setImage(Image::named("record_addbg"));

    // The gradient runs from bottom to top, and its two stops share one location, which makes a
    // hard edge instead of a blend: pink below, translucent white above. At location 0.25 the
    // lowest 16 of the 64 points are pink.
    pregress_ = std::make_shared<GradientLayer>();
    pregress_->setFrame({6, 5, 64, 64});
    pregress_->setMaskPath(Path::ellipse({0, 0, 64, 64}));
    pregress_->setColors({scorePink(), Color::white(0.6, 0.2)});
    pregress_->setStartPoint({0.5, 1});
    pregress_->setEndPoint({0.5, 0});
    pregress_->setLocations({0, 0});
    layer()->addSublayer(pregress_);

    labelLayer_ = std::make_shared<View>(Rect(6, 23, 64, 28));
    whiteLayer_ = std::make_shared<View>(Rect(0, 0, 64, 28));
    whiteLayer_->setClipsToBounds(true);
    addLabelToView(*whiteLayer_, Color::white());
    // Lies exactly over the white copy and is cut off from below as the gauge rises, so the text
    // reads pink above the fill edge and white inside the fill.
    pinkLayer_ = std::make_shared<View>(Rect(0, 0, 64, 28));
    pinkLayer_->setClipsToBounds(true);
    addLabelToView(*pinkLayer_, scorePink());
    labelLayer_->addSubview(whiteLayer_);
    labelLayer_->addSubview(pinkLayer_);
    addSubview(labelLayer_);
}

std::shared_ptr<View> LKAddScoreView::addLabelToView(View& view, const Color& textColor) {
    auto label = std::make_shared<Label>(Rect(0, 3, 64, 14));
    label->setTag(kMessageTag);
    label->setFont(Font::system(12));
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(Color::clear());
    label->setTextColor(textColor);
    view.addSubview(label);
    return label;
}

// Both copies of the label carry the same tag, so the search must start from one copy's own
// container, not from the whole pop-up.
void LKAddScoreView::view(View& view, const std::string& mes, const std::string& /*sub*/) {
    if (auto label = std::dynamic_pointer_cast<Label>(view.viewWithTag(kMessageTag))) label->setText(mes);
}

std::shared_ptr<Window> LKAddScoreView::getShowWindow() {
    auto app = Application::shared();
    if (!app) return nullptr;
    for (const auto& window : app->windows()) {
        if (window && window->className() == "UITextEffectsWindow") return window;
    }
    return app->keyWindow();
}

// The text changes at once in every stage; what happens to the gauge depends on the stage. A
// pop-up that is fading out is dismissed first, which removes it from its window and lets the code
// below start a new showing. Otherwise a waiting fade-out is cancelled so that the pop-up stays
// up.
void LKAddScoreView::showMessage(const std::string& message, const std::string& subMes, float fromScore,
                                 float toScore) {
    view(*whiteLayer_, message, subMes);
    view(*pinkLayer_, message, subMes);

    if (fadeOut_) {
        dismiss();
    } else {
        RunLoop::main().cancel(fadeOutCall_);
    }

    if (fadeIn_) {
        // The fade-in's completion reads nowTo_, so the latest target wins while the first call's
        // fromScore is kept.
        nowTo_ = toScore;
        return;
    }

    if (superview()) {
        if (!isAnimationing_) {
            startFrom(fromScore, toScore);
        } else {
            // Only the latest target is remembered. With a fill to 0.3 running, calls for 0.5 and
            // then 0.8 lead to one further fill from 0.3 to 0.8, and their fromScore is not used.
            nextTo_ = toScore;
            hasTo_ = true;
        }
        return;
    }

    auto window = getShowWindow();
    if (!window) return;
    hasTo_ = false;
    isAnimationing_ = false;
    nowTo_ = toScore;
    const Rect wb = window->bounds();
    // The gauge's centre is at x 38 in a view 86 wide, whose own centre is 43; the shift of 5 puts
    // the gauge itself on the window's middle.
    setCenter({wb.midX() + 5, wb.midY() + 1});
    setAlpha(0);
    // An overlay stays above the keyboard and the screens' own views.
    window->addOverlay(shared_from_this());
    fadeIn_ = true;
    std::weak_ptr<View> weak = weak_from_this();
    View::animate(
        0.15, [this] { setAlpha(1); },
        [weak, fromScore](bool) {
            auto self = std::static_pointer_cast<LKAddScoreView>(weak.lock());
            if (!self) return;
            self->fadeIn_ = false;
            self->startFrom(fromScore, self->nowTo_);
        });
}

void LKAddScoreView::startFrom(float from, float to) {
    isAnimationing_ = true;
    nowTo_ = to;
    // One second for the whole gauge, so 0.2 to 0.7 takes half a second.
    const double duration = std::fabs(static_cast<double>(to) - static_cast<double>(from));

    auto fill = BasicAnimation::make("locations");
    fill->fromValue = std::vector<double>{from, from};
    fill->toValue = std::vector<double>{to, to};
    fill->duration = duration;
    // Each fill captures its own number; an end reported by a replaced or dismissed fill no longer
    // matches and is ignored.
    const unsigned generation = ++fillGeneration_;
    std::weak_ptr<View> weak = weak_from_this();
    fill->didStop = [weak, generation](LayerAnimation&, bool finished) {
        auto self = std::static_pointer_cast<LKAddScoreView>(weak.lock());
        if (self && self->fillGeneration_ == generation) self->animationDidStop(finished);
    };
    // The layer takes its final value now, since the animation changes only what is drawn while it
    // runs; without this the gauge would fall back at the end.
    pregress_->setLocations({to, to});
    pregress_->addAnimation(fill, kFillKey);

    const double h = pinkHeightFor(to);
    // Uses the fill's effective duration so that the text changes colour in step with the gauge.
    View::animate(fill->effectiveDuration(), [this, h] { pinkLayer_->setFrame({0, 0, 64, h}); });
}

// A queued target equal to the one just reached needs no new fill and falls through to the
// fade-out. A full gauge waits 0.3 seconds instead of 1, as the burst follows it.
void LKAddScoreView::animationDidStop(bool /*finished*/) {
    if (hasTo_) {
        hasTo_ = false;
        if (nextTo_ != nowTo_) {
            startFrom(nowTo_, nextTo_);
            return;
        }
    }
    scheduleFadeOut(nowTo_ >= 1 ? 0.3 : 1.0);
    isAnimationing_ = false;
}

void LKAddScoreView::scheduleFadeOut(double delay) {
    RunLoop::main().cancel(fadeOutCall_);
    std::weak_ptr<View> weak = weak_from_this();
    fadeOutCall_ = RunLoop::main().performAfter(delay, [weak] {
        if (auto self = std::static_pointer_cast<LKAddScoreView>(weak.lock())) self->beginFadeOut();
    });
}

void LKAddScoreView::beginFadeOut() {
    fadeOut_ = true;
    View::animate(0.3, [this] { setAlpha(0); });
    std::weak_ptr<View> weak = weak_from_this();
    RunLoop::main().cancel(dismissCall_);
    // Runs slightly after the 0.3 second fade, so the view is removed once it is invisible. Until
    // then fadeOut_ stays true, and a new showMessage dismisses at once.
    dismissCall_ = RunLoop::main().performAfter(0.35, [weak] {
        if (auto self = std::static_pointer_cast<LKAddScoreView>(weak.lock())) self->dismiss();
    });
    if (nowTo_ >= 1) showFullScore();
}

void LKAddScoreView::dismiss() {
    RunLoop::main().cancel(fadeOutCall_);
    RunLoop::main().cancel(dismissCall_);
    // A fill still running belongs to the showing that ends here.
    ++fillGeneration_;
    // The generation is raised before this, so an end reported by the removal cannot schedule
    // another fade-out.
    pregress_->removeAnimation(kFillKey);
    isAnimationing_ = false;
    hasTo_ = false;
    removeFromSuperview();
    fadeOut_ = false;
}

void LKAddScoreView::showFullScore() {
    auto window = getShowWindow();
    if (!window) return;
    const Rect wb = window->bounds();
    auto container = std::make_shared<View>(wb);
    container->setAlpha(0);

    auto rays = std::make_shared<ImageView>(Rect(0, 0, 230, 230));
    rays->setImage(Image::named("record_lightone"));
    rays->setCenter({wb.size.width / 2, wb.size.height / 2});
    auto turn = BasicAnimation::make("transform.rotation");
    turn->fromValue = 0.0;
    turn->toValue = 1.0;
    turn->duration = 1.8;
    // Far outlasts the burst; the turning ends when the container is removed.
    turn->repeatCount = 2147483648.0;
    rays->layer()->addAnimation(turn, "rotation");
    container->addSubview(rays);

    auto fullImage = Image::named("record_fullbg");
    auto full = std::make_shared<ImageView>(fullImage);
    const Size fs = fullImage ? fullImage->size() : Size{0, 0};
    full->setFrame({0, 0, fs.width, fs.height});
    full->setCenter({wb.size.width / 2, wb.size.height / 2});
    auto great = std::make_shared<Label>(Rect(0, fs.height / 2 - 10, fs.width, 16));
    great->setFont(Font::system(13));
    great->setTextColor(scorePink());
    great->setTextAlignment(TextAlignment::Center);
    great->setBackgroundColor(Color::clear());
    great->setText("太棒了");
    full->addSubview(great);
    container->addSubview(full);

    window->addOverlay(container);
    // The stars come at 0.3, 0.4 and 0.5 seconds and are skipped if the picture is already gone.
    std::weak_ptr<View> weakFull = full;
    for (int i = 0; i < 3; ++i) {
        RunLoop::main().performAfter(0.3 + 0.1 * i, [weakFull, i] {
            if (auto v = weakFull.lock()) addStartWithView(*v, i);
        });
    }
    // The completions hold the container until it has faded in, waited, faded out and left the
    // window.
    View::animate(
        0.5, [container] { container->setAlpha(1); },
        [container](bool) {
            View::animate(
                0.5, 0.6, AnimationOptions{}, [container] { container->setAlpha(0); },
                [container](bool) { container->removeFromSuperview(); });
        });
}

// Indexes 0, 1 and 2 give angles of 112.5, 90 and 67.5 degrees, from left to right, on a circle of
// 0.35 times the height. In a view 100 high, index 1 puts its stars at y 85 and y 15, both on the
// vertical middle line.
void LKAddScoreView::addStartWithView(View& view, int index) {
    const double w = view.bounds().size.width;
    const double h = view.bounds().size.height;
    const double r = 0.35 * h;
    const float a = static_cast<float>(5 * std::numbers::pi / 8 - index * std::numbers::pi / 8);
    const double dx = r * std::cos(a);
    const double dy = r * std::sin(a);
    for (double sign : {1.0, -1.0}) {
        auto star = std::make_shared<ImageView>(Image::named("record_start"));
        if (star->image()) {
            const Size s = star->image()->size();
            star->setFrame({0, 0, s.width, s.height});
        }
        // Set after the frame, which would otherwise move the star back to the corner.
        star->setCenter({w / 2 + dx, h / 2 + sign * dy});
        auto fade = BasicAnimation::make("opacity");
        fade->fromValue = 0.5;
        fade->toValue = 1.0;
        auto scale = BasicAnimation::make("transform.scale");
        scale->fromValue = 2.0;
        scale->toValue = 1.0;
        auto group = AnimationGroup::make();
        group->animations = {fade, scale};
        group->duration = 0.05;
        star->layer()->addAnimation(group, "appear");
        view.addSubview(star);
    }
}

}  // namespace kv
