/*
 * Builds a picture-backed bubble, shows it with a scale animation and takes it down on request.
 * The completion passed to showInView is only stored there; it runs when removeAnimateion is
 * called, not when the animation ends.
 */
#include "Foundation/NPPopup.h"

#include "ui/Animation.h"
#include "ui/Appearance.h"
#include "ui/Image.h"

namespace kv {

std::shared_ptr<NPPopup> NPPopup::popupWithText(const std::string& imageName) {
    return initWithText(imageName);
}

std::shared_ptr<NPPopup> NPPopup::popupWithImageName(const std::string& imageName) {
    return initWithText(imageName);
}

std::shared_ptr<NPPopup> NPPopup::initWithText(const std::string& imageName) {
    // The empty frame is a placeholder: sizeToFit fills in the size and leaves the origin at zero
    // until showInView centres the bubble.
    auto popup = initWithFrame(Rect(), imageName);
    popup->sizeToFit();
    return popup;
}

std::shared_ptr<NPPopup> NPPopup::initWithFrame(const Rect& frame, const std::string& imageName) {
    auto popup = std::make_shared<NPPopup>();
    popup->setFrame(frame);
    // Read once per bubble, so a default changed later does not reach existing ones; without a
    // default the colour stays white.
    if (auto color = Appearance::get<Color>({"NPPopup"}, "popupColor")) popup->popupColor = *color;
    popup->setBackgroundColor(Color::pattern(Image::named(imageName)));
    return popup;
}

void NPPopup::sizeToFit() {
    ImagePtr guide = Image::named("guide_four_1");
    Rect f = frame();
    // A missing picture gives a zero size rather than a failure.
    f.size = guide ? guide->size() : Size{0, 0};
    setFrame(f);
}

void NPPopup::showInView(View& view, Point centerAtPoint, double beginDuration, double waitDuration,
                         std::function<void()> completion) {
    // Centring uses the current size, so size the bubble first: 100 by 40 centred at (160, 200)
    // has its origin at (110, 180).
    setCenter(centerAtPoint);
    animationCompletion = std::move(completion);

    auto scale = BasicAnimation::make("transform.scale");
    scale->fromValue = 0.0;
    scale->toValue = 1.0;
    scale->duration = beginDuration;
    // The second value, 1.7, lies above 1 and makes the scale overshoot before it settles.
    scale->timingFunction = TimingFunction::controlPoints(0.5, 1.7, 0.6, 0.85);

    auto group = AnimationGroup::make();
    group->animations = {scale};
    // With 0.4 and 2 the group lasts 2.4 s, the scaling only the first 0.4 s.
    group->duration = beginDuration + waitDuration;
    group->removedOnCompletion = false;
    group->fillMode = FillMode::Forwards;

    // shared_from_this requires the bubble to be owned by a shared pointer, as the factories
    // ensure.
    view.addSubview(shared_from_this());
    // A layer animation starts when added, even inside a delayed view
    // animation, so the pop begins at once.
    layer()->addAnimation(group, kNPAnimationKeyPopup);
}

void NPPopup::removeAnimateion() {
    // The superview may hold the last reference.
    auto keep = shared_from_this();
    removeFromSuperview();
    // Calls a copy, so the completion may replace animationCompletion while it runs.
    if (auto done = animationCompletion) done();
}

}  // namespace kv
