// QR code pictures: the module grid as drawn (quiet zone, module edge, rows
// from the top, only the dark bit), and pictures written as PNG files that a
// real decoder (zbar) reads back to the same text.
#include <cairo.h>
#include <gtest/gtest.h>
#include <zbar.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "../../support/TestEnvironment.h"
#include "Shell/QRCodeGenerator.h"
#include "foundation/FileManager.h"
#include "ui/Renderer.h"

namespace kv {
namespace {

bool darkAt(const Image& image, int x, int y) {
    return image.bitmap().colorAt(x, y).a > 200;
}
bool clearAt(const Image& image, int x, int y) {
    return image.bitmap().colorAt(x, y).a == 0;
}

// The picture over white as grey levels, the way a camera would see the screen.
std::vector<std::uint8_t> greyOverWhite(const Bitmap& bitmap) {
    std::vector<std::uint8_t> grey;
    grey.reserve(static_cast<std::size_t>(bitmap.width()) * bitmap.height());
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const std::uint32_t p = bitmap.pixel(x, y);
            const std::uint32_t alpha = p >> 24;
            const std::uint32_t green = (p >> 8) & 0xFF;  // premultiplied
            grey.push_back(static_cast<std::uint8_t>(green + (255 - alpha)));
        }
    }
    return grey;
}

// The texts of every QR symbol zbar finds, as raw bytes.
std::vector<std::string> decodeQR(const Bitmap& bitmap) {
    using namespace zbar;  // its C interface lives in this namespace under C++
    std::vector<std::uint8_t> grey = greyOverWhite(bitmap);
    std::unique_ptr<zbar_image_scanner_t, void (*)(zbar_image_scanner_t*)> scanner(
        zbar_image_scanner_create(), zbar_image_scanner_destroy);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
    std::unique_ptr<zbar_image_t, void (*)(zbar_image_t*)> image(zbar_image_create(), zbar_image_destroy);
    zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image.get(), static_cast<unsigned>(bitmap.width()),
                        static_cast<unsigned>(bitmap.height()));
    zbar_image_set_data(image.get(), grey.data(), grey.size(), nullptr);
    std::vector<std::string> texts;
    if (zbar_scan_image(scanner.get(), image.get()) <= 0) return texts;
    for (const zbar_symbol_t* symbol = zbar_image_first_symbol(image.get()); symbol;
         symbol = zbar_symbol_next(symbol)) {
        texts.emplace_back(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol));
    }
    return texts;
}

std::string longUrl() {
    std::string url = "https://www.kovanto.com/invite?sign=1&userId=10086&code=ABCDEF&from=";
    while (url.size() < 300) url += "share-item-0123456789/";
    return url;
}

struct RoundTripCase {
    const char* name;
    std::string text;
    float size;
};
// Names the case in test listings instead of its bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

class QRCodeRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(QRCodeRoundTrip, WrittenPictureDecodesToTheText) {
    const RoundTripCase& c = GetParam();
    ImagePtr image = QRCodeGenerator::qrImageForString(c.text, c.size);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bitmap().width(), static_cast<int>(c.size));
    EXPECT_EQ(image->bitmap().height(), static_cast<int>(c.size));
    EXPECT_EQ(image->scale(), 1);

    // Through a real PNG file, as the picture would be saved or shared.
    const std::string path = test::outputDirectory() + "/qr_" + c.name + ".png";
    ASSERT_TRUE(FileManager::createDirectory(test::outputDirectory(), true));
    Result<Bytes> png = image->pngData();
    ASSERT_TRUE(png);
    ASSERT_TRUE(FileManager::writeAtomically(path, *png));
    ImagePtr reread = Image::fromFile(path);
    ASSERT_TRUE(reread);
    EXPECT_EQ(decodeQR(reread->bitmap()), std::vector<std::string>{c.text});
}

