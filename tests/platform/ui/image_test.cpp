// Images: loading by name, file and bytes with orientation; caps; scaling,
// cropping and encoding; drawing (nine parts, tiles).
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>

#include "UiTestSupport.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "media/ImageCodec.h"
#include "ui/Image.h"
#include "ui/Renderer.h"

namespace kv {
namespace {

using testing::kBlack;
using testing::kBlue;
using testing::kRed;
using testing::kWhite;
using testing::pixelIs;

namespace fs = std::filesystem;

Bitmap solid(int w, int h, Rgba8 c) {
    return Bitmap(w, h, c);
}

// Left half red, right half blue.
Bitmap halves(int w, int h) {
    Bitmap b(w, h, kBlue);
    b.fillRect({0, 0, w / 2, h}, kRed);
    return b;
}

void writePNG(const fs::path& path, const Bitmap& b) {
    Result<Bytes> png = encodePNG(b);
    ASSERT_TRUE(png.ok());
    ASSERT_TRUE(FileManager::writeAtomically(path.string(), *png).ok());
}

// A JPEG with an EXIF block carrying an orientation value.
Bytes jpegWithOrientation(const Bitmap& b, int exif) {
    Result<Bytes> jpeg = encodeJPEG(b, 0.95);
    EXPECT_TRUE(jpeg.ok());
    const std::uint8_t app1[] = {0xFF, 0xE1, 0x00, 34, 'E', 'x', 'i', 'f', 0, 0,
                                 'M',  'M',  0,    42, 0,   0,   0,   8,   0, 1,
                                 0x01, 0x12, 0,    3,  0,   0,   0,   1,   0, static_cast<std::uint8_t>(exif),
                                 0,    0,    0,    0,  0,   0};
    Bytes out(jpeg->begin(), jpeg->begin() + 2);  // SOI
    out.insert(out.end(), std::begin(app1), std::end(app1));
    out.insert(out.end(), jpeg->begin() + 2, jpeg->end());
    return out;
}

Bitmap draw(const ImagePtr& image, Size size, double scale = 1) {
    ImagePtr out =
        renderImage(size, scale, false, [&](cairo_t* cr) { image->drawInRect(cr, Rect(Point{}, size)); });
    return out->bitmap();
}

class ImageTest : public testing::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        dir = fs::temp_directory_path() / ("kv-ui-images-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "sub");
        Bundle::setResourcePath(dir.string());
        Image::clearNamedCache();
    }
    void TearDown() override {
        Bundle::setResourcePath("");
        Image::clearNamedCache();
        fs::remove_all(dir);
        UiTest::TearDown();
    }
    fs::path dir;
};

TEST_F(ImageTest, NamedImagesPreferDoubleScaleAndAreShared) {
    writePNG(dir / "icon@2x.png", solid(40, 20, kRed));
    writePNG(dir / "icon.png", solid(20, 10, kBlue));
    writePNG(dir / "sub" / "plain.png", solid(6, 4, kBlue));
    writePNG(dir / "bg-568h@2x.png", solid(4, 8, kRed));

    ImagePtr icon = Image::named("icon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->scale(), 2);
    EXPECT_EQ(icon->size(), (Size{20, 10}));
    ImagePtr withType = Image::named("icon.png");
    ASSERT_TRUE(withType);
    EXPECT_EQ(withType->scale(), 2);
    EXPECT_EQ(Image::named("icon"), icon);  // cached

    ImagePtr plain = Image::named("plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->scale(), 1);
    EXPECT_EQ(plain->size(), (Size{6, 4}));
    // A tall variant is only used when asked for by name.
    EXPECT_EQ(Image::named("bg"), nullptr);
    ASSERT_TRUE(Image::named("bg-568h"));
    EXPECT_EQ(Image::named("bg-568h")->size(), (Size{2, 4}));
    EXPECT_EQ(Image::named("missing"), nullptr);
    EXPECT_EQ(Image::named(""), nullptr);
}

// A screen-sized picture holds its pixels only while a view (or a stretched
// copy) holds it; asked for again, it draws the same.
TEST_F(ImageTest, ScreenSizedNamedPicturesLiveWithTheirHolders) {
    writePNG(dir / "page@2x.png", halves(640, 1136));
    std::weak_ptr<const Image> gone;
    {
        ImagePtr page = Image::named("page");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->size(), (Size{320, 568}));
        EXPECT_EQ(Image::named("page"), page);
        ImagePtr stretched = page->stretchable(10, 10);
        gone = page;
        page.reset();
        // The stretched copy keeps the pixels the name hands out again.
        ImagePtr again = Image::named("page");
        ASSERT_TRUE(again);
        EXPECT_EQ(&again->bitmap(), &stretched->bitmap());
        EXPECT_TRUE(pixelIs(draw(again, {32, 56}), 4, 28, kRed));
    }
    EXPECT_TRUE(gone.expired());
    ImagePtr fresh = Image::named("page");
    ASSERT_TRUE(fresh);
    const Bitmap drawn = draw(fresh, {32, 56});
    EXPECT_TRUE(pixelIs(drawn, 4, 28, kRed));
    EXPECT_TRUE(pixelIs(drawn, 28, 28, kBlue));

    // A file cut short after its header draws nothing, at its size.
    Result<Bytes> png = encodePNG(halves(640, 1136));
    ASSERT_TRUE(png.ok());
    png->resize(40);
    ASSERT_TRUE(FileManager::writeAtomically((dir / "cut@2x.png").string(), *png).ok());
    ImagePtr cut = Image::named("cut");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), (Size{320, 568}));
    EXPECT_TRUE(pixelIs(draw(cut, {32, 56}), 16, 28, Rgba8{0, 0, 0, 0}));
}

