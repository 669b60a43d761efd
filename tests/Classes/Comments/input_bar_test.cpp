// The input bar: its two forms' controls, the send title that lags one
// keystroke, growing upward, and the editing-state block.
#include <gtest/gtest.h>

#include "Comments/QSMessageInputView.h"
#include "comments_support.h"
#include "ui/Button.h"
#include "ui/TextDriving.h"

namespace kv {
namespace {

// Keeps each height the bar reports, in order, so a test can compare the latest one with the bar's
// real height.
class Heights : public QSMessageInputViewDelegate {
  public:
    void viewheightChanged(double height) override { heights.push_back(height); }
    std::vector<double> heights;
};

class InputBarTest : public comments_test::ScreenFixture {
  protected:
    // Builds either form at the same place and settles the driver, so frames can be read straight
    // away. The bar is given a plain pointer to the fixture's recorder.
    std::shared_ptr<QSMessageInputView> show(bool emotionOnly) {
        auto bar = emotionOnly ? QSMessageInputView::initWithFrame({0, 400, 320, 44}, &heights, true)
                               : QSMessageInputView::initWithFrame({0, 400, 320, 44}, &heights);
        home->view()->addSubview(bar);
        driver->settle();
        return bar;
    }
    // Destroyed before the base fixture's window and home view, which may still hold a bar. That
    // is why the tests set the bar's delegate to null before they end.
    Heights heights;
};

TEST_F(InputBarTest, TheTwoFormsPlaceTheirControls) {
    auto full = show(false);
    EXPECT_DOUBLE_EQ(full->showUtilitysbutton->frame().origin.x, 10);
    EXPECT_DOUBLE_EQ(full->emotionbutton->frame().origin.x, 50);
    EXPECT_DOUBLE_EQ(full->textView->frame().origin.x, 89);
    // The field's right edge is at 266, one point short of the send button at 267.
    EXPECT_DOUBLE_EQ(full->textView->frame().origin.x + full->textView->frame().size.width, 266);
    EXPECT_DOUBLE_EQ(full->sendButton->frame().origin.x, 267);
    EXPECT_EQ(full->sendButton->currentTitle(), "发送");
    auto compact = show(true);
    EXPECT_EQ(compact->showUtilitysbutton, nullptr);
    EXPECT_DOUBLE_EQ(compact->emotionbutton->frame().origin.x, 10);
    EXPECT_DOUBLE_EQ(compact->textView->frame().origin.x, 52);
    // Without the photo button the emoticon button moves to 10 and the field starts at 52 instead
    // of 89, so the field is 215 wide rather than 177.
    EXPECT_DOUBLE_EQ(compact->textView->frame().origin.x + compact->textView->frame().size.width, 267);
    full->delegate = nullptr;
    compact->delegate = nullptr;
}

TEST_F(InputBarTest, SendTitleLagsOneKeystrokeAndBlockHearsEditing) {
    auto bar = show(false);
    std::vector<bool> editing;
    // The block receives false when editing begins and true when it ends. One session must give
    // exactly that pair, however many keys are pressed.
    bar->dissMissKeyBoard = [&](bool ended) { editing.push_back(ended); };
    auto input = bar->textView->internalTextView();
    // The colour follows the text as it was before the keystroke: after "a" it is still idle, and
    // "b" turns it active.
    ASSERT_TRUE(test::writeInto(*driver, *input, "a"));
    EXPECT_EQ(bar->sendButton->currentTitleColor(), QSMessageInputView::kSendTitleIdle);
    ASSERT_TRUE(test::tapKeys(*driver, "b"));
    EXPECT_EQ(bar->sendButton->currentTitleColor(), QSMessageInputView::kSendTitleActive);
    // Two backspaces empty the field, yet the title stays active because the last one still saw
    // "a". Ending the editing is what resets it.
    ASSERT_TRUE(driving::pressBackspace(2).ok());
    EXPECT_EQ(bar->sendButton->currentTitleColor(), QSMessageInputView::kSendTitleActive);
    home->view()->endEditing(true);
    driver->settle();
    EXPECT_EQ(bar->sendButton->currentTitleColor(), QSMessageInputView::kSendTitleIdle);
    EXPECT_EQ(editing, (std::vector<bool>{false, true}));
    bar->delegate = nullptr;
}

TEST_F(InputBarTest, GrowsUpwardKeepingItsBottom) {
    auto bar = show(false);
    // Taken before typing, since growth must move the top edge up and leave this edge where it
    // was.
    const double bottom = bar->bottom();
    auto input = bar->textView->internalTextView();
    ASSERT_TRUE(driving::typeInto(*driver, *input, "第一行").ok());
    ASSERT_TRUE(driving::pressReturn().ok());
    ASSERT_TRUE(driving::typeText("第二行").ok());
    driver->settle();
    EXPECT_EQ(bar->textView->text(), "第一行\n第二行");  // return breaks the line, it does not send
    ASSERT_FALSE(heights.heights.empty());
    EXPECT_DOUBLE_EQ(bar->bottom(), bottom);
    // The delegate hears the height without the bar's margins, and the bar is 10 points taller: a
    // report of 50 would mean a bar of 60.
    EXPECT_DOUBLE_EQ(bar->height(), heights.heights.back() + 10);
    EXPECT_GT(bar->height(), 44);
    bar->delegate = nullptr;
}

}  // namespace
}  // namespace kv
