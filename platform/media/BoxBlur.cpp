#include "media/BoxBlur.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <new>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "media/ImageError.h"

namespace kv {

namespace {

// Kernels longer than this reach past any allowed bitmap from every pixel, so
// they cannot blur more; the cap keeps the sums within 64 bits.
constexpr int kMaxKernel = 2 * kBitmapMaxSide + 1;

Status checkKernel(int kernelWidth, int kernelHeight) {
    auto valid = [](int k) { return k > 0 && k % 2 == 1 && k <= kMaxKernel; };
    if (!valid(kernelWidth) || !valid(kernelHeight))
        return imageError(ImageErrorCode::InvalidArgument, "box kernel " + std::to_string(kernelWidth) +
                                                               " x " + std::to_string(kernelHeight) +
                                                               " must have odd positive sides");
    return {};
}

// The box sum runs as a sliding window twice: down the columns on the byte
// lanes (the four channels of a pixel are independent lanes), then along each
// row of those column sums. Edge extension is clamping of the index.
void convolveInto(const Bitmap& src, Bitmap& dst, int kernelWidth, int kernelHeight,
                  std::vector<std::uint32_t>& columnSums) {
    const int w = src.width(), h = src.height();
    const int rx = kernelWidth / 2, ry = kernelHeight / 2;
    const std::size_t lanes = std::size_t(w) * 4;
    auto bytes = [&src](int y) {
        return reinterpret_cast<const std::uint8_t*>(src.row(std::clamp(y, 0, src.height() - 1)));
    };

    // Column sums for row 0: rows -ry..ry, clamped.
    columnSums.assign(lanes, 0);
    {
        const std::uint8_t* first = bytes(0);
        const std::uint8_t* last = bytes(h - 1);
        const int inside = std::min(ry, h - 1);
        const std::uint32_t beyond = static_cast<std::uint32_t>(ry - inside);
        for (std::size_t i = 0; i < lanes; ++i)
            columnSums[i] = std::uint32_t(ry) * first[i] + beyond * last[i];
        for (int y = 0; y <= inside; ++y) {
            const std::uint8_t* r = bytes(y);
            for (std::size_t i = 0; i < lanes; ++i) columnSums[i] += r[i];
        }
    }

    // Where the window enters and leaves each x, edge-extended, as lane offsets.
    std::vector<std::uint32_t> enter(static_cast<std::size_t>(w)), leave(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) {
        enter[std::size_t(x)] = std::uint32_t(std::min(x + rx + 1, w - 1)) * 4;
        leave[std::size_t(x)] = std::uint32_t(std::max(x - rx, 0)) * 4;
    }
    const std::uint64_t area = std::uint64_t(kernelWidth) * kernelHeight;
    const std::uint32_t* c = columnSums.data();
    const int inside = std::min(rx, w - 1);
    // The window sum of a row's first pixel: columns -rx..rx, clamped.
    auto firstWindow = [&](std::size_t lane) {
        std::uint64_t sum =
            std::uint64_t(rx) * c[lane] + std::uint64_t(rx - inside) * c[std::size_t(w - 1) * 4 + lane];
        for (int x = 0; x <= inside; ++x) sum += c[std::size_t(x) * 4 + lane];
        return sum;
    };

    // Below 2^20 the sums fit 32 bits and the rounded mean is an exact
    // multiply and shift: with m = ceil(2^k / area) and every n below
    // 2^k / area, floor(n * m / 2^k) = floor(n / area); n * m stays in 64 bits.
    const bool narrowSums = area < (std::uint64_t{1} << 20);
    const int k = narrowSums ? std::bit_width(256 * area * area) : 0;
    const std::uint64_t m = narrowSums ? ((std::uint64_t{1} << k) + area - 1) / area : 0;

    for (int y = 0; y < h; ++y) {
        std::uint8_t* out = reinterpret_cast<std::uint8_t*>(dst.row(y));
        if (narrowSums) {
            const std::uint32_t half = std::uint32_t(area / 2);
            std::uint32_t sum[4];
            for (std::size_t l = 0; l < 4; ++l) sum[l] = std::uint32_t(firstWindow(l));
            for (int x = 0; x < w; ++x) {
                const std::uint32_t* in = c + enter[std::size_t(x)];
                const std::uint32_t* gone = c + leave[std::size_t(x)];
                std::uint8_t* o = out + std::size_t(x) * 4;
                for (std::size_t l = 0; l < 4; ++l) {
                    o[l] = std::uint8_t((std::uint64_t(sum[l] + half) * m) >> k);
                    sum[l] += in[l] - gone[l];
                }
            }
        } else {
            // Huge kernels: 64-bit sums; (n + 0.5) / area is never within
            // 0.5 / area of a whole number, so the double floor is exact.
            const double inverse = 1.0 / double(area);
            std::uint64_t sum[4];
            for (std::size_t l = 0; l < 4; ++l) sum[l] = firstWindow(l);
            for (int x = 0; x < w; ++x) {
                const std::uint32_t* in = c + enter[std::size_t(x)];
                const std::uint32_t* gone = c + leave[std::size_t(x)];
                for (std::size_t l = 0; l < 4; ++l) {
                    out[std::size_t(x) * 4 + l] =
                        std::uint8_t(std::floor((double(sum[l] + area / 2) + 0.5) * inverse));
                    sum[l] += in[l];
                    sum[l] -= gone[l];
                }
            }
        }
        if (y + 1 < h) {
            const std::uint8_t* in = bytes(y + 1 + ry);
            const std::uint8_t* gone = bytes(y - ry);
            for (std::size_t i = 0; i < lanes; ++i) columnSums[i] += std::uint32_t(in[i]) - gone[i];
        }
    }
}

}  // namespace

Result<Bitmap> boxConvolve(const Bitmap& bitmap, int kernelWidth, int kernelHeight) {
    if (auto status = checkKernel(kernelWidth, kernelHeight); !status) return status.error();
    if (bitmap.empty()) return bitmap;
    try {
        Bitmap out(bitmap.width(), bitmap.height());
        std::vector<std::uint32_t> columnSums;
        convolveInto(bitmap, out, kernelWidth, kernelHeight, columnSums);
        return out;
    } catch (const std::bad_alloc&) {
        return imageError(ImageErrorCode::TooLarge, "out of memory blurring a bitmap");
    }
}

void adjustSaturation(Bitmap& bitmap, double factor) {
    if (!std::isfinite(factor) || factor == 1.0) return;
    // 8.8 fixed point; the clamp keeps products within 32 bits.
    const auto s = static_cast<std::int32_t>(std::lround(std::clamp(factor, -64.0, 64.0) * 256));
    std::uint32_t* p = bitmap.pixels();
    const std::size_t count = std::size_t(bitmap.width()) * bitmap.height();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t v = p[i];
        const std::int32_t a = std::int32_t(v >> 24);
        const std::int32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
        // Rec. 709 weights in 1/1024: 0.2126, 0.7152, 0.0722. On premultiplied
        // values this is the same as premultiplying the adjusted colour.
        const std::int32_t luma = (218 * r + 732 * g + 74 * b + 512) >> 10;
        auto adjust = [&](std::int32_t ch) {
            return static_cast<std::uint32_t>(std::clamp(luma + (((ch - luma) * s + 128) >> 8), 0, a));
        };
        p[i] = (v & 0xFF000000u) | adjust(r) << 16 | adjust(g) << 8 | adjust(b);
    }
}