TEST_F(ImageTest, FilesAndBytesDecodeOrRefuse) {
    writePNG(dir / "photo@2x.png", solid(8, 8, kRed));
    ImagePtr file = Image::fromFile((dir / "photo@2x.png").string());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->scale(), 2);
    EXPECT_EQ(Image::fromFile((dir / "none.png").string()), nullptr);
    const std::uint8_t junk[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(Image::fromData(junk), nullptr);
    EXPECT_EQ(Image::fromBitmap(Bitmap()), nullptr);
}

TEST_F(ImageTest, OrientationTurnsTheSizeAndThePixels) {
    // Stored 40 x 20, left half red; tagged Right (EXIF 6): shown turned clockwise, red on top.
    Bytes jpeg = jpegWithOrientation(halves(40, 20), 6);
    ImagePtr image = Image::fromData(jpeg);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->orientation(), ImageOrientation::Right);
    EXPECT_EQ(image->size(), (Size{20, 40}));
    Bitmap shown = draw(image, image->size());
    EXPECT_TRUE(pixelIs(shown, 10, 5, kRed, 40));
    EXPECT_TRUE(pixelIs(shown, 10, 35, kBlue, 40));

    // Encoding writes the upright picture: no tag needed to read it right.
    Result<Bytes> png = image->pngData();
    ASSERT_TRUE(png.ok());
    Result<DecodedImage> back = decodeImage(*png);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->bitmap.width(), 20);
    EXPECT_EQ(back->bitmap.height(), 40);
    Result<Bytes> jpg = image->jpegData(0.8);
    ASSERT_TRUE(jpg.ok());
    EXPECT_EQ(Image::fromData(*jpg)->size(), (Size{20, 40}));
}

