// A picture in memory: premultiplied RGBA with 8 bits per channel, the pixel
// buffer every codec and bitmap operation of the media layer works on.
//
// Layout: one 32-bit word per pixel in native byte order, 0xAARRGGBB, colour
// channels premultiplied by alpha, rows top to bottom with no padding (stride =
// width * 4 bytes). This is exactly cairo's CAIRO_FORMAT_ARGB32, so the UI layer
// can wrap the pixels without a copy:
//     cairo_image_surface_create_for_data(bitmap.data(), CAIRO_FORMAT_ARGB32,
//                                         bitmap.width(), bitmap.height(), bitmap.stride());
// (the surface must not outlive the bitmap, and cairo_surface_mark_dirty is due
// after the bitmap is changed behind cairo's back).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/Error.h"

namespace kv {

// Limits on what the media layer will allocate for one picture, so hostile
// input asking for a huge canvas is refused instead of exhausting memory.
inline constexpr int kBitmapMaxSide = 16384;
inline constexpr std::int64_t kBitmapMaxPixels = 100'000'000;

// True when a bitmap of this size is non-empty and within the limits above.
bool bitmapSizeAllowed(std::int64_t width, std::int64_t height);

// An unpremultiplied colour, channels 0..255.
struct Rgba8 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
    bool operator==(const Rgba8&) const = default;
};

// A rectangle of pixels; x, y is the top-left corner.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

// round(v / 255) for v in 0..255*255, exact.
inline std::uint32_t div255(std::uint32_t v) {
    v += 128;
    return (v + (v >> 8)) >> 8;
}

// The premultiplied word of a colour.
inline std::uint32_t premultipliedPixel(Rgba8 c) {
    const std::uint32_t a = c.a;
    return a << 24 | div255(c.r * a) << 16 | div255(c.g * a) << 8 | div255(c.b * a);
}

// The colour of a premultiplied word; colour channels of a transparent pixel are 0.
inline Rgba8 unpremultipliedColor(std::uint32_t p) {
    const std::uint32_t a = p >> 24;
    if (a == 0) return {};
    auto un = [a](std::uint32_t v) {
        const std::uint32_t c = (v * 255 + a / 2) / a;
        return static_cast<std::uint8_t>(c > 255 ? 255 : c);
    };
    return {un((p >> 16) & 0xFF), un((p >> 8) & 0xFF), un(p & 0xFF), static_cast<std::uint8_t>(a)};
}

class Bitmap {
  public:
    // An empty bitmap (0 x 0).
    Bitmap() = default;
    // A bitmap filled with one colour (transparent by default). A negative size
    // counts as 0. Callers with sizes from outside use make() instead.
    Bitmap(int width, int height, Rgba8 fill = {});

    // Like the constructor, but sizes outside the limits (or a failed
    // allocation) give an error instead of an empty bitmap or an exception.
    static Result<Bitmap> make(int width, int height, Rgba8 fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    // Bytes from one row to the next; always width * 4.
    int stride() const { return width_ * 4; }
    bool empty() const { return width_ == 0 || height_ == 0; }

    // The pixel words, row after row.
    std::uint32_t* pixels() { return pixels_.data(); }
    const std::uint32_t* pixels() const { return pixels_.data(); }
    std::uint32_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    const std::uint32_t* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    // The same memory as bytes, for cairo.
    std::uint8_t* data() { return reinterpret_cast<std::uint8_t*>(pixels_.data()); }
    const std::uint8_t* data() const { return reinterpret_cast<const std::uint8_t*>(pixels_.data()); }

    // The premultiplied word at x, y; 0 outside the bitmap.
    std::uint32_t pixel(int x, int y) const;
    // The unpremultiplied colour at x, y; transparent outside the bitmap.
    Rgba8 colorAt(int x, int y) const;
    // Sets one pixel from an unpremultiplied colour; ignored outside the bitmap.
    void setColor(int x, int y, Rgba8 color);
    // Fills the whole bitmap, or the part of a rectangle inside it.
    void fill(Rgba8 color);
    void fillRect(PixelRect rect, Rgba8 color);

    // True when every pixel has alpha 255.
    bool isOpaque() const;

    bool operator==(const Bitmap&) const = default;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace kv
