// Text views: the delegate's question catches the return key, changes are
// told to the delegate and posted per view, the content grows with the text,
// read-only views take no typing, and a held span follows its text through
// the edits after it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "foundation/Text.h"
#include "ui/Renderer.h"
#include "ui/TextDriving.h"
#include "ui/TextView.h"

namespace kv {
namespace {

using testing::NotificationLog;

// Acts like a chat box: return counts as a send and is kept out of the text, while any other
// change is let in.
class SendOnReturn : public TextViewDelegate {
  public:
    bool textViewShouldChangeTextInRange(TextView&, Range range, const std::string& text) override {
        // Written as location, length and replacement, so "1,2:吗" means two units at 1 replaced.
        // Refused returns are listed too.
        asked.push_back(std::to_string(range.location) + "," + std::to_string(range.length) + ":" + text);
        // Matches only a replacement that is a line break and nothing else; a longer text
        // containing one would be let in.
        if (text == "\n") {
            ++sends;
            return false;
        }
        return true;
    }
    // Stores the whole text after each change, so the list shows every state in between.
    void textViewDidChange(TextView& view) override { changes.push_back(view.text()); }

    std::vector<std::string> asked;
    std::vector<std::string> changes;
    int sends = 0;
};

class TextViewTest : public testing::WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        text = std::make_shared<TextView>(Rect(10, 100, 300, 60));
        text->setFont(Font::system(15));
        text->setDelegate(&delegate);
        window->addSubview(text);
    }
    void TearDown() override {
        // The delegate is a plain member of the fixture, so the view is detached from it before
        // the base tears down.
        text->setDelegate(nullptr);
        WindowTest::TearDown();
    }

    SendOnReturn delegate;
    std::shared_ptr<TextView> text;
};

TEST_F(TextViewTest, TheDelegateCatchesReturnAndHearsEveryChange) {
    NotificationLog posted({kTextViewTextDidChangeNotification});
    ASSERT_TRUE(text->becomeFirstResponder());
    ASSERT_TRUE(driving::typeText("好"));
    ASSERT_TRUE(driving::typeComposed("ma", "吗"));
    ASSERT_TRUE(driving::pressReturn());
    EXPECT_EQ(delegate.sends, 1);
    EXPECT_EQ(text->text(), "好吗");
    // Five questions but only four changes below: the refused return is asked about and then
    // leaves no trace in the text.
    EXPECT_EQ(delegate.asked, (std::vector<std::string>{"0,0:好", "1,0:m", "1,1:ma", "1,2:吗", "2,0:\n"}));
    EXPECT_EQ(delegate.changes, (std::vector<std::string>{"好", "好m", "好ma", "好吗"}));
    // One post for each accepted change, composition steps included.
    ASSERT_EQ(posted.posted.size(), 4u);
    EXPECT_EQ(posted.posted.back().object, text.get());

    // Without a delegate in the way, return is a line break.
    text->setDelegate(nullptr);
    ASSERT_TRUE(driving::pressReturn());
    EXPECT_EQ(text->text(), "好吗\n");
    text->setDelegate(&delegate);
}

TEST_F(TextViewTest, ContentGrowsWithTheTextAndScrollsToTheCaret) {
    // Taken while the view is empty, so an empty text already counts as one line.
    const double oneLine = text->contentSize().height;
    // 300 is the view's own width, so both calculations wrap the text at the same place.
    EXPECT_EQ(text->sizeThatFits({300, 0}).height, oneLine);
    ASSERT_TRUE(text->becomeFirstResponder());
    // The fixture's delegate refuses line breaks, which would keep all of this text on one line.
    text->setDelegate(nullptr);
    ASSERT_TRUE(driving::typeText("一\n二\n三\n四\n五"));
    const double fiveLines = text->contentSize().height;
    // A loose bound: the height would be exactly five times as large only if it held nothing but
    // lines.
    EXPECT_GT(fiveLines, oneLine * 3);
    EXPECT_EQ(text->sizeThatFits({300, 0}).height, fiveLines);
    // The caret stays in view as the text grows past the bottom.
    EXPECT_GT(text->contentOffset().y, 0);
    // The caret is given in content coordinates, so the visible bottom is the scroll offset plus
    // the view's height.
    EXPECT_LE(text->caretRect().maxY(), text->contentOffset().y + text->bounds().height());
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("textview_scrolled.png")));
    text->setDelegate(&delegate);
}

TEST_F(TextViewTest, AReadOnlyViewTakesNoFocusAndStopsEditingWhenMadeSo) {
    ASSERT_TRUE(text->becomeFirstResponder());
    // Called while the view is being edited, so it must give up the focus and put the keyboard
    // away at once.
    text->setEditable(false);
    EXPECT_FALSE(text->isFirstResponder());
    EXPECT_FALSE(Keyboard::shared()->isVisible());
    EXPECT_FALSE(text->becomeFirstResponder());
    // Code may still set the text of a read-only view, but the delegate hears nothing of it.
    text->setText("set by code");
    EXPECT_TRUE(delegate.changes.empty());
}

