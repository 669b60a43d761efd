// PNG through libpng's simplified API, which turns every colour type and bit
// depth into 8-bit RGBA and reports errors without longjmp reaching our code.
#include <png.h>

#include <cstring>
#include <memory>
#include <string>

#include "media/CodecSupport.h"
#include "media/ImageError.h"

namespace kv {

namespace {

// The libpng format whose bytes in memory make the native 0xAARRGGBB word.
constexpr png_uint_32 kNativeFormat = codec::kLittleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;

// Frees libpng's state on every path, including the ones libpng already freed.
struct ImageGuard {
    png_image& image;
    ~ImageGuard() { png_image_free(&image); }
};

// True when the chunks, walked by their lengths, reach IEND. libpng stops
// after the pixel data, so a file cut between that and its end would pass.
bool reachesEnd(std::span<const std::uint8_t> data) {
    std::size_t at = 8;  // after the signature
    while (data.size() - at >= 12) {
        const std::size_t length = std::size_t{data[at]} << 24 | std::size_t{data[at + 1]} << 16 |
                                   std::size_t{data[at + 2]} << 8 | data[at + 3];
        if (std::memcmp(data.data() + at + 4, "IEND", 4) == 0) return true;
        if (length > data.size() - at - 12) return false;
        at += 12 + length;
    }
    return false;
}

}  // namespace

namespace codec {

Result<DecodedImage> decodePNG(std::span<const std::uint8_t> data) {
    if (data.size() < 8 || !reachesEnd(data))
        return imageError(ImageErrorCode::CorruptData, "PNG data ends before its end chunk");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ImageGuard guard{image};
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
        return imageError(ImageErrorCode::CorruptData, std::string("bad PNG: ") + image.message);
    if (!bitmapSizeAllowed(image.width, image.height))
        return imageError(ImageErrorCode::TooLarge, "PNG of " + std::to_string(image.width) + " x " +
                                                        std::to_string(image.height) + " is too large");
    // 16-bit files without colour information are taken as sRGB, as viewers do,
    // rather than libpng's default of linear light.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    image.format = kNativeFormat;

    DecodedImage decoded;
    decoded.bitmap = Bitmap(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, decoded.bitmap.data(), decoded.bitmap.stride(), nullptr))
        return imageError(ImageErrorCode::CorruptData, std::string("cannot decode PNG: ") + image.message);
    codec::premultiply(decoded.bitmap.pixels(),
                       static_cast<std::size_t>(decoded.bitmap.width()) * decoded.bitmap.height());
    return decoded;
}

}  // namespace codec

Result<Bytes> encodePNG(const Bitmap& bitmap) {
    if (bitmap.empty()) return imageError(ImageErrorCode::InvalidArgument, "cannot encode an empty bitmap");
    try {
        const std::size_t count = static_cast<std::size_t>(bitmap.width()) * bitmap.height();
        const std::uint32_t* source = bitmap.pixels();
        std::unique_ptr<std::uint32_t[]> straight;
        if (!bitmap.isOpaque()) {
            straight.reset(new std::uint32_t[count]);
            codec::unpremultiply(bitmap.pixels(), straight.get(), count);
            source = straight.get();
        }
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(bitmap.width());
        image.height = static_cast<png_uint_32>(bitmap.height());
        image.format = kNativeFormat;
        ImageGuard guard{image};
        // One compression pass into a buffer that cannot be too small; pages of
        // it that are never written are never touched.
        png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
        std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[size]);
        if (!png_image_write_to_memory(&image, buffer.get(), &size, 0, source, bitmap.stride(), nullptr))
            return imageError(ImageErrorCode::EncodeFailed,
                              std::string("cannot encode PNG: ") + image.message);
        return Bytes(buffer.get(), buffer.get() + size);
    } catch (const std::bad_alloc&) {
        return imageError(ImageErrorCode::EncodeFailed, "out of memory encoding PNG");
    }
}

}  // namespace kv
