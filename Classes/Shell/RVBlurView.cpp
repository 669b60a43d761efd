/*
 * Covers content with a softened, tinted picture of a view. Entering a superview starts
 * updateBlur, which takes the picture on the calling thread, hands it with copies of the settings
 * to a worker, and puts the result into the layer on the main queue. The generation number is
 * compared there too, so updateBlur belongs on the main thread.
 */
#include "Shell/RVBlurView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/Dispatch.h"
#include "media/BoxBlur.h"
#include "ui/Renderer.h"

namespace kv {

namespace {

// Clamping comes first because a value above 1 would wrap in the byte: 1.2 gives 306, stored as
// 50. Clamped it ends at 255, while 0.5 gives 127.5 and rounds to 128.
std::uint8_t channel(double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

Rgba8 toRgba8(const Color& c) {
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

}  // namespace

ImagePtr qv_screenshot(View& view) {
    if (view.bounds().isEmpty()) return nullptr;
    return snapshot(view, 1.0);
}

RVBlurView::RVBlurView() {
    setClipsToBounds(true);
}

RVBlurView::RVBlurView(const Rect& frame) : View(frame) {
    setClipsToBounds(true);
}

std::shared_ptr<RVBlurView> RVBlurView::initWithFrame(const Rect& frame) {
    return std::make_shared<RVBlurView>(frame);
}

View* RVBlurView::viewToBlur() const {
    if (auto view = viewToBlur_.lock()) return view.get();
    return superview();
}

void RVBlurView::didMoveToSuperview() {
    View::didMoveToSuperview();
    if (!blur) return;
    View* target = viewToBlur();
    // The target must itself sit in a view before its picture is taken. Otherwise plain white
    // stands in, unless the layer already holds a picture.
    if (superview() && target && target->superview()) {
        setBackgroundColor(Color::clear());
        updateBlur();
    } else if (!layer()->contents()) {
        setBackgroundColor(Color::white());
    }
}

void RVBlurView::updateBlur() {
    View* target = viewToBlur();
    if (!target) return;
    ImagePtr picture = qv_screenshot(*target);
    if (!picture) return;
    // A later request supersedes this one, so an older, slower blur never
    // replaces the newer picture.
    const std::uint64_t generation = ++blurGeneration_;
    std::weak_ptr<View> weak = weak_from_this();
    dispatch::global([weak, generation, picture = std::move(picture), radius = blurRadius,
                      saturation = saturationDelta, tint = tintColor] {
        ImagePtr result = blurImage(picture, radius, saturation, tint);
        dispatch::main([weak, generation, result = std::move(result)] {
            auto self = std::static_pointer_cast<RVBlurView>(weak.lock());
            if (!self || !result || generation != self->blurGeneration_) return;
            self->layer()->setContents(result);
            self->setNeedsDisplay();
        });
    });
}

ImagePtr RVBlurView::applyBlurToImage(const ImagePtr& image) const {
    return blurImage(image, blurRadius, saturationDelta, tintColor);
}

ImagePtr RVBlurView::blurImage(const ImagePtr& image, double radius, double saturation,
                               std::optional<Color> tint) {
    if (!image) return nullptr;
    std::optional<Rgba8> overlay;
    if (tint) overlay = toRgba8(*tint);
    // The radius is in points and the bitmap in pixels: 20 points at scale 2 make 40 pixels.
    Result<Bitmap> soft = blurred(image->uprightBitmap(), radius * image->scale(), saturation, overlay);
    if (!soft) return nullptr;
    return Image::fromBitmap(std::move(*soft), image->scale());
}

}  // namespace kv
