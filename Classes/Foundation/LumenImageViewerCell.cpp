/*
 * Shows one picture of the pager: flies it out of the thumbnail, loads the full image behind a
 * progress ring, handles zooming and flies it back on closing. The viewer fills in the shared
 * fields, calls loadAllRequiredViews once and then setImageURL for each picture, which queues
 * showPicture on the main thread. The close paths all meet in dismissViewController, where the
 * viewer lets a single page do the work. Handlers hold the cell weakly, so a load or animation
 * that ends late finds it gone and leaves it alone.
 */
#include "Foundation/LumenImageViewerCell.h"

#include <algorithm>
#include <numbers>

#include "Foundation/LumenImageViewer.h"
#include "foundation/Dispatch.h"
#include "foundation/RunLoop.h"
#include "ui/Animation.h"
#include "ui/Control.h"
#include "ui/ImageLoading.h"
#include "ui/Screen.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {

namespace {
// The tag under which both the set-up and the close notification look for a close control in the
// shared header.
constexpr long kHeaderCloseTag = 4567;
constexpr double kFlyDuration = 0.4;
constexpr double kMinimumZoom = 1.0;
constexpr double kMaximumZoom = 2.5;
constexpr double kRingSide = 60;

// Runs `fn` on the main thread: at once there, else queued to it.
void onMain(std::function<void()> fn) {
    // The ring is a view, so progress reported from another thread has to move to the main one
    // before touching it.
    if (RunLoop::isMainThread()) {
        fn();
    } else {
        dispatch::main(std::move(fn));
    }
}
}  // namespace

LumenImageViewerCell::~LumenImageViewerCell() {
    // The scroll view may outlive the cell and would then call a destroyed delegate. The
    // comparison leaves a delegate set by someone else in place.
    if (scrollView_ && scrollView_->delegate() == this) scrollView_->setDelegate(nullptr);
}

void LumenImageViewerCell::loadAllRequiredViews() {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    scrollView_ = std::make_shared<ScrollView>(Screen::bounds());
    scrollView_->setDelegate(this);
    scrollView_->setBackgroundColor(Color::clear());
    addSubview(scrollView_);

    // The header outlives single cells and the observer set belongs to the cell, so a strong
    // capture in either handler would keep the cell alive.
    std::weak_ptr<LumenImageViewerCell> weak =
        std::static_pointer_cast<LumenImageViewerCell>(shared_from_this());
    if (auto header = headerView.lock()) {
        if (auto control = std::dynamic_pointer_cast<Control>(header->viewWithTag(kHeaderCloseTag))) {
            control->addTarget(
                [weak](Control& sender) {
                    if (auto self = weak.lock()) self->close(&sender);
                },
                ControlEvents::TouchUpInside);
        }
    }
    // The set ends the observation when the cell goes.
    observers_.observe(kManualCloseLumenImageViewerNotification, [weak](const Notification&) {
        if (auto self = weak.lock()) self->closeLumenImageView();
    });
}

void LumenImageViewerCell::setImageURL(const std::string& url, ImagePtr image, long index) {
    imageIndex = index;
    defaultImage = std::move(image);
    // After the pager has placed the cell.
    std::weak_ptr<LumenImageViewerCell> weak =
        std::static_pointer_cast<LumenImageViewerCell>(shared_from_this());
    dispatch::main([weak, url] {
        if (auto self = weak.lock()) self->showPicture(url);
    });
}