void applyTint(Bitmap& bitmap, Rgba8 tint) {
    if (tint.a == 0) return;
    const std::uint32_t t = premultipliedPixel(tint);
    const std::uint32_t keep = 255 - tint.a;
    std::uint32_t* p = bitmap.pixels();
    const std::size_t count = std::size_t(bitmap.width()) * bitmap.height();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t v = p[i];
        std::uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8)
            out |= (((t >> shift) & 0xFF) + div255(((v >> shift) & 0xFF) * keep)) << shift;
        p[i] = out;
    }
}

Result<Bitmap> blurred(const Bitmap& bitmap, double radius, double saturation, std::optional<Rgba8> tint) {
    try {
        Bitmap result = bitmap;
        if (std::isfinite(radius) && radius > 0 && !bitmap.empty()) {
            // Three box passes of this side approximate a Gaussian with standard
            // deviation `radius` (the usual box-blur approximation).
            const double side = std::floor(
                std::min(radius, double(kMaxKernel)) * 3 * std::sqrt(2 * std::numbers::pi) / 4 + 0.5);
            int kernel = static_cast<int>(side);
            if (kernel % 2 == 0) kernel += 1;
            kernel = std::min(kernel, kMaxKernel);
            if (kernel > 1) {
                Bitmap scratch(bitmap.width(), bitmap.height());
                std::vector<std::uint32_t> columnSums;
                convolveInto(bitmap, scratch, kernel, kernel, columnSums);
                convolveInto(scratch, result, kernel, kernel, columnSums);
                convolveInto(result, scratch, kernel, kernel, columnSums);
                result = std::move(scratch);
            }
        }
        adjustSaturation(result, saturation);
        if (tint) applyTint(result, *tint);
        return result;
    } catch (const std::bad_alloc&) {
        return imageError(ImageErrorCode::TooLarge, "out of memory blurring a bitmap");
    }
}

}  // namespace kv
