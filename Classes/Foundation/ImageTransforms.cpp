/*
 * Turns, stretches, fills and blurs pictures at the pixel level for the photo and colour helpers.
 * A photo may be stored lying on its side with a tag telling how to turn it; functions that need
 * upright pixels turn a bitmap of their own, so the given image keeps its pixels and tag.
 */
#include "Foundation/ImageTransforms.h"

#include <algorithm>
#include <cmath>

#include "media/BitmapTransform.h"
#include "media/BoxBlur.h"
#include "media/ImageCodec.h"
#include "media/Resample.h"

namespace kv {

namespace {

constexpr double kScreenScale = 2;

int pixels(double points) {
    return static_cast<int>(std::lround(points));
}

// The stored bitmap scaled so that, turned upright, it is width x height:
// shrinking before turning keeps a turned photo from being copied at full size.
Result<Bitmap> uprightScaled(const Image& image, int width, int height) {
    const ImageOrientation orientation = image.orientation();
    const bool swap = swapsDimensions(orientation);
    // For a quarter-turned photo the sides are exchanged before scaling: asked for 90 x 60, the
    // stored bitmap becomes 60 x 90, and the turn below makes it 90 x 60.
    Result<Bitmap> small = scaled(image.bitmap(), swap ? height : width, swap ? width : height);
    if (!small || orientation == ImageOrientation::Up) return small;
    return oriented(*small, orientation);
}

}  // namespace

ImagePtr fixOrientation(const ImagePtr& image) {
    if (!image || image->orientation() == ImageOrientation::Up) return image;
    return Image::fromBitmap(oriented(image->bitmap(), image->orientation()), image->scale());
}

ImagePtr scaleToSize(const ImagePtr& image, Size size) {
    if (!image) return nullptr;
    const int width = pixels(size.width), height = pixels(size.height);
    // Tested after rounding, so a side of 0.4 points counts as empty too.
    if (width <= 0 || height <= 0) return nullptr;
    Result<Bitmap> out = uprightScaled(*image, width, height);
    if (!out) return nullptr;
    return Image::fromBitmap(std::move(*out), 1);
}

ImagePtr imageWithColor(const Color& color) {
    const ImagePtr pixel = Image::withColor(color, {kScreenScale, kScreenScale});
    if (!pixel) return nullptr;
    return Image::fromBitmap(pixel->bitmap(), kScreenScale);
}

ImagePtr imageWithNavColor(const Color& color) {
    return Image::withColor(color, {1, 1});
}

int boxBlurKernelSize(double amount) {
    if (!(amount >= 0 && amount <= 1)) return 21;  // NaN too
    // Setting the lowest bit makes the side odd, so the kernel has a centre pixel: 0.5 gives 20,
    // then 21.
    return static_cast<int>(amount * 40) | 1;
}

ImagePtr boxblurImageWithBlur(const ImagePtr& image, double amount, const Path* /*exclusionPath*/) {
    if (!image) return nullptr;
    // The platform went through a JPEG of the picture, which drops alpha; the
    // result is the opaque picture, blurred.
    Bitmap source = image->orientation() == ImageOrientation::Up
                        ? image->bitmap()
                        : oriented(image->bitmap(), image->orientation());
    const std::size_t count = static_cast<std::size_t>(source.width()) * source.height();
    std::uint32_t* p = source.pixels();
    for (std::size_t i = 0; i < count; ++i) {
        if (p[i] >> 24 == 0xFF) continue;
        // Premultiplied colour is already darkened by its alpha, so it is brought back to full
        // strength before the alpha byte is forced to 255; otherwise half-clear areas would come
        // out dark.
        const Rgba8 c = unpremultipliedColor(p[i]);
        p[i] = 0xFF000000u | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
    }
    const int kernel = boxBlurKernelSize(amount);
    Result<Bitmap> out = std::move(source);
    // A kernel of 1 skips the loop and leaves the opaque picture unblurred; a failed pass ends it
    // early.
    for (int pass = 0; kernel > 1 && pass < 3 && out; ++pass) out = boxConvolve(*out, kernel, kernel);
    if (!out) return nullptr;
    return Image::fromBitmap(std::move(*out), image->scale());
}

Result<Bytes> uprightJPEGData(const Image& image, double quality) {
    if (image.orientation() == ImageOrientation::Up) return encodeJPEG(image.bitmap(), quality);
    return encodeJPEG(oriented(image.bitmap(), image.orientation()), quality);
}

}  // namespace kv
