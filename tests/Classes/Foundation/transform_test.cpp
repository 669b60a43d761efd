// Image transforms: turning upright, stretching to a size, colour images, the
// box blur, and shrinking photos to the sizes the screens ask for.
#include <gtest/gtest.h>

#include <vector>

#include "../../platform/media/MediaFixtures.h"
#include "Foundation/ImageTransforms.h"
#include "Foundation/Tool.h"
#include "media/BitmapTransform.h"
#include "media/ImageCodec.h"

namespace {

using kv::Image;
using kv::ImageOrientation;
using kv::ImagePtr;
using kv::Size;
using kv::test::quadrantProbes;
using kv::test::quadrants;

// Width and height are the stored pixels, before the orientation is applied, while size() is in
// points as the picture stands upright. So photo(40, 20, Right, 2) stands 20 by 40 pixels and
// measures 10 by 20 points.
ImagePtr photo(int width, int height, ImageOrientation orientation = ImageOrientation::Up, double scale = 1) {
    return Image::fromBitmap(quadrants(width, height), scale, orientation);
}

TEST(ImageTransformTest, FixOrientationTurnsThePixelsAndClearsTheTag) {
    const ImagePtr upright = photo(40, 20);
    // For an image that is already upright the very same object must come back, as the pointers
    // are compared and not the pixels.
    EXPECT_EQ(kv::fixOrientation(upright), upright);
    EXPECT_EQ(kv::fixOrientation(nullptr), nullptr);

    // EXIF numbers orientations 1 to 8 and 1 is upright, so 2 to 8 are the seven that need
    // turning, the mirrored ones included.
    for (int exif = 2; exif <= 8; ++exif) {
        const ImageOrientation tag = kv::orientationFromExif(exif);
        const ImagePtr turned = photo(40, 20, tag, 2);
        const ImagePtr fixed = kv::fixOrientation(turned);
        ASSERT_TRUE(fixed);
        EXPECT_EQ(fixed->orientation(), ImageOrientation::Up) << exif;
        EXPECT_EQ(fixed->scale(), 2);
        EXPECT_EQ(fixed->size(), turned->size()) << exif;
        EXPECT_EQ(fixed->bitmap(), kv::oriented(turned->bitmap(), tag)) << exif;
    }
    // A portrait photo (stored on its side) comes out with width and height swapped.
    const ImagePtr portrait = kv::fixOrientation(photo(40, 20, ImageOrientation::Right));
    EXPECT_EQ(portrait->bitmap().width(), 20);
    EXPECT_EQ(portrait->bitmap().height(), 40);
}

TEST(ImageTransformTest, ScaleToSizeStretchesUprightAtScaleOne) {
    // The ratio is not kept: a 3:2 photo is squeezed into a square. The result has scale 1, so its
    // 90 points are also 90 pixels.
    const ImagePtr big = kv::scaleToSize(photo(3000, 2000), {90, 90});
    ASSERT_TRUE(big);
    EXPECT_EQ(big->size(), (Size{90, 90}));
    EXPECT_EQ(big->scale(), 1);
    EXPECT_EQ(big->bitmap().width(), 90);

    // A turned photo is stretched as it stands upright.
    const ImagePtr turned = photo(300, 200, ImageOrientation::Right, 2);
    // The stored 300 by 200 pixels stand upright as 200 by 300, so a tall target fits the turned
    // picture. The source's scale of 2 is not carried over.
    const ImagePtr small = kv::scaleToSize(turned, {30, 60});
    ASSERT_TRUE(small);
    EXPECT_EQ(small->orientation(), ImageOrientation::Up);
    EXPECT_EQ(small->size(), (Size{30, 60}));
    // The probes are taken from bitmaps of different sizes, 200 by 300 and 30 by 60, and matched
    // by index. A stretch made before the turn would put the colours in the wrong corners. The
    // tolerance of 2 leaves room for resampling.
    const std::vector<kv::Rgba8> expected = quadrantProbes(turned->uprightBitmap());
    const std::vector<kv::Rgba8> actual = quadrantProbes(small->bitmap());
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(kv::test::colorNear(actual[i], expected[i], 2)) << i;

    EXPECT_EQ(kv::scaleToSize(nullptr, {90, 90}), nullptr);
    // A target without width gives null, not an empty image, so callers have to check the result.
    EXPECT_EQ(kv::scaleToSize(big, {0, 90}), nullptr);
}

TEST(ImageTransformTest, ColourImagesAreOnePoint) {
    const kv::Color red = kv::Color::rgb(255, 0, 0);
    const ImagePtr screen = kv::imageWithColor(red);
    const ImagePtr nav = kv::imageWithNavColor(red);
    ASSERT_TRUE(screen && nav);
    EXPECT_EQ(screen->size(), (Size{1, 1}));
    EXPECT_EQ(screen->scale(), 2);
    EXPECT_EQ(nav->size(), (Size{1, 1}));
    EXPECT_EQ(nav->scale(), 1);
    // One point at scale 2 is 2 by 2 pixels, so (1, 1) is the last pixel of the screen image. The
    // nav image has a single pixel, at (0, 0).
    EXPECT_EQ(screen->bitmap().colorAt(1, 1), kv::test::kRed);
    EXPECT_EQ(nav->bitmap().colorAt(0, 0), kv::test::kRed);
}

TEST(ImageTransformTest, BlurKernelFromTheAmount) {
    struct Case {
        double amount;
        int kernel;
    };
    // The table fits 40 times the amount, cut to a whole number, lowered to an even one and
    // increased by one, so the box has a middle pixel: 0.26 gives 10.4, then 10, then 11. Amounts
    // outside 0 to 1, here 2 and -0.1, get the same 21 as 0.5.
    for (const Case& c : std::vector<Case>{
             {0.5, 21}, {0, 1}, {2, 21}, {-0.1, 21}, {1, 41}, {0.26, 11}, {0.01, 1}, {0.05, 3}}) {
        EXPECT_EQ(kv::boxBlurKernelSize(c.amount), c.kernel) << c.amount;
    }
}

TEST(ImageTransformTest, BoxBlurSoftensEdgesAndKeepsTheSize) {
    // At scale 2 the 120 by 80 pixels are 60 by 40 points, while the blur box and the probes below
    // count in pixels.
    const ImagePtr sharp = photo(120, 80, ImageOrientation::Up, 2);
    const ImagePtr soft = kv::boxblurImageWithBlur(sharp, 0.5);
    ASSERT_TRUE(soft);
    EXPECT_EQ(soft->size(), sharp->size());
    EXPECT_EQ(soft->scale(), 2);
    // Deep inside a quadrant the colour stays; at the border between red and
    // green the two mix.
    EXPECT_TRUE(kv::test::colorNear(soft->bitmap().colorAt(5, 5), kv::test::kRed, 1));
    // The colours meet at x = 60, and a 21 pixel box centred there covers columns 50 to 70. Ten of
    // them are red, so one pass leaves red near 255 * 10 / 21, about 121, well above the limit of
    // 60.
    const kv::Rgba8 border = soft->bitmap().colorAt(60, 10);
    EXPECT_GT(border.r, 60);
    EXPECT_GT(border.g, 60);

    // No blur at 0, and the exclusion path changes nothing.
    EXPECT_EQ(kv::boxblurImageWithBlur(sharp, 0)->bitmap(), sharp->bitmap());
    const kv::Path path = kv::Path::rect(kv::Rect(0, 0, 10, 10));
    // The path passed here is far smaller than the image, so honouring it would show up as a
    // difference from the plain blur.
    EXPECT_EQ(kv::boxblurImageWithBlur(sharp, 0.5, &path)->bitmap(), soft->bitmap());
    EXPECT_EQ(kv::boxblurImageWithBlur(nullptr, 0.5), nullptr);
}

TEST(ImageTransformTest, BlurredCopyIsOpaqueAndUpright) {
    kv::Bitmap clear(8, 8);  // transparent
    clear.fillRect({0, 0, 4, 8}, kv::test::kWhite);
    // An amount of 0 gives a box of one pixel, so whatever changes here comes from the flattening
    // alone.
    const ImagePtr soft = kv::boxblurImageWithBlur(Image::fromBitmap(clear), 0);
    ASSERT_TRUE(soft);
    EXPECT_TRUE(soft->bitmap().isOpaque());
    // The white fill covers only columns 0 to 3, so (6, 3) was transparent before. It has to turn
    // into opaque black.
    EXPECT_EQ(soft->bitmap().colorAt(6, 3), (kv::Rgba8{0, 0, 0, 255}));

    const ImagePtr turned = kv::boxblurImageWithBlur(photo(40, 20, ImageOrientation::Left), 0.1);
    EXPECT_EQ(turned->orientation(), ImageOrientation::Up);
    EXPECT_EQ(turned->bitmap().width(), 20);
}

TEST(ImageTransformTest, ShrinkingToALimit) {
    struct Case {
        int width, height;
        double limit;
        bool byWidth;
        Size expected;
    };
    // Without byWidth the longer side is brought to the limit, with it only the width counts. The
    // other side is rounded to the nearest whole number: 2000 * 800 / 3000 = 533.3 becomes 533,
    // and 2000 * 1600 / 3000 = 1066.7 becomes 1067. In the last case the width of 600 is under the
    // limit, so the height of 4000 stays.
    const std::vector<Case> cases = {
        {3000, 2000, 800, false, {800, 533}},    {2000, 3000, 800, false, {533, 800}},
        {600, 400, 800, false, {600, 400}},      {800, 800, 800, false, {800, 800}},
        {3000, 2000, 1600, false, {1600, 1067}}, {801, 10, 800, false, {800, 10}},
        {3000, 2000, 800, true, {800, 533}},     {2000, 3000, 800, true, {800, 1200}},
        {600, 4000, 800, true, {600, 4000}},
    };
    for (const Case& c : cases) {
        const ImagePtr source = photo(c.width, c.height);
        const ImagePtr shrunk = c.byWidth ? kv::Tool::thumbnailImageMaxWideSize(source, c.limit)
                                          : kv::Tool::thumbnailImageMaxSize(source, c.limit);
        ASSERT_TRUE(shrunk);
        EXPECT_EQ(shrunk->size(), c.expected) << c.width << "x" << c.height << " to " << c.limit;
        // When the image already fits, the source object itself is expected back, with no copy
        // made and no enlarging.
        if (c.expected == Size{double(c.width), double(c.height)}) {
            EXPECT_EQ(shrunk, source);
        }
    }
    // Points count, not pixels: a turned photo is measured upright, and a
    // double-scale image by half its pixels.
    EXPECT_EQ(kv::Tool::thumbnailImageMaxSize(photo(3000, 2000, ImageOrientation::Right), 800)->size(),
              (Size{533, 800}));
    // 1200 by 800 pixels at scale 2 are 600 by 400 points, which is under 800, so nothing is
    // shrunk although the pixel width is over the limit.
    const ImagePtr retina = photo(1200, 800, ImageOrientation::Up, 2);
    EXPECT_EQ(kv::Tool::thumbnailImageMaxSize(retina, 800), retina);
    EXPECT_EQ(kv::Tool::thumbnailImageMaxSize(nullptr, 800), nullptr);
}

}  // namespace
