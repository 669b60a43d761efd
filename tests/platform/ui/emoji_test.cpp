// The emoji-aware label: which tokens become pictures (table and picture
// present) and which stay text, the picture size, link detection and taps,
// and a picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../support/TestEnvironment.h"
#include "TextTestSupport.h"
#include "foundation/Bundle.h"
#include "foundation/Plist.h"
#include "ui/Driver.h"
#include "ui/EmojiLabel.h"
#include "ui/Image.h"
#include "ui/Renderer.h"

namespace kv {
namespace {

// The face pattern the screens pass.
const char kTokenPattern[] = "\\[[a-zA-Z0-9\\u4e00-\\u9fa5]+\\]";

// Each test gets its own resource folder with a property list and two solid-colour pictures, so
// the label loads both from disk by name. The fixture is also the label's delegate, and the taps
// it hears end up in `selected`.
class EmojiLabelTest : public testing::WindowTest, public EmojiLabelDelegate {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        resources = test::testHome() + "/resources";
        std::filesystem::create_directories(resources);
        writePicture("face101", Color::rgb(255, 200, 0));
        writePicture("face102", Color::rgb(0, 160, 255));
        // Two entries have a picture file and the third, "[face999]", names one that SetUp does
        // not write. That separates a token missing from the table from a token whose picture is
        // missing.
        Value table =
            Value::dictionary({{"[face101]", "face101"}, {"[微笑]", "face102"}, {"[face999]", "face999"}});
        ASSERT_TRUE(writePropertyListFile(resources + "/expression.plist", table));
        // The folder is filled before the bundle is pointed at it, and the named-image cache is
        // emptied afterwards so that a picture cached under another resource path cannot answer
        // for these.
        Bundle::setResourcePath(resources);
        Image::clearNamedCache();
    }
    void TearDown() override {
        // The resource path and the image cache are shared by the whole process, so both are put
        // back before the next test runs.
        Bundle::setResourcePath("");
        Image::clearNamedCache();
        WindowTest::TearDown();
    }
    // Writes a 24 by 24 PNG filled with one colour, which the drawing test can later find by its
    // pixels. A failed assertion here leaves this helper, not SetUp.
    void writePicture(const std::string& name, Color color) {
        auto png = Image::withColor(color, {24, 24})->pngData();
        ASSERT_TRUE(png);
        std::ofstream(resources + "/" + name + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
    // The pattern and the table are set before the text, and zero lines means no limit, so long
    // texts wrap within the 262 points. The table check is an EXPECT because an ASSERT cannot be
    // used in a function that returns a value.
    std::shared_ptr<EmojiLabel> makeLabel(const std::string& text) {
        auto label = std::make_shared<EmojiLabel>(Rect(10, 100, 262, 0.5));
        label->setCustomEmojiRegex(kTokenPattern);
        EXPECT_TRUE(label->loadEmojiTable("expression.plist"));
        label->setNumberOfLines(0);
        label->setFont(Font::named("FZLTXHJW--GB1-0", 12));
        label->setText(text);
        return label;
    }
    void emojiLabelDidSelectLink(EmojiLabel&, const std::string& link, EmojiLinkType type) override {
        selected.emplace_back(link, type);
    }

    std::string resources;
    std::vector<std::pair<std::string, EmojiLinkType>> selected;
};

TEST_F(EmojiLabelTest, TokensInTheTableWithAPictureBecomePicturesOthersStayText) {
    auto label = makeLabel("你好[face101]世界[face999][微笑][nothere]ab");
    struct Expected {
        Range range;
        std::string text, image;
    };
    // Ranges count UTF-16 units of the source text. The two characters of "你好" put the first token
    // at 2; its 9 units and the two of "世界" put the next at 13, then 13 + 9 = 22 and 22 + 4 = 26.
    const std::vector<Expected> expected = {
        {{2, 9}, "[face101]", "face101"},
        {{13, 9}, "[face999]", ""},  // in the table, but no picture: text
        {{22, 4}, "[微笑]", "face102"},
        {{26, 9}, "[nothere]", ""},  // not in the table: text
    };
    std::vector<EmojiToken> tokens = label->tokens();
    ASSERT_EQ(tokens.size(), expected.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(tokens[i].range, expected[i].range);
        EXPECT_EQ(tokens[i].text, expected[i].text);
        EXPECT_EQ(tokens[i].imageName, expected[i].image);
    }
    // A token that becomes a picture shrinks to the single unit U+FFFC, so later positions shift.
    // The second picture sits at 2 + 1 + 2 + 9 = 14, although its token began at 22 in the source.
    RichText shown = label->richText();
    EXPECT_EQ(shown.text, "你好\uFFFC世界[face999]\uFFFC[nothere]ab");
    ASSERT_EQ(shown.images.size(), 2u);
    EXPECT_EQ(shown.images[0].location, 2u);
    EXPECT_EQ(shown.images[1].location, 14u);
    const double side = std::round(Font::named("FZLTXHJW--GB1-0", 12).lineHeight());
    EXPECT_EQ(label->emojiSide(), side);
    EXPECT_EQ(shown.images[0].size, (Size{side, side}));
}

TEST_F(EmojiLabelTest, ABadPatternOrNoTableLeavesThePlainText) {
    auto label = makeLabel("[face101]");
    // The group is left open, so the expression cannot compile. The text is not set again: a new
    // pattern applies to the text the label already holds.
    label->setCustomEmojiRegex("\\[(");
    EXPECT_TRUE(label->tokens().empty());
    EXPECT_EQ(label->richText().text, "[face101]");
    auto other = makeLabel("[face101]");
    // With a valid pattern back in place, the empty table alone keeps the token as text.
    label->setCustomEmojiRegex(kTokenPattern);
    label->setEmojiTable({});
    EXPECT_EQ(label->richText().text, "[face101]");
    // The labels that read the same file share its table: one label's own
    // table leaves the others' pictures.
    EXPECT_EQ(other->richText().images.size(), 1u);
    EXPECT_FALSE(label->loadEmojiTable("missing.plist"));
}

TEST_F(EmojiLabelTest, PicturesKeepTheLineHeightAndTheLabelSizesToItsText) {
    auto plain = makeLabel("一行文字");
    auto withFaces = makeLabel("一行[face101]文字[微笑]");
    EXPECT_EQ(withFaces->sizeThatFits({262, 0}).height, plain->sizeThatFits({262, 0}).height);
    // The two runs of 40 letters cannot share one 262 point line. The factor 1.5 asks for at least
    // a second line without fixing the exact height.
    auto many = makeLabel(std::string(40, 'x') + " [face101][face101] " + std::string(40, 'y'));
    many->sizeToFit();
    EXPECT_GT(many->frame().height(), plain->sizeThatFits({262, 0}).height * 1.5);
    EXPECT_LE(many->frame().width(), 262);
}

TEST_F(EmojiLabelTest, LinksAreFoundBetweenTheTokensAndTapsReachTheDelegate) {
    // "看" is one unit, so the address starts at 1, and its 21 units end where the bracket of the
    // token begins. The token is thus a border for the link and not part of it.
    auto label = makeLabel("看http://kovanto.test/a[face101]电话13800138000 或 me@kovanto.test");
    std::vector<EmojiLink> links = label->links();
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0].text, "http://kovanto.test/a");
    EXPECT_EQ(links[0].type, EmojiLinkType::URL);
    EXPECT_EQ(links[0].range, (Range{1, 21}));
    EXPECT_EQ(links[1].text, "13800138000");
    EXPECT_EQ(links[1].type, EmojiLinkType::PhoneNumber);
    EXPECT_EQ(links[2].text, "me@kovanto.test");
    EXPECT_EQ(links[2].type, EmojiLinkType::Email);

