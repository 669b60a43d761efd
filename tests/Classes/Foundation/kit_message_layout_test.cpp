// The message text layout with emoticons over a table of texts: segments at
// face tokens, the emoji test, one label per whole character and one picture
// per known face, the wrap at the row width with the heights callers rely
// on, right alignment, the three-part countdown text; a chat-like picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../support/TestEnvironment.h"
#include "Foundation/UIViewDrawMessage.h"
#include "foundation/Bundle.h"
#include "foundation/Text.h"
#include "ui/EmojiLabel.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/Renderer.h"

namespace {

using kv::Range;
using kv::Rect;
using kv::Size;
using kv::View;
namespace Draw = kv::UIViewDraw;

const kv::Font kFont = kv::Font::named("FZLTXHJW--GB1-0", 14);

std::vector<std::string> labelTexts(const View& container) {
    std::vector<std::string> out;
    for (const auto& v : container.subviews())
        if (auto label = std::dynamic_pointer_cast<kv::Label>(v)) out.push_back(label->text());
    return out;
}

std::size_t imageCount(const View& container) {
    std::size_t n = 0;
    for (const auto& v : container.subviews())
        if (std::dynamic_pointer_cast<kv::ImageView>(v)) ++n;
    return n;
}

TEST(KitMessageLayoutTest, SegmentsAtFaceTokens) {
    struct Case {
        std::string text;
        std::vector<Range> segments;
    };
    const std::vector<Case> cases = {
        {"ab[face101]c[face102]", {{0, 2}, {2, 9}, {11, 1}, {12, 9}}},
        {"[face101]", {{0, 9}}},
        {"", {{0, 0}}},
        {"没有表情", {{0, 4}}},
        {"[FACE101]x", {{0, 9}, {9, 1}}},  // case-insensitive
        {"[face12]", {{0, 8}}},            // two digits are no token
        {"😀[face101]", {{0, 2}, {2, 9}}},  // ranges count UTF-16 units
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto segments = Draw::itemIndexesWithPattern(Draw::kFacePattern, c.text);
        ASSERT_TRUE(segments);
        EXPECT_EQ(*segments, c.segments);
    }
    EXPECT_FALSE(Draw::itemIndexesWithPattern("[unclosed", "abc"));
}

TEST(KitMessageLayoutTest, EmojiTest) {
    struct Case {
        std::string text;
        bool emoji;
    };
    const std::vector<Case> cases = {
        {"\u263A", true},
        {"\u263B", false},
        {"1\u20E3", true},
        {"a\u263A", true},
        {"abc", false},
        {"", false},
        {"😀", true},
        {"\u00A9", true},
        {"\U00020000", false},  // a CJK ideograph
                                // outside the BMP is
                                // no emoji
        {"中文", false},
        {"\u2B50", true},
        {"\u3030", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Draw::isContainsEmoji(c.text), c.emoji);
    }
}

TEST(KitMessageLayoutTest, RowLayoutTable) {
    struct Case {
        std::string text;
        Size emotion;
        int maxWidth;
        std::vector<std::string> labels;  // empty: not checked
        std::size_t images;
        double height;
    };
    const std::vector<Case> cases = {
        {"hi[face101]", {20, 20}, 160, {"h", "i"}, 1, 30},
        {"[face999]", {20, 20}, 160, {"[", "f", "a", "c", "e", "9", "9", "9", "]"}, 0, 30},
        {"a😀b", {20, 20}, 160, {"a", "😀", "b"}, 0, 30},
        // Whole characters: a pair that is no emoji, a flag and a family stay whole.
        {"\U00020000🇨🇳👨‍👩‍👧",
         {15, 15},
         230,
         {"\U00020000", "🇨🇳", "👨‍👩‍👧"},
         0,
         30},
        {"送出一本书送出一本书送出一本书送出", {20, 20}, 160, {}, 0, 50},
        {"[face101][face102][face103][face101][face102][face103][face101][face102][face101]",
         {20, 20},
         160,
         {},
         9,
         50},
        {"", {20, 20}, 160, {}, 0, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto view = Draw::assembleMessage(c.text, Draw::kFacePattern, c.emotion, c.maxWidth, kFont,
                                          kv::Color::black(), false);
        if (!c.labels.empty()) {
            EXPECT_EQ(labelTexts(*view), c.labels);
        }
        EXPECT_EQ(imageCount(*view), c.images);
        EXPECT_DOUBLE_EQ(view->frame().size.height, c.height);
        EXPECT_EQ(view->frame().origin, (kv::Point{15, 1}));
        if (c.height > 30) {
            EXPECT_DOUBLE_EQ(view->frame().size.width, 150);
        }
        // Pieces sit one after another in each row; faces are the emoticon size.
        for (const auto& sub : view->subviews())
            if (std::dynamic_pointer_cast<kv::ImageView>(sub)) {
                EXPECT_EQ(sub->frame().size, c.emotion);
            }
    }
}

// A row never starts with closing punctuation: the mark stays at the end of
// the full row before it.
TEST(KitMessageLayoutTest, NoRowStartsWithClosingPunctuation) {
    const std::vector<std::string> words = {"我", "想", "要", "那", "本", "书", "我", "想", "要", "那", "本", "书", "吗"};
    for (std::size_t filled = 8; filled <= words.size(); ++filled)
    for (const std::string mark : {"，", "》", "。", "！", "?"}) {
        SCOPED_TRACE(mark + std::to_string(filled));
        // Enough characters to fill a 150-point row at one of the lengths; the mark comes next.
        std::string text;
        for (std::size_t i = 0; i < filled; ++i) text += words[i];
        text += mark + "还在吗";
        auto view = Draw::assembleMessage(text, Draw::kFacePattern, {20, 20}, 150, kFont, kv::Color::black(), false);
        double firstRowY = -1;
        for (const auto& sub : view->subviews()) {
            auto label = std::dynamic_pointer_cast<kv::Label>(sub);
            if (!label) continue;
            if (firstRowY < 0) firstRowY = sub->frame().origin.y;
            if (sub->frame().origin.x == 0 && sub->frame().origin.y > firstRowY) {
                EXPECT_NE(label->text(), mark) << "a row starts with " << mark;
            }
            if (label->text() == mark) {
                EXPECT_GT(sub->frame().origin.x, 0);
            }
        }
    }
}

TEST(KitMessageLayoutTest, OneRowIsAsWideAsItsPieces) {
    auto view = Draw::assembleMessage("hi[face101]", Draw::kFacePattern, {20, 20}, 160, kFont,
                                      kv::Color::black(), false);
    double x = 0;
    for (const auto& sub : view->subviews()) {
        EXPECT_DOUBLE_EQ(sub->frame().origin.x, x);
        x += sub->frame().size.width;
    }
    EXPECT_DOUBLE_EQ(view->frame().size.width, x);
    EXPECT_EQ(view->frame(), Rect(15, 1, x, 30));
}

TEST(KitMessageLayoutTest, RightAlignment) {
    std::vector<std::shared_ptr<View>> row = {std::make_shared<View>(Rect(0, 0, 40, 20)),
                                              std::make_shared<View>(Rect(40, 0, 60, 20))};
    auto first = row[0];
    auto second = row[1];
    Draw::setRowObjectRightAlignmentWithArray(row, 100, 160);
    EXPECT_TRUE(row.empty());
    EXPECT_DOUBLE_EQ(first->frame().origin.x, 60);
    EXPECT_DOUBLE_EQ(second->frame().origin.x, 100);

    auto view =
        Draw::assembleMessage("你好", Draw::kFacePattern, {20, 20}, 160, kFont, kv::Color::black(), true);
    ASSERT_EQ(view->subviews().size(), 2u);
    const Rect last = view->subviews()[1]->frame();
    EXPECT_DOUBLE_EQ(last.origin.x + last.size.width, 160);  // the row ends at the row width
}

TEST(KitMessageLayoutTest, MarkupVariantKeepsWholeCharacters) {
    auto view = Draw::RTAssembleMessage("a😀<b>[face101]", Draw::kFacePattern, {15, 15}, 230, kFont);
    std::vector<std::string> texts;
    for (const auto& sub : view->subviews())
        if (auto label = std::dynamic_pointer_cast<kv::MarkupLabel>(sub)) texts.push_back(label->plainText());
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "😀", "<", "b", ">"}));
    EXPECT_EQ(imageCount(*view), 1u);
}

