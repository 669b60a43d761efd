// JPEG through turbojpeg. Pixels are decoded straight into the bitmap in its
// native ARGB word layout (JPEG has no alpha, so nothing to premultiply).
#include <turbojpeg.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "media/CodecSupport.h"
#include "media/ImageError.h"

namespace kv {

namespace {

// The turbojpeg format whose bytes in memory make the native 0xAARRGGBB word.
constexpr int kNativePixelFormat = codec::kLittleEndian ? TJPF_BGRA : TJPF_ARGB;

struct HandleCloser {
    void operator()(void* h) const { tjDestroy(h); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

std::string lastError(tjhandle h) {
    return h ? tjGetErrorStr2(h) : "cannot start the JPEG codec";
}

// The smallest scale turbojpeg offers (at most 1) that keeps the picture at
// least as large as asked; full size when nothing is asked.
tjscalingfactor chooseScale(int width, int height, int minWidth, int minHeight) {
    tjscalingfactor best{1, 1};
    if (minWidth <= 0 && minHeight <= 0) return best;
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    for (int i = 0; factors && i < count; ++i) {
        const tjscalingfactor f = factors[i];
        if (f.num > f.denom) continue;
        if (TJSCALED(width, f) < minWidth || TJSCALED(height, f) < minHeight) continue;
        if (static_cast<double>(f.num) / f.denom < static_cast<double>(best.num) / best.denom) best = f;
    }
    return best;
}

// Adobe writes CMYK JPEGs inverted (255 = no ink), which is what nearly all CMYK
// JPEGs in the wild are.
void cmykToNative(const std::uint8_t* cmyk, Bitmap& out) {
    std::uint32_t* p = out.pixels();
    const std::size_t count = static_cast<std::size_t>(out.width()) * out.height();
    for (std::size_t i = 0; i < count; ++i, cmyk += 4) {
        const std::uint32_t k = cmyk[3];
        p[i] = 0xFF000000u | div255(cmyk[0] * k) << 16 | div255(cmyk[1] * k) << 8 | div255(cmyk[2] * k);
    }
}

}  // namespace

namespace codec {

Result<DecodedImage> decodeJPEG(std::span<const std::uint8_t> data, const DecodeOptions& options) {
    Handle h(tjInitDecompress());
    if (!h) return imageError(ImageErrorCode::CorruptData, lastError(nullptr));
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(h.get(), data.data(), data.size(), &width, &height, &subsampling, &colorspace) !=
        0)
        return imageError(ImageErrorCode::CorruptData, "bad JPEG header: " + lastError(h.get()));
    if (width <= 0 || height <= 0) return imageError(ImageErrorCode::CorruptData, "JPEG without a size");
    if (!bitmapSizeAllowed(width, height))
        return imageError(ImageErrorCode::TooLarge, "JPEG of " + std::to_string(width) + " x " +
                                                        std::to_string(height) + " is too large");

    DecodedImage image;
    image.orientation = readJPEGOrientation(data);
    // The minimum is for the upright picture; the decoder works on the stored one.
    int minWidth = options.minimumWidth, minHeight = options.minimumHeight;
    if (swapsDimensions(image.orientation)) std::swap(minWidth, minHeight);
    const tjscalingfactor scale = chooseScale(width, height, minWidth, minHeight);
    const int outWidth = TJSCALED(width, scale), outHeight = TJSCALED(height, scale);
    image.bitmap = Bitmap(outWidth, outHeight);

    // Bounds the work a hostile progressive file can cause.
    const int flags = TJFLAG_LIMITSCANS;
    const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
    std::vector<std::uint8_t> cmykPixels;
    if (cmyk) cmykPixels.resize(static_cast<std::size_t>(outWidth) * outHeight * 4);
    std::uint8_t* target = cmyk ? cmykPixels.data() : image.bitmap.data();
    const int status = tjDecompress2(h.get(), data.data(), data.size(), target, outWidth, outWidth * 4,
                                     outHeight, cmyk ? TJPF_CMYK : kNativePixelFormat, flags);
    if (status != 0) {
        const std::string message = lastError(h.get());
        // Warnings (stray bytes and the like) still give a whole picture, as the
        // platform shows such files; a file that ends early does not.
        if (tjGetErrorCode(h.get()) == TJERR_FATAL || message.find("Premature end") != std::string::npos)
            return imageError(ImageErrorCode::CorruptData, "cannot decode JPEG: " + message);
    }
    if (cmyk) cmykToNative(cmykPixels.data(), image.bitmap);
    return image;
}

}  // namespace codec

Result<Bytes> encodeJPEG(const Bitmap& bitmap, double quality) {
    if (bitmap.empty()) return imageError(ImageErrorCode::InvalidArgument, "cannot encode an empty bitmap");
    // The platform's 0..1 onto libjpeg's 1..100.
    if (!(quality >= 0)) quality = 0;  // also NaN
    const int jpegQuality = std::clamp(static_cast<int>(std::lround(std::min(quality, 1.0) * 100)), 1, 100);

    try {
        const std::uint32_t* source = bitmap.pixels();
        std::vector<std::uint32_t> straight;
        if (!bitmap.isOpaque()) {
            straight.resize(static_cast<std::size_t>(bitmap.width()) * bitmap.height());
            codec::unpremultiply(bitmap.pixels(), straight.data(), straight.size());
            source = straight.data();
        }
        Handle h(tjInitCompress());
        if (!h) return imageError(ImageErrorCode::EncodeFailed, lastError(nullptr));
        // Room for the largest JPEG of this size, taken at once. Left to itself
        // the encoder doubles its buffer as it fills, and the allocator keeps
        // every smaller one it let go: a camera photo's encode then held
        // several times its file in memory. Pages never written are never touched.
        const unsigned long room = tjBufSize(bitmap.width(), bitmap.height(), TJSAMP_420);
        if (room == static_cast<unsigned long>(-1)) return imageError(ImageErrorCode::EncodeFailed, lastError(nullptr));
        unsigned char* out = tjAlloc(static_cast<int>(std::min<unsigned long>(room, INT_MAX)));
        unsigned long outSize = room;
        std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(out, tjFree);
        if (!out || room > INT_MAX) return imageError(ImageErrorCode::EncodeFailed, "out of memory encoding JPEG");
        const int status = tjCompress2(h.get(), reinterpret_cast<const unsigned char*>(source),
                                       bitmap.width(), bitmap.stride(), bitmap.height(), kNativePixelFormat,
                                       &out, &outSize, TJSAMP_420, jpegQuality, TJFLAG_NOREALLOC);
        if (status != 0 || !out)
            return imageError(ImageErrorCode::EncodeFailed, "cannot encode JPEG: " + lastError(h.get()));
        return Bytes(out, out + outSize);
    } catch (const std::bad_alloc&) {
        return imageError(ImageErrorCode::EncodeFailed, "out of memory encoding JPEG");
    }
}

}  // namespace kv
