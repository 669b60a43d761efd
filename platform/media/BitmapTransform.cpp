/*
 * Copies pixels into new bitmaps and leaves the source as it was. Cropping moves whole row pieces;
 * turning and mirroring share one loop that walks the source from a start word with two steps, so
 * an orientation comes down to three numbers. Quarter turns are mapped onto those orientations.
 */
#include "media/BitmapTransform.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace kv {

Bitmap cropped(const Bitmap& bitmap, PixelRect rect) {
    const std::int64_t x0 = std::max<std::int64_t>(rect.x, 0);
    const std::int64_t y0 = std::max<std::int64_t>(rect.y, 0);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{rect.x} + rect.width, bitmap.width());
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{rect.y} + rect.height, bitmap.height());
    // A rectangle with a zero or negative side ends here too, so the output sides below are at
    // least 1.
    if (x0 >= x1 || y0 >= y1) return Bitmap();
    Bitmap out(static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
    for (int y = 0; y < out.height(); ++y)
        std::memcpy(out.row(y), bitmap.row(static_cast<int>(y0) + y) + x0, std::size_t(out.width()) * 4);
    return out;
}

Bitmap oriented(const Bitmap& bitmap, ImageOrientation orientation) {
    if (orientation == ImageOrientation::Up || bitmap.empty()) return bitmap;
    // Signed and pointer-wide, because several forms step backwards through the source.
    const std::ptrdiff_t w = bitmap.width(), h = bitmap.height();
    // Output pixel (x, y) reads source word base + x * dx + y * dy.
    std::ptrdiff_t base = 0, dx = 1, dy = w;
    switch (orientation) {
        case ImageOrientation::Up:
            break;
        case ImageOrientation::Down:  // (w-1-x, h-1-y)
            base = (h - 1) * w + w - 1, dx = -1, dy = -w;
            break;
        case ImageOrientation::Left:  // (w-1-y, x)
            base = w - 1, dx = w, dy = -1;
            break;
        // A 3 x 2 source with words 0 1 2 / 3 4 5 gets base 3, dx -3, dy 1, so the 2 x 3 output
        // reads 3 0 / 4 1 / 5 2: a clockwise quarter turn.
        case ImageOrientation::Right:  // (y, h-1-x)
            base = (h - 1) * w, dx = -w, dy = 1;
            break;
        case ImageOrientation::UpMirrored:  // (w-1-x, y)
            base = w - 1, dx = -1, dy = w;
            break;
        case ImageOrientation::DownMirrored:  // (x, h-1-y)
            base = (h - 1) * w, dx = 1, dy = -w;
            break;
        case ImageOrientation::LeftMirrored:  // (y, x)
            base = 0, dx = w, dy = 1;
            break;
        case ImageOrientation::RightMirrored:  // (w-1-y, h-1-x)
            base = (h - 1) * w + w - 1, dx = -w, dy = -1;
            break;
    }
    // Must be true for exactly the forms whose dx is w or -w; otherwise the loop would read
    // outside the source.
    const bool swap = swapsDimensions(orientation);
    Bitmap out(static_cast<int>(swap ? h : w), static_cast<int>(swap ? w : h));
    const std::uint32_t* src = bitmap.pixels();
    const int outW = out.width(), outH = out.height();
    // Tiles keep the column walks of the turned forms within the cache.
    constexpr int kTile = 64;
    for (int ty = 0; ty < outH; ty += kTile) {
        const int yEnd = std::min(ty + kTile, outH);
        for (int tx = 0; tx < outW; tx += kTile) {
            const int xEnd = std::min(tx + kTile, outW);
            for (int y = ty; y < yEnd; ++y) {
                std::uint32_t* dst = out.row(y);
                std::ptrdiff_t at = base + y * dy + tx * dx;
                for (int x = tx; x < xEnd; ++x, at += dx) dst[x] = src[at];
            }
        }
    }
    return out;
}

Bitmap rotatedClockwise(const Bitmap& bitmap, int quarterTurns) {
    // The remainder of a negative number is negative or zero in C++, so 4 is added: -1 becomes 3,
    // a Left turn, and 5 becomes 1.
    switch (((quarterTurns % 4) + 4) % 4) {
        case 1:
            return oriented(bitmap, ImageOrientation::Right);
        case 2:
            return oriented(bitmap, ImageOrientation::Down);
        case 3:
            return oriented(bitmap, ImageOrientation::Left);
        default:
            return bitmap;
    }
}

}  // namespace kv