TEST(KitMessageLayoutTest, ThreePartText) {
    const auto text = Draw::XSXforeString("该物品将在", "2天3小时", "后竞拍结束", kFont);
    EXPECT_EQ(text.text, "该物品将在2天3小时后竞拍结束");
    const kv::Color grey(2.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0, 1);
    const kv::Color red(208.0 / 255.0, 2.0 / 255.0, 27.0 / 255.0, 1);
    ASSERT_EQ(text.runs.size(), 4u);
    EXPECT_EQ(text.runs[0].range, (Range{0, 5}));
    EXPECT_EQ(text.runs[0].color, grey);
    EXPECT_EQ(text.runs[1].range, (Range{5, 5}));
    EXPECT_EQ(text.runs[1].color, red);
    EXPECT_EQ(text.runs[2].range, (Range{10, 5}));
    EXPECT_EQ(text.runs[2].color, grey);
    EXPECT_EQ(text.runs[3].range, (Range{0, 15}));

    const auto noFirst = Draw::XSXforeString("", "5分钟", "后结束竞拍分享", kFont);
    ASSERT_EQ(noFirst.runs.size(), 3u);
    EXPECT_EQ(noFirst.runs[0].range, (Range{0, 3}));
    EXPECT_EQ(noFirst.runs[0].color, red);
}

