// Pictures of the view system: shared and immutable, a media Bitmap with a scale
// (1 or 2 pixels per point), an orientation tag and, for stretchable images,
// cap insets. Loaded by name from the bundle, from files or bytes (PNG, JPEG
// with EXIF orientation); scaled, cropped, encoded and drawn with cairo.
// Factories answer nullptr for a missing or unreadable picture.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "foundation/Error.h"
#include "foundation/Value.h"
#include "media/Bitmap.h"
#include "media/ImageOrientation.h"
#include "ui/Color.h"
#include "ui/Geometry.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace kv {

class Image;
using ImagePtr = std::shared_ptr<const Image>;

class Image {
    struct Private {};

  public:
    // How the middle parts of a resizable image fill the space.
    enum class ResizingMode { Tile, Stretch };

    // A bundle image by base name ("home_bg", "home_bg.png", "bg-568h"): the
    // "@2x" file is preferred, then the plain one. Cached by name (also misses)
    // per resource folder until clearNamedCache(). A large PNG (a screen-sized
    // picture) is decoded when first drawn or read, and kept only while
    // something holds it: a guide page never swiped to, or a backdrop of a
    // screen that is gone, holds no pixels.
    static ImagePtr named(std::string_view name);
    static void clearNamedCache();
    // A PNG or JPEG file; scale 2 when the file name ends in "@2x".
    static ImagePtr fromFile(const std::string& path);
    static ImagePtr fromData(std::span<const std::uint8_t> data, double scale = 1);
    static ImagePtr fromBitmap(Bitmap bitmap, double scale = 1,
                               ImageOrientation orientation = ImageOrientation::Up);
    // One colour over `size` points (scale 1; at least one pixel).
    static ImagePtr withColor(const Color& color, Size size = {1, 1});

    // In points, upright (width and height swap for the turned orientations).
    Size size() const;
    double scale() const { return scale_; }
    ImageOrientation orientation() const { return orientation_; }
    // The pixels as stored, and turned upright by the orientation (cached).
    const Bitmap& bitmap() const;
    const Bitmap& uprightBitmap() const;
    // What the picture looks like, as one number: equal for two images of
    // the same upright pixels (a photo loaded again from its file), computed
    // once.
    std::uint64_t pixelDigest() const;

    // Resizable images draw their caps unscaled and stretch (or tile) the rest.
    const EdgeInsets& capInsets() const { return capInsets_; }
    ResizingMode resizingMode() const { return resizingMode_; }
    bool isResizable() const;
    ImagePtr resizable(const EdgeInsets& capInsets, ResizingMode mode = ResizingMode::Stretch) const;
    // The older form: a cap of `leftCapWidth` and `topCapHeight` points, the
    // right and bottom caps being the rest less one point (0 stays 0).
    ImagePtr stretchable(int leftCapWidth, int topCapHeight) const;

    // New upright images. scaledTo makes `size` points at `scale`; cropped takes
    // a rectangle in points (clamped; nullptr when empty); centerSquare the
    // largest centred square.
    ImagePtr scaledTo(Size size, double scale = 1) const;
    ImagePtr cropped(const Rect& rect) const;
    ImagePtr centerSquare() const;

    // Encoded upright pixels: JPEG at quality 0..1, or PNG.
    Result<Bytes> jpegData(double quality) const;
    Result<Bytes> pngData() const;

    // Draws into `rect` of the current user space (caps honoured), at an opacity.
    void drawInRect(cairo_t* cr, const Rect& rect, double alpha = 1) const;
    // Tiles the image at its point size over `area`, the tiles starting at `phase`.
    void drawTiled(cairo_t* cr, const Rect& area, Point phase, double alpha = 1) const;

    // For drawing code: a cairo surface over the upright pixels, owned by the image.
    cairo_surface_t* surface() const;

    Image(Private, std::shared_ptr<const Bitmap> bitmap, double scale, ImageOrientation orientation);
    // Pixels decoded from a file when first needed.
    struct Deferred;
    Image(Private, std::shared_ptr<Deferred> deferred, int pixelWidth, int pixelHeight, double scale);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

  private:
    static ImagePtr make(std::shared_ptr<const Bitmap> bitmap, double scale, ImageOrientation orientation);
    ImagePtr copyWithCaps(const EdgeInsets& caps, ResizingMode mode) const;

    std::shared_ptr<const Bitmap> bitmap_;      // null while deferred_ has not decoded
    std::shared_ptr<Deferred> deferred_;        // for a picture decoded when first needed
    int pixelWidth_ = 0, pixelHeight_ = 0;      // the stored pixels' size, known before decoding
    double scale_ = 1;
    ImageOrientation orientation_ = ImageOrientation::Up;
    EdgeInsets capInsets_;
    ResizingMode resizingMode_ = ResizingMode::Stretch;

    mutable std::once_flag uprightOnce_;
    mutable std::shared_ptr<const Bitmap> upright_;
    mutable std::once_flag digestOnce_;
    mutable std::uint64_t digest_ = 0;
    mutable std::once_flag surfaceOnce_;
    mutable cairo_surface_t* surface_ = nullptr;
};

}  // namespace kv
