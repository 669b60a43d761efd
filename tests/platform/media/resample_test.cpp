/*
 * Checks `scaled` on tiny rows whose results can be worked out by hand, then on a large picture
 * and on sizes it must refuse. Helpers turn grey values into a one-row bitmap and back, so
 * expectations read as lists of numbers. Shrinking has to average by covered area, growing has to
 * interpolate between pixel centres, and both work on premultiplied pixels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MediaFixtures.h"
#include "media/ImageError.h"
#include "media/Resample.h"

namespace kv {
namespace {

using namespace kv::test;

Bitmap greyRow(const std::vector<std::uint8_t>& values) {
    Bitmap b(static_cast<int>(values.size()), 1);
    for (int x = 0; x < b.width(); ++x) b.setColor(x, 0, {values[x], values[x], values[x], 255});
    return b;
}

// Reading red alone is enough, since `greyRow` sets all three channels alike.
std::vector<int> greyValues(const Bitmap& b) {
    std::vector<int> out;
    for (int x = 0; x < b.width(); ++x) out.push_back(b.colorAt(x, 0).r);
    return out;
}

// From 5 to 2 pixels, the first output covers 0, 0 and half of a 100, so 50 / 2.5 = 20; the second
// covers only hundreds. In the striped row each output averages four pixels to 127.5, which rounds
// to 128.
TEST(Resample, ShrinkingAveragesEverySourcePixel) {
    // Thin stripes must become their mean, not alias into one of them.
    EXPECT_EQ(greyValues(*scaled(greyRow({0, 255, 0, 255, 0, 255, 0, 255}), 2, 1)),
              (std::vector<int>{128, 128}));
    EXPECT_EQ(greyValues(*scaled(greyRow({0, 90, 255}), 1, 1)), (std::vector<int>{115}));
    // 5 -> 2: each output covers two and a half sources.
    EXPECT_EQ(greyValues(*scaled(greyRow({0, 0, 100, 100, 100}), 2, 1)), (std::vector<int>{20, 100}));
}

TEST(Resample, GrowingInterpolatesBetweenNeighbours) {
    // Output centres fall at -0.25, 0.25, 0.75 and 1.25 in source pixels. The outer two are held
    // at the edge values, and the inner two give 63.75 and 191.25.
    EXPECT_EQ(greyValues(*scaled(greyRow({0, 255}), 4, 1)), (std::vector<int>{0, 64, 191, 255}));
    // Vertically as well.
    Bitmap column(1, 2);
    column.setColor(0, 1, kWhite);
    column.setColor(0, 0, {0, 0, 0, 255});
    auto tall = scaled(column, 1, 4);
    ASSERT_TRUE(tall.ok());
    EXPECT_EQ(tall->colorAt(0, 1).r, 64);
    EXPECT_EQ(tall->colorAt(0, 3).r, 255);
}

TEST(Resample, UniformColourStaysExactInEveryDirection) {
    const Rgba8 colour{10, 200, 77, 180};
    const Bitmap b(7, 5, colour);
    struct Size {
        int w, h;
    };
    // The sizes mix growing on one axis with shrinking on the other, keep one axis unchanged, or
    // collapse to a single pixel. An exact match needs weights that add up to one everywhere,
    // borders included.
    for (const auto& s : std::vector<Size>{{13, 3}, {3, 11}, {1, 1}, {7, 9}, {2, 5}, {40, 40}}) {
        auto out = scaled(b, s.w, s.h);
        ASSERT_TRUE(out.ok());
        ASSERT_EQ(out->width(), s.w);
        ASSERT_EQ(out->height(), s.h);
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) ASSERT_EQ(out->pixel(x, y), b.pixel(0, 0)) << s.w << "x" << s.h;
    }
}

TEST(Resample, TransparentNeighboursLeaveNoDarkFringe) {
    // Averaging premultiplied pixels keeps the colour of an edge against
    // transparency; averaging straight colour would pull it towards black.
    Bitmap b(4, 1);
    b.setColor(0, 0, kRed);
    b.setColor(1, 0, kRed);
    // At width 3 the middle pixel covers equal parts of red and transparency, so colour and alpha
    // both halve and the straight colour is still full red.
    for (int w : {2, 3, 7}) {
        auto out = scaled(b, w, 1);
        ASSERT_TRUE(out.ok());
        for (int x = 0; x < w; ++x) {
            const Rgba8 c = out->colorAt(x, 0);
            // At alpha 0 there is no colour left to compare.
            if (c.a == 0) continue;
            EXPECT_TRUE(colorNear(c, {255, 0, 0, c.a}, 2)) << w << " px, x=" << x;
        }
    }
}

TEST(Resample, PhotoToThumbnail) {
    const Bitmap photo = quadrants(3000, 2000);
    auto thumb = scaled(photo, 90, 90);
    ASSERT_TRUE(thumb.ok());
    EXPECT_EQ(thumb->width(), 90);
    EXPECT_EQ(thumb->height(), 90);
    const auto probes = quadrantProbes(*thumb);
    EXPECT_EQ(probes[0], kRed);
    EXPECT_EQ(probes[3], kWhite);
    // Quadrants meet exactly between two thumbnail pixels here...
    EXPECT_EQ(thumb->colorAt(44, 10), kRed);
    EXPECT_EQ(thumb->colorAt(45, 10), kGreen);
    // ...and across the middle of one at an odd size, which takes the mean.
    auto odd = scaled(photo, 89, 89);
    ASSERT_TRUE(odd.ok());
    EXPECT_TRUE(colorNear(odd->colorAt(44, 10), {128, 128, 0, 255}, 1));
}

TEST(Resample, BadSizesAreErrors) {
    const Bitmap b(4, 4, kRed);
    struct Case {
        const Bitmap* source;
        int w, h;
        ImageErrorCode code;
    };
    const Bitmap none;
    // The last case has sides well below 20000 but 121 million pixels, so the area is limited too.
    for (const auto& c : std::vector<Case>{{&none, 2, 2, ImageErrorCode::InvalidArgument},
                                           {&b, 0, 2, ImageErrorCode::InvalidArgument},
                                           {&b, 2, -1, ImageErrorCode::InvalidArgument},
                                           {&b, 20000, 2, ImageErrorCode::TooLarge},
                                           {&b, 11000, 11000, ImageErrorCode::TooLarge}}) {
        auto out = scaled(*c.source, c.w, c.h);
        ASSERT_FALSE(out.ok()) << c.w << "x" << c.h;
        EXPECT_EQ(out.error().code, static_cast<long>(c.code));
    }
}

}  // namespace
}  // namespace kv
