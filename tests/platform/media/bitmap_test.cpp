/*
 * Checks how a bitmap stores its pixels, handles coordinates outside it and limits its size, then
 * the crops, turns and mirrorings built on it and the mapping between orientations and EXIF
 * numbers. The transform cases use pictures whose parts can be told apart, either four coloured
 * quadrants or pixels numbered from 1, so a misplaced pixel shows up as a wrong colour or number.
 * Larger numbered bitmaps are compared across different routes to the same result, such as a turn
 * followed by its reverse.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "MediaFixtures.h"
#include "media/Bitmap.h"
#include "media/BitmapTransform.h"
#include "media/ImageError.h"

namespace kv {
namespace {

using namespace kv::test;

TEST(Bitmap, MemoryIsCairoArgb32) {
    Bitmap b(3, 2, {255, 0, 0, 255});
    EXPECT_EQ(b.stride(), 12);
    b.setColor(1, 0, {255, 128, 0, 128});
    // Native-endian 0xAARRGGBB with premultiplied colour.
    EXPECT_EQ(b.pixel(0, 0), 0xFFFF0000u);
    // At alpha 128, red 255 is stored as 128 (0x80), and green 128 as 128 * 128 / 255 = 64.25,
    // rounded to 64 (0x40).
    EXPECT_EQ(b.pixel(1, 0), 0x80804000u);
    // Byte offsets depend on the machine's byte order, so they are checked only where the lowest
    // byte, blue, comes first.
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint8_t* bytes = b.data();
        EXPECT_EQ(bytes[0], 0x00);  // blue
        EXPECT_EQ(bytes[2], 0xFF);  // red
        EXPECT_EQ(bytes[3], 0xFF);  // alpha
    }
    // Rows follow each other with no padding.
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(b.row(1)) - b.data(), b.stride());
}

TEST(Bitmap, EveryPremultipliedWordSurvivesUnpremultiplying) {
    // Encoders store straight colour and decoders premultiply again; this is the
    // property that makes that round trip lossless.
    for (std::uint32_t a = 0; a <= 255; ++a)
        for (std::uint32_t c = 0; c <= a; ++c) {
            // No channel exceeds alpha, as the premultiplied form requires. Red and green run in
            // opposite directions and blue is half of red: a = 200 and c = 50 give 50, 150 and 25.
            const std::uint32_t word = a << 24 | c << 16 | (a - c) << 8 | c / 2;
            // The loops visit 32,896 words, so ASSERT ends the test at the first mismatch instead
            // of reporting each one.
            ASSERT_EQ(premultipliedPixel(unpremultipliedColor(word)), word)
                << "alpha " << a << " colour " << c;
        }
}

TEST(Bitmap, PixelAccessOutsideIsHarmless) {
    Bitmap b(2, 2, kWhite);
    b.setColor(-1, 0, kRed);
    b.setColor(2, 1, kRed);
    EXPECT_EQ(b.colorAt(-1, 0), Rgba8{});
    EXPECT_EQ(b.pixel(0, 5), 0u);
    // The right edge, 1 + INT_MAX, does not fit an int, so this checks that clipping copes with
    // such sizes and still fills the one pixel in reach.
    b.fillRect({1, 1, INT_MAX, INT_MAX}, kBlue);
    EXPECT_EQ(b.colorAt(1, 1), kBlue);
    EXPECT_EQ(b.colorAt(0, 0), kWhite);
    EXPECT_TRUE(Bitmap(-3, 5).empty());
}

TEST(Bitmap, MakeRefusesSizesOutsideTheLimits) {
    struct Case {
        int w, h;
        ImageErrorCode code;
    };
    // 12000 x 12000 keeps both sides under the limit of 16384, but its 144,000,000 pixels are too
    // many in total.
    for (const auto& c : std::vector<Case>{{0, 10, ImageErrorCode::InvalidArgument},
                                           {-5, 10, ImageErrorCode::InvalidArgument},
                                           {16385, 1, ImageErrorCode::TooLarge},
                                           {12000, 12000, ImageErrorCode::TooLarge}}) {
        auto b = Bitmap::make(c.w, c.h);
        ASSERT_FALSE(b.ok()) << c.w << "x" << c.h;
        EXPECT_EQ(b.error().code, static_cast<long>(c.code));
    }
    auto ok = Bitmap::make(16384, 2, kRed);
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok->colorAt(16383, 1), kRed);
}

TEST(BitmapTransform, CropIsClampedToTheBitmap) {
    Bitmap b = quadrants(8, 6);  // red 4x3 top-left
    struct Case {
        PixelRect rect;
        int w, h;
        Rgba8 topLeft;
    };
    // The result is the overlap with the bitmap: {2, 2, 100, 100} keeps 8 - 2 = 6 columns and 6 -
    // 2 = 4 rows, and {-3, -3, 5, 5} keeps 2 of each. Without an overlap the result is empty.
    for (const auto& c : std::vector<Case>{
             {{4, 0, 4, 3}, 4, 3, kGreen},
             {{2, 2, 100, 100}, 6, 4, kRed},
             {{-3, -3, 5, 5}, 2, 2, kRed},
             {{6, 5, INT_MAX, INT_MAX}, 2, 1, kWhite},
             {{8, 0, 2, 2}, 0, 0, {}},
             {{-10, 0, 5, 5}, 0, 0, {}},
             {{1, 1, 0, 3}, 0, 0, {}},
         }) {
        SCOPED_TRACE(testing::Message()
                     << c.rect.x << "," << c.rect.y << " " << c.rect.width << "x" << c.rect.height);
        const Bitmap out = cropped(b, c.rect);
        EXPECT_EQ(out.width(), c.w);
        EXPECT_EQ(out.height(), c.h);
        EXPECT_EQ(out.colorAt(0, 0), c.topLeft);
    }
    // The white quadrant starts at (4, 3), which is pixel (1, 1) of a crop taken from (3, 2).
    EXPECT_EQ(cropped(b, {3, 2, 2, 2}).colorAt(1, 1), kWhite);
}

// A 3 x 2 bitmap numbered 1..6 row by row, and the upright picture for each
// tag, row by row.
struct OrientCase {
    ImageOrientation orientation;
    // Size of the upright picture; the sides swap for the four Left and Right cases.
    int w, h;
    std::vector<int> expected;
};

// Writes the words straight into memory, opaque and without premultiplying, so the low 24 bits
// read back as the pixel's number.
Bitmap numbered(int w, int h) {
    Bitmap b(w, h);
    for (int i = 0; i < w * h; ++i) b.pixels()[i] = 0xFF000000u | static_cast<std::uint32_t>(i + 1);
    return b;
}

TEST(BitmapTransform, OrientationPlacesEveryPixel) {
    const Bitmap stored = numbered(3, 2);  // 1 2 3 / 4 5 6
    for (const auto& c : std::vector<OrientCase>{
             {ImageOrientation::Up, 3, 2, {1, 2, 3, 4, 5, 6}},
             {ImageOrientation::Down, 3, 2, {6, 5, 4, 3, 2, 1}},
             {ImageOrientation::Left, 2, 3, {3, 6, 2, 5, 1, 4}},
             {ImageOrientation::Right, 2, 3, {4, 1, 5, 2, 6, 3}},
             {ImageOrientation::UpMirrored, 3, 2, {3, 2, 1, 6, 5, 4}},
             {ImageOrientation::DownMirrored, 3, 2, {4, 5, 6, 1, 2, 3}},
             {ImageOrientation::LeftMirrored, 2, 3, {1, 4, 2, 5, 3, 6}},
             {ImageOrientation::RightMirrored, 2, 3, {6, 3, 5, 2, 4, 1}},
         }) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        // Right, for example, gives 4 1 / 5 2 / 6 3: the bottom stored row becomes the left
        // column.
        const Bitmap out = oriented(stored, c.orientation);
        // The size is asserted first, because the loop below reads c.w * c.h pixels directly from
        // memory.
        ASSERT_EQ(out.width(), c.w);
        ASSERT_EQ(out.height(), c.h);
        std::vector<int> got;
        for (int i = 0; i < c.w * c.h; ++i) got.push_back(static_cast<int>(out.pixels()[i] & 0xFFFFFF));
        EXPECT_EQ(got, c.expected);
    }
}

TEST(BitmapTransform, TurnsComposeOnLargeBitmaps) {
    // Sizes beyond one tile and not multiples of it.
    const Bitmap b = numbered(131, 70);
    EXPECT_TRUE(rotatedClockwise(rotatedClockwise(b, 1), -1) == b);
    EXPECT_TRUE(rotatedClockwise(rotatedClockwise(rotatedClockwise(b, 1), 1), 2) == b);
    EXPECT_TRUE(rotatedClockwise(b, 2) == oriented(b, ImageOrientation::Down));
    // A negative count turns anticlockwise, and full circles drop out, so 5 turns equal one and 4
    // equal none.
    EXPECT_TRUE(rotatedClockwise(b, -1) == oriented(b, ImageOrientation::Left));
    EXPECT_TRUE(rotatedClockwise(b, 5) == oriented(b, ImageOrientation::Right));
    EXPECT_TRUE(rotatedClockwise(b, 4) == b);
    // Each mirrored orientation is its own inverse. Left and Right are not, since applying either
    // twice gives a half turn.
    for (auto o : {ImageOrientation::UpMirrored, ImageOrientation::DownMirrored,
                   ImageOrientation::LeftMirrored, ImageOrientation::RightMirrored})
        EXPECT_TRUE(oriented(oriented(b, o), o) == b) << static_cast<int>(o);
    // A portrait photo (Right) turns its stored left column into the top row.
    const Bitmap up = oriented(b, ImageOrientation::Right);
    ASSERT_EQ(up.width(), 70);
    ASSERT_EQ(up.height(), 131);
    // Stored column 0, read upwards from row 69, fills the top row from left to right.
    for (int x = 0; x < 70; ++x) ASSERT_EQ(up.pixel(x, 0), b.pixel(0, 69 - x));
}

TEST(ImageOrientation, ExifNumbersMapBothWays) {
    // The round trip also shows that the eight numbers map to eight different orientations.
    for (int v = 1; v <= 8; ++v) EXPECT_EQ(exifValue(orientationFromExif(v)), v);
    EXPECT_EQ(orientationFromExif(6), ImageOrientation::Right);
    EXPECT_EQ(orientationFromExif(8), ImageOrientation::Left);
    // Numbers outside 1 to 8 fall back to Up instead of failing.
    EXPECT_EQ(orientationFromExif(0), ImageOrientation::Up);
    EXPECT_EQ(orientationFromExif(65535), ImageOrientation::Up);
}

}  // namespace
}  // namespace kv