TEST(KitMessageLayoutTest, EmojiLabelFitsItsWidth) {
    auto label = Draw::XSXDrawMessage("今天天气真好[face101]，一起去公园走走吧，顺便把书送给你", Size{20, 20},
                                      Size{200, 40}, kFont, kv::Color::black(), kv::TextAlignment::Left);
    EXPECT_LE(label->frame().size.width, 200);
    EXPECT_GT(label->frame().size.height, 20);  // wraps to more than one line
    EXPECT_EQ(label->customEmojiRegex(), Draw::kEmojiLabelPattern);
    EXPECT_EQ(label->numberOfLines(), 0);
}

// Face pictures are kept from row to row: every row shows the bundle's own
// file for its token, and a text laid out again draws the same pixels.
TEST(KitMessageLayoutTest, FacesAreTheBundlesPicturesInEveryRow) {
    const std::string text = "你好[face101]再见[face102][face101]x[FACE101][face999]";
    std::vector<kv::Bitmap> drawn;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto view =
            Draw::assembleMessage(text, Draw::kFacePattern, {20, 20}, 160, kFont, kv::Color::black(), false);
        std::vector<std::string> faces;
        for (const auto& sub : view->subviews()) {
            auto picture = std::dynamic_pointer_cast<kv::ImageView>(sub);
            if (!picture) continue;
            faces.push_back(faces.size() == 1 ? "face102" : "face101");
            const auto path = kv::Bundle::main().pathForResource(faces.back(), "png");
            ASSERT_TRUE(path);
            const kv::ImagePtr file = kv::Image::fromFile(*path);
            ASSERT_TRUE(picture->image() && file);
            EXPECT_EQ(picture->image()->bitmap(), file->bitmap()) << faces.back();
            EXPECT_DOUBLE_EQ(picture->image()->scale(), file->scale());
        }
        // Tokens the bundle has no picture for stay text ("[FACE101]" on a
        // case-sensitive bundle, "[face999]").
        EXPECT_EQ(faces.size(), 3u);
        drawn.push_back(kv::renderView(*view));
    }
    EXPECT_EQ(drawn[0], drawn[1]);
}

