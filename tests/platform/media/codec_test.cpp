/*
 * Checks image encoding and decoding by sending small pictures through the codec and comparing
 * what comes back, exactly for PNG and within a colour tolerance for JPEG. Pictures come from
 * local generators or from shared fixtures, and parameterised cases cover PNG layouts and EXIF
 * orientations with hand-written expectations. Further tests assemble or patch file bytes, so that
 * a given header field, segment or cut reaches the decoder and must give a particular error or
 * fallback. Random content uses fixed seeds, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <turbojpeg.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "MediaFixtures.h"
#include "media/BitmapTransform.h"
#include "media/ImageCodec.h"
#include "media/ImageError.h"

namespace kv {
namespace {

using namespace kv::test;

// A bitmap with smooth gradients, a few hard edges and every kind of alpha.
Bitmap sampleBitmap(int w, int h, bool withAlpha) {
    // The colour steps divide by `w` and `h`, but only inside the loops, so a zero size divides
    // nothing. Since x stays below w the ramps stop short of 255: at w = 64 the last red is 63 *
    // 255 / 64 = 251.
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The sum wraps at 256, so neighbouring pixels differ in alpha and larger bitmaps
            // reach both ends of the range. Pixel 0,0 has alpha 0, which makes the 1 x 1
            // translucent case a single fully transparent pixel.
            const auto a = static_cast<std::uint8_t>(withAlpha ? (x * 7 + y * 13) % 256 : 255);
            b.setColor(x, y,
                       {static_cast<std::uint8_t>(x * 255 / w), static_cast<std::uint8_t>(y * 255 / h),
                        static_cast<std::uint8_t>((x + y) % 2 ? 200 : 30), a});
        }
    return b;
}

// A screen-sized picture: flat fills with a band of noise that does not
// compress, so the fast encoder's output spans several data chunks.
Bitmap noisyScreen(int w, int h) {
    // At 320 x 568 the noise fills rows 142 to 283, which is 142 * 320 * 3 = 136320 random colour
    // bytes. The flat rows around it still compress well.
    Bitmap b(w, h, {245, 245, 245, 255});
    b.fillRect({0, 0, w, h / 8}, {232, 58, 22, 255});
    std::mt19937 random(3);
    // Pixels are written as raw words here, past `setColor`. That is valid only because alpha is
    // forced to 0xFF: at full alpha the premultiplied and the straight colour are the same, so
    // random channels cannot exceed their alpha.
    for (int y = h / 4; y < h / 2; ++y)
        for (int x = 0; x < w; ++x) b.row(y)[x] = 0xFF000000u | (random() & 0xFFFFFFu);
    return b;
}

TEST(ImageCodec, PngRoundTripKeepsEveryPremultipliedPixel) {
    // Un-premultiplying for the file and premultiplying again on the way back
    // lands on the same word for every alpha, including 0 and 1; both
    // compressions give the same pixels back.
    struct Case {
        const char* name;
        Bitmap bitmap;
    };
    // The cases run from every channel mattering (translucent) through plain opaque and the
    // smallest size to a picture large enough to cross chunk borders in the fast encoder.
    const Case cases[] = {{"translucent", sampleBitmap(37, 23, true)},
                          {"opaque", sampleBitmap(64, 48, false)},
                          {"one pixel", sampleBitmap(1, 1, true)},
                          {"noisy screen", noisyScreen(320, 568)}};
    for (const Case& c : cases) {
        for (PngCompression compression : {PngCompression::Small, PngCompression::Fast}) {
            SCOPED_TRACE(std::string(c.name) + (compression == PngCompression::Fast ? ", fast" : ", small"));
            auto png = encodePNG(c.bitmap, compression);
            // `ASSERT` rather than `EXPECT`, because the next lines dereference the result. It
            // leaves the whole test, so later cases do not run after a failure here.
            ASSERT_TRUE(png.ok()) << png.error().localizedDescription;
            EXPECT_EQ(detectImageFormat(*png), ImageFormat::PNG);
            auto decoded = decodeImage(*png);
            ASSERT_TRUE(decoded.ok()) << decoded.error().localizedDescription;
            EXPECT_EQ(decoded->orientation, ImageOrientation::Up);
            // Compares whole bitmaps without tolerance; PNG is lossless, so a single differing
            // word is an error.
            EXPECT_TRUE(decoded->bitmap == c.bitmap);
        }
    }
    // Without a compression named, the smallest file.
    const Bitmap screen = noisyScreen(320, 568);
    EXPECT_EQ(*encodePNG(screen), *encodePNG(screen, PngCompression::Small));
}

TEST(ImageCodec, JpegRoundTripKeepsSizeAndColour) {
    const Bitmap original = quadrants(64, 48);
    // JPEG is lossy, so colours are probed in each quadrant and may be off by up to 12. Size and
    // opacity have to be exact.
    auto jpeg = encodeJPEG(original, 0.9);
    ASSERT_TRUE(jpeg.ok()) << jpeg.error().localizedDescription;
    EXPECT_EQ(detectImageFormat(*jpeg), ImageFormat::JPEG);
    auto decoded = decodeImage(*jpeg);
    ASSERT_TRUE(decoded.ok()) << decoded.error().localizedDescription;
    EXPECT_EQ(decoded->bitmap.width(), 64);
    EXPECT_EQ(decoded->bitmap.height(), 48);
    EXPECT_TRUE(decoded->bitmap.isOpaque());
    const auto probes = quadrantProbes(decoded->bitmap);
    const Rgba8 expected[] = {kRed, kGreen, kBlue, kWhite};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(colorNear(probes[i], expected[i], 12)) << "quadrant " << i;
}

TEST(ImageCodec, JpegQualityFollowsThePlatformScale) {
    const Bitmap photo = sampleBitmap(128, 96, false);
    auto low = encodeJPEG(photo, 0.1), high = encodeJPEG(photo, 1.0);
    auto belowRange = encodeJPEG(photo, -3), aboveRange = encodeJPEG(photo, 7);
    ASSERT_TRUE(low.ok() && high.ok() && belowRange.ok() && aboveRange.ok());
    // The factor of two makes sure quality really reaches the encoder and does more than shift the
    // size by a few bytes.
    EXPECT_LT(low->size() * 2, high->size());
    // Out-of-range qualities are clamped, not refused.
    EXPECT_LE(belowRange->size(), low->size());
    // Quality 7 must act exactly as 1.0, byte for byte. The low end is compared with 0.1 only as
    // "not larger", since the lower bound of the clamp may lie below 0.1.
    EXPECT_EQ(*aboveRange, *high);
}

TEST(ImageCodec, JpegOfTranslucentPixelsKeepsTheirColour) {
    // JPEG has no alpha channel. Premultiplied, this red is stored as 128, so encoding the stored
    // words directly would give a dark red, far outside the tolerance of 6. The encoder has to
    // restore the straight colour and then drop alpha.
    Bitmap b(16, 16, {255, 0, 0, 128});
    auto jpeg = encodeJPEG(b, 1.0);
    ASSERT_TRUE(jpeg.ok());
    auto decoded = decodeImage(*jpeg);
    ASSERT_TRUE(decoded.ok());
    EXPECT_TRUE(colorNear(decoded->bitmap.colorAt(8, 8), kRed, 6));
}

// A default `Bitmap` has no pixels to encode. Both formats must answer with an error value, and
// PNG must do so on both compression paths.
TEST(ImageCodec, EncodingAnEmptyBitmapIsAnError) {
    auto jpeg = encodeJPEG(Bitmap(), 0.8);
    auto png = encodePNG(Bitmap());
    ASSERT_FALSE(jpeg.ok());
    ASSERT_FALSE(png.ok());
    EXPECT_FALSE(encodePNG(Bitmap(), PngCompression::Fast).ok());
    EXPECT_EQ(jpeg.error().domain, kImageErrorDomain);
    EXPECT_EQ(png.error().code, static_cast<long>(ImageErrorCode::InvalidArgument));
}

// One PNG described field by field and the pixels it must decode to. `tolerance` is zero where
// nothing is rounded; translucent pixels need some slack. For example, 200 at alpha 50
// premultiplies to 39.2, is stored as 39 and reads back as 199.
struct PngLayoutCase {
    const char* name;
    PngSpec layout;
    std::vector<Rgba8> expected;  // row by row, unpremultiplied
    int tolerance;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const PngLayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class PngLayouts : public testing::TestWithParam<PngLayoutCase> {};

TEST_P(PngLayouts, DecodeToRgba8) {
    const auto& c = GetParam();
    auto decoded = decodeImage(makePNG(c.layout));
    ASSERT_TRUE(decoded.ok()) << decoded.error().localizedDescription;
    const Bitmap& b = decoded->bitmap;
    // The size is asserted first because the loop below divides by the width and reads pixels at
    // positions derived from it.
    ASSERT_EQ(b.width(), static_cast<int>(c.layout.width));
    ASSERT_EQ(b.height(), static_cast<int>(c.layout.height));
    for (int i = 0; i < static_cast<int>(c.expected.size()); ++i) {
        const int x = i % b.width(), y = i / b.width();
        EXPECT_TRUE(colorNear(b.colorAt(x, y), c.expected[static_cast<std::size_t>(i)], c.tolerance))
            << "pixel " << x << "," << y;
        // Reads the raw word to check the bitmap's invariant: no colour channel may exceed alpha.
        // `colorAt` gives straight colour, so it would not show a violation.
        const std::uint32_t p = b.pixel(x, y), a = p >> 24;
        EXPECT_TRUE(((p >> 16) & 0xFF) <= a && ((p >> 8) & 0xFF) <= a && (p & 0xFF) <= a) << "premultiplied";
    }
}

// Layouts start with width, height, bit depth and PNG colour type, then the row bytes. Rows begin
// on a fresh byte: grey1 is 3 wide, so 0b10100000 gives white, black, white and the remaining five
// bits are padding. In the 2-bit palette 0b00011011 reads as indices 0, 1, 2, 3. The transparency
// table may be shorter than the palette; index 2 has no entry there and stays opaque.
INSTANTIATE_TEST_SUITE_P(
    ImageCodec, PngLayouts,
    testing::Values(
        PngLayoutCase{
            "grey8", {3, 1, 8, 0, {0, 100, 255}}, {{0, 0, 0, 255}, {100, 100, 100, 255}, kWhite}, 0},
        PngLayoutCase{"grey1",
                      {3, 2, 1, 0, {0b10100000, 0b01000000}},
                      {kWhite, {0, 0, 0, 255}, kWhite, {0, 0, 0, 255}, kWhite, {0, 0, 0, 255}},
                      0},
        PngLayoutCase{
            "greyAlpha", {2, 1, 8, 4, {200, 50, 10, 255}}, {{200, 200, 200, 50}, {10, 10, 10, 255}}, 2},
        PngLayoutCase{"rgb8", {2, 1, 8, 2, {255, 0, 0, 1, 2, 3}}, {kRed, {1, 2, 3, 255}}, 0},
        PngLayoutCase{"palette with transparency",
                      {3, 1, 8, 3, {0, 1, 2}, {255, 0, 0, 0, 0, 255, 0, 255, 0}, {255, 64}},
                      {kRed, {0, 0, 255, 64}, kGreen},
                      1},
        PngLayoutCase{"palette 2-bit",
                      {4, 1, 2, 3, {0b00011011}, {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}},
                      {{0, 0, 0, 255}, kRed, kGreen, kBlue},
                      0},
        PngLayoutCase{
            "rgba16",
            {2, 1, 16, 6, {0xFF, 0xFF, 0, 0, 0, 0, 0x80, 0x00, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
            {{255, 0, 0, 128}, {0, 255, 255, 255}},
            1},
        PngLayoutCase{"grey16", {1, 1, 16, 0, {0x80, 0x80}}, {{128, 128, 128, 255}}, 1}),
    [](const auto& info) {
        std::string n = info.param.name;
        // GoogleTest accepts only letters, digits and underscores in these names, so "palette
        // 2-bit" becomes "palette_2_bit". Names must still differ after the replacement. The cast
        // is needed because `isalnum` is undefined for negative `char` values.
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// The stored picture of a 64 x 32 JPEG of quadrants tagged with each EXIF value
// must come out upright as the tag says: expected quadrant colours of the
// upright picture, TL, TR, BL, BR.
struct OrientationCase {
    int exif;
    ImageOrientation orientation;
    int uprightWidth, uprightHeight;
    Rgba8 tl, tr, bl, br;
};

void PrintTo(const OrientationCase& c, std::ostream* os) {
    *os << "EXIF " << c.exif;
}

class JpegOrientation : public testing::TestWithParam<OrientationCase> {};

TEST_P(JpegOrientation, TurnsUpright) {
    const auto& c = GetParam();
    // Encoded once without a tag; each round inserts its own EXIF segment, so the two byte orders
    // differ in the tag alone and must give the same result.
    auto plain = encodeJPEG(quadrants(64, 32), 1.0);
    ASSERT_TRUE(plain.ok());
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "Motorola byte order" : "Intel byte order");
        auto decoded = decodeImage(withSegment(*plain, orientationSegment(c.exif, bigEndian)));
        ASSERT_TRUE(decoded.ok()) << decoded.error().localizedDescription;
        EXPECT_EQ(decoded->orientation, c.orientation);
        EXPECT_EQ(decoded->bitmap.width(), 64);  // stored pixels are untouched
        // Decoding only reports the orientation, and turning the pixels is a separate call. A
        // caller that skips `oriented` gets the picture as stored, 64 wide even for tags 5 to 8.
        const Bitmap upright = oriented(decoded->bitmap, decoded->orientation);
        EXPECT_EQ(upright.width(), c.uprightWidth);
        EXPECT_EQ(upright.height(), c.uprightHeight);
        const auto probes = quadrantProbes(upright);
        const Rgba8 expected[] = {c.tl, c.tr, c.bl, c.br};
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(colorNear(probes[i], expected[i], 16)) << "quadrant " << i;
    }
}

// Stored quadrants are red, green over blue, white. EXIF 6 asks for a quarter turn clockwise: the
// lower left blue moves to the upper left and red to the upper right, giving blue, red over white,
// green at 32 x 64. EXIF 5 swaps rows and columns, so red and white stay and green and blue change
// places.
INSTANTIATE_TEST_SUITE_P(
    ImageCodec, JpegOrientation,
    testing::Values(OrientationCase{1, ImageOrientation::Up, 64, 32, kRed, kGreen, kBlue, kWhite},
                    OrientationCase{3, ImageOrientation::Down, 64, 32, kWhite, kBlue, kGreen, kRed},
                    OrientationCase{8, ImageOrientation::Left, 32, 64, kGreen, kWhite, kRed, kBlue},
                    OrientationCase{6, ImageOrientation::Right, 32, 64, kBlue, kRed, kWhite, kGreen},
                    OrientationCase{2, ImageOrientation::UpMirrored, 64, 32, kGreen, kRed, kWhite, kBlue},
                    OrientationCase{4, ImageOrientation::DownMirrored, 64, 32, kBlue, kWhite, kRed, kGreen},
                    OrientationCase{5, ImageOrientation::LeftMirrored, 32, 64, kRed, kBlue, kGreen, kWhite},
                    OrientationCase{7, ImageOrientation::RightMirrored, 32, 64, kWhite, kGreen, kBlue, kRed}),
    [](const auto& info) { return "Exif" + std::to_string(info.param.exif); });

TEST(ImageCodec, OrientationSurvivesOtherSegmentsAndIgnoresNonsense) {
    auto plain = encodeJPEG(quadrants(16, 16), 0.5);
    ASSERT_TRUE(plain.ok());
    const Bytes jpeg = *plain;
    // Found behind the encoder's own JFIF block and among other tags.
    const Bytes other = exifSegment({{0x010F, 2, 4, 0x41424300}, {0x0112, 3, 1, 6}}, true);
    const Bytes afterJfif = [&] {
        // Two bytes of start marker and two of segment marker come before the length, which is
        // big-endian and counts its own two bytes. A length of 16 therefore ends the block at byte
        // 20. This relies on the encoder writing the JFIF block first.
        const std::size_t jfifEnd = 4 + (std::size_t{jpeg[4]} << 8 | jpeg[5]);
        Bytes out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jfifEnd));
        out.insert(out.end(), other.begin(), other.end());
        out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(jfifEnd), jpeg.end());
        return out;
    }();
    EXPECT_EQ(readJPEGOrientation(afterJfif), ImageOrientation::Right);

    struct Odd {
        const char* name;
        Bytes segment;
    };
    // Each segment breaks one thing about an otherwise plausible orientation tag. The answer must
    // be `Up` for all of them, because a bad tag is no reason to refuse the photo.
    const std::vector<Odd> odd = {
        {"value out of range", orientationSegment(9)},
        {"value zero", orientationSegment(0)},
        {"wrong type", exifSegment({{0x0112, 4, 1, 6}}, false)},
        {"count of two", exifSegment({{0x0112, 3, 2, 6}}, false)},
        // The TIFF block starts at byte 10 of the segment; its directory offset
        // is at 14 and the directory (entry count first) at 18.
        {"directory past the end",
         [] {
             Bytes s = orientationSegment(6);
             // Whichever byte order the segment uses, the directory offset becomes at least 240,
             // far beyond this short block.
             s[14] = 0xF0;
             return s;
         }()},
        {"entry count past the end",
         [] {
             Bytes s = exifSegment({{0x010F, 3, 1, 6}}, false);
             // Setting both bytes makes the count 65535 in either byte order, while the segment
             // holds a single entry.
             s[18] = 0xFF, s[19] = 0xFF;
             return s;
         }()},
        {"bad byte order mark",
         [] {
             Bytes s = orientationSegment(6);
             s[10] = 'X';
             return s;
         }()},
        {"segment length beyond the data", Bytes{0xFF, 0xE1, 0xFF, 0xFF, 'E', 'x', 'i', 'f', 0, 0}},
        {"segment length below two", Bytes{0xFF, 0xE1, 0x00, 0x01}},
        {"not EXIF", Bytes{0xFF, 0xE1, 0x00, 0x08, 'h', 't', 't', 'p', ':', '/'}},
    };
    for (const auto& o : odd) {
        SCOPED_TRACE(o.name);
        const Bytes data = withSegment(jpeg, o.segment);
        EXPECT_EQ(readJPEGOrientation(data), ImageOrientation::Up);
        // Every prefix as well: the reader must stay inside the bytes.
        for (std::size_t n = 0; n <= data.size(); ++n)
            (void)readJPEGOrientation(std::span<const std::uint8_t>(data.data(), n));
    }
}

TEST(ImageCodec, ReducedJpegDecodeStaysAtLeastAsLargeAsAsked) {
    auto plain = encodeJPEG(quadrants(256, 128), 0.8);
    ASSERT_TRUE(plain.ok());
    struct Case {
        int exif, minW, minH, storedW, storedH;
    };
    // JPEG decoding can shrink in eighths, and the smallest size that still covers the request is
    // wanted. For 60 x 40, 1/4 gives 64 x 32, too low, so 3/8 gives 96 x 48. With EXIF 6 the
    // upright width is the stored height: 3/8 of 128 is 48, too little, so 1/2 is taken. A zero
    // leaves that side free, and a request above the full size never enlarges.
    for (const auto& c : std::vector<Case>{
             {1, 0, 0, 256, 128},  // nothing asked: full size
             {1, 60, 0, 64, 32},   // 1/4 is the smallest with width >= 60
             {1, 60, 40, 96, 48},  // height 40 needs 3/8
             {1, 1000, 1000, 256, 128},
             {6, 60, 0, 128, 64},  // upright width is the stored height
         }) {
        SCOPED_TRACE(testing::Message() << "exif " << c.exif << " min " << c.minW << "x" << c.minH);
        auto decoded = decodeImage(withSegment(*plain, orientationSegment(c.exif)), {c.minW, c.minH});
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(decoded->bitmap.width(), c.storedW);
        EXPECT_EQ(decoded->bitmap.height(), c.storedH);
        // The probe reads the stored pixels, so the upper right is green for EXIF 6 too.
        EXPECT_TRUE(colorNear(quadrantProbes(decoded->bitmap)[1], kGreen, 16));
    }
}

TEST(ImageCodec, CmykJpegDecodesToRgb) {
    // Inverted CMYK as Adobe writes it: 255 means no ink.
    const int w = 16, h = 16;
    std::vector<std::uint8_t> cmyk(w * h * 4);
    for (int i = 0; i < w * h; ++i) {
        // The colour edge at x = 8 falls on a border between 8 x 8 blocks, and the file is written
        // without chroma subsampling. Each block is thus one flat colour, and the probes see no
        // blur.
        const bool left = (i % w) < w / 2;
        // Left: no cyan ink, full magenta and yellow -> red. Right: no ink -> white.
        cmyk[i * 4 + 0] = 255, cmyk[i * 4 + 1] = left ? 0 : 255, cmyk[i * 4 + 2] = left ? 0 : 255,
                     cmyk[i * 4 + 3] = 255;
    }
    tjhandle handle = tjInitCompress();
    ASSERT_NE(handle, nullptr);
    // Starting from a null pointer lets TurboJPEG allocate the output. That buffer belongs to the
    // library and must go back through `tjFree`, so the bytes are copied out first.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    ASSERT_EQ(tjCompress2(handle, cmyk.data(), w, w * 4, h, TJPF_CMYK, &out, &size, TJSAMP_444, 95, 0), 0);
    const Bytes jpeg(out, out + size);
    tjFree(out);
    tjDestroy(handle);

    auto decoded = decodeImage(jpeg);
    ASSERT_TRUE(decoded.ok()) << decoded.error().localizedDescription;
    EXPECT_TRUE(colorNear(decoded->bitmap.colorAt(3, 8), kRed, 10));
    EXPECT_TRUE(colorNear(decoded->bitmap.colorAt(12, 8), kWhite, 10));
}

// Truncated, garbage and oversized input gives an error of the right kind.
struct BadInput {
    const char* name;
    Bytes data;
    ImageErrorCode code;
};

// Takes `data` by value and changes the copy, so the caller's file stays intact for other cases.
// `at` throws if a patch would run past the end.
Bytes patched(Bytes data, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    for (auto b : bytes) data.at(at++) = b;
    return data;
}

// A JPEG whose frame header says `w` x `h`.
Bytes jpegClaiming(const Bytes& jpeg, int w, int h) {
    // The search starts behind the start marker. In a frame header the marker and length take two
    // bytes each and the sample precision one, so height is at i + 5 and width at i + 7, high byte
    // first: 20000 is written as 0x4E, 0x20. The loop bound keeps those four bytes inside the
    // data.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2))
            return patched(jpeg, i + 5,
                           {static_cast<std::uint8_t>(h >> 8), static_cast<std::uint8_t>(h),
                            static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w)});
    return {};
}

// The JPEG with its frame marker changed to another coding process.
Bytes jpegProcess(const Bytes& jpeg, std::uint8_t marker) {
    // Only the marker byte changes; lengths, tables and scan data stay as they were, so the
    // decoder has to object to the process itself.
    for (std::size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return patched(jpeg, i + 1, {marker});
    return {};
}

std::vector<BadInput> badInputs() {
    const Bytes jpeg = *encodeJPEG(quadrants(64, 64), 0.8);
    const Bytes png = *encodePNG(quadrants(64, 64));
    auto prefix = [](const Bytes& b, std::size_t n) {
        return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
    };
    PngSpec pixel{1, 1, 8, 6, {1, 2, 3, 4}};
    auto pngClaiming = [&](std::uint32_t w, std::uint32_t h) {
        PngSpec s = pixel;
        s.width = w, s.height = h;
        s.scanlines.clear();  // the header is checked before any row is read
        return makePNG(s);
    };
    Bytes flippedCrc = makePNG(pixel);
    // The CRC follows 8 signature bytes, 8 bytes of chunk length and type, and 13 of header data,
    // so its first byte is at 29.
    flippedCrc[8 + 8 + 13] ^= 0xFF;  // IHDR CRC
    // Empty input and files that stop early count as corrupt, while bytes of another format are
    // unsupported. Cutting 2 bytes removes the JPEG end marker; cutting 12 removes the whole IEND
    // chunk (length, type and CRC without data). The 12000 x 12000 cases are refused at 144
    // million pixels although each side is shorter than in the other oversized files.
    return {
        {"empty", {}, ImageErrorCode::CorruptData},
        {"text", {'h', 'e', 'l', 'l', 'o'}, ImageErrorCode::UnsupportedFormat},
        {"GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, ImageErrorCode::UnsupportedFormat},
        {"JPEG marker only", {0xFF, 0xD8, 0xFF}, ImageErrorCode::CorruptData},
        {"JPEG header only", prefix(jpeg, 200), ImageErrorCode::CorruptData},
        {"JPEG cut in half", prefix(jpeg, jpeg.size() / 2), ImageErrorCode::CorruptData},
        {"JPEG without its end", prefix(jpeg, jpeg.size() - 2), ImageErrorCode::CorruptData},
        {"JPEG signature then noise",
         {0xFF, 0xD8, 0xFF, 0x12, 0x34, 0x56, 0x78, 0x9A, 0, 0, 7},
         ImageErrorCode::CorruptData},
        {"JPEG of an unsupported process", jpegProcess(jpeg, 0xC3), ImageErrorCode::CorruptData},
        {"JPEG 20000 wide", jpegClaiming(jpeg, 20000, 10), ImageErrorCode::TooLarge},
        {"JPEG 12000 x 12000", jpegClaiming(jpeg, 12000, 12000), ImageErrorCode::TooLarge},
        {"PNG signature only", prefix(png, 8), ImageErrorCode::CorruptData},
        {"PNG cut in half", prefix(png, png.size() / 2), ImageErrorCode::CorruptData},
        {"PNG without IEND", prefix(png, png.size() - 12), ImageErrorCode::CorruptData},
        {"PNG bad header CRC", flippedCrc, ImageErrorCode::CorruptData},
        {"PNG 16385 tall", pngClaiming(1, 16385), ImageErrorCode::TooLarge},
        {"PNG 12000 x 12000", pngClaiming(12000, 12000), ImageErrorCode::TooLarge},
    };
}

TEST(ImageCodec, BadInputIsAnErrorOfItsKind) {
    for (const auto& bad : badInputs()) {
        SCOPED_TRACE(bad.name);
        auto decoded = decodeImage(bad.data);
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error().domain, kImageErrorDomain);
        EXPECT_EQ(decoded.error().code, static_cast<long>(bad.code)) << decoded.error().localizedDescription;
        EXPECT_FALSE(decoded.error().localizedDescription.empty());
    }
}

TEST(ImageCodec, JpegWithStrayBytesBeforeItsEndStillDecodes) {
    // Some cameras leave padding before the end marker; viewers show such
    // photos, and only a file that ends early is refused.
    Bytes jpeg = *encodeJPEG(quadrants(32, 32), 0.8);
    // The last two bytes are the end marker, so the padding lands just before it. None of the
    // stray bytes is 0xFF, so they cannot be taken for a marker.
    jpeg.insert(jpeg.end() - 2, {0x00, 0x11, 0x22});
    auto decoded = decodeImage(jpeg);
    ASSERT_TRUE(decoded.ok()) << decoded.error().localizedDescription;
    // The lower right corner comes last in the scan, so white there shows that the picture was
    // decoded to its end.
    EXPECT_TRUE(colorNear(quadrantProbes(decoded->bitmap)[3], kWhite, 12));
}

TEST(ImageCodec, EveryTruncationAndRandomDamageIsSafe) {
    for (const Bytes& whole :
         {*encodeJPEG(sampleBitmap(40, 30, false), 0.7), *encodePNG(sampleBitmap(40, 30, true))}) {
        // Every strict prefix is refused.
        for (std::size_t n = 0; n < whole.size(); ++n)
            ASSERT_FALSE(decodeImage(std::span<const std::uint8_t>(whole.data(), n)).ok()) << "prefix " << n;
        // Damaged bytes may decode or not, but never crash or read out of bounds.
        std::mt19937 random(1234);
        for (int round = 0; round < 300; ++round) {
            // Each round starts from the intact file, so damage never adds up and at most four
            // bytes differ.
            Bytes damaged = whole;
            for (int k = 0; k < 4; ++k)
                damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
            auto decoded = decodeImage(damaged);
            // Both outcomes are accepted, since damage may hit bytes that do not matter, but a
            // success must come with a picture.
            if (decoded.ok()) {
                EXPECT_FALSE(decoded->bitmap.empty());
            }
        }
    }
}

}  // namespace
}  // namespace kv
