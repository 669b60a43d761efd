// Text views: the delegate's question catches the return key, changes are
// told to the delegate and posted per view, the content grows with the text,
// and read-only views take no typing.
#include <gtest/gtest.h>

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

class SendOnReturn : public TextViewDelegate {
  public:
    bool textViewShouldChangeTextInRange(TextView&, Range range, const std::string& text) override {
        asked.push_back(std::to_string(range.location) + "," + std::to_string(range.length) + ":" + text);
        if (text == "\n") {
            ++sends;
            return false;
        }
        return true;
    }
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
    EXPECT_EQ(delegate.asked, (std::vector<std::string>{"0,0:好", "1,0:m", "1,1:ma", "1,2:吗", "2,0:\n"}));
    EXPECT_EQ(delegate.changes, (std::vector<std::string>{"好", "好m", "好ma", "好吗"}));
    ASSERT_EQ(posted.posted.size(), 4u);
    EXPECT_EQ(posted.posted.back().object, text.get());

    // Without a delegate in the way, return is a line break.
    text->setDelegate(nullptr);
    ASSERT_TRUE(driving::pressReturn());
    EXPECT_EQ(text->text(), "好吗\n");
    text->setDelegate(&delegate);
}

TEST_F(TextViewTest, ContentGrowsWithTheTextAndScrollsToTheCaret) {
    const double oneLine = text->contentSize().height;
    EXPECT_EQ(text->sizeThatFits({300, 0}).height, oneLine);
    ASSERT_TRUE(text->becomeFirstResponder());
    text->setDelegate(nullptr);
    ASSERT_TRUE(driving::typeText("一\n二\n三\n四\n五"));
    const double fiveLines = text->contentSize().height;
    EXPECT_GT(fiveLines, oneLine * 3);
    EXPECT_EQ(text->sizeThatFits({300, 0}).height, fiveLines);
    // The caret stays in view as the text grows past the bottom.
    EXPECT_GT(text->contentOffset().y, 0);
    EXPECT_LE(text->caretRect().maxY(), text->contentOffset().y + text->bounds().height());
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("textview_scrolled.png")));
    text->setDelegate(&delegate);
}

TEST_F(TextViewTest, AReadOnlyViewTakesNoFocusAndStopsEditingWhenMadeSo) {
    ASSERT_TRUE(text->becomeFirstResponder());
    text->setEditable(false);
    EXPECT_FALSE(text->isFirstResponder());
    EXPECT_FALSE(Keyboard::shared()->isVisible());
    EXPECT_FALSE(text->becomeFirstResponder());
    text->setText("set by code");
    EXPECT_TRUE(delegate.changes.empty());
}

}  // namespace
}  // namespace kv
