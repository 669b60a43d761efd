// The markup label: how well-formed and broken markup reads (a table), the
// colour reader, escaping of inserted text, the optimum size, link taps, and
// a picture.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "ui/Driver.h"
#include "ui/MarkupLabel.h"
#include "ui/Renderer.h"

namespace kv {
namespace {

// Reads markup into a document of plain text plus styles, paragraphs and pictures located by
// index, then checks labels that measure, draw and take taps on such text. A case pairs markup
// with the text it must give and may add a check on the document; a null check means the text is
// enough. Indexes count UTF-16 units of the plain text, not of the markup, so tags take up no
// positions. The label tests run in a window, and there the fixture itself acts as the delegate
// that collects tapped links.
struct ParseCase {
    const char* name;
    std::string markup;
    std::string text;
    std::function<void(const MarkupDocument&)> check;
};

TEST(MarkupParse, ReadsWellFormedAndBrokenMarkup) {
    const Color green = Color::rgb(0x86, 0xa8, 0x29);
    const std::vector<ParseCase> cases = {
        {"font runs with sizes and colours",
         "<font size=13 color=black>请确认\n</font><font size=18 color='#86a829'>我要申请</font>",
         "请确认\n我要申请",
         [&](const MarkupDocument& d) {
             EXPECT_EQ(d.styleAt(0).size, 13);
             EXPECT_EQ(d.styleAt(0).color, Color::black());
             EXPECT_EQ(d.styleAt(3).size, 13);  // the line break keeps the font it sits in
             // The first run is three characters and a line break, indexes 0 to 3, so index 4 is
             // the first character of the second font.
             EXPECT_EQ(d.styleAt(4).size, 18);
             EXPECT_EQ(d.styleAt(4).color, green);
         }},
        {"a link inside the transparent style wrapper",
         "<style><a href='http://x.cn/app'><font size=16 color='#86a829'>点击下载</font></a></style>",
         "点击下载",
         [&](const MarkupDocument& d) {
             // Styles of nested tags add up: the link comes from the outer tag, the size from the
             // font inside it.
             EXPECT_EQ(d.styleAt(0).link, "http://x.cn/app");
             EXPECT_EQ(d.styleAt(3).size, 16);
         }},
        {"bold and the text after it", "<b>名</b>普通", "名普通",
         [](const MarkupDocument& d) {
             EXPECT_TRUE(d.styleAt(0).bold);
             EXPECT_FALSE(d.styleAt(1).bold);
         }},
        {"underline with its own colour", "<u color=red>线</u>", "线",
         [](const MarkupDocument& d) {
             EXPECT_TRUE(d.styleAt(0).underline);
             // The tag's colour goes into a field of its own for the line, apart from the colour
             // of the text.
             EXPECT_EQ(d.styleAt(0).underlineColor, Color::red());
         }},
        {"paragraph alignment", "<p align=center>居中</p>左", "居中左",
         [](const MarkupDocument& d) {
             // Stops the case here when the count is off, since the next lines index the vector.
             // The text after the closing tag adds no paragraph entry.
             ASSERT_EQ(d.paragraphs.size(), 1u);
             EXPECT_EQ(d.paragraphs[0].range, (Range{0, 2}));
             EXPECT_EQ(d.paragraphs[0].alignment, TextAlignment::Center);
         }},
        {"line-break tags", "a<br>b<br/>c<BR />d", "a\nb\nc\nd", nullptr},
        {"a face", "<font face='HelveticaNeue' size=12>x</font>", "x",
         [](const MarkupDocument& d) { EXPECT_EQ(d.styleAt(0).face, "HelveticaNeue"); }},
        {"an unclosed tag runs to the end", "<font size=13 color=black>未闭合", "未闭合",
         [](const MarkupDocument& d) { EXPECT_EQ(d.styleAt(2).size, 13); }},
        {"a stray '<' is text", "a < b and c>d", "a < b and c>d", nullptr},
        {"'<' runs", "<<>>", "<<>>", nullptr},
        {"a tag that never closes its '>' is text", "x<a href='y", "x<a href='y", nullptr},
        {"seven hex digits read as the low 24 bits", "<font color='#3333333'>灰</font>", "灰",
         [](const MarkupDocument& d) { EXPECT_EQ(d.styleAt(0).color, Color::rgb(0x33, 0x33, 0x33)); }},
        {"unreadable colour and size leave the look alone", "<font color='#zzz' size=abc>坏</font>", "坏",
         [](const MarkupDocument& d) {
             EXPECT_FALSE(d.styleAt(0).color);
             EXPECT_FALSE(d.styleAt(0).size);
             // When none of a tag's attributes can be read, it leaves no run at all, not an empty
             // one.
             EXPECT_TRUE(d.runs.empty());
         }},
        {"a closing tag with nothing open is dropped", "</font>孤立<b>粗", "孤立粗",
         [](const MarkupDocument& d) {
             // The stray closing tag takes no position, so indexes 0 and 1 are the plain
             // characters and 2 is the bold one.
             EXPECT_FALSE(d.styleAt(1).bold);
             EXPECT_TRUE(d.styleAt(2).bold);
         }},
        {"closing an outer tag closes those opened inside it", "<font size=12>外<b>内</font>后", "外内后",
         [](const MarkupDocument& d) {
             EXPECT_EQ(d.styleAt(1).size, 12);
             // The character inside both tags has both styles. The closing font tag then ends the
             // bold as well, although no closing b follows, so index 2 has neither.
             EXPECT_TRUE(d.styleAt(1).bold);
             EXPECT_FALSE(d.styleAt(2).bold);
             EXPECT_FALSE(d.styleAt(2).size);
         }},
        {"entities", "&lt;b&gt; &amp; &#20320;&#x597D; &bogus; &", "<b> & 你好 &bogus; &", nullptr},
        {"unknown tags keep their text", "<userid>留</userid>", "留", nullptr},
        {"an open quote ends with the tag", "<font size='15>引号</font>", "引号",
         [](const MarkupDocument& d) { EXPECT_EQ(d.styleAt(0).size, 15); }},
        {"ranges count UTF-16 units", "😀<b>x</b>", "😀x",
         [](const MarkupDocument& d) {
             // The emoji lies outside the basic plane and takes two units, 0 and 1, so the bold
             // letter is at index 2, not 1.
             EXPECT_FALSE(d.styleAt(1).bold);
             EXPECT_TRUE(d.styleAt(2).bold);
         }},
        {"an inline picture in the size of its font", "<font size=14>好<img src='face132'>看</font><img src=x/>",
         "好\uFFFC看\uFFFC",
         [](const MarkupDocument& d) {
             ASSERT_EQ(d.images.size(), 2u);
             // A picture takes one position in the text, held by U+FFFC, and its entry gives that
             // index and the name. The text reads character, picture, character, picture, so the
             // pictures are at 1 and 3.
             EXPECT_EQ(d.images[0], (MarkupImage{1, "face132"}));
             EXPECT_EQ(d.images[1], (MarkupImage{3, "x"}));
             EXPECT_EQ(d.styleAt(1).size, 14);
             EXPECT_EQ(d.styleAt(2).size, 14) << "an unclosed <img> opens nothing";
             // This picture comes after the font tag has closed, so it has no size to take over.
             EXPECT_FALSE(d.styleAt(3).size);
         }},
        {"a picture without a name is dropped", "a<img>b<img src=''>c", "abc",
         [](const MarkupDocument& d) { EXPECT_TRUE(d.images.empty()); }},
        {"empty", "", "", nullptr},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        MarkupDocument d = MarkupLabel::parse(c.markup);
        EXPECT_EQ(d.text, c.text);
        // A case with nullptr holds an empty std::function, and calling that would throw.
        if (c.check) c.check(d);
    }
}

TEST(MarkupParse, ColoursReadAsThePlatformReadsThem) {
    EXPECT_EQ(parseMarkupColor("#86A829"), Color::rgb(0x86, 0xa8, 0x29));
    // Quotes around the value belong to the accepted input; the reader drops them itself.
    EXPECT_EQ(parseMarkupColor("'#999999'"), Color::rgb(0x99, 0x99, 0x99));
    // In the three-digit form a digit stands for two, so f means ff.
    EXPECT_EQ(parseMarkupColor("#fff"), Color::white());
    EXPECT_EQ(parseMarkupColor("0x393939"), Color::rgb(0x39, 0x39, 0x39));
    EXPECT_EQ(parseMarkupColor("gray"), Color::gray());
    EXPECT_EQ(parseMarkupColor("White"), Color::white());
    // Input with no usable colour gives an empty result instead of a default such as black, so a
    // caller can leave the current colour alone.
    EXPECT_FALSE(parseMarkupColor("#"));
    EXPECT_FALSE(parseMarkupColor("bad"));
    EXPECT_FALSE(parseMarkupColor(""));
}

TEST(MarkupParse, EscapedTextShowsAsTyped) {
    // Each string would change the result if it were read as markup: a new size, a closed tag with
    // a new link, or entities. The last one shows that the ampersand must be escaped too, or
    // "&lt;already&gt;" would turn into "<already>".
    const std::vector<std::string> hostile = {"<font size=99>大</font>", "a & b", "'quoted' \"text\"",
                                              "</a><a href='evil'>", "&lt;already&gt;"};
    for (const std::string& text : hostile) {
        SCOPED_TRACE(text);
        MarkupDocument d =
            MarkupLabel::parse("<font size=13 color=gray>" + MarkupLabel::escape(text) + "</font>");
        EXPECT_EQ(d.text, text);
        // The size is still that of the surrounding font tag, so an inserted tag did not take
        // effect, and the empty link below shows the same for the inserted href.
        EXPECT_EQ(d.styleAt(0).size, 13);
        EXPECT_EQ(d.styleAt(0).link, "");
    }
}

class MarkupLabelTest : public testing::WindowTest, public MarkupLabelDelegate {
  protected:
    void markupLabelDidSelectLinkWithURL(MarkupLabel&, const std::string& url) override {
        links.push_back(url);
    }
    std::vector<std::string> links;
};

TEST_F(MarkupLabelTest, OptimumHeightGrowsWithTheLinesWithinTheWidth) {
    auto label = std::make_shared<MarkupLabel>(Rect(20, 89, 280, 21));
    label->setFont(Font::system(15));
    label->setText("<font size=14>一行</font>");
    const Size one = label->optimumSize();
    // The width is the label's own 280, not the width of the short text; the height is what
    // depends on the content.
    EXPECT_EQ(one.width, 280);
    EXPECT_GT(one.height, 14);
    label->setText("<font size=14>一行\n两行\n三行</font>");
    // Three lines should come to about three times one line. The factor 2.5 leaves room for line
    // spacing and still rules out two lines.
    EXPECT_GT(label->optimumSize().height, one.height * 2.5);
    // A long line wraps within the width.
    label->setText("<font size=14>" + std::string(60, 'x') + " " + std::string(60, 'y') + "</font>");
    EXPECT_GT(label->optimumSize().height, one.height * 1.5);
}

TEST_F(MarkupLabelTest, TappingALinkTellsTheDelegateAndOtherTextDoesNot) {
    auto label = std::make_shared<MarkupLabel>(Rect(20, 100, 275, 20));
    label->setDelegate(this);
    label->setText(
        "<font size=13 color='#808080'>已阅读并同意</font><a "
        "href='http://kovanto.test/serviceProtocol.html#PrivacyPolicy'>"
        "<font size=13 color='#000000'>Kovanto网络使用条款及隐私协议</font></a>");
    window->addSubview(label);
    Driver driver(window);
    // The label is found by its plain text, with the runs inside and outside the link joined.
    ASSERT_EQ(driver.findByText("已阅读并同意Kovanto网络使用条款及隐私协议"), label);

    // The six characters before the link take about 6 * 13 = 78 points, from x = 20 to about 98.
    // So x = 30 is before the link and x = 200 well inside it.
    ASSERT_TRUE(driver.tapAt(Point{30, 110}));  // on "已阅读"
    EXPECT_TRUE(links.empty());
    ASSERT_TRUE(driver.tapAt(Point{200, 110}));  // on the link
    EXPECT_EQ(links, (std::vector<std::string>{"http://kovanto.test/serviceProtocol.html#PrivacyPolicy"}));
    // The window still holds the label, so its pointer to the fixture is cleared before the test
    // ends.
    label->setDelegate(nullptr);
}

TEST_F(MarkupLabelTest, ACardDrawsItsRunsAndBadMarkupStillShowsText) {
    window->setBackgroundColor(Color::white());
    auto card = std::make_shared<MarkupLabel>(Rect(30, 40, 260, 220));
    card->setText(
        "<font size=13 color=black>请确认以下信息后继续\n</font><font size=18 "
        "color='#86a829'>我要申请\n</font>"
        "<font size=13 color=black>物品名称:" +
        MarkupLabel::escape("<旧书> & 杂志") +
        "\n</font><p align=center><b>居中粗体</b></p>\n<u color=red>红色下划线</u><br>"
        "<font size=12 color='#3333333'>坏颜色 <未闭合 <font size=");
    window->addSubview(card);
    // The height can be fitted once the text is set, because optimumSize() measures the text
    // within the current width.
    card->setFrame(Rect(30, 40, 260, card->optimumSize().height));
    Bitmap picture = renderView(*window);
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("markup_card.png")));
    // Something green is drawn on the second line (the 18-point title).
    bool green = false;
    // The bitmap has two pixels to a point, so this scans x from 30 to 150 and y from 60 to 90 in
    // points. The loops stop at the first match.
    for (int x = 60; x < 300 && !green; ++x) {
        for (int y = 2 * 60; y < 2 * 90 && !green; ++y) {
            Rgba8 c = picture.colorAt(x, y);
            // The title's colour is (134, 168, 41) and passes all three limits. White fails on red
            // and blue, while black and pure red fail on green.
            green = c.g > 120 && c.r < 170 && c.b < 90;
        }
    }
    EXPECT_TRUE(green);
}

}  // namespace
}  // namespace kv