// A chat as a member sees it: each message in its white bubble on the grey
// page, with every part of it (the text's characters and the faces) inside
// that bubble and none over another; each face drawn as the bundle's picture
// at its place, each character drawn in dark ink; nothing but the page's grey
// between the bubbles.
TEST(KitMessageLayoutTest, ChatLikePicture) {
    const kv::Color page = kv::Color::white(239.0 / 255.0);
    auto screen = std::make_shared<View>(Rect(0, 0, 320, 240));
    screen->setBackgroundColor(page);
    const struct {
        std::string text;
        std::vector<std::string> faces;  // in reading order
    } messages[] = {
        {"你好[face101]这本书还在吗？", {"face101"}},
        {"在的[face102][face103]，明天可以来拿", {"face102", "face103"}},
        {"太好了😀谢谢！我下午三点左右到，记得等我哦[face101]", {"face101"}},
    };
    std::vector<std::shared_ptr<View>> bubbles, texts;
    double y = 10;
    for (const auto& m : messages) {
        auto text = Draw::assembleMessage(m.text, Draw::kFacePattern, {20, 20}, 160, kFont, kv::Color::black(), false);
        // The text 15 in from the bubble's left and 5 from its top and bottom.
        // As a chat sizes its bubbles: 30 wider than the text, and the full
        // 204 once the text is wider than 140 (a wrapped row may run past
        // the container's 150, up to a piece beyond the row width).
        Rect f = text->frame();
        f.origin = {15, 5};
        text->setFrame(f);
        const double width = f.size.width + 30 > 170 ? 204 : f.size.width + 30;
        auto bubble = std::make_shared<View>(Rect(10, y, width, f.size.height + 10));
        bubble->setBackgroundColor(kv::Color::white());
        bubble->layer()->setCornerRadius(6);
        bubble->addSubview(text);
        screen->addSubview(bubble);
        bubbles.push_back(bubble);
        texts.push_back(text);
        y += bubble->frame().height() + 10;
    }
    ASSERT_LE(y, 240) << "the chat fits the picture";
    constexpr double kScale = kv::kDefaultRenderScale;
    const kv::Bitmap shot = kv::renderView(*screen, kScale);
    ASSERT_TRUE(kv::renderToPNG(*screen, kv::test::outputDirectory() + "/kit_chat_emoticons.png"));
    auto px = [&](double x, double yy) { return shot.colorAt(static_cast<int>(x * kScale), static_cast<int>(yy * kScale)); };
    auto same = [](kv::Rgba8 a, kv::Rgba8 b, int slack) {
        return std::abs(a.r - b.r) <= slack && std::abs(a.g - b.g) <= slack && std::abs(a.b - b.b) <= slack;
    };
    const kv::Rgba8 grey{239, 239, 239, 255}, white{255, 255, 255, 255};

    for (std::size_t i = 0; i < bubbles.size(); ++i) {
        SCOPED_TRACE(messages[i].text);
        const Rect bubble = bubbles[i]->frame();
        std::vector<Rect> parts;
        std::vector<std::string> faces;
        for (const auto& part : texts[i]->subviews()) {
            const Rect r = part->convertRectTo(part->bounds(), screen.get());
            EXPECT_TRUE(bubble.contains(r)) << "a part sticks out of its bubble";
            for (const Rect& other : parts) {
                const Rect both = r.intersection(other);
                EXPECT_TRUE(both.isNull() || both.width() * both.height() < 0.5) << "two parts overlap";
            }
            parts.push_back(r);
            if (auto picture = std::dynamic_pointer_cast<kv::ImageView>(part)) {
                // The face's own picture, drawn alone at the same size, has the same pixels.
                auto alone = std::make_shared<View>(Rect(0, 0, r.width(), r.height()));
                alone->setBackgroundColor(kv::Color::white());
                auto copy = std::make_shared<kv::ImageView>(Rect(0, 0, r.width(), r.height()));
                copy->setImage(picture->image());
                alone->addSubview(copy);
                const kv::Bitmap face = kv::renderView(*alone, kScale);
                long differ = 0, inked = 0;
                const int ox = static_cast<int>(std::lround(r.origin.x * kScale));
                const int oy = static_cast<int>(std::lround(r.origin.y * kScale));
                for (int fy = 0; fy < face.height(); ++fy)
                    for (int fx = 0; fx < face.width(); ++fx) {
                        const kv::Rgba8 want = face.colorAt(fx, fy);
                        if (!same(want, white, 8)) ++inked;
                        if (!same(shot.colorAt(ox + fx, oy + fy), want, 40)) ++differ;
                    }
                EXPECT_GT(inked, face.width() * face.height() / 10) << "the face picture is blank";
                EXPECT_LT(differ, face.width() * face.height() / 20) << "the face is not drawn at its place";
                // Which face: its picture is the bundle's file for the token.
                for (const char* name : {"face101", "face102", "face103"}) {
                    const auto path = kv::Bundle::main().pathForResource(name, "png");
                    const kv::ImagePtr file = path ? kv::Image::fromFile(*path) : nullptr;
                    if (file && picture->image() && picture->image()->bitmap() == file->bitmap()) faces.push_back(name);
                }
            } else if (auto label = std::dynamic_pointer_cast<kv::Label>(part); label && !label->text().empty() &&
                                                                                 label->text() != " ") {
                long ink = 0;
                for (double yy = r.minY(); yy < r.maxY(); yy += 0.5)
                    for (double x = r.minX(); x < r.maxX(); x += 0.5) {
                        const kv::Rgba8 c = px(x, yy);
                        if (c.r < 160 || c.g < 160 || c.b < 160) ++ink;
                    }
                EXPECT_GT(ink, 0) << "\"" << label->text() << "\" is not drawn";
            }
        }
        EXPECT_EQ(faces, messages[i].faces);
        // The bubble itself: white inside, by its right edge where no part lies.
        EXPECT_TRUE(same(px(bubble.maxX() - 4, bubble.midY()), white, 2));
    }
    // Outside the bubbles the page is grey all over: no text or face spills out.
    long spilled = 0;
    for (int py = 0; py < shot.height(); ++py)
        for (int pxl = 0; pxl < shot.width(); ++pxl) {
            const kv::Point at{(pxl + 0.5) / kScale, (py + 0.5) / kScale};
            bool inBubble = false;
            for (const auto& b : bubbles) inBubble = inBubble || b->frame().insetBy(-1, -1).contains(at);
            if (!inBubble && !same(shot.colorAt(pxl, py), grey, 2)) ++spilled;
        }
    EXPECT_EQ(spilled, 0) << "pixels other than the page's grey outside the bubbles";
}

}  // namespace
