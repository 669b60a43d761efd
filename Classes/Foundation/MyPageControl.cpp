/*
 * Lays out a row of equal dots, puts one highlighted image over them and turns taps into page
 * indexes. Taps and the highlight are separate paths: a tap only informs the delegate, and the
 * highlight moves only through setCurrentPage.
 */
#include "Foundation/MyPageControl.h"

#include "ui/Animation.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {

namespace {
// Added when a dot is tagged and subtracted when it is tapped, so both places must use the same
// base.
constexpr long kDotTagBase = 100;
}

std::shared_ptr<MyPageControl> MyPageControl::initWithFrame(const Rect& frame, ImagePtr normalImage,
                                                            ImagePtr highlightedImage, long dotsNumber,
                                                            long sideLength, long dotsGap) {
    auto control = std::make_shared<MyPageControl>(frame);
    control->setUserInteractionEnabled(true);
    control->dotsGap = dotsGap;
    control->dotsSize = static_cast<float>(sideLength);
    control->normalDotImage = std::move(normalImage);
    control->highlightedDotImage = std::move(highlightedImage);
    control->pageNumbers = dotsNumber;

    const double side = control->dotsSize;
    control->highlightedDotImageView = std::make_shared<ImageView>(control->highlightedDotImage);
    control->highlightedDotImageView->setFrame({0, 0, side, side});
    control->highlightedDotImageView->setClipsToBounds(false);

    // The control owns the dots, which hold the recognisers and their closures; a strong capture
    // would form a cycle and keep the control alive forever.
    std::weak_ptr<MyPageControl> weak = control;
    for (long i = 0; i < dotsNumber; ++i) {
        auto dot = std::make_shared<ImageView>(control->normalDotImage);
        dot->setUserInteractionEnabled(true);
        // With side 10 and gap 5, dot 2 starts at 2 * (10 + 5) = 30; setCurrentPage must use the
        // same formula.
        dot->setFrame({static_cast<double>(i) * (side + static_cast<double>(dotsGap)), 0, side, side});
        dot->setTag(kDotTagBase + i);
        dot->setClipsToBounds(false);
        dot->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& g) {
            if (auto self = weak.lock()) self->dotsDidTouched(static_cast<TapGestureRecognizer&>(g));
        }));
        control->addSubview(dot);
    }
    // Added last so that it is drawn above the plain dots.
    control->addSubview(control->highlightedDotImageView);
    return control;
}

void MyPageControl::setCurrentPage(long page) {
    // One image is enough to go on; only a control with neither skips the move. The page is not
    // clamped, so callers keep it between 0 and pageNumbers - 1.
    if (!normalDotImage && !highlightedDotImage) return;
    const double side = dotsSize;
    const Rect target{static_cast<double>(page) * (side + static_cast<double>(dotsGap)), 0, side, side};
    auto dot = highlightedDotImageView;
    View::animate(0.3, 0, AnimationOptions::CurveEaseIn, [dot, target] { dot->setFrame(target); });
}

void MyPageControl::dotsDidTouched(TapGestureRecognizer& sender) {
    if (!delegate || !sender.view()) return;
    // Tag 102 gives index 2.
    delegate->pageControlDidStopAtIndex(sender.view()->tag() - kDotTagBase);
}

}  // namespace kv