    label->setDelegate(this);
    // The label starts only 0.5 points high, so it must be sized before a tap 6 points below its
    // top can land in it.
    label->sizeToFit();
    window->addSubview(label);
    Driver driver(window);
    ASSERT_TRUE(driver.tapAt(Point{label->frame().minX() + 3, label->frame().minY() + 6}));  // "看"
    EXPECT_TRUE(selected.empty());
    ASSERT_TRUE(driver.tapAt(Point{label->frame().minX() + 40, label->frame().minY() + 6}));
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].first, "http://kovanto.test/a");

    label->setDetectsLinks(false);
    EXPECT_TRUE(label->links().empty());
    // The window still holds the label here, so the link back to the fixture is cut while the
    // fixture is alive.
    label->setDelegate(nullptr);
}

TEST_F(EmojiLabelTest, ACommentIsDrawnWithItsPictures) {
    window->setBackgroundColor(Color::white());
    auto label = makeLabel("申请\n谢谢分享[face101]！好东西[微笑][微笑]，联系13800138000 [face999]");
    label->setTextColor(Color::rgb(76, 76, 76));
    label->sizeToFit();
    window->addSubview(label);
    Bitmap picture = renderView(*window);
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("emoji_comment.png")));
    // The first picture (yellow) is drawn on the second line.
    bool yellow = false;
    // The scan uses two pixels per point: from the label's left edge at 10 points, and from its
    // top at 100 down to 135. The yellow 255, 200, 0 passes the thresholds; the blue picture and
    // the grey text fail on red, the white ground on blue.
    for (int x = 20; x < 540 && !yellow; ++x) {
        for (int y = 2 * 100; y < 2 * 135 && !yellow; ++y) {
            Rgba8 c = picture.colorAt(x, y);
            yellow = c.r > 240 && c.g > 180 && c.g < 220 && c.b < 30;
        }
    }
    EXPECT_TRUE(yellow);
}

}  // namespace
}  // namespace kv
