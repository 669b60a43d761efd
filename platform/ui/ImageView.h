// Shows an image placed by the content mode (stretched by default), a second
// image while highlighted, or a sequence of images played on the run loop's clock.
#pragma once

#include <memory>
#include <vector>

#include "ui/Image.h"
#include "ui/View.h"

namespace kv {

class Timer;

class ImageView : public View {
  public:
    ImageView();
    explicit ImageView(const Rect& frame);
    // Sized to the image (as the platform's initWithImage:).
    explicit ImageView(ImagePtr image);
    ~ImageView() override;

    const ImagePtr& image() const { return image_; }
    void setImage(ImagePtr image);
    const ImagePtr& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(ImagePtr image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    // Frames shown in turn while animating, each for duration / count seconds
    // (1/30 s each when the duration is 0), repeatCount times (0: forever).
    const std::vector<ImagePtr>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<ImagePtr> images);
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    int animationRepeatCount() const { return animationRepeatCount_; }
    void setAnimationRepeatCount(int count) { animationRepeatCount_ = count; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_ != nullptr; }
    // The image drawn now: the animation frame, else the highlighted or plain image.
    ImagePtr displayedImage() const;

    Size sizeThatFits(Size size) const override;
    void draw(cairo_t* cr, const Rect& dirty) override;

  private:
    void tick();

    ImagePtr image_;
    ImagePtr highlightedImage_;
    std::vector<ImagePtr> animationImages_;
    double animationDuration_ = 0;
    int animationRepeatCount_ = 0;
    std::shared_ptr<Timer> timer_;
    std::size_t frame_ = 0;
    int cyclesDone_ = 0;
    bool highlighted_ = false;
};

}  // namespace kv
