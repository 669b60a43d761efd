// The app's own image set (Resources/Images/imageset.tsv and the pictures drawn
// from it): every listed name resolves through the bundle to a picture of the
// listed point size, stretchable pictures leave room for their caps, and the
// emoticon pictures are exactly faces 101 to 136.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Text.h"
#include "ui/Image.h"

namespace kv {
namespace {

struct ImageRow {
    std::string name;
    Size size;
    bool plainFileToo = false;  // also read as "<name>.png" by code that asks for the file
    std::optional<EdgeInsets> caps;
    int line = 0;
};

// The rows of the table: name, width, height, scales, kind, caps, ...
std::vector<ImageRow> readImageTable(std::string& problem) {
    std::optional<std::string> path = Bundle::main().pathForResource("imageset", "tsv");
    if (!path) {
        problem = "imageset.tsv is not among the bundle resources";
        return {};
    }
    Result<std::string> text = FileManager::readText(*path);
    if (!text) {
        problem = text.error().localizedDescription;
        return {};
    }
    std::vector<ImageRow> rows;
    int line = 0;
    bool header = true;
    for (const std::string& raw : split(*text, "\n")) {
        ++line;
        if (raw.empty() || raw[0] == '#') continue;
        if (header) {
            header = false;
            continue;
        }
        std::vector<std::string> f = split(raw, "\t");
        if (f.size() < 6) {
            problem = "line " + std::to_string(line) + " has too few columns";
            return {};
        }
        ImageRow row;
        row.line = line;
        row.name = f[0];
        row.size = {std::stod(f[1]), std::stod(f[2])};
        row.plainFileToo = contains(f[3], "1x");
        if (f[5] != "-") {
            std::vector<std::string> c = split(f[5], ",");
            if (c.size() != 4) {
                problem = "line " + std::to_string(line) + " has caps that are not four numbers";
                return {};
            }
            row.caps = EdgeInsets{std::stod(c[0]), std::stod(c[1]), std::stod(c[2]), std::stod(c[3])};
        }
        rows.push_back(row);
    }
    return rows;
}

class ImageSetTest : public testing::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        Bundle::setResourcePath("");  // the build's own Resources
        Image::clearNamedCache();
        rows = readImageTable(problem);
    }
    void TearDown() override {
        Image::clearNamedCache();
        UiTest::TearDown();
    }
    std::vector<ImageRow> rows;
    std::string problem;
};

TEST_F(ImageSetTest, EveryNameResolvesToAPictureOfItsListedSize) {
    ASSERT_TRUE(problem.empty()) << problem;
    ASSERT_GT(rows.size(), 300u);
    for (const ImageRow& row : rows) {
        SCOPED_TRACE(row.name + " (table line " + std::to_string(row.line) + ")");
        ImagePtr image = Image::named(row.name);
        ASSERT_TRUE(image) << "no picture for " << row.name;
        EXPECT_EQ(image->scale(), 2);
        EXPECT_TRUE(image->size() == row.size)
            << "drawn " << image->size().width << " x " << image->size().height << " points, listed "
            << row.size.width << " x " << row.size.height;
        if (row.plainFileToo) {
            std::optional<std::string> plain = Bundle::main().pathForResource(row.name, "png");
            ASSERT_TRUE(plain) << row.name << ".png is missing";
            ImagePtr file = Image::fromFile(*plain);
            ASSERT_TRUE(file);
            EXPECT_EQ(file->scale(), 1);
            EXPECT_TRUE(file->size() == row.size)
                << "plain file is " << file->size().width << " x " << file->size().height;
        }
    }
}

TEST_F(ImageSetTest, StretchablePicturesLeaveRoomBetweenTheirCaps) {
    ASSERT_TRUE(problem.empty()) << problem;
    int stretchable = 0;
    for (const ImageRow& row : rows) {
        if (!row.caps) continue;
        ++stretchable;
        SCOPED_TRACE(row.name);
        const EdgeInsets& c = *row.caps;
        // at least one point is left to stretch on each axis
        EXPECT_LT(c.left + c.right, row.size.width);
        EXPECT_LT(c.top + c.bottom, row.size.height);
    }
    EXPECT_GT(stretchable, 10);
}

TEST_F(ImageSetTest, NamesAreUniqueAndTheEmoticonsAreFaces101To136) {
    ASSERT_TRUE(problem.empty()) << problem;
    std::set<std::string> names;
    for (const ImageRow& row : rows)
        EXPECT_TRUE(names.insert(row.name).second) << row.name << " is listed twice";

    // Chat and comment layouts look the face up as a plain PNG resource; a
    // token without one is laid out as text, so the range must be exact.
    for (int n = 101; n <= 136; ++n) {
        std::string face = "face" + std::to_string(n);
        EXPECT_TRUE(names.count(face)) << face;
        EXPECT_TRUE(Bundle::main().pathForResource(face, "png")) << face << ".png";
    }
    for (const char* outside : {"face100", "face137", "face999"}) {
        EXPECT_FALSE(Bundle::main().pathForResource(outside, "png")) << outside;
        EXPECT_EQ(Image::named(outside), nullptr) << outside;
    }
}

}  // namespace
}  // namespace kv
