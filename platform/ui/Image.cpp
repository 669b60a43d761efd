#include "ui/Image.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "media/BitmapTransform.h"
#include "media/ImageCodec.h"
#include "media/Resample.h"

namespace kv {

namespace {

struct NamedCache {
    std::mutex mutex;
    std::map<std::string, ImagePtr, std::less<>> images;  // misses are kept as nullptr
};

NamedCache& namedCache() {
    static NamedCache cache;
    return cache;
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
    if (src.size.width <= 0 || src.size.height <= 0 || dst.size.width <= 0 || dst.size.height <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, dst.origin.x, dst.origin.y, dst.size.width, dst.size.height);
    cairo_clip(cr);
    cairo_pattern_t* pattern;
    cairo_matrix_t m;
    if (tile) {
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

Image::Image(Private, std::shared_ptr<const Bitmap> bitmap, double scale, ImageOrientation orientation)
    : bitmap_(std::move(bitmap)), scale_(scale > 0 ? scale : 1), orientation_(orientation) {}

Image::~Image() {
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
    std::string key = bundle.resourcePath();
    key += '\n';
    key += name;
    NamedCache& cache = namedCache();
    {
        std::lock_guard lock(cache.mutex);
        auto it = cache.images.find(key);
        if (it != cache.images.end()) return it->second;
    }
    ImagePtr image;
    if (auto resource = bundle.imageResource(name)) {
        if (Result<Bytes> bytes = FileManager::readBytes(resource->path))
            image = decode(*bytes, resource->scale);
    }
    // Misses are cached too, so each missing name is reported once.
    if (!image) logWarn("image \"" + std::string(name) + "\" is missing from the bundle");
    std::lock_guard lock(cache.mutex);
    return cache.images.emplace(std::move(key), image).first->second;
}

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
    int w = std::max(1, static_cast<int>(std::ceil(size.width)));
    int h = std::max(1, static_cast<int>(std::ceil(size.height)));
    Result<Bitmap> bitmap = Bitmap::make(w, h, toRgba8(color));
    if (!bitmap) return nullptr;
    return fromBitmap(std::move(*bitmap), 1);
}

// --- Properties --------------------------------------------------------------------------

Size Image::size() const {
    double w = bitmap_->width() / scale_, h = bitmap_->height() / scale_;
    return swapsDimensions(orientation_) ? Size{h, w} : Size{w, h};
}

const Bitmap& Image::uprightBitmap() const {
    if (orientation_ == ImageOrientation::Up) return *bitmap_;
    std::call_once(uprightOnce_,
                   [this] { upright_ = std::make_shared<const Bitmap>(oriented(*bitmap_, orientation_)); });
    return *upright_;
}

bool Image::isResizable() const {
    return capInsets_.top > 0 || capInsets_.left > 0 || capInsets_.bottom > 0 || capInsets_.right > 0 ||
           resizingMode_ == ResizingMode::Tile;
}

ImagePtr Image::copyWithCaps(const EdgeInsets& caps, ResizingMode mode) const {
    auto copy = std::make_shared<Image>(Private{}, bitmap_, scale_, orientation_);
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
    int x0 = std::max(0, static_cast<int>(std::lround(r.minX() * scale_)));
    int y0 = std::max(0, static_cast<int>(std::lround(r.minY() * scale_)));
    int x1 = std::min(up.width(), static_cast<int>(std::lround(r.maxX() * scale_)));
    int y1 = std::min(up.height(), static_cast<int>(std::lround(r.maxY() * scale_)));
    if (x1 <= x0 || y1 <= y0) return nullptr;
    return fromBitmap(kv::cropped(up, PixelRect{x0, y0, x1 - x0, y1 - y0}), scale_);
}

ImagePtr Image::centerSquare() const {
    Size s = size();
    double side = std::min(s.width, s.height);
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
    if (l + r > rect.size.width && l + r > 0) {
        double k = rect.size.width / (l + r);
        l *= k, r *= k;
    }
    if (t + b > rect.size.height && t + b > 0) {
        double k = rect.size.height / (t + b);
        t *= k, b *= k;
    }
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
        for (double& x : dstX) x = (std::round(x * m.xx + m.x0) - m.x0) / m.xx;
        for (double& y : dstY) y = (std::round(y * m.yy + m.y0) - m.y0) / m.yy;
    }
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Rect src(srcX[col], srcY[row], srcX[col + 1] - srcX[col], srcY[row + 1] - srcY[row]);
            Rect dst(dstX[col], dstY[row], dstX[col + 1] - dstX[col], dstY[row + 1] - dstY[row]);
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
    cairo_matrix_translate(&m, -phase.x, -phase.y);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, alpha);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
}

}  // namespace kv
