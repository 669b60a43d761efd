/*
 * Keeps the images and the state that chooses between them; displayedImage makes that choice for
 * both drawing and sizing. Setters ask for a redraw, and while a timer exists, tick advances
 * frame_ through the animation images and counts finished rounds. The timer's presence is itself
 * the animating state, so starting and stopping come down to creating and dropping it.
 */
#include "ui/ImageView.h"

#include "foundation/RunLoop.h"

namespace kv {

ImageView::ImageView() {
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const Rect& frame) : ImageView() {
    setFrame(frame);
}

ImageView::ImageView(ImagePtr image) : ImageView() {
    // Without an image the frame stays as the default constructor left it.
    if (image) setFrame(Rect(Point{}, image->size()));
    image_ = std::move(image);
}

ImageView::~ImageView() {
    if (timer_) timer_->invalidate();
}

void ImageView::setImage(ImagePtr image) {
    if (image_ == image) return;
    image_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(ImagePtr image) {
    if (highlightedImage_ == image) return;
    highlightedImage_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void ImageView::setAnimationImages(std::vector<ImagePtr> images) {
    animationImages_ = std::move(images);
    if (animationImages_.empty()) stopAnimating();
    setNeedsDisplay();
}

void ImageView::startAnimating() {
    // A second start while running is ignored and does not go back to the first frame.
    if (timer_ || animationImages_.empty()) return;
    frame_ = 0;
    cyclesDone_ = 0;
    const double count = static_cast<double>(animationImages_.size());
    const double step = animationDuration_ > 0 ? animationDuration_ / count : 1.0 / 30.0;
    std::weak_ptr<View> weak = weak_from_this();
    // Common mode: a spinner of frames keeps turning while a list is dragged.
    timer_ = Timer::scheduled(
        step, true,
        [weak](Timer&) {
            if (auto self = std::static_pointer_cast<ImageView>(weak.lock())) self->tick();
        },
        RunLoopMode::Common);
    setNeedsDisplay();
}

void ImageView::stopAnimating() {
    if (!timer_) return;
    timer_->invalidate();
    timer_.reset();
    setNeedsDisplay();
}

void ImageView::tick() {
    if (animationImages_.empty()) {
        stopAnimating();
        return;
    }
    // A round counts when its last frame has had its time: with 3 images and a repeat count of 2,
    // the sixth tick stops the animation.
    if (++frame_ >= animationImages_.size()) {
        frame_ = 0;
        ++cyclesDone_;
        if (animationRepeatCount_ > 0 && cyclesDone_ >= animationRepeatCount_) {
            stopAnimating();
            return;
        }
    }
    setNeedsDisplay();
}

ImagePtr ImageView::displayedImage() const {
    // The list can be replaced by a shorter one while the timer runs. Until the next tick wraps
    // frame_ to 0, the still image is shown instead.
    if (timer_ && frame_ < animationImages_.size()) return animationImages_[frame_];
    if (highlighted_ && highlightedImage_) return highlightedImage_;
    return image_;
}

Size ImageView::sizeThatFits(Size) const {
    ImagePtr shown = displayedImage();
    return shown ? shown->size() : Size{};
}

void ImageView::draw(cairo_t* cr, const Rect&) {
    ImagePtr shown = displayedImage();
    if (!shown) return;
    shown->drawInRect(cr, rectForContentMode(contentMode(), shown->size(), bounds()));
}

}  // namespace kv