TEST_F(ImageTest, ResizableImagesKeepTheirCaps) {
    // 30 x 30: a 10-pixel black frame around white.
    Bitmap framed(30, 30, kBlack);
    framed.fillRect({10, 10, 10, 10}, kWhite);
    ImagePtr plain = Image::fromBitmap(framed);
    ImagePtr capped = plain->resizable(EdgeInsets{10, 10, 10, 10});
    EXPECT_TRUE(capped->isResizable());
    EXPECT_FALSE(plain->isResizable());

    Bitmap stretched = draw(plain, Size{100, 60});
    Bitmap nine = draw(capped, Size{100, 60});
    // Stretched whole, the frame grows to 33 points; with caps it stays 10.
    EXPECT_TRUE(pixelIs(stretched, 15, 30, kBlack));
    EXPECT_TRUE(pixelIs(nine, 15, 30, kWhite));
    EXPECT_TRUE(pixelIs(nine, 5, 30, kBlack));
    EXPECT_TRUE(pixelIs(nine, 95, 55, kBlack));
    EXPECT_TRUE(pixelIs(nine, 50, 5, kBlack));
    EXPECT_TRUE(pixelIs(nine, 50, 30, kWhite));

    // The older form: left and top caps, the rest less one.
    ImagePtr old = plain->stretchable(10, 12);
    EXPECT_EQ(old->capInsets(), (EdgeInsets{12, 10, 17, 19}));
}

TEST_F(ImageTest, ScalingCroppingAndColourImages) {
    ImagePtr image = Image::fromBitmap(halves(40, 20), 2);  // 20 x 10 points
    ImagePtr half = image->scaledTo(Size{10, 5}, 2);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->size(), (Size{10, 5}));
    EXPECT_EQ(half->bitmap().width(), 20);

    ImagePtr square = image->centerSquare();
    ASSERT_TRUE(square);
    EXPECT_EQ(square->size(), (Size{10, 10}));
    EXPECT_EQ(square->scale(), 2);
    // The centred square straddles the red/blue edge.
    EXPECT_TRUE(pixelIs(square->bitmap(), 2, 10, kRed));
    EXPECT_TRUE(pixelIs(square->bitmap(), 17, 10, kBlue));

    ImagePtr right = image->cropped(Rect(10, 0, 100, 100));  // clamped
    ASSERT_TRUE(right);
    EXPECT_EQ(right->size(), (Size{10, 10}));
    EXPECT_TRUE(pixelIs(right->bitmap(), 10, 10, kBlue));
    EXPECT_EQ(image->cropped(Rect(50, 50, 10, 10)), nullptr);

    ImagePtr colour = Image::withColor(Color::rgb(232, 58, 22), Size{3, 2});
    EXPECT_EQ(colour->size(), (Size{3, 2}));
    EXPECT_TRUE(pixelIs(colour->bitmap(), 2, 1, Rgba8{232, 58, 22, 255}, 1));
}

TEST_F(ImageTest, TilesStartAtTheGivenPhase) {
    Bitmap tile(2, 2, kWhite);
    tile.fillRect({0, 0, 1, 2}, kRed);  // a red column, then white
    ImagePtr image = Image::fromBitmap(tile);
    ImagePtr out = renderImage(Size{8, 2}, 1, false, [&](cairo_t* cr) {
        image->drawTiled(cr, Rect(0, 0, 8, 2), Point{1, 0});
    });
    EXPECT_TRUE(pixelIs(out->bitmap(), 1, 0, kRed));
    EXPECT_TRUE(pixelIs(out->bitmap(), 2, 0, kWhite));
    EXPECT_TRUE(pixelIs(out->bitmap(), 7, 1, kRed));
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST(ImageSeams, StretchedPiecesOffWholePixelsLeaveNoSeam) {
    // A white nine-part image drawn over black at fractional points must stay
    // white inside: no half-covered pixels where its pieces meet.
    ImagePtr white =
        Image::fromBitmap(Bitmap(30, 30, Rgba8{255, 255, 255, 255}))->resizable(EdgeInsets{10, 10, 10, 10});
    ImagePtr out = renderImage(Size{210, 110}, 2, true, [&](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        white->drawInRect(cr, Rect(0.3, 0.3, 199.1, 99.4), 1.0);
    });
    const Bitmap& b = out->bitmap();
    int grey = 0;
    for (int y = 2; y < 196; ++y)
        for (int x = 2; x < 396; ++x) grey += b.colorAt(x, y).r < 250;
    EXPECT_EQ(grey, 0);
}

}  // namespace
}  // namespace kv