void LumenImageViewerCell::showPicture(const std::string& url) {
    // Hides the thumbnail so that the picture seems to leave its place; the end of
    // dismissViewController makes it visible again.
    if (auto sender = senderView.lock()) sender->setAlpha(0);
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        scrollView_->addSubview(imageView_);
        imageView_->setContentMode(ContentMode::ScaleAspectFill);
    }

    // The ring sits in the middle of the viewer's view, turned with the pager.
    View* container = superview() ? superview()->superview() : nullptr;
    auto ring = std::make_shared<LMPhotoProgressView>(Rect{0, 0, kRingSide, kRingSide});
    ring->setTransform(AffineTransform::rotation(-std::numbers::pi / 2));
    ring->setProgress(0.0001f);
    if (container) {
        const Rect c = container->frame();
        Rect frame = ring->frame();
        frame.origin = {c.size.height / 2 - kRingSide / 2, c.size.width / 2 - kRingSide / 2};
        ring->setFrame(frame);
    }
    progressView_ = ring;

    std::weak_ptr<LumenImageViewerCell> weak =
        std::static_pointer_cast<LumenImageViewerCell>(shared_from_this());
    std::weak_ptr<View> weakContainer = container ? container->shared_from_this() : std::shared_ptr<View>();
    // The ring joins the container at the first progress report, so a picture that loads without
    // one never shows it. With 256 of 1024 bytes received the fraction is 0.25, a sweep of about
    // 90 degrees; an unknown total leaves the ring as it was. A report that arrives after
    // completion finds progressView_ empty and cannot bring the ring back.
    auto progress = [weak, weakContainer](std::int64_t received, std::int64_t expected) {
        onMain([weak, weakContainer, received, expected] {
            auto self = weak.lock();
            auto holder = weakContainer.lock();
            if (!self || !self->progressView_ || !holder) return;
            if (self->progressView_->superview() != holder.get()) holder->addSubview(self->progressView_);
            if (expected > 0) {
                const float fraction =
                    static_cast<float>(static_cast<double>(received) / static_cast<double>(expected));
                if (fraction > 0) self->progressView_->setProgress(fraction);
            }
        });
    };
    auto completion = [weak](ImagePtr loaded, const std::optional<Error>& error, ImageCacheType,
                             bool finished) {
        if (!finished) return;
        auto self = weak.lock();
        if (!self) return;
        if (self->progressView_) {
            self->progressView_->removeFromSuperview();
            self->progressView_.reset();
        }
        if (error || !loaded) return;  // the placeholder stays
        // Back to scale 1 first, because centerFrameFromImage computes the frame for an unzoomed
        // picture.
        self->scrollView_->setZoomScale(1.0, true);
        self->imageView_->setImage(loaded);
        self->imageView_->setFrame(self->centerFrameFromImage(loaded));
    };
    setImageWithURL(imageView_, url, defaultImage, ImageLoadOptions::RetryFailed, progress, completion);

    // isLoaded_ belongs to the cell and is set only when the flight completes, so a reused cell
    // skips the flight, while an interrupted one leaves it to run again.
    if (!isLoaded_) {
        imageView_->setFrame(originalFrameRelativeToScreen);
        auto imageView = imageView_;
        auto mask = blackMask.lock();
        // Uses the image now in the view, so it must come after setImageWithURL has been handed
        // the placeholder. Without an image the target is an empty rectangle.
        const Rect target = centerFrameFromImage(imageView_->image());
        View::animate(
            kFlyDuration, 0, AnimationOptions::CurveEaseInOut,
            [imageView, mask, target] {
                imageView->setFrame(target);
                if (mask) mask->setAlpha(1);
            },
            [weak](bool done) {
                auto self = weak.lock();
                if (!done || !self) return;
                self->isLoaded_ = true;
                auto viewer = self->viewController.lock();
                auto dots = self->pageControl.lock();
                if (viewer && dots && viewer->isViewLoaded()) {
                    // Added only after the flight and brought to the front, so the dots do not lie
                    // over the picture while it is still growing.
                    viewer->view()->addSubview(dots);
                    viewer->view()->bringSubviewToFront(dots.get());
                }
                if (self->openingBlock) self->openingBlock();
            });
    }
    imageView_->setUserInteractionEnabled(true);
    addMultipleGesture();
}

// Keeps the proportions: 640 by 960 at a new width of 320 becomes 320 by 480. The old width must
// not be zero.
Size LumenImageViewerCell::imageResizeBaseOnWidth(double newWidth, double oldWidth, double oldHeight) {
    return {newWidth, newWidth / oldWidth * oldHeight};
}