// Each row: edits after "hao" was held whole, then where the span stands
// (nothing once an edit touched its text) and what removing it leaves.
struct SpanRow {
    const char* name;
    std::function<void(TextView&)> edit;
    std::optional<Range> span;
    // For rows that lost the span nothing is removed, so this is the whole text after the edit.
    const char* left;
};

// A held span moves with edits outside it and is dropped for good by an edit that touches it. With
// "x" typed before "hao", the span goes from (0,3) to (1,3), and removing it leaves "x". A
// nine-unit "[face101]" set in front moves it to 9.
TEST_F(TextViewTest, AHeldSpanFollowsItsTextAndIsLetGoOnceTouched) {
    const std::vector<SpanRow> rows = {
        {"nothing typed", [](TextView&) {}, Range{0, 3}, ""},
        {"typed after it", [](TextView&) { ASSERT_TRUE(driving::typeText("cd")); }, Range{0, 3}, "cd"},
        {"typed before it",
         [](TextView& v) {
             v.setSelectedRange({0, 0});
             ASSERT_TRUE(driving::typeText("x"));
         },
         Range{1, 3}, "x"},
        {"the same letter typed before it",
         [](TextView& v) {
             // The result "hhao" looks the same whether the new letter went in at 0 or at 1,
             // inside the span. The caret's place decides, and the span must move to 1.
             v.setSelectedRange({0, 0});
             ASSERT_TRUE(driving::typeText("h"));
         },
         Range{1, 3}, "h"},
        {"typed inside it",
         [](TextView& v) {
             v.setSelectedRange({2, 0});
             ASSERT_TRUE(driving::typeText("x"));
         },
         std::nullopt, "haxo"},
        {"its last letter deleted", [](TextView&) { ASSERT_TRUE(driving::pressBackspace()); }, std::nullopt, "ha"},
        {"deleted and typed again the same way",
         [](TextView&) {
             // The text begins with "hao" again afterwards, yet the span must not come back: it
             // belongs to the letters that were held, not to their spelling.
             ASSERT_TRUE(driving::pressBackspace(3));
             ASSERT_TRUE(driving::typeText("haox"));
         },
         std::nullopt, "haox"},
        {"a face appended by code", [](TextView& v) { v.setText(v.text() + "[face101]"); }, Range{0, 3}, "[face101]"},
        {"a face before it by code", [](TextView& v) { v.setText("[face101]" + v.text()); }, Range{9, 3}, "[face101]"},
        {"Chinese composed after it", [](TextView&) { ASSERT_TRUE(driving::typeComposed("ni", "你")); }, Range{0, 3}, "你"},
        {"emptied by code", [](TextView& v) { v.setText(""); }, std::nullopt, ""},
        {"set anew by code", [](TextView& v) { v.setText("好的"); }, std::nullopt, "好的"},
    };
    for (const SpanRow& row : rows) {
        SCOPED_TRACE(row.name);
        text->setText("hao");
        ASSERT_TRUE(text->becomeFirstResponder());
        // Held after focusing, with the caret at the end of the text, which is where rows that do
        // not move it type and delete.
        text->holdSpan({0, 3});
        row.edit(*text);
        // An ASSERT that fails inside the row's edit leaves only that function, so the test has to
        // stop here by itself.
        if (HasFatalFailure()) return;
        EXPECT_EQ(text->heldSpan(), row.span);
        if (auto span = text->heldSpan()) text->removeTextFromCode(*span);
        EXPECT_EQ(text->text(), row.left);
        // Holds for every row: the span was either dropped by the edit or used up by the removal.
        EXPECT_FALSE(text->heldSpan());
        text->resignFirstResponder();
    }
}

// Removing a span from code keeps the composition after it going: its letters
// stay marked, the candidates stay, and the next commit replaces them.
TEST_F(TextViewTest, RemovingASpanKeepsTheCompositionAfterIt) {
    text->setText("hao");
    ASSERT_TRUE(text->becomeFirstResponder());
    text->holdSpan({0, 3});
    // The marked letters take 3 to 5, directly after the span.
    ASSERT_TRUE(driving::typeMarked("ni"));
    ASSERT_EQ(text->text(), "haoni");
    // Fatal, because the span is dereferenced on the next line.
    ASSERT_EQ(text->heldSpan(), (Range{0, 3}));
    text->removeTextFromCode(*text->heldSpan());
    EXPECT_EQ(text->text(), "ni");
    EXPECT_EQ(text->markedText(), "ni");
    // The caret stood at 5 and moves back by the three removed units, so it stays behind the
    // marked letters.
    EXPECT_EQ(text->selectedRange(), (Range{2, 0}));
    // Had the marking been lost, this would add to the letters and give "ni你".
    ASSERT_TRUE(driving::typeText("你"));
    EXPECT_EQ(text->text(), "你");
    EXPECT_FALSE(text->markedTextRange());
}

}  // namespace
}  // namespace kv
