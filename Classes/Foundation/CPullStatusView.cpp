#include "Foundation/CPullStatusView.h"

#include "Foundation/PullingDelegate.h"

#include <numbers>

#include "ui/ActivityIndicatorView.h"
#include "ui/Animation.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/ScrollView.h"

namespace kv {

CPullStatusView::CPullStatusView(const Rect& frame, const Rect& labelFrame, const Rect& arrowFrame,
                                 const Rect& spinnerFrame)
    : View(frame) {
    statusLabel_ = std::make_shared<Label>(labelFrame);
    statusLabel_->setFont(Font::named("FZLTXHJW--GB1-0", 12));
    statusLabel_->setTextAlignment(TextAlignment::Center);
    statusLabel_->setNumberOfLines(2);
    statusLabel_->setBackgroundColor(Color::clear());
    statusLabel_->setShadowOffset({0, 1});
    statusLabel_->setAutoresizingMask(Autoresizing::FlexibleWidth);
    addSubview(statusLabel_);

    arrowImage_ = std::make_shared<Layer>();
    AnimationTransaction::begin();
    AnimationTransaction::setDisableActions(true);
    arrowImage_->setFrame(arrowFrame);
    arrowImage_->setContentsGravity(ContentMode::ScaleAspectFit);
    layer()->addSublayer(arrowImage_);
    AnimationTransaction::commit();

    activityView_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    activityView_->setHidesWhenStopped(true);
    activityView_->setFrame(spinnerFrame);
    addSubview(activityView_);

    setBackgroundColor(std::nullopt, std::nullopt, nullptr);
}

void CPullStatusView::setBackgroundColor(const std::optional<Color>& /*background*/,
                                         const std::optional<Color>& textColor, ImagePtr arrowImage) {
    View::setBackgroundColor(Color::clear());
    const Color text = textColor.value_or(Color::rgb(87, 108, 137));
    statusLabel_->setTextColor(text);
    statusLabel_->setShadowColor(Color(text.r, text.g, text.b, 0.1));
    arrowImage_->setContents(arrowImage ? arrowImage : Image::named("img_blueArrow.png"));
}

void CPullStatusView::setBackgroundColor(const Color& /*color*/) {
    View::setBackgroundColor(Color::clear());
}

void CPullStatusView::turnArrow(bool halfTurned, bool animated) {
    AnimationTransaction::begin();
    if (animated) {
        AnimationTransaction::setAnimationDuration(0.18);
    } else {
        AnimationTransaction::setDisableActions(true);
    }
    arrowImage_->setAffineTransform(halfTurned ? AffineTransform::rotation(std::numbers::pi)
                                               : AffineTransform::identity());
    AnimationTransaction::commit();
}

void CPullStatusView::showArrow(bool shown) {
    AnimationTransaction::begin();
    AnimationTransaction::setDisableActions(true);
    arrowImage_->setHidden(!shown);
    AnimationTransaction::commit();
}

void CPullStatusView::followDrag(double pulled) {
    if (isLoading_) return;
    if (state_ == PullingStatePulling && pulled > -kTriggerDistance && pulled < 0) {
        setState(PullingStateNormal);
    } else if (state_ == PullingStateNormal && pulled < -kTriggerDistance) {
        setState(PullingStatePulling);
    }
}

bool CPullStatusView::triggerAndStillLoading(const std::function<void()>& trigger) {
    // The owner may rebuild its list inside the trigger and let this view go.
    auto keepAlive = shared_from_this();
    const unsigned endedBefore = loadsEnded_;
    trigger();
    return loadsEnded_ == endedBefore;
}

void CPullStatusView::endLoading() {
    ++loadsEnded_;
    isLoading_ = false;
}

// A release's animation to the loading place that still runs would end there,
// outside the content now that the inset is gone, and the scroll view leaves a
// place an animation chose. It goes to the nearest resting place instead. At
// rest the scroll view takes the offset back in itself, and a bounce or a
// finger's drag ends inside on its own.
void CPullStatusView::comeToRest(ScrollView& scrollView) {
    if (scrollView.isDragging() || !scrollView.isScrollAnimating()) return;
    scrollView.setContentOffset(scrollView.clampedContentOffset(scrollView.contentOffset()), true);
}

}  // namespace kv
