// JPEG and PNG: decoding bytes into a bitmap with its orientation tag, and
// encoding a bitmap. Safe on hostile input: bad data gives an error, never a
// crash or an unbounded allocation.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/Error.h"
#include "foundation/Value.h"
#include "media/Bitmap.h"
#include "media/ImageOrientation.h"

namespace kv {

enum class ImageFormat : std::uint8_t { Unknown, JPEG, PNG };

// The format by the leading signature bytes.
ImageFormat detectImageFormat(std::span<const std::uint8_t> data);

// A decoded picture: the stored pixels and how to turn them upright.
struct DecodedImage {
    Bitmap bitmap;
    ImageOrientation orientation = ImageOrientation::Up;
};

struct DecodeOptions {
    // When set, a JPEG may be decoded at a reduced scale (eighths from 7/8 down
    // to 1/8; much faster) as long as its upright picture stays at least this
    // large. Callers that only want a small copy say how small. PNG always
    // decodes at full size.
    int minimumWidth = 0;
    int minimumHeight = 0;
};

// Decodes JPEG or PNG, told apart by signature. Every layout (palette, grey,
// 16-bit, alpha, CMYK JPEG) becomes premultiplied RGBA8. The orientation is read
// from a JPEG's EXIF block; PNG is always Up. Truncated or malformed data and
// sizes beyond the bitmap limits are errors.
Result<DecodedImage> decodeImage(std::span<const std::uint8_t> data, const DecodeOptions& options = {});

// JPEG at a compression quality 0..1 (the platform's scale; 1 is best).
// Alpha is dropped after un-premultiplying; no orientation tag is written.
Result<Bytes> encodeJPEG(const Bitmap& bitmap, double quality);

// How hard the PNG encoder works. Small is libpng's default, the smallest file;
// Fast writes a file about as large (on screens) several times sooner, for
// pictures written often and read rarely, such as screenshots.
enum class PngCompression { Small, Fast };

// PNG, 8-bit RGBA, un-premultiplied; both compressions decode to the same
// pixels. Without a compression, the smallest file.
Result<Bytes> encodePNG(const Bitmap& bitmap);
Result<Bytes> encodePNG(const Bitmap& bitmap, PngCompression compression);

}  // namespace kv
