/*
 * Keeps pictures as shared, unchanging pixels and draws them with cairo. Factories end in an Image
 * holding its Bitmap, or, for a large PNG from the bundle, a Deferred that reads the file when
 * `bitmap()` is first called. Reading, encoding, cropping and drawing go through
 * `uprightBitmap()`, which applies the orientation, and `surface()` lends those pixels to cairo.
 * Each derived form is made once, under its own once_flag, so const methods can fill their caches
 * from several threads. The name cache is shared by the process and guarded by one mutex.
 */
#include "ui/Image.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <utility>

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "media/BitmapTransform.h"
#include "media/ImageCodec.h"
#include "media/Resample.h"

namespace kv {

namespace {

// A large bundle picture is kept only while something holds it (`shared`, or
// a stretchable copy sharing its pixels); others, and misses (both empty, not
// `deferred`), stay for the process.
struct NamedEntry {
    ImagePtr kept;
    std::weak_ptr<const Image> shared;
    // Can outlive `shared`: a resizable copy holds the Deferred itself, so decoded pixels may
    // still exist after the named image is gone, and the next load by name takes them up again.
    std::weak_ptr<Image::Deferred> pixels;
    bool deferred = false;
};

struct NamedCache {
    // Guards `images` and the entries in it; file reads and decoding happen outside it.
    std::mutex mutex;
    std::map<std::string, NamedEntry, std::less<>> images;
};

NamedCache& namedCache() {
    static NamedCache cache;
    return cache;
}

// PNGs whose decoded pixels take at least this many bytes are decoded when
// first needed and dropped with their last holder.
constexpr std::size_t kDeferredDecodeBytes = 1u << 20;

// The pixel size from a PNG file's header, when it is a PNG.
std::optional<std::pair<int, int>> pngSize(const std::string& path) {
    // Reads just the first 24 bytes: the 8-byte signature, the length and type of the first chunk,
    // then width at 16 and height at 20. A shorter file fails the read and gives nullopt, which
    // sends `named` to the ordinary decode.
    std::ifstream in(path, std::ios::binary);
    std::uint8_t header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    if (detectImageFormat(std::span<const std::uint8_t>(header, 8)) != ImageFormat::PNG) return std::nullopt;
    // PNG numbers are big-endian: bytes 0, 0, 2, 128 give 2 * 256 + 128 = 640.
    auto be32 = [&](int at) {
        return (std::uint32_t{header[at]} << 24) | (std::uint32_t{header[at + 1]} << 16) |
               (std::uint32_t{header[at + 2]} << 8) | std::uint32_t{header[at + 3]};
    };
    const std::uint32_t w = be32(16), h = be32(20);
    // Sides up to 32768 pass. The bound keeps both values within int and the byte count in `named`
    // at no more than 2^32, which a 64-bit size_t holds.
    if (w == 0 || h == 0 || w > 1u << 15 || h > 1u << 15) return std::nullopt;
    return std::pair<int, int>{static_cast<int>(w), static_cast<int>(h)};
}

ImagePtr decode(std::span<const std::uint8_t> data, double scale) {
    Result<DecodedImage> decoded = decodeImage(data);
    if (!decoded) return nullptr;
    return Image::fromBitmap(std::move(decoded->bitmap), scale, decoded->orientation);
}

bool nameSaysDoubleScale(std::string_view path) {
    std::string_view file =
        path.substr(path.find_last_of('/') == std::string_view::npos ? 0 : path.find_last_of('/') + 1);
    std::size_t dot = file.find_last_of('.');
    std::string_view stem = dot == std::string_view::npos ? file : file.substr(0, dot);
    return hasSuffix(stem, "@2x");
}

Rgba8 toRgba8(const Color& c) {
    auto ch = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return Rgba8{ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// Draws the pixel rectangle `src` of a surface into `dst` (points), stretched or tiled.
void drawSlice(cairo_t* cr, cairo_surface_t* surface, double scale, const Rect& src, const Rect& dst,
               bool tile, double alpha) {
    // Empty pieces are normal here: absent caps and fully squeezed middles arrive with no width or
    // height. Leaving early also keeps the divisions by the `dst` size below away from zero.
    if (src.size.width <= 0 || src.size.height <= 0 || dst.size.width <= 0 || dst.size.height <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, dst.origin.x, dst.origin.y, dst.size.width, dst.size.height);
    cairo_clip(cr);
    cairo_pattern_t* pattern;
    cairo_matrix_t m;
    if (tile) {
        // A repeating pattern repeats its whole surface, so the slice is first cut out as a
        // surface of its own. The pattern keeps a reference to it, which is why it can be released
        // at once.
        cairo_surface_t* sub = cairo_surface_create_for_rectangle(surface, src.origin.x, src.origin.y,
                                                                  src.size.width, src.size.height);
        pattern = cairo_pattern_create_for_surface(sub);
        cairo_surface_destroy(sub);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_matrix_init_scale(&m, scale, scale);
        cairo_matrix_translate(&m, -dst.origin.x, -dst.origin.y);
    } else {
        pattern = cairo_pattern_create_for_surface(surface);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        // A pattern matrix leads from user space to pixels, and cairo applies the last call first:
        // subtract the `dst` origin, scale, add the `src` origin. With `src` at 10 and 1 wide,
        // `dst` at 100 and 50 wide, x = 125 gives 25 / 50 + 10 = 10.5.
        cairo_matrix_init_translate(&m, src.origin.x, src.origin.y);
        cairo_matrix_scale(&m, src.size.width / dst.size.width, src.size.height / dst.size.height);
        cairo_matrix_translate(&m, -dst.origin.x, -dst.origin.y);
    }
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, alpha);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
}

}  // namespace

// Held in common by an image and its resizable copies, so the file is decoded once for all of
// them. `path` is set before the object is shared; `bitmap` is written inside `once` and read
// after it.
struct Image::Deferred {
    std::string path;
    std::once_flag once;
    std::shared_ptr<const Bitmap> bitmap;
};

// The size is taken from the member `bitmap_`, since the parameter has been moved from by then. A
// scale of zero or less becomes 1, so `size()` can divide by it.
Image::Image(Private, std::shared_ptr<const Bitmap> bitmap, double scale, ImageOrientation orientation)
    : bitmap_(std::move(bitmap)),
      pixelWidth_(bitmap_ ? bitmap_->width() : 0),
      pixelHeight_(bitmap_ ? bitmap_->height() : 0),
      scale_(scale > 0 ? scale : 1),
      orientation_(orientation) {}

// `bitmap_` stays null for the image's whole life, and `orientation_` stays Up, so the upright
// pixels are the decoded ones themselves.
Image::Image(Private, std::shared_ptr<Deferred> deferred, int pixelWidth, int pixelHeight, double scale)
    : deferred_(std::move(deferred)),
      pixelWidth_(pixelWidth),
      pixelHeight_(pixelHeight),
      scale_(scale > 0 ? scale : 1) {}

Image::~Image() {
    // The surface borrows its pixels. This body runs before the members are destroyed, so the
    // surface goes while the bitmap under it still exists.
    if (surface_) cairo_surface_destroy(surface_);
}

ImagePtr Image::make(std::shared_ptr<const Bitmap> bitmap, double scale, ImageOrientation orientation) {
    if (!bitmap || bitmap->empty()) return nullptr;
    return std::make_shared<const Image>(Private{}, std::move(bitmap), scale, orientation);
}

// --- Loading -------------------------------------------------------------------------

ImagePtr Image::named(std::string_view name) {
    if (name.empty()) return nullptr;
    Bundle& bundle = Bundle::main();
    // The newline parts folder from name: without it, "/res" with "abc" and "/resa" with "bc"
    // would make the same key.
    std::string key = bundle.resourcePath();
    key += '\n';
    key += name;
    NamedCache& cache = namedCache();
    bool seen = false;
    {
        // Held for the lookup alone, so a slow file read does not block other names. Two threads
        // may therefore load the same name at once; the second lookup at the end settles which
        // image is used.
        std::lock_guard lock(cache.mutex);
        auto it = cache.images.find(key);
        if (it != cache.images.end()) {
            // An entry that is not deferred answers for good: `kept` is the picture, or null for a
            // name already found missing.
            if (!it->second.deferred) return it->second.kept;
            if (ImagePtr held = it->second.shared.lock()) return held;
            // The entry is known but its image has been released. It is built again below, with no
            // new warning if that fails.
            seen = true;
        }
    }
    NamedEntry entry;
    if (auto resource = bundle.imageResource(name)) {
        std::shared_ptr<Deferred> deferred;
        if (seen) {
            std::lock_guard lock(cache.mutex);
            deferred = cache.images[key].pixels.lock();
        }
        const auto size = pngSize(resource->path);
        // Four bytes a pixel: 512 x 512 makes exactly 1048576 bytes and is deferred, 512 x 511 is
        // decoded right away.
        if (size && static_cast<std::size_t>(size->first) * static_cast<std::size_t>(size->second) * 4 >=
                        kDeferredDecodeBytes) {
            // Pixels still held by a copy are reused if the name still leads to the same file;
            // otherwise a new Deferred starts undecoded.
            if (!deferred || deferred->path != resource->path) {
                deferred = std::make_shared<Deferred>();
                deferred->path = resource->path;
            }
            entry.pixels = deferred;
            entry.kept = std::make_shared<const Image>(Private{}, std::move(deferred), size->first, size->second,
                                                       resource->scale);
            entry.deferred = true;
        } else if (Result<Bytes> bytes = FileManager::readBytes(resource->path)) {
            entry.kept = decode(*bytes, resource->scale);
        }
    }
    // Misses are cached too, so each missing name is reported once.
    if (!entry.kept && !seen) logWarn("image \"" + std::string(name) + "\" is missing from the bundle");
    std::lock_guard lock(cache.mutex);
    NamedEntry& stored = cache.images[key];
    // Another thread may have made it meanwhile; every caller gets the same image.
    if (stored.deferred) {
        if (ImagePtr held = stored.shared.lock()) return held;
    } else if (stored.kept) {
        return stored.kept;
    }
    ImagePtr image = entry.kept;
    // The cache takes weak references only, so the returned pointer is the one that keeps a large
    // picture alive. Storing `kept` here would hold its pixels for the whole process.
    if (entry.deferred) {
        stored.shared = image;
        stored.pixels = entry.pixels;
        stored.kept = nullptr;
        stored.deferred = true;
    } else {
        stored = std::move(entry);
    }
    return image;
}

// Images already handed out live on with their holders; the next `named` call for the same name
// builds a separate image.
void Image::clearNamedCache() {
    std::lock_guard lock(namedCache().mutex);
    namedCache().images.clear();
}

ImagePtr Image::fromFile(const std::string& path) {
    Result<Bytes> bytes = FileManager::readBytes(path);
    if (!bytes) return nullptr;
    return decode(*bytes, nameSaysDoubleScale(path) ? 2 : 1);
}

ImagePtr Image::fromData(std::span<const std::uint8_t> data, double scale) {
    return decode(data, scale);
}

ImagePtr Image::fromBitmap(Bitmap bitmap, double scale, ImageOrientation orientation) {
    return make(std::make_shared<const Bitmap>(std::move(bitmap)), scale, orientation);
}

ImagePtr Image::withColor(const Color& color, Size size) {
    // Rounds up to whole pixels, at least one: a width of 10.2 gives 11, and 0 gives 1.
    int w = std::max(1, static_cast<int>(std::ceil(size.width)));
    int h = std::max(1, static_cast<int>(std::ceil(size.height)));
    Result<Bitmap> bitmap = Bitmap::make(w, h, toRgba8(color));
    if (!bitmap) return nullptr;
    return fromBitmap(std::move(*bitmap), 1);
}

// --- Properties --------------------------------------------------------------------------

Size Image::size() const {
    // 640 x 960 pixels at scale 2 are 320 x 480 points, or 480 x 320 when the orientation turns
    // the picture on its side. No decoding is needed, as the pixel size is known from the start.
    double w = pixelWidth_ / scale_, h = pixelHeight_ / scale_;
    return swapsDimensions(orientation_) ? Size{h, w} : Size{w, h};
}

const Bitmap& Image::bitmap() const {
    // An image without `bitmap_` was built with a Deferred, so one of the two is there. The
    // returned reference is good for as long as this image lives.
    if (bitmap_) return *bitmap_;
    Deferred& deferred = *deferred_;
    std::call_once(deferred.once, [&] {
        std::optional<Bitmap> pixels;
        if (Result<Bytes> bytes = FileManager::readBytes(deferred.path)) {
            if (Result<DecodedImage> decoded = decodeImage(*bytes)) pixels = std::move(decoded->bitmap);
        }
        // A file that went bad after its header was read draws as nothing, at its size.
        if (!pixels || pixels->width() != pixelWidth_ || pixels->height() != pixelHeight_) {
            logWarn("image \"" + deferred.path + "\" could not be decoded");
            Result<Bitmap> clear = Bitmap::make(pixelWidth_, pixelHeight_, Rgba8{0, 0, 0, 0});
            pixels = clear ? std::move(*clear) : Bitmap();
        }
        deferred.bitmap = std::make_shared<const Bitmap>(std::move(*pixels));
    });
    return *deferred.bitmap;
}

const Bitmap& Image::uprightBitmap() const {
    // Upright images return the stored pixels without a copy. Others keep a second, turned bitmap,
    // made per Image, so a resizable copy turns its own.
    if (orientation_ == ImageOrientation::Up) return bitmap();
    std::call_once(uprightOnce_,
                   [this] { upright_ = std::make_shared<const Bitmap>(oriented(bitmap(), orientation_)); });
    return *upright_;
}

std::uint64_t Image::pixelDigest() const {
    std::call_once(digestOnce_, [this] {
        // FNV-1a over the size and the pixel words.
        const Bitmap& up = uprightBitmap();
        std::uint64_t h = 14695981039346656037ull;
        const auto mix = [&h](std::uint64_t word) {
            h ^= word;
            h *= 1099511628211ull;
        };
        // The size goes in first, so that 2 x 8 and 4 x 4 pictures with the same run of pixels
        // differ. Scale and caps are left out: copies differing only in those have equal digests.
        mix(static_cast<std::uint64_t>(up.width()));
        mix(static_cast<std::uint64_t>(up.height()));
        const std::uint32_t* pixels = up.pixels();
        // The words are read as one run without regard to `stride()`, which relies on rows that
        // follow each other without padding.
        const std::size_t count = static_cast<std::size_t>(up.width()) * static_cast<std::size_t>(up.height());
        for (std::size_t i = 0; i < count; ++i) mix(pixels[i]);
        digest_ = h;
    });
    return digest_;
}

bool Image::isResizable() const {
    // Tile mode counts even without caps: `drawInRect` then takes the nine-part path, where the
    // centre piece alone has any size and is tiled.
    return capInsets_.top > 0 || capInsets_.left > 0 || capInsets_.bottom > 0 || capInsets_.right > 0 ||
           resizingMode_ == ResizingMode::Tile;
}

ImagePtr Image::copyWithCaps(const EdgeInsets& caps, ResizingMode mode) const {
    // Shares the pixels, or the Deferred without decoding it. The upright bitmap, digest and
    // surface are not carried over; the copy makes them when asked. It is built non-const so that
    // the caps can be set before it is handed out as const.
    auto copy = deferred_ ? std::make_shared<Image>(Private{}, deferred_, pixelWidth_, pixelHeight_, scale_)
                          : std::make_shared<Image>(Private{}, bitmap_, scale_, orientation_);
    copy->capInsets_ = caps;
    copy->resizingMode_ = mode;
    return copy;
}

ImagePtr Image::resizable(const EdgeInsets& capInsets, ResizingMode mode) const {
    return copyWithCaps(capInsets, mode);
}

ImagePtr Image::stretchable(int leftCapWidth, int topCapHeight) const {
    Size s = size();
    EdgeInsets caps;
    caps.left = std::max(0, leftCapWidth);
    caps.top = std::max(0, topCapHeight);
    // Leaves one point to stretch: 21 points wide with a left cap of 10 gives a right cap of 21 -
    // 10 - 1 = 10. A left cap wider than the picture gives 0, not a negative cap.
    caps.right = leftCapWidth > 0 ? std::max(0.0, s.width - caps.left - 1) : 0;
    caps.bottom = topCapHeight > 0 ? std::max(0.0, s.height - caps.top - 1) : 0;
    return copyWithCaps(caps, ResizingMode::Stretch);
}

// --- New images -----------------------------------------------------------------------------

ImagePtr Image::scaledTo(Size size, double scale) const {
    if (scale <= 0) scale = 1;
    int w = static_cast<int>(std::lround(size.width * scale));
    int h = static_cast<int>(std::lround(size.height * scale));
    Result<Bitmap> out = kv::scaled(uprightBitmap(), w, h);
    if (!out) return nullptr;
    return fromBitmap(std::move(*out), scale);
}

ImagePtr Image::cropped(const Rect& rect) const {
    Rect r = rect.standardized();
    const Bitmap& up = uprightBitmap();
    // Rounds the edges, not the width, so crops that share an edge neither overlap nor leave a
    // gap. At scale 2, x from 1.2 to 3.4 becomes pixels 2 to 7.
    int x0 = std::max(0, static_cast<int>(std::lround(r.minX() * scale_)));
    int y0 = std::max(0, static_cast<int>(std::lround(r.minY() * scale_)));
    int x1 = std::min(up.width(), static_cast<int>(std::lround(r.maxX() * scale_)));
    int y1 = std::min(up.height(), static_cast<int>(std::lround(r.maxY() * scale_)));
    if (x1 <= x0 || y1 <= y0) return nullptr;
    // The namespace is needed: inside the class, plain `cropped` would find this method. The
    // result keeps the scale but not the caps.
    return fromBitmap(kv::cropped(up, PixelRect{x0, y0, x1 - x0, y1 - y0}), scale_);
}

ImagePtr Image::centerSquare() const {
    Size s = size();
    double side = std::min(s.width, s.height);
    // For 300 x 200 points this takes the 200-point square at x = 50, y = 0.
    return cropped(Rect((s.width - side) / 2, (s.height - side) / 2, side, side));
}

Result<Bytes> Image::jpegData(double quality) const {
    return encodeJPEG(uprightBitmap(), quality);
}

Result<Bytes> Image::pngData() const {
    return encodePNG(uprightBitmap());
}

// --- Drawing ----------------------------------------------------------------------------------

cairo_surface_t* Image::surface() const {
    // The surface points straight into the upright pixels, which this image holds until its
    // destructor. Callers must not destroy it, nor use it after the image is gone unless they hold
    // a reference to the image.
    std::call_once(surfaceOnce_, [this] {
        const Bitmap& up = uprightBitmap();
        // Cairo only reads this surface (it is a source), so the const pixels are safe to lend.
        surface_ = cairo_image_surface_create_for_data(
            const_cast<unsigned char*>(up.data()), CAIRO_FORMAT_ARGB32, up.width(), up.height(), up.stride());
    });
    return surface_;
}

void Image::drawInRect(cairo_t* cr, const Rect& rect0, double alpha) const {
    Rect rect = rect0.standardized();
    if (!cr || rect.isEmpty() || alpha <= 0) return;
    cairo_surface_t* s = surface();
    const double pw = uprightBitmap().width(), ph = uprightBitmap().height();
    const bool tile = resizingMode_ == ResizingMode::Tile;
    if (!isResizable()) {
        drawSlice(cr, s, scale_, Rect(0, 0, pw, ph), rect, false, alpha);
        return;
    }
    // Nine parts: caps keep their size (shrunk together when the rect is
    // smaller than both caps), the middle parts stretch or tile.
    double l = capInsets_.left, r = capInsets_.right, t = capInsets_.top, b = capInsets_.bottom;
    // Caps of 10 and 10 in a width of 15 are scaled by 0.75 to 7.5 each; the middle is left with
    // no width and `drawSlice` skips it.
    if (l + r > rect.size.width && l + r > 0) {
        double k = rect.size.width / (l + r);
        l *= k, r *= k;
    }
    if (t + b > rect.size.height && t + b > 0) {
        double k = rect.size.height / (t + b);
        t *= k, b *= k;
    }
    // Source cuts use the full caps even when the drawn ones were shrunk, so whole corners are
    // squeezed, not cut off. A 42-pixel picture at scale 2 with caps of 10 points is cut at 0, 20,
    // 22 and 42.
    const double sl = capInsets_.left * scale_, sr = capInsets_.right * scale_;
    const double st = capInsets_.top * scale_, sb = capInsets_.bottom * scale_;
    const double srcX[4] = {0, sl, pw - sr, pw};
    const double srcY[4] = {0, st, ph - sb, ph};
    double dstX[4] = {rect.minX(), rect.minX() + l, rect.maxX() - r, rect.maxX()};
    double dstY[4] = {rect.minY(), rect.minY() + t, rect.maxY() - b, rect.maxY()};
    // Pieces that meet inside a device pixel leave a seam of half-covered
    // pixels; put their edges on whole device pixels (axis-aligned drawing only).
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy == 0 && m.yx == 0 && m.xx != 0 && m.yy != 0) {
        // Goes to device pixels, rounds and comes back: with xx = 2 and x0 = 1, 10.3 becomes 21.6,
        // rounds to 22 and returns as 10.5. Neighbouring pieces read the same array entry, so they
        // still meet exactly.
        for (double& x : dstX) x = (std::round(x * m.xx + m.x0) - m.x0) / m.xx;
        for (double& y : dstY) y = (std::round(y * m.yy + m.y0) - m.y0) / m.yy;
    }
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Rect src(srcX[col], srcY[row], srcX[col + 1] - srcX[col], srcY[row + 1] - srcY[row]);
            Rect dst(dstX[col], dstY[row], dstX[col + 1] - dstX[col], dstY[row + 1] - dstY[row]);
            // Corners are never tiled; in tile mode the four edges and the centre are, each
            // starting its tiles at its own top left corner.
            bool middle = row == 1 || col == 1;
            drawSlice(cr, s, scale_, src, dst, tile && middle, alpha);
        }
    }
}

void Image::drawTiled(cairo_t* cr, const Rect& area, Point phase, double alpha) const {
    if (!cr || area.isEmpty() || alpha <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, area.origin.x, area.origin.y, area.size.width, area.size.height);
    cairo_clip(cr);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface());
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, scale_, scale_);
    // `phase` fixes the grid, not the drawn area: tiles 20 points wide with phase 5 start at 5 and
    // 25, and also at -15, as the pattern repeats both ways. Caps play no part here.
    cairo_matrix_translate(&m, -phase.x, -phase.y);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, alpha);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
}

}  // namespace kv
