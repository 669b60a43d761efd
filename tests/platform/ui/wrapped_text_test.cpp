// A long run with no place to break (letters, digits, both with Chinese)
// wraps inside itself, and what the lines draw is the text's own characters:
// a label, a comment bar's growing field, a text view and a markup label
// each draw exactly what the same text draws broken by hand at the same
// places, with no hyphen or other mark added where a line was broken.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "ui/GrowingTextView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/Renderer.h"
#include "ui/TextInputPlacement.h"
#include "ui/TextPlacement.h"
#include "ui/TextView.h"

namespace kv {
namespace {

const char* const kRuns[] = {
    "asdfqweruiopzxcvhjklqawsQqZz12000",
    "13800000000138000000001380000000013800000000",
    "送给需要的人asdfqweruiopzxcvhjklqaws谢谢Zz12000abcdefghijkl",
};

bool sameBitmaps(const Bitmap& a, const Bitmap& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::equal(a.pixels(), a.pixels() + static_cast<std::size_t>(a.width()) * a.height(), b.pixels());
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += (out.empty() ? "" : "\n") + line;
    return out;
}

// A view that shows a text: how to set it, and the lines it draws it in.
struct Shower {
    const char* name;
    std::function<std::shared_ptr<View>()> make;
    std::function<void(View&, const std::string&)> setText;
    std::function<std::vector<std::string>(View&)> lines;
};

std::vector<std::string> linesOfTextView(const TextView& view) {
    const TextViewText shown = shownTextOf(view);
    return placeDrawnText(shown.text, shown.style, shown.rect).lineTexts;
}

std::vector<std::string> linesOfLabel(Label& label) {
    return placeDrawnText(label.attributedText(), label.effectiveStyle(label.bounds().width()), label.bounds(),
                          TextVerticalAlignment::Center)
        .lineTexts;
}

std::vector<Shower> showers() {
    return {
        {"label",
         [] {
             auto label = std::make_shared<Label>(Rect(0, 0, 150, 120));
             label->setFont(Font::system(16));
             label->setNumberOfLines(0);
             return label;
         },
         [](View& v, const std::string& t) { static_cast<Label&>(v).setText(t); },
         [](View& v) { return linesOfLabel(static_cast<Label&>(v)); }},
        {"growing field",
         [] {
             auto field = std::make_shared<GrowingTextView>(Rect(0, 0, 160, 36));
             field->setMaxNumberOfLines(6);
             field->setFont(Font::system(15));
             return field;
         },
         [](View& v, const std::string& t) { static_cast<GrowingTextView&>(v).setText(t); },
         [](View& v) { return linesOfTextView(*static_cast<GrowingTextView&>(v).internalTextView()); }},
        {"text view",
         [] {
             auto view = std::make_shared<TextView>(Rect(0, 0, 170, 160));
             view->setFont(Font::system(15));
             return view;
         },
         [](View& v, const std::string& t) { static_cast<TextView&>(v).setText(t); },
         [](View& v) { return linesOfTextView(static_cast<TextView&>(v)); }},
    };
}

class WrappedText : public testing::UiTest {};

TEST_F(WrappedText, LinesBrokenInsideARunDrawOnlyTheTextsCharacters) {
    for (const Shower& shower : showers()) {
        for (const char* run : kRuns) {
            SCOPED_TRACE(std::string(shower.name) + ": " + run);
            auto view = shower.make();
            view->setBackgroundColor(Color::white());
            shower.setText(*view, run);
            view->layoutIfNeeded();
            const std::vector<std::string> lines = shower.lines(*view);
            ASSERT_GT(lines.size(), 1u) << "the run does not wrap here";
            std::string all;
            for (const std::string& line : lines) all += line;
            EXPECT_EQ(all, run);
            const Bitmap wrapped = renderView(*view);
            // The same characters, broken by hand where the wrap broke them.
            shower.setText(*view, joined(lines));
            view->layoutIfNeeded();
            EXPECT_EQ(shower.lines(*view), lines);
            EXPECT_TRUE(sameBitmaps(wrapped, renderView(*view))) << "a wrapped line draws more than its characters";
        }
    }
}

// The markup label lays its text out on its own: broken where a plain label
// of its font and width breaks, it draws the same as when it wraps.
TEST_F(WrappedText, AMarkupLabelsWrappedRunDrawsOnlyItsCharacters) {
    for (const char* run : kRuns) {
        SCOPED_TRACE(run);
        Label plain(Rect(0, 0, 150, 200));
        plain.setFont(Font::system(16));
        plain.setNumberOfLines(0);
        plain.setText(run);
        const std::vector<std::string> lines = linesOfLabel(plain);
        ASSERT_GT(lines.size(), 1u);
        MarkupLabel markup(Rect(0, 0, 150, 200));
        markup.setBackgroundColor(Color::white());
        markup.setFont(Font::system(16));
        markup.setText(MarkupLabel::escape(run));
        const Bitmap wrapped = renderView(markup);
        markup.setText(MarkupLabel::escape(joined(lines)));
        EXPECT_TRUE(sameBitmaps(wrapped, renderView(markup))) << "a wrapped line draws more than its characters";
    }
}

}  // namespace
}  // namespace kv