// Fits the picture to the area's width and centres it vertically. On a 320 by 480 area, 640 by 480
// becomes 320 by 240 at y 120. A 640 by 1920 picture would be 960 high, so it is capped at 480 and
// the aspect-fill mode crops the rest. One at most 320 wide but taller than the area keeps its own
// size: 300 by 1200 is placed at y -360.
Rect LumenImageViewerCell::centerFrameFromImage(const ImagePtr& image) const {
    if (!image) return {};
    auto root = rootViewController.lock();
    const Size area = root && root->isViewLoaded() ? root->view()->bounds().size : Screen::size();
    const Size size = image->size();
    if (size.width <= 320 && size.height > area.height) {
        return {0, area.height / 2 - size.height / 2, size.width, size.height};
    }
    const Size scaled = imageResizeBaseOnWidth(area.width, size.width, size.height);
    const double height = std::min(area.height, scaled.height);
    return {0, area.height / 2 - height / 2, area.width, height};
}

// Each axis is handled alone: a picture smaller than the area gets equal margins, a larger one
// starts at 0 so that it can be scrolled. On 320 by 480, a 320 by 240 picture goes to y 120, and
// zoomed to 800 by 600 it goes to the origin.
void LumenImageViewerCell::centerScrollViewContents() {
    if (!imageView_) return;
    auto root = rootViewController.lock();
    const Size area = root && root->isViewLoaded() ? root->view()->bounds().size : Screen::size();
    Rect frame = imageView_->frame();
    frame.origin.x = frame.size.width < area.width ? (area.width - frame.size.width) / 2 : 0;
    frame.origin.y = frame.size.height < area.height ? (area.height - frame.size.height) / 2 : 0;
    imageView_->setFrame(frame);
}

void LumenImageViewerCell::addMultipleGesture() {
    // A page shown again replaces its recognisers instead of piling them up.
    for (const auto& g : gestures_) scrollView_->removeGestureRecognizer(g.get());
    gestures_.clear();

    std::weak_ptr<LumenImageViewerCell> weak =
        std::static_pointer_cast<LumenImageViewerCell>(shared_from_this());
    auto twoFinger = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& g) {
        if (auto self = weak.lock()) self->didTwoFingerTap(g);
    });
    twoFinger->setNumberOfTouchesRequired(2);
    auto single = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto self = weak.lock()) self->close();
    });
    auto twice = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& g) {
        if (auto self = weak.lock()) self->didDobleTap(g);
    });
    twice->setNumberOfTapsRequired(2);
    // Without this the first tap of a double tap would already close the viewer. The price is that
    // a single tap waits until a second one is ruled out.
    single->requireGestureRecognizerToFail(twice);
    for (const auto& g : {std::static_pointer_cast<GestureRecognizer>(twoFinger),
                          std::static_pointer_cast<GestureRecognizer>(single),
                          std::static_pointer_cast<GestureRecognizer>(twice)}) {
        scrollView_->addGestureRecognizer(g);
        gestures_.push_back(g);
    }
    // The limits come before the scale, and both zoom gestures read them back from the scroll
    // view.
    scrollView_->setMinimumZoomScale(kMinimumZoom);
    scrollView_->setMaximumZoomScale(kMaximumZoom);
    scrollView_->setZoomScale(1.0, false);
    centerScrollViewContents();
}

// Zooms out in steps: from 2.5 to about 1.67, then 1.11, then 1, where the minimum stops it.
void LumenImageViewerCell::didTwoFingerTap(GestureRecognizer&) {
    scrollView_->setZoomScale(std::max(scrollView_->zoomScale() / 1.5, scrollView_->minimumZoomScale()),
                              true);
}

void LumenImageViewerCell::didDobleTap(GestureRecognizer& sender) {
    if (!imageView_) return;
    zoomInZoomOut(sender.locationInView(imageView_.get()));
}

