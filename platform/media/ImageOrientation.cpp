#include "media/ImageOrientation.h"

#include <array>
#include <cstring>
#include <optional>

namespace kv {

namespace {

// Indexed by EXIF value; entry 0 is unused.
constexpr std::array<ImageOrientation, 9> kFromExif = {
    ImageOrientation::Up,           ImageOrientation::Up,
    ImageOrientation::UpMirrored,   ImageOrientation::Down,
    ImageOrientation::DownMirrored, ImageOrientation::LeftMirrored,
    ImageOrientation::Right,        ImageOrientation::RightMirrored,
    ImageOrientation::Left,
};

// Bounds-checked reads of a TIFF block in either byte order.
class TiffReader {
  public:
    TiffReader(std::span<const std::uint8_t> bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

    std::optional<std::uint32_t> u16(std::size_t at) const {
        if (at > bytes_.size() || bytes_.size() - at < 2) return std::nullopt;
        const std::uint32_t a = bytes_[at], b = bytes_[at + 1];
        return bigEndian_ ? (a << 8 | b) : (b << 8 | a);
    }
    std::optional<std::uint32_t> u32(std::size_t at) const {
        auto hi = u16(bigEndian_ ? at : at + 2);
        auto lo = u16(bigEndian_ ? at + 2 : at);
        if (!hi || !lo) return std::nullopt;
        return *hi << 16 | *lo;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    bool bigEndian_;
};

// The orientation value in the first image directory of an EXIF payload
// ("Exif\0\0" followed by a TIFF block).
std::optional<int> orientationInExif(std::span<const std::uint8_t> payload) {
    static constexpr std::uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
    if (payload.size() < sizeof kExifHeader ||
        std::memcmp(payload.data(), kExifHeader, sizeof kExifHeader) != 0)
        return std::nullopt;
    const auto tiff = payload.subspan(sizeof kExifHeader);
    if (tiff.size() < 8) return std::nullopt;
    bool bigEndian;
    if (tiff[0] == 'M' && tiff[1] == 'M') {
        bigEndian = true;
    } else if (tiff[0] == 'I' && tiff[1] == 'I') {
        bigEndian = false;
    } else {
        return std::nullopt;
    }
    const TiffReader r(tiff, bigEndian);
    if (r.u16(2) != 42u) return std::nullopt;
    const auto ifd = r.u32(4);
    if (!ifd) return std::nullopt;
    const auto count = r.u16(*ifd);
    if (!count) return std::nullopt;
    constexpr std::uint32_t kOrientationTag = 0x0112, kShortType = 3;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const std::size_t entry = std::size_t{*ifd} + 2 + std::size_t{i} * 12;
        const auto tag = r.u16(entry);
        if (!tag) return std::nullopt;  // directory runs past the block
        if (*tag != kOrientationTag) continue;
        if (r.u16(entry + 2) != kShortType || r.u32(entry + 4) != 1u) return std::nullopt;
        // A single short sits in the first two bytes of the value field.
        const auto value = r.u16(entry + 8);
        if (!value) return std::nullopt;
        return static_cast<int>(*value);
    }
    return std::nullopt;
}

}  // namespace

ImageOrientation orientationFromExif(int value) {
    return value >= 1 && value <= 8 ? kFromExif[static_cast<std::size_t>(value)] : ImageOrientation::Up;
}

int exifValue(ImageOrientation orientation) {
    for (int v = 1; v <= 8; ++v)
        if (kFromExif[static_cast<std::size_t>(v)] == orientation) return v;
    return 1;
}

ImageOrientation readJPEGOrientation(std::span<const std::uint8_t> jpeg) {
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return ImageOrientation::Up;
    std::size_t at = 2;
    while (at + 4 <= jpeg.size()) {
        if (jpeg[at] != 0xFF) return ImageOrientation::Up;  // not a marker: malformed
        const std::uint8_t marker = jpeg[at + 1];
        if (marker == 0xFF) {  // fill byte before a marker
            ++at;
            continue;
        }
        // Start of scan or end of image: metadata comes before both.
        if (marker == 0xDA || marker == 0xD9) return ImageOrientation::Up;
        // Markers without a length field.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const std::size_t length = std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
        if (length < 2 || length > jpeg.size() - at - 2) return ImageOrientation::Up;
        if (marker == 0xE1) {
            if (auto v = orientationInExif(jpeg.subspan(at + 4, length - 2))) return orientationFromExif(*v);
        }
        at += 2 + length;
    }
    return ImageOrientation::Up;
}

}  // namespace kv
