// Fonts and text measurement (pure, no drawing) and the label built on it.
#include <gtest/gtest.h>

#include <pango/pango.h>

#include <cmath>

#include "UiTestSupport.h"
#include "ui/Label.h"
#include "ui/TextLayout.h"
#include "ui/TextMeasurements.h"

namespace kv {
namespace {

using testing::UiTest;

const Font kAppFont = Font::named("FZLTXHJW--GB1-0", 17);
constexpr Size kFree{kTextUnbounded, kTextUnbounded};

double lineOf(const Font& f) {
    return f.lineHeight();
}

TEST(FontTest, EveryNameResolvesWithSaneMetrics) {
    for (const Font& f : {kAppFont, Font::named("HelveticaNeue", 17), Font::system(17), Font::boldSystem(17),
                          Font::named("NoSuchFont", 17)}) {
        SCOPED_TRACE(f.fontName());
        EXPECT_GT(f.lineHeight(), 17);
        EXPECT_LT(f.lineHeight(), 17 * 1.6);
        EXPECT_GT(f.ascender(), 0);
        EXPECT_LT(f.descender(), 0);
        EXPECT_GT(measureText("中文", f).width, 0);
    }
    EXPECT_TRUE(Font::named("HelveticaNeue-Bold", 12).isBold());
    EXPECT_FALSE(kAppFont.isBold());
    EXPECT_NEAR(kAppFont.withSize(34).lineHeight(), 2 * kAppFont.lineHeight(), 0.5);
}

TEST(FontTest, DigitsAndBlanksComeFromTheTextFontNotTheEmojiFont) {
    // The emoji font has digit and blank glyphs of emoji width; text must not use them.
    const Font f = Font::system(12);
    EXPECT_LE(measureText(" ", f).width, 6);
    EXPECT_LE(measureText("0123456789", f).width, 10 * 8);
}

// A web page may ask for any font size: the fonts made stay a bounded set, and
// a font made again after it went answers as it did.
TEST(FontTest, ManySizesKeepABoundedSetOfFontsThatAnswerTheSameAgain) {
    const Font first = Font::system(13.5);
    const double ascender = first.ascender(), descender = first.descender(), line = first.lineHeight();
    const Size text = measureText("中文 text", first);
    PangoFontDescription* const held = pango_font_description_copy(first.pangoDescription());
    for (int i = 0; i < 3 * static_cast<int>(kFontCacheLimit); ++i) {
        const Font other = i % 2 ? Font::boldSystem(20 + i) : Font::system(20 + i);
        EXPECT_GT(other.lineHeight(), 0);
        EXPECT_GT(measureText("字", other).width, 0);
    }
    EXPECT_LE(fontsKept(), kFontCacheLimit);
    forgetTextMeasurements();
    EXPECT_EQ(first.ascender(), ascender);
    EXPECT_EQ(first.descender(), descender);
    EXPECT_EQ(first.lineHeight(), line);
    EXPECT_EQ(measureText("中文 text", first), text);
    EXPECT_TRUE(pango_font_description_equal(held, first.pangoDescription()));
    pango_font_description_free(held);
}

// A page's style may ask for any size: past what the font engine can make,
// the text is made at the largest size (not drawn at all, the failed font
// left behind, as before), and no size of no number reaches the engine.
TEST(FontTest, SizesBeyondTheEngineAreMadeAtTheLargest) {
    const Font largest = Font::system(1000);
    const Font none = Font::system(0);
    const struct {
        double asked;
        const Font& madeAs;
    } cases[] = {
        {100000, largest},
        {1e12, largest},
        {INFINITY, largest},
        {-12, none},
        {NAN, none},
    };
    ASSERT_GT(largest.lineHeight(), 1000);
    ASSERT_GT(measureText("中文", largest).width, 1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        for (const Font& f : {Font::system(c.asked), Font::boldSystem(c.asked)}) {
            const Font same = f.isBold() ? Font::boldSystem(c.madeAs.pointSize()) : c.madeAs;
            EXPECT_EQ(f.lineHeight(), same.lineHeight());
            EXPECT_EQ(f.ascender(), same.ascender());
            EXPECT_EQ(measureText("中文 text", f), measureText("中文 text", same));
            EXPECT_TRUE(pango_font_description_equal(f.pangoDescription(), same.pangoDescription()));
        }
    }
}

TEST(TextMeasureTest, SizesAreWholePointsAndLinesStack) {
    Size one = measureText("Hello", kAppFont);
    EXPECT_EQ(one.width, std::ceil(one.width));
    EXPECT_EQ(one.height, std::ceil(lineOf(kAppFont)));
    Size three = measureText("a\nb\nc", kAppFont);
    EXPECT_EQ(three.height, std::ceil(3 * lineOf(kAppFont)));
    EXPECT_EQ(measureText("", kAppFont), (Size{0, 0}));
}

TEST(TextMeasureTest, CJKCharactersAreOneEmWideAndWrapAnywhere) {
    Size line = measureText("中文字符测试", kAppFont);
    EXPECT_NEAR(line.width, 6 * 17, 2);
    // Room for three and a half characters: two lines of three, even in word mode.
    Size wrapped = measureText("中文字符测试", kAppFont, Size{3.5 * 17, kTextUnbounded});
    EXPECT_NEAR(wrapped.width, 3 * 17, 2);
    EXPECT_EQ(wrapped.height, std::ceil(2 * lineOf(kAppFont)));
}

TEST(TextMeasureTest, WordAndCharacterWrapping) {
    const double width = measureText("aaaa bb", kAppFont).width + 2;
    Size byWord = measureText("aaaa bbbb", kAppFont, Size{width, kTextUnbounded}, LineBreakMode::WordWrap);
    Size byChar = measureText("aaaa bbbb", kAppFont, Size{width, kTextUnbounded}, LineBreakMode::CharWrap);
    // The whole word moves down (the blank at the break takes no room).
    EXPECT_EQ(byWord.width,
              std::max(measureText("aaaa", kAppFont).width, measureText("bbbb", kAppFont).width));
    EXPECT_GT(byChar.width, byWord.width);  // the word is split
    EXPECT_LE(byChar.width, width);
    // A word longer than the width is split in word mode too.
    Size longWord = measureText("abcdefghijklmnop", kAppFont, Size{40, kTextUnbounded});
    EXPECT_LE(longWord.width, 40);
    EXPECT_GT(longWord.height, std::ceil(lineOf(kAppFont)));
}

TEST(TextMeasureTest, LineLimitAndHeightLimitKeepWholeLines) {
    const double line = lineOf(kAppFont);
    struct Case {
        const char* name;
        Size constraint;
        int lines;
        double expectedHeight;
    };
    const Case cases[] = {
        {"no limit", kFree, 0, std::ceil(4 * line)},
        {"two lines", kFree, 2, std::ceil(2 * line)},
        {"height for 2.5 lines", Size{kTextUnbounded, 2.5 * line}, 0, std::ceil(2 * line)},
        {"height below one line keeps one", Size{kTextUnbounded, 5}, 0, std::ceil(line)},
        {"both: the smaller wins", Size{kTextUnbounded, 3.2 * line}, 2, std::ceil(2 * line)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(measureText("1\n2\n3\n4", kAppFont, c.constraint, LineBreakMode::WordWrap, c.lines).height,
                  c.expectedHeight);
    }
}

TEST(TextMeasureTest, TruncationFitsTheWidthAndSaysSo) {
    TextStyle style;
    style.font = kAppFont;
    style.lineBreak = LineBreakMode::TruncateTail;
    style.numberOfLines = 1;
    TextFrame frame =
        layoutText(AttributedText("这是一段很长很长的文字，放不下"), style, Size{100, kTextUnbounded});
    EXPECT_LE(frame.size.width, 100);
    EXPECT_EQ(frame.lineCount, 1);
    EXPECT_TRUE(frame.truncated);
    TextFrame fits = layoutText(AttributedText("短"), style, Size{100, kTextUnbounded});
    EXPECT_FALSE(fits.truncated);
    // The end of a text: right after its last character.
    EXPECT_NEAR(fits.lastLine.maxX(), measureText("短", kAppFont).width, 1);
}

TEST(TextMeasureTest, AttributedFontsChangeTheSize) {
    AttributedText plain("价格100元");
    AttributedText big = plain;
    big.addFont(Range{2, 3}, kAppFont.withSize(30));  // the digits, by UTF-16 range
    TextStyle style;
    style.font = kAppFont;
    TextFrame a = layoutText(plain, style);
    TextFrame b = layoutText(big, style);
    EXPECT_GT(b.size.width, a.size.width);
    EXPECT_GT(b.size.height, a.size.height);
    // Ranges past the end and invalid bytes are tolerated.
    AttributedText odd("ab\xff");
    odd.addColor(Range{1, 50}, Color::red());
    EXPECT_GT(layoutText(odd, style).size.width, 0);
}

TEST(TextMeasureTest, EmojiHaveGlyphs) {
    EXPECT_GT(measureText("😀", kAppFont).width, 10);
}

class LabelTest : public UiTest {};

TEST_F(LabelTest, SizeThatFitsIsOneLineUnlessMoreAreAllowed) {
    auto label = std::make_shared<Label>(Rect(0, 0, 50, 20));
    label->setFont(kAppFont);
    label->setText("一二三四五六七八");
    Size single = label->sizeThatFits(Size{50, 20});
    EXPECT_NEAR(single.width, 8 * 17, 2);  // one line, wider than asked
    label->setNumberOfLines(0);
    Size multi = label->sizeThatFits(Size{50, 20});
    EXPECT_LE(multi.width, 50);
    EXPECT_EQ(multi.height, std::ceil(4 * lineOf(kAppFont)));  // two characters fit in 50 points
}

TEST_F(LabelTest, SizeToFitThenTextRect) {
    auto label = std::make_shared<Label>();
    label->setFont(kAppFont);
    label->setText("暂无数据");
    label->sizeToFit();
    EXPECT_EQ(label->frame().size, measureText("暂无数据", kAppFont));
    EXPECT_EQ(label->textRectForBounds(label->bounds(), 1).size, label->frame().size);
    label->setText("");
    label->sizeToFit();
    EXPECT_EQ(label->frame().size, (Size{0, 0}));
}

TEST_F(LabelTest, ShrinksToFitDownToTheMinimumScale) {
    auto label = std::make_shared<Label>(Rect(0, 0, 60, 20));
    label->setFont(Font::system(16));
    label->setText("一二三四五六");                             // about 96 points at 16
    EXPECT_EQ(label->effectiveStyle(60).font.pointSize(), 16);  // not asked to shrink
    label->setAdjustsFontSizeToFitWidth(true);
    EXPECT_EQ(label->effectiveStyle(60).font.pointSize(), 16);  // a factor of 0 keeps the size
    label->setMinimumScaleFactor(0.5);
    double shrunk = label->effectiveStyle(60).font.pointSize();
    EXPECT_LT(shrunk, 16);
    EXPECT_GE(shrunk, 8);
    TextStyle probe = label->effectiveStyle(60);
    probe.numberOfLines = 1;
    EXPECT_LE(layoutText(AttributedText(label->text()), probe).size.width, 60);
    label->setMinimumScaleFactor(0.9);
    EXPECT_DOUBLE_EQ(label->effectiveStyle(60).font.pointSize(), 16 * 0.9);
}

TEST_F(LabelTest, HighlightedColourAndAttributedTextReplaceEachOther) {
    auto label = std::make_shared<Label>();
    label->setTextColor(Color::black());
    label->setHighlightedTextColor(Color::white());
    EXPECT_EQ(label->effectiveStyle(100).color, Color::black());
    label->setHighlighted(true);
    EXPECT_EQ(label->effectiveStyle(100).color, Color::white());

    AttributedText text("共有3条");
    text.addColor(Range{2, 1}, Color::red());
    label->setAttributedText(text);
    EXPECT_EQ(label->text(), "共有3条");
    label->setText("新");
    EXPECT_TRUE(label->attributedText().runs.empty());
}

}  // namespace
}  // namespace kv
