/*
 * Checks a box blur, a saturation change and a tint, each alone and then combined in the full
 * blur. The box filter is compared with a slow reference that averages every window directly, on
 * random pictures made from fixed seeds. Saturation and tint change a bitmap in place, so cases
 * that still need the starting picture work on a copy. The last test rebuilds the full blur from
 * these parts, in order, and expects identical pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "MediaFixtures.h"
#include "media/BoxBlur.h"
#include "media/ImageError.h"

namespace kv {
namespace {

using namespace kv::test;

// A seed gives the same picture on each run, because the braced list evaluates its four random()
// calls from left to right.
Bitmap randomBitmap(int w, int h, unsigned seed) {
    std::mt19937 random(seed);
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setColor(x, y,
                       {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                        static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())});
    return b;
}

// The box mean written the slow, obvious way.
Bitmap naiveBoxConvolve(const Bitmap& src, int kw, int kh) {
    Bitmap out(src.width(), src.height());
    // Repeated edge pixels count towards the area, so the divisor is the same at the borders as in
    // the middle.
    const std::uint32_t area = static_cast<std::uint32_t>(kw * kh);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            std::uint32_t word = 0;
            // Each byte is averaged on its own, alpha included, using the premultiplied values.
            for (int shift = 0; shift < 32; shift += 8) {
                std::uint64_t sum = 0;
                // Division truncates towards zero, so a side of 5 runs from -2 to 2. The sides
                // must be odd: 4 would also cover five rows and no longer match the area.
                for (int dy = -kh / 2; dy <= kh / 2; ++dy)
                    for (int dx = -kw / 2; dx <= kw / 2; ++dx)
                        sum += (src.pixel(std::clamp(x + dx, 0, src.width() - 1),
                                          std::clamp(y + dy, 0, src.height() - 1)) >>
                                shift) &
                               0xFF;
                // Adding half the area rounds to the nearest value: with area 9, a sum of 14 gives
                // (14 + 4) / 9 = 2, where plain division would give 1.
                word |= static_cast<std::uint32_t>((sum + area / 2) / area) << shift;
            }
            out.pixels()[y * out.width() + x] = word;
        }
    return out;
}

TEST(BoxBlur, MatchesTheNaiveBoxMeanWithEdgeExtension) {
    const Bitmap src = randomBitmap(13, 9, 7);
    struct Kernel {
        int w, h;
    };
    // Includes kernels wider and taller than the bitmap.
    for (const auto& k : std::vector<Kernel>{{1, 1}, {3, 3}, {5, 1}, {1, 7}, {9, 5}, {21, 21}, {31, 3}}) {
        auto got = boxConvolve(src, k.w, k.h);
        ASSERT_TRUE(got.ok());
        EXPECT_TRUE(*got == naiveBoxConvolve(src, k.w, k.h)) << k.w << "x" << k.h;
    }
    // A kernel so large that its sums need 64 bits.
    const Bitmap tiny = randomBitmap(2, 2, 5);
    EXPECT_TRUE(*boxConvolve(tiny, 1025, 1025) == naiveBoxConvolve(tiny, 1025, 1025));
    EXPECT_TRUE(*boxConvolve(src, 1, 1) == src);
    const Bitmap single = randomBitmap(1, 1, 3);
    // One pixel extended in all directions averages to itself.
    EXPECT_TRUE(*boxConvolve(single, 21, 21) == single);
}

TEST(BoxBlur, KernelSidesMustBeOddAndPositive) {
    const Bitmap b(4, 4, kRed);
    // Each pair has one bad side. An even side has no centre pixel to receive the mean.
    for (auto [w, h] : std::vector<std::pair<int, int>>{{2, 3}, {3, 0}, {-1, 3}, {3, 40000}}) {
        auto out = boxConvolve(b, w, h);
        ASSERT_FALSE(out.ok()) << w << "x" << h;
        EXPECT_EQ(out.error().code, static_cast<long>(ImageErrorCode::InvalidArgument));
    }
}

TEST(BoxBlur, SaturationScalesAboutLuminance) {
    Bitmap b(3, 1);
    b.setColor(0, 0, {255, 0, 0, 255});
    b.setColor(1, 0, {100, 100, 100, 255});
    // Half-transparent, so that the clamp to alpha further down differs from a clamp to 255.
    b.setColor(2, 0, {0, 255, 0, 128});
    const Bitmap original = b;

    adjustSaturation(b, 1.0);
    EXPECT_TRUE(b == original);

    Bitmap grey = original;
    adjustSaturation(grey, 0.0);
    EXPECT_TRUE(colorNear(grey.colorAt(0, 0), {54, 54, 54, 255}, 1));  // 0.2126 of red
    EXPECT_EQ(grey.colorAt(1, 0), original.colorAt(1, 0));
    // One step of a premultiplied channel at alpha 128 is about two steps of straight colour,
    // hence the wider tolerance.
    EXPECT_TRUE(colorNear(grey.colorAt(2, 0), {182, 182, 182, 128}, 2));  // 0.7152 of green

    Bitmap vivid = original;
    adjustSaturation(vivid, 1.8);
    EXPECT_EQ(vivid.colorAt(0, 0), kRed);  // already at the limits
    // A grey pixel equals its own luminance, so no factor moves it.
    EXPECT_EQ(vivid.colorAt(1, 0), original.colorAt(1, 0));
    // Clamped to alpha, so the pixel stays premultiplied.
    const std::uint32_t p = vivid.pixel(2, 0);
    EXPECT_EQ(p >> 24, 128u);
    EXPECT_LE((p >> 8) & 0xFF, 128u);
}

TEST(BoxBlur, TintIsLaidOver) {
    Bitmap b(3, 1);
    b.setColor(0, 0, {0, 0, 0, 255});
    b.setColor(1, 0, {255, 255, 255, 255});
    // pixel 2 transparent
    applyTint(b, {255, 255, 255, 128});
    EXPECT_TRUE(colorNear(b.colorAt(0, 0), {128, 128, 128, 255}, 1));
    EXPECT_EQ(b.colorAt(1, 0), kWhite);
    // Over a transparent pixel only the tint remains, with its own alpha.
    EXPECT_TRUE(colorNear(b.colorAt(2, 0), {255, 255, 255, 128}, 1));

    Bitmap same(2, 2, kBlue);
    // A tint with alpha 0 changes nothing, even though its red is 255; the opaque one below
    // replaces the picture.
    applyTint(same, {255, 0, 0, 0});
    EXPECT_TRUE(same == Bitmap(2, 2, kBlue));
    applyTint(same, kRed);
    EXPECT_TRUE(same == Bitmap(2, 2, kRed));
}

TEST(BoxBlur, EffectsBlurIsThreeBoxPassesThenSaturationThenTint) {
    const Bitmap src = randomBitmap(40, 30, 11);
    // Radius 20: a box of floor(20 * 3 * sqrt(2 pi) / 4 + 0.5) = 38, made odd.
    Bitmap expected = *boxConvolve(*boxConvolve(*boxConvolve(src, 39, 39), 39, 39), 39, 39);
    // Saturation and tint both round, so the exact comparison below depends on applying them in
    // this order.
    adjustSaturation(expected, 1.5);
    applyTint(expected, {255, 255, 255, 60});
    auto got = blurred(src, 20, 1.5, Rgba8{255, 255, 255, 60});
    ASSERT_TRUE(got.ok());
    EXPECT_TRUE(*got == expected);

    // No radius, neutral saturation, no tint: unchanged.
    EXPECT_TRUE(*blurred(src, 0) == src);
    // A negative radius counts as no blur.
    EXPECT_TRUE(*blurred(src, -4) == src);
    // A uniform picture stays uniform.
    const Bitmap flat(30, 20, {12, 34, 56, 200});
    // Equal values must average to exactly themselves, so three passes may not let rounding drift.
    EXPECT_TRUE(*blurred(flat, 9) == flat);
}

}  // namespace
}  // namespace kv