// The switch point is half the maximum, 1.25 here: from 1 it zooms in to 2.5, from 1.67 back out
// to 1. The visible rectangle is the bounds divided by the target scale, centred on the tap. With
// bounds of 320 by 480 and a tap at (100, 200), zooming in shows 128 by 192 from (36, 104). The
// point must be in the image view's coordinates.
void LumenImageViewerCell::zoomInZoomOut(Point p) {
    const double target = scrollView_->zoomScale() > scrollView_->maximumZoomScale() / 2
                              ? scrollView_->minimumZoomScale()
                              : scrollView_->maximumZoomScale();
    const Size b = scrollView_->bounds().size;
    scrollView_->zoomToRect(
        {p.x - b.width / target / 2, p.y - b.height / target / 2, b.width / target, b.height / target}, true);
}

// Touches are switched off at once, because the dismissal itself is only queued and further taps
// could arrive before it runs.
void LumenImageViewerCell::close() {
    setUserInteractionEnabled(false);
    dismissViewController();
}

void LumenImageViewerCell::close(View* sender) {
    setUserInteractionEnabled(false);
    if (sender) sender->removeFromSuperview();
    dismissViewController();
}

// Used by the close notification: takes the same path as a press on the close control, with null
// when the header has no such control.
void LumenImageViewerCell::closeLumenImageView() {
    auto header = headerView.lock();
    close(header ? header->viewWithTag(kHeaderCloseTag).get() : nullptr);
}

// Does nothing unless the header is on screen, and hidingHeader_ keeps a second call from
// restarting a running fade. The animation holds the header itself, so it can be removed even if
// the cell has gone by then.
void LumenImageViewerCell::hideDoneButton() {
    auto header = headerView.lock();
    if (!header || !header->superview() || hidingHeader_) return;
    hidingHeader_ = true;
    header->setAlpha(1);
    std::weak_ptr<LumenImageViewerCell> weak =
        std::static_pointer_cast<LumenImageViewerCell>(shared_from_this());
    View::animate(
        0.2, [header] { header->setAlpha(0); },
        [weak, header](bool) {
            header->removeFromSuperview();
            if (auto self = weak.lock()) self->hidingHeader_ = false;
        });
}

void LumenImageViewerCell::dismissViewController() {
    std::weak_ptr<LumenImageViewerCell> weak =
        std::static_pointer_cast<LumenImageViewerCell>(shared_from_this());
    // Queued, so the tap, control or notification handler that asked for the closing returns
    // before views are taken down.
    dispatch::main([weak] {
        auto self = weak.lock();
        if (!self) return;
        auto viewer = self->viewController.lock();
        // Only the first page to close takes the viewer down, so the closing
        // callback runs once even when every page hears the close notification.
        if (!viewer || !viewer->claimClosing()) return;
        self->hideDoneButton();
        auto mask = self->blackMask.lock();
        auto imageView = self->imageView_;
        const Rect target = self->originalFrameRelativeToScreen;
        // The picture fills its frame by overflowing it, so without clipping its edges would show
        // beyond the thumbnail's rectangle as it shrinks.
        if (imageView) imageView->setClipsToBounds(true);
        std::weak_ptr<LumenImageViewer> weakViewer = viewer;
        View::animate(
            kFlyDuration, 0, AnimationOptions::CurveEaseInOut,
            [imageView, mask, target] {
                if (imageView) imageView->setFrame(target);
                if (mask) mask->setAlpha(0);
            },
            [weak, weakViewer](bool done) {
                // The viewer's view goes first, then the thumbnail reappears in its place, and the
                // closing callback runs last, when the viewer has already left the screen and its
                // parent. If the cell has gone, the viewer is still removed, but there is no
                // thumbnail or callback to reach.
                if (!done) return;
                auto viewer = weakViewer.lock();
                auto self = weak.lock();
                std::function<void()> closing = self ? self->closingBlock : nullptr;
                auto sender = self ? self->senderView.lock() : nullptr;
                if (viewer) {
                    if (viewer->isViewLoaded()) viewer->view()->removeFromSuperview();
                    viewer->removeFromParentViewController();
                }
                if (sender) sender->setAlpha(1);
                if (closing) closing();
            });
    });
}

}  // namespace kv
