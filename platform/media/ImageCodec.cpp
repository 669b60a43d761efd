/*
 * Picks a decoder from the leading bytes of the data and turns an allocation failure in either one
 * into an error result. It also holds the loops that convert pixels between premultiplied and
 * straight alpha; JPEG encoding runs the latter on bitmaps that are not opaque. No state is kept
 * between calls.
 */
#include "media/ImageCodec.h"

#include <cstring>
#include <new>

#include "media/CodecSupport.h"
#include "media/ImageError.h"

namespace kv {

ImageFormat detectImageFormat(std::span<const std::uint8_t> data) {
    static constexpr std::uint8_t kPNG[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The size test comes first, so input shorter than the signature is never read past its end.
    if (data.size() >= sizeof kPNG && std::memcmp(data.data(), kPNG, sizeof kPNG) == 0)
        return ImageFormat::PNG;
    if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageFormat::JPEG;
    return ImageFormat::Unknown;
}

Result<DecodedImage> decodeImage(std::span<const std::uint8_t> data, const DecodeOptions& options) {
    try {
        switch (detectImageFormat(data)) {
            case ImageFormat::JPEG:
                return codec::decodeJPEG(data, options);
            case ImageFormat::PNG:
                return codec::decodePNG(data);
            case ImageFormat::Unknown:
                break;
        }
        // Empty data also detects as Unknown, and is told apart here as CorruptData.
        return imageError(data.empty() ? ImageErrorCode::CorruptData : ImageErrorCode::UnsupportedFormat,
                          data.empty() ? "no image data" : "not a JPEG or PNG image");
    } catch (const std::bad_alloc&) {
        return imageError(ImageErrorCode::TooLarge, "out of memory decoding an image");
    }
}

namespace codec {

void premultiply(std::uint32_t* pixels, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = pixels[i];
        const std::uint32_t a = p >> 24;
        if (a == 0xFF) continue;
        // Alpha stays as it is: 0x80FF0000 becomes 0x80800000, since 255 * 128 / 255 = 128.
        pixels[i] = a << 24 | div255(((p >> 16) & 0xFF) * a) << 16 | div255(((p >> 8) & 0xFF) * a) << 8 |
                    div255((p & 0xFF) * a);
    }
}

void unpremultiply(const std::uint32_t* in, std::uint32_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // Read before out[i] is written, which lets both pointers name one buffer.
        const std::uint32_t p = in[i];
        const std::uint32_t a = p >> 24;
        if (a == 0xFF) {
            out[i] = p;
        } else {
            const Rgba8 c = unpremultipliedColor(p);
            out[i] = a << 24 | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
        }
    }
}

}  // namespace codec

}  // namespace kv
