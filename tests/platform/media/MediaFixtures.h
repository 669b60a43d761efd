// Test inputs for the media layer built by hand, so each case controls the
// exact bytes: PNG files of any colour type, EXIF blocks, marked bitmaps.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "media/Bitmap.h"

namespace kv::test {

inline constexpr Rgba8 kRed{255, 0, 0, 255};
inline constexpr Rgba8 kGreen{0, 255, 0, 255};
inline constexpr Rgba8 kBlue{0, 0, 255, 255};
inline constexpr Rgba8 kWhite{255, 255, 255, 255};

inline std::string describe(Rgba8 c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

// Each channel within `tolerance`.
inline testing::AssertionResult colorNear(Rgba8 actual, Rgba8 expected, int tolerance) {
    auto far = [tolerance](int a, int b) { return std::abs(a - b) > tolerance; };
    if (far(actual.r, expected.r) || far(actual.g, expected.g) || far(actual.b, expected.b) ||
        far(actual.a, expected.a))
        return testing::AssertionFailure()
               << describe(actual) << " is not within " << tolerance << " of " << describe(expected);
    return testing::AssertionSuccess();
}

// A bitmap split in four quadrants: red top-left, green top-right, blue
// bottom-left, white bottom-right.
inline Bitmap quadrants(int width, int height) {
    Bitmap b(width, height);
    const int hw = width / 2, hh = height / 2;
    b.fillRect({0, 0, hw, hh}, kRed);
    b.fillRect({hw, 0, width - hw, hh}, kGreen);
    b.fillRect({0, hh, hw, height - hh}, kBlue);
    b.fillRect({hw, hh, width - hw, height - hh}, kWhite);
    return b;
}

// The colours at the centres of the four quadrants: TL, TR, BL, BR.
inline std::vector<Rgba8> quadrantProbes(const Bitmap& b) {
    const int x0 = b.width() / 4, x1 = b.width() * 3 / 4, y0 = b.height() / 4, y1 = b.height() * 3 / 4;
    return {b.colorAt(x0, y0), b.colorAt(x1, y0), b.colorAt(x0, y1), b.colorAt(x1, y1)};
}

inline void putBE32(Bytes& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

inline std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

inline void pngChunk(Bytes& out, const char* type, const Bytes& body) {
    putBE32(out, static_cast<std::uint32_t>(body.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    putBE32(out, crc32(out.data() + start, out.size() - start));
}

struct PngSpec {
    PngSpec(std::uint32_t w = 1, std::uint32_t h = 1, int depth = 8, int type = 6, Bytes rows = {},
            Bytes plte = {}, Bytes trns = {})
        : width(w),
          height(h),
          bitDepth(depth),
          colorType(type),
          scanlines(std::move(rows)),
          palette(std::move(plte)),
          transparency(std::move(trns)) {}
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    int bitDepth = 8;
    int colorType = 6;   // 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    Bytes scanlines;     // raw rows, each without its filter byte
    Bytes palette;       // PLTE body (RGB triples), palette images only
    Bytes transparency;  // tRNS body, when present
};

// A PNG whose pixel data is stored uncompressed (deflate "stored" blocks), so
// the test decides every byte.
inline Bytes makePNG(const PngSpec& layout) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    putBE32(ihdr, layout.width);
    putBE32(ihdr, layout.height);
    ihdr.insert(ihdr.end(), {static_cast<std::uint8_t>(layout.bitDepth),
                             static_cast<std::uint8_t>(layout.colorType), 0, 0, 0});
    pngChunk(out, "IHDR", ihdr);
    if (!layout.palette.empty()) pngChunk(out, "PLTE", layout.palette);
    if (!layout.transparency.empty()) pngChunk(out, "tRNS", layout.transparency);

    Bytes raw;
    const std::size_t rowBytes = layout.height ? layout.scanlines.size() / layout.height : 0;
    for (std::uint32_t y = 0; y < layout.height; ++y) {
        raw.push_back(0);  // filter: none
        raw.insert(raw.end(), layout.scanlines.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                   layout.scanlines.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes));
    }
    Bytes z = {0x78, 0x01};
    std::size_t at = 0;
    do {
        const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n)), z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n)), z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : raw) a = (a + v) % 65521, b = (b + a) % 65521;
    putBE32(z, b << 16 | a);
    pngChunk(out, "IDAT", z);
    pngChunk(out, "IEND", {});
    return out;
}

// An APP1 segment with an EXIF block whose first directory holds `entries`
// 12-byte entries (tag, type, count, value) in the given byte order.
struct ExifEntry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::uint32_t value;  // stored as a short in the first two bytes for type 3
};

inline Bytes exifSegment(const std::vector<ExifEntry>& entries, bool bigEndian) {
    Bytes tiff;
    auto u16 = [&](std::uint32_t v) {
        if (bigEndian) tiff.push_back(static_cast<std::uint8_t>(v >> 8));
        tiff.push_back(static_cast<std::uint8_t>(v));
        if (!bigEndian) tiff.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto u32 = [&](std::uint32_t v) {
        if (bigEndian)
            u16(v >> 16), u16(v & 0xFFFF);
        else
            u16(v & 0xFFFF), u16(v >> 16);
    };
    tiff.push_back(bigEndian ? 'M' : 'I'), tiff.push_back(bigEndian ? 'M' : 'I');
    u16(42);
    u32(8);
    u16(static_cast<std::uint32_t>(entries.size()));
    for (const auto& e : entries) {
        u16(e.tag), u16(e.type), u32(e.count);
        if (e.type == 3)
            u16(e.value), u16(0);
        else
            u32(e.value);
    }
    u32(0);
    Bytes seg = {0xFF, 0xE1};
    const std::size_t length = 2 + 6 + tiff.size();
    seg.push_back(static_cast<std::uint8_t>(length >> 8)), seg.push_back(static_cast<std::uint8_t>(length));
    seg.insert(seg.end(), {'E', 'x', 'i', 'f', 0, 0});
    seg.insert(seg.end(), tiff.begin(), tiff.end());
    return seg;
}

inline Bytes orientationSegment(int exifValue, bool bigEndian = false) {
    return exifSegment({{0x0112, 3, 1, static_cast<std::uint32_t>(exifValue)}}, bigEndian);
}

// The JPEG with a segment put right after its start-of-image marker.
inline Bytes withSegment(const Bytes& jpeg, const Bytes& segment) {
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

}  // namespace kv::test