INSTANTIATE_TEST_SUITE_P(
    Texts, QRCodeRoundTrip,
    ::testing::Values(RoundTripCase{"one_character", "a", 135}, RoundTripCase{"digits", "20240101", 200},
                      RoundTripCase{"mixed_case", "Kovanto Invite aBc", 200},
                      RoundTripCase{"chinese", "闲置分享手留余香，输入邀请码K8Q2还可以赚分享豆", 300},
                      RoundTripCase{"long_url", longUrl(), 480}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

TEST(QRCodeGenerator, OneCharacterIsAVersionOneSymbolInsideAThreeModuleQuietZone) {
    // 21 modules and 3 quiet modules on each side: 27 edges of 10 pixels.
    ImagePtr image = QRCodeGenerator::qrImageForString("a", 270);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->bitmap().width(), 270);

    std::unique_ptr<QRcode, void (*)(QRcode*)> code(QRcode_encodeString("a", 0, QR_ECLEVEL_L, QR_MODE_8, 1),
                                                    QRcode_free);
    ASSERT_TRUE(code);
    ASSERT_EQ(code->width, 21);

    // Every module's centre is dark exactly where the symbol is.
    for (int i = 0; i < 21; ++i) {
        for (int j = 0; j < 21; ++j) {
            const bool dark = code->data[i * 21 + j] & 1;
            const int x = (j + 3) * 10 + 5;
            const int y = (i + 3) * 10 + 5;
            EXPECT_EQ(darkAt(*image, x, y), dark) << "row " << i << " column " << j;
            if (!dark) {
                EXPECT_TRUE(clearAt(*image, x, y)) << "row " << i << " column " << j;
            }
        }
    }
    // The quiet zone stays transparent; the top-left finder starts at 3 edges.
    for (int k = 0; k < 270; k += 7) {
        for (int edge : {0, 29, 241, 269}) {
            EXPECT_TRUE(clearAt(*image, k, edge)) << k << "," << edge;
            EXPECT_TRUE(clearAt(*image, edge, k)) << edge << "," << k;
        }
    }
    EXPECT_TRUE(darkAt(*image, 30, 30));
    EXPECT_TRUE(darkAt(*image, 99, 30));    // the finder's top row spans 7 modules
    EXPECT_TRUE(clearAt(*image, 105, 35));  // then the light separator
}

struct RefusedCase {
    const char* name;
    std::string text;
    float size;
};
// Names the case in test listings instead of its bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class QRCodeRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(QRCodeRefused, GivesNoImage) {
    EXPECT_FALSE(QRCodeGenerator::qrImageForString(GetParam().text, GetParam().size));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, QRCodeRefused,
    ::testing::Values(RefusedCase{"empty_text", "", 200}, RefusedCase{"zero_size", "a", 0},
                      RefusedCase{"negative_size", "a", -40},
                      RefusedCase{"nan_size", "a", std::numeric_limits<float>::quiet_NaN()},
                      RefusedCase{"infinite_size", "a", std::numeric_limits<float>::infinity()},
                      RefusedCase{"huge_size", "a", 1e9F},
                      // Beyond the largest symbol (version 40 holds 2953 bytes at level L).
                      RefusedCase{"too_long_for_any_symbol", std::string(3000, 'x'), 200}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// A symbol made by hand, drawn into a fresh canvas.
struct DrawCase {
    const char* name;
    int width;
    std::vector<unsigned char> modules;
    float size;
    // Pixel centres expected dark; every other module centre must stay clear.
    std::vector<std::pair<int, int>> darkModules;  // (row, column)
};
// Names the case in test listings instead of its bytes.
void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << c.name;
}

class QRCodeDrawing : public ::testing::TestWithParam<DrawCase> {};

TEST_P(QRCodeDrawing, FillsOnlyModulesWithTheLowestBitSet) {
    const DrawCase& c = GetParam();
    std::vector<unsigned char> data = c.modules;
    QRcode code{};
    code.version = 1;
    code.width = c.width;
    code.data = data.data();
    ImagePtr image = renderImage(Size{c.size, c.size}, 1, false,
                                 [&](cairo_t* cr) { QRCodeGenerator::drawQRCode(code, cr, c.size); });
    ASSERT_TRUE(image);
    const float edge = c.size / static_cast<float>(c.width + 6);
    for (int i = 0; i < c.width; ++i) {
        for (int j = 0; j < c.width; ++j) {
            const int x = static_cast<int>(edge * (static_cast<float>(j) + 3.5F));
            const int y = static_cast<int>(edge * (static_cast<float>(i) + 3.5F));
            bool expected = false;
            for (auto [row, column] : c.darkModules) expected = expected || (row == i && column == j);
            EXPECT_EQ(darkAt(*image, x, y), expected) << "row " << i << " column " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, QRCodeDrawing,
    ::testing::Values(
        // Rows run from the top: the dark module of row 0, column 1 is up and right.
        DrawCase{"rows_from_the_top", 2, {0x00, 0x01, 0x00, 0x00}, 80, {{0, 1}}},
        DrawCase{"columns_from_the_left", 2, {0x00, 0x00, 0x01, 0x00}, 80, {{1, 0}}},
        // The encoder keeps other marks in the upper bits; only bit 0 means dark.
        DrawCase{"only_the_lowest_bit",
                 3,
                 {0xC1, 0x02, 0x80, 0x85, 0xFE, 0x03, 0x00, 0x40, 0x01},
                 90,
                 {{0, 0}, {1, 0}, {1, 2}, {2, 2}}},
        // An edge that is not a whole number of pixels still lands each module in its place.
        DrawCase{"fractional_edge",
                 3,
                 {0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01},
                 100,
                 {{0, 0}, {0, 2}, {1, 1}, {2, 0}, {2, 2}}}),
    [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv
