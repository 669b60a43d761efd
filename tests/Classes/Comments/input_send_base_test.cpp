// The send-message base: its bar, the send contract of an ordinary screen and
// of a talk view, the keyboard observations while visible, and the emoticon key.
#include <gtest/gtest.h>

#include "Comments/EmotionsViewController.h"
#include "Comments/SendMessageBaseViewController.h"
#include "comments_support.h"
#include "ui/Button.h"
#include "ui/EmoticonKeyboard.h"
#include "ui/Keyboard.h"

namespace kv {
namespace {

// Shows the bar once the base has loaded its view, so its frame and buttons can be checked as a
// member sees them. The base's viewDidLoad runs first, so the call here has the last word on
// whether the bar is hidden.
class Plain : public SendMessageBaseViewController {
  public:
    void viewDidLoad() override {
        SendMessageBaseViewController::viewDidLoad();
        setHiddenSendMessageView(false);
    }
};

// A screen that offers no emoticon key: it returns null where the base would give a button, and
// the bar has to lay itself out without one.
class NoKey : public Plain {
  public:
    std::shared_ptr<Button> emotionBtn() override { return nullptr; }
};

class SendBaseTest : public comments_test::ScreenFixture {
  protected:
    // The talk flag is set before the push, so it already holds for whatever the base reads while
    // the view loads.
    std::shared_ptr<Plain> open(bool talk = false) {
        auto screen = std::make_shared<Plain>();
        screen->isTalkView = talk;
        push(screen);
        return screen;
    }
};

TEST_F(SendBaseTest, SendContractOfOrdinaryScreensAndTalkViews) {
    struct Case {
        bool talk;
        const char* text;
        bool answer;
        bool editable;
        bool sendEnabled;
    };
    // Blank text is refused and leaves the bar as it was. An ordinary screen answers true and
    // locks both the text and the button until the post ends or fails. A talk view answers false
    // even for good text, so false alone does not mean that nothing was accepted.
    const Case cases[] = {
        {false, "  \n ", false, true, true},
        {false, "好看", true, false, false},
        {true, "好看", false, true, false},  // chat sends by itself and keeps typing
    };
    for (const auto& c : cases) {
        // Each case gets a screen of its own, because an accepted send leaves the bar locked; the
        // pop at the end takes it away before the next one.
        auto screen = open(c.talk);
        screen->messageTextView()->setText(c.text);
        EXPECT_EQ(screen->sendMessageBtnDidTapped(), c.answer) << c.text;
        EXPECT_EQ(screen->messageTextView()->isEditable(), c.editable);
        EXPECT_EQ(screen->sendMessageBtn()->isEnabled(), c.sendEnabled);
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

TEST_F(SendBaseTest, EndAndFailPutTheBarBack) {
    auto screen = open();
    auto bar = screen->sendMessageView();
    const double viewHeight = screen->view()->bounds().size.height;
    EXPECT_DOUBLE_EQ(bar->frame().origin.y, viewHeight - 48);
    // Six lines, so that the height of 48 expected later is checked after a text longer than one
    // line.
    screen->messageTextView()->setText("一\n二\n三\n四\n五\n六");
    driver->settle();
    ASSERT_TRUE(screen->sendMessageBtnDidTapped());
    screen->sendTextFail();
    EXPECT_EQ(screen->messageTextView()->text(), "一\n二\n三\n四\n五\n六");
    EXPECT_TRUE(screen->messageTextView()->isEditable());
    EXPECT_DOUBLE_EQ(bar->frame().size.height, 48);
    // A second send can be accepted only because the failure kept the text: an empty bar would be
    // refused like the blank text above.
    ASSERT_TRUE(screen->sendMessageBtnDidTapped());
    // Success differs from failure in the text alone: it is cleared here and kept there, while
    // both unlock the bar and bring it back to 48.
    screen->sendTextEnd();
    EXPECT_EQ(screen->messageTextView()->text(), "");
    EXPECT_DOUBLE_EQ(bar->frame().size.height, 48);
    EXPECT_DOUBLE_EQ(bar->frame().origin.y, viewHeight - 48);
    EXPECT_DOUBLE_EQ(screen->messageTextView()->frame().size.height, 30);
    EXPECT_TRUE(screen->sendMessageBtn()->isEnabled());
}

TEST_F(SendBaseTest, ObservesTheKeyboardOnceWhileVisible) {
    auto& center = NotificationCenter::defaultCenter();
    // The center is shared, so the count is taken before the screen opens and the checks compare
    // with it instead of with a fixed number.
    const auto before = center.observerCount(kKeyboardWillShowNotification);
    auto screen = open();
    // Three rounds of covering and uncovering: an observation left behind or added twice would
    // make the count climb from round to round.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(screen->keyboardObservationCount(), 3u);
        EXPECT_EQ(center.observerCount(kKeyboardWillShowNotification), before + 1);
        auto other = std::make_shared<ViewController>();
        push(other);
        EXPECT_EQ(screen->keyboardObservationCount(), 0u);
        EXPECT_EQ(center.observerCount(kKeyboardWillShowNotification), before);
        navigation->popViewControllerAnimated(false);
        driver->settle();
    }
    // The bar rides on the keyboard and comes back down.
    screen->messageTextView()->becomeFirstResponder();
    driver->settle();
    const double viewHeight = screen->view()->bounds().size.height;
    EXPECT_DOUBLE_EQ(screen->sendMessageView()->frame().origin.y, viewHeight - 48 - Keyboard::kHeight);
    screen->fullScreenBtnDidTapped();
    driver->settle();
    EXPECT_DOUBLE_EQ(screen->sendMessageView()->frame().origin.y, viewHeight - 48);
}

TEST_F(SendBaseTest, EmoticonKeySwapsKeyboardsAndIsOptional) {
    auto screen = open();
    auto key = screen->emotionBtn();
    ASSERT_NE(key, nullptr);
    auto& input = *screen->messageTextView()->internalTextView();
    screen->messageTextView()->becomeFirstResponder();
    driver->settle();
    // The first tap attaches the emoticon keyboard to the input, the second detaches it, and the
    // third attaches it again for the switch below.
    ASSERT_TRUE(driver->tap(*key).ok());
    EXPECT_TRUE(key->isSelected());
    EXPECT_NE(EmoticonKeyboard::emoticonsKeyboardOf(input), nullptr);
    ASSERT_TRUE(driver->tap(*key).ok());
    EXPECT_EQ(EmoticonKeyboard::emoticonsKeyboardOf(input), nullptr);
    ASSERT_TRUE(driver->tap(*key).ok());
    screenshot("send-base-emoticon-keyboard");
    // Here the emoticon keyboard itself switches back, with no tap on the key, and the key must
    // still lose its selected state.
    VYDemoKeyboardBuilder::sharedEmoticonsKeyboard()->switchToDefaultKeyboard();
    EXPECT_FALSE(key->isSelected());

    auto bare = std::make_shared<NoKey>();
    push(bare);
    EXPECT_DOUBLE_EQ(bare->messageTextView()->frame().origin.x, 40);
    EXPECT_EQ(driver->findByAccessibilityLabel("表情"), nullptr);
}

}  // namespace
}  // namespace kv
