/*
 * Builds, reads and paints pixel buffers. Colours arrive unpremultiplied, are stored in pixels_ as
 * premultiplied words, and are converted back by colorAt. Access by coordinate is clipped here,
 * because row() itself does no bounds check.
 */
#include "media/Bitmap.h"

#include <algorithm>
#include <new>

#include "media/ImageError.h"

namespace kv {

// The side limits are tested before the product, so the 64-bit multiplication cannot overflow. Two
// sides of 16384 pass those tests but give 268,435,456 pixels and fail the last one.
bool bitmapSizeAllowed(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kBitmapMaxSide && height <= kBitmapMaxSide &&
           width * height <= kBitmapMaxPixels;
}

Bitmap::Bitmap(int width, int height, Rgba8 fill) : width_(std::max(width, 0)), height_(std::max(height, 0)) {
    if (width_ == 0 || height_ == 0) {
        width_ = height_ = 0;
        return;
    }
    pixels_.assign(static_cast<std::size_t>(width_) * height_, premultipliedPixel(fill));
}

Result<Bitmap> Bitmap::make(int width, int height, Rgba8 fill) {
    if (!bitmapSizeAllowed(width, height)) {
        return imageError(
            width > 0 && height > 0 ? ImageErrorCode::TooLarge : ImageErrorCode::InvalidArgument,
            "bitmap size " + std::to_string(width) + " x " + std::to_string(height) + " is not allowed");
    }
    try {
        return Bitmap(width, height, fill);
    } catch (const std::bad_alloc&) {
        return imageError(ImageErrorCode::TooLarge, "out of memory for a bitmap");
    }
}

std::uint32_t Bitmap::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return row(y)[x];
}

// Small alphas lose precision: red 100 at alpha 10 is stored as 4 and reads back as 102.
Rgba8 Bitmap::colorAt(int x, int y) const {
    return unpremultipliedColor(pixel(x, y));
}

void Bitmap::setColor(int x, int y, Rgba8 color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    row(y)[x] = premultipliedPixel(color);
}

void Bitmap::fill(Rgba8 color) {
    std::fill(pixels_.begin(), pixels_.end(), premultipliedPixel(color));
}

void Bitmap::fillRect(PixelRect rect, Rgba8 color) {
    // 64-bit edges keep x + width from overflowing int; x = -3 with width 10 covers columns 0 to
    // 6.
    const std::int64_t x0 = std::max<std::int64_t>(rect.x, 0);
    const std::int64_t y0 = std::max<std::int64_t>(rect.y, 0);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{rect.x} + rect.width, width_);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{rect.y} + rect.height, height_);
    if (x0 >= x1 || y0 >= y1) return;
    const std::uint32_t p = premultipliedPixel(color);
    for (auto y = y0; y < y1; ++y) std::fill(row(static_cast<int>(y)) + x0, row(static_cast<int>(y)) + x1, p);
}

// An empty bitmap counts as opaque, since no pixel fails the test.
bool Bitmap::isOpaque() const {
    return std::all_of(pixels_.begin(), pixels_.end(), [](std::uint32_t p) { return (p >> 24) == 0xFF; });
}

}  // namespace kv
