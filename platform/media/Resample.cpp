// Separable resampling on premultiplied bytes. Each output sample is a weighted
// sum of source samples with non-negative 14-bit weights adding up to one, so
// the four byte lanes of a pixel can be treated alike and premultiplied colour
// never exceeds alpha.
#include "media/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "media/ImageError.h"

namespace kv {

namespace {

// Fixed-point scale of the weights. Since the weights of one output sample are non-negative and
// add up to kOne, a sum is at most 255 * 16384 = 4177920, far inside 32 bits. More bits would eat
// into that margin.
constexpr int kWeightBits = 14;
constexpr std::int32_t kOne = 1 << kWeightBits;
constexpr std::int32_t kHalf = 1 << (kWeightBits - 1);

// For each output index, `taps` source indices (clamped in range) and weights.
struct Filter {
    int taps = 0;
    std::vector<int> index;            // output * taps + k
    std::vector<std::int32_t> weight;  // same shape
};

// Builds the table for one axis; both sizes must be positive. Shrinking 5 to 2 gives step 2.5 and
// 4 taps. Output 0 covers 0 to 2.5, so its running total goes 0.4, 0.8, 1, 1, which rounds to
// 6554, 13107, 16384, 16384 and leaves weights 6554, 6553, 3277, 0.
Filter makeFilter(int source, int target) {
    Filter f;
    const double step = static_cast<double>(source) / target;
    std::vector<double> w;
    if (target < source) {
        // Area average: output i covers source span [i*step, (i+1)*step).
        f.taps = static_cast<int>(std::ceil(step)) + 1;
        // The extra tap is for spans that start inside a pixel: one of length 2.5 starting at 0.75
        // touches four pixels, not three.
        f.index.resize(std::size_t(target) * f.taps);
        f.weight.resize(f.index.size());
        for (int i = 0; i < target; ++i) {
            // The min keeps floating-point error in the last span from reaching past the source
            // edge.
            const double lo = i * step, hi = std::min((i + 1) * step, double(source));
            const int first = static_cast<int>(std::floor(lo));
            // Rounding the running total keeps the sum exactly kOne.
            double total = 0;
            std::int32_t given = 0;
            for (int k = 0; k < f.taps; ++k) {
                const int j = first + k;
                double cover = 0;
                if (j < source) cover = std::max(0.0, std::min(j + 1.0, hi) - std::max(double(j), lo));
                total += cover / step;
                const auto upTo = static_cast<std::int32_t>(std::lround(std::min(total, 1.0) * kOne));
                // A tap past the edge has weight 0 but still needs a valid index, because
                // resampleRows reads the pixel of each tap without looking at its weight.
                f.index[std::size_t(i) * f.taps + k] = std::min(j, source - 1);
                f.weight[std::size_t(i) * f.taps + k] = upTo - given;
                given = upTo;
            }
            // Whatever the floating-point total fell short of one goes to the first tap, so flat
            // areas keep their exact value.
            f.weight[std::size_t(i) * f.taps] += kOne - given;
        }
    } else {
        // Bilinear between the two nearest source centres, edges clamped.
        f.taps = 2;
        f.index.resize(std::size_t(target) * 2);
        f.weight.resize(f.index.size());
        for (int i = 0; i < target; ++i) {
            // Maps the centre of an output pixel to source coordinates in which pixel centres are
            // whole numbers. Growing 2 to 4, output 1 lands on 0.25 and takes weights 12288 and
            // 4096 from pixels 0 and 1.
            const double centre = (i + 0.5) * step - 0.5;
            // Floor, not truncation: output 0 of that example lands on -0.25, and truncating would
            // make frac negative. With floor, both indices clamp to pixel 0 and the edge repeats.
            const double j = std::floor(centre);
            const auto frac = static_cast<std::int32_t>(std::lround((centre - j) * kOne));
            const int j0 = static_cast<int>(j);
            f.index[std::size_t(i) * 2] = std::clamp(j0, 0, source - 1);
            f.index[std::size_t(i) * 2 + 1] = std::clamp(j0 + 1, 0, source - 1);
            f.weight[std::size_t(i) * 2] = kOne - frac;
            f.weight[std::size_t(i) * 2 + 1] = frac;
        }
    }
    return f;
}

// Rounds to nearest. The largest sum plus kHalf still shifts down to 255, so no clamp is needed.
inline std::uint8_t finish(std::int32_t acc) {
    return static_cast<std::uint8_t>((acc + kHalf) >> kWeightBits);
}

// Resamples each row on its own. One filter serves all rows, and both table pointers move on by
// `taps` for each output pixel.
Bitmap resampleRows(const Bitmap& in, int width) {
    const Filter f = makeFilter(in.width(), width);
    Bitmap out(width, in.height());
    for (int y = 0; y < in.height(); ++y) {
        const std::uint8_t* src = reinterpret_cast<const std::uint8_t*>(in.row(y));
        std::uint8_t* dst = reinterpret_cast<std::uint8_t*>(out.row(y));
        const int* index = f.index.data();
        const std::int32_t* weight = f.weight.data();
        for (int x = 0; x < width; ++x, index += f.taps, weight += f.taps) {
            std::int32_t a0 = 0, a1 = 0, a2 = 0, a3 = 0;
            for (int k = 0; k < f.taps; ++k) {
                const std::uint8_t* p = src + std::size_t(index[k]) * 4;
                const std::int32_t w = weight[k];
                a0 += w * p[0], a1 += w * p[1], a2 += w * p[2], a3 += w * p[3];
            }
            dst[x * 4] = finish(a0), dst[x * 4 + 1] = finish(a1), dst[x * 4 + 2] = finish(a2),
                    dst[x * 4 + 3] = finish(a3);
        }
    }
    return out;
}

// Adds whole weighted source rows into one accumulator per byte lane instead of gathering the taps
// pixel by pixel, which keeps the inner loop a plain run over memory.
Bitmap resampleColumns(const Bitmap& in, int height) {
    const Filter f = makeFilter(in.height(), height);
    Bitmap out(in.width(), height);
    const std::size_t lanes = std::size_t(in.width()) * 4;
    std::vector<std::int32_t> acc(lanes);
    for (int y = 0; y < height; ++y) {
        std::fill(acc.begin(), acc.end(), 0);
        for (int k = 0; k < f.taps; ++k) {
            const std::int32_t w = f.weight[std::size_t(y) * f.taps + k];
            // Spare taps of the area filter often weigh 0; skipping one saves a pass over a whole
            // row.
            if (w == 0) continue;
            const std::uint8_t* src =
                reinterpret_cast<const std::uint8_t*>(in.row(f.index[std::size_t(y) * f.taps + k]));
            for (std::size_t i = 0; i < lanes; ++i) acc[i] += w * src[i];
        }
        std::uint8_t* dst = reinterpret_cast<std::uint8_t*>(out.row(y));
        for (std::size_t i = 0; i < lanes; ++i) dst[i] = finish(acc[i]);
    }
    return out;
}

}  // namespace

Result<Bitmap> scaled(const Bitmap& bitmap, int width, int height) {
    if (bitmap.empty()) return imageError(ImageErrorCode::InvalidArgument, "cannot scale an empty bitmap");
    if (!bitmapSizeAllowed(width, height))
        return imageError(
            width > 0 && height > 0 ? ImageErrorCode::TooLarge : ImageErrorCode::InvalidArgument,
            "cannot scale to " + std::to_string(width) + " x " + std::to_string(height));
    try {
        // An axis that keeps its size gets no pass, so it costs nothing and is not rounded again.
        const bool sameWidth = width == bitmap.width(), sameHeight = height == bitmap.height();
        if (sameWidth && sameHeight) return bitmap;
        if (sameWidth) return resampleColumns(bitmap, height);
        if (sameHeight) return resampleRows(bitmap, width);
        // Order the passes by their cost: the column pass runs along whole rows
        // and vectorises, the row pass is a few times dearer per sample.
        const double tapsX = std::max(1.0, double(bitmap.width()) / width) + 1;
        // Approximates makeFilter's tap count without building the filter: 2 when growing, step +
        // 1 when shrinking.
        const double tapsY = std::max(1.0, double(bitmap.height()) / height) + 1;
        constexpr double kRowCost = 4;
        // Taking 4000 x 3000 to 400 x 300, both tap counts are 11: rows first costs 54.12 million,
        // columns first 18.48 million, so columns go first. Taking 1000 x 100 to 100 x 1000, rows
        // first wins with 0.64 against 6.4 million.
        const double rowsFirst =
            double(bitmap.height()) * width * tapsX * kRowCost + double(height) * width * tapsY;
        const double columnsFirst =
            double(height) * bitmap.width() * tapsY + double(height) * width * tapsX * kRowCost;
        if (rowsFirst < columnsFirst) return resampleColumns(resampleRows(bitmap, width), height);
        return resampleRows(resampleColumns(bitmap, height), width);
    } catch (const std::bad_alloc&) {
        return imageError(ImageErrorCode::TooLarge, "out of memory scaling a bitmap");
    }
}

}  // namespace kv
