// The comment keyboard base as a finger uses it: which parts are up after
// each button or keyboard event, where bar and panels end, which
// notifications go out, the photo pick that keeps the typed text, and the
// send contract.
#include <gtest/gtest.h>

#include "Comments/BaseCommentKeyBoardVC.h"
#include "Comments/EmotionsModule.h"
#include "comments_support.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Keyboard.h"
#include "ui/TextDriving.h"

namespace kv {
namespace {

using comments_test::ScreenFixture;

// Records what the base class answers to each send, and passes the answer on unchanged, so the
// send contract can be checked after a tap on the real button.
class Probe : public BaseCommentKeyBoardVC {
  public:
    bool sendMessageBtnDidTapped() override {
        answers.push_back(BaseCommentKeyBoardVC::sendMessageBtnDidTapped());
        return answers.back();
    }
    std::vector<bool> answers;
};

enum class State { Rest, Keyboard, Emotion, Photo };
enum class Press { Emotion, Photo, Outside };

class KeyboardBaseTest : public ScreenFixture {
  protected:
    // The flags are set before the push, because the screen lays itself out by them when it is
    // shown. Counting starts after the push, so posts made while opening are left out.
    void open(bool emotionOnly = false, bool bottom = false, bool compact = false) {
        screen = std::make_shared<Probe>();
        screen->isDisPlayEmotionOnly = emotionOnly;
        screen->isDisPlayBottomView = bottom;
        screen->isNotDisplayToolBar = compact;
        push(screen);
        count({kTalkingNotification, kCommentKeyBoardHaveBackBottomNotification, kDiyKeyboardWillHideKeyNotification});
    }
    // Brings a freshly opened screen to the starting state, then sets the counters to zero so that
    // a test sees only the posts of the press that follows.
    void reach(State state) {
        switch (state) {
            case State::Rest: break;
            case State::Keyboard: screen->chatInputView->textView->becomeFirstResponder(); break;
            case State::Emotion: ASSERT_TRUE(driver->tap(*screen->chatInputView->emotionbutton).ok()); break;
            case State::Photo: ASSERT_TRUE(driver->tap(*screen->chatInputView->showUtilitysbutton).ok()); break;
        }
        driver->settle();
        for (auto& [name, n] : posts) n = 0;
    }
    void press(Press button) {
        switch (button) {
            case Press::Emotion: ASSERT_TRUE(driver->tap(*screen->chatInputView->emotionbutton).ok()); break;
            case Press::Photo: ASSERT_TRUE(driver->tap(*screen->chatInputView->showUtilitysbutton).ok()); break;
            // Called directly instead of through a tap, so it also works from the resting state
            // and with a parked bar.
            case Press::Outside: screen->fullScreenBtnDidTapped(); break;
        }
        driver->settle();
    }
    double barY() const { return screen->chatInputView->frame().origin.y; }
    // Panels are made on first use, so no value here means that the panel was never opened, not
    // that it is hidden. A hidden one still answers, with 504.
    std::optional<double> emotionY() const {
        if (!screen->emotions) return std::nullopt;
        return screen->emotions->view()->frame().origin.y;
    }
    std::optional<double> photoY() const {
        if (!screen->ddUtility) return std::nullopt;
        return screen->ddUtility->view()->frame().origin.y;
    }
    std::shared_ptr<Probe> screen;
};

// The view is 504 points high under the bar; panels rest at its bottom and
// show at 288, the bar above them at 244 (as above the keyboard).
TEST_F(KeyboardBaseTest, EachPressMovesBarAndPanelsAsTheStateSays) {
    struct Case {
        State from;
        Press press;
        unsigned bits;
        double bar;
        std::optional<double> emotion;
        std::optional<double> photo;
        int backBottom;
        int willHide;
        const char* name;
    };
    // The bits are 2 for the keyboard, 4 for the emoticon panel and 8 for the photo panel. The
    // 44-point bar rests at 504 - 44 = 460 and stands at 288 - 44 = 244 above a panel, which is
    // 504 - 288 = 216 high.
    const Case cases[] = {
        {State::Rest, Press::Emotion, 4, 244, 288, std::nullopt, 0, 0, "rest-emotion"},
        {State::Rest, Press::Photo, 8, 244, std::nullopt, 288, 0, 0, "rest-photo"},
        {State::Rest, Press::Outside, 0, 460, std::nullopt, std::nullopt, 1, 1, "rest-outside"},
        {State::Keyboard, Press::Emotion, 4, 244, 288, std::nullopt, 0, 0, "keyboard-emotion"},
        {State::Keyboard, Press::Photo, 8, 244, std::nullopt, 288, 0, 0, "keyboard-photo"},
        // The keyboard going down puts input away once more.
        {State::Keyboard, Press::Outside, 0, 460, std::nullopt, std::nullopt, 2, 1, "keyboard-outside"},
        // The panel stays up and nothing moves; its bit goes.
        {State::Emotion, Press::Emotion, 0, 244, 288, std::nullopt, 0, 0, "emotion-emotion"},
        {State::Emotion, Press::Photo, 8, 244, 504, 288, 0, 0, "emotion-photo"},
        {State::Emotion, Press::Outside, 0, 460, 504, std::nullopt, 1, 1, "emotion-outside"},
        {State::Photo, Press::Emotion, 4, 244, 288, 504, 0, 0, "photo-emotion"},
        // With nothing saved the keyboard comes up over the panel.
        {State::Photo, Press::Photo, 2, 244, std::nullopt, 288, 0, 0, "photo-photo"},
        {State::Photo, Press::Outside, 0, 460, std::nullopt, 504, 1, 1, "photo-outside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new screen, popped at the end of the loop, so a panel made in one case
        // cannot turn up in the next.
        open();
        reach(c.from);
        press(c.press);
        EXPECT_EQ(screen->bottomShowComponent(), c.bits);
        EXPECT_DOUBLE_EQ(barY(), c.bar);
        // The screen's own record of the bar's place must agree with the real frame after each
        // move.
        EXPECT_DOUBLE_EQ(screen->inputViewY(), c.bar);
        // A case without a value skips the check; it does not claim that the panel is absent.
        if (c.emotion) {
            ASSERT_TRUE(emotionY());
            EXPECT_DOUBLE_EQ(*emotionY(), *c.emotion);
        }
        if (c.photo) {
            ASSERT_TRUE(photoY());
            EXPECT_DOUBLE_EQ(*photoY(), *c.photo);
        }
        EXPECT_EQ(posts[kCommentKeyBoardHaveBackBottomNotification], c.backBottom);
        EXPECT_EQ(posts[kDiyKeyboardWillHideKeyNotification], c.willHide);
        if (c.from == State::Keyboard && c.press == Press::Emotion) screenshot("keyboard-base-emotion-panel");
        if (c.from == State::Rest && c.press == Press::Photo) screenshot("keyboard-base-photo-panel");
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

TEST_F(KeyboardBaseTest, RestingPlaceFollowsTheInCallBarAndTheParkedFlag) {
    struct Case {
        bool inCall;
        bool bottom;
        bool compact;
        double rest;
        double emotionShown;
    };
    // The resting places are 460 - 20 = 440 during a call and 460 + 108 = 568 when parked. The
    // compact panel shows at 357, so it is 504 - 357 = 147 high instead of 216.
    const Case cases[] = {
        {false, false, false, 460, 288},
        {true, false, false, 440, 288},   // 20 points higher during a call
        {false, true, false, 568, 288},   // parked 108 below, out of sight
        {false, true, true, 568, 357},    // the feed: emoticon panel only, compact
    };
    for (const auto& c : cases) {
        // Set before the screen opens, so that the bar's first place already takes the call into
        // account.
        Application::shared()->setInCallStatusBar(c.inCall);
        open(c.compact, c.bottom, c.compact);
        EXPECT_DOUBLE_EQ(barY(), c.rest);
        EXPECT_EQ(screen->isHotStatus, c.inCall);
        screen->showEmotions();  // a parked bar is out of a finger's reach
        driver->settle();
        ASSERT_TRUE(emotionY());
        EXPECT_DOUBLE_EQ(*emotionY(), c.emotionShown);
        press(Press::Outside);
        // Putting input away must return the bar to the resting place of its own case, not to a
        // fixed 460.
        EXPECT_DOUBLE_EQ(barY(), c.rest);
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
    // The flag sits on the shared application and would otherwise shift the bar in tests that run
    // later.
    Application::shared()->setInCallStatusBar(false);
}

TEST_F(KeyboardBaseTest, EmotionOnlyBarBringsTheKeyboardBackOverThePanel) {
    open(true);
    ASSERT_EQ(screen->chatInputView->showUtilitysbutton, nullptr);
    EXPECT_DOUBLE_EQ(screen->chatInputView->emotionbutton->frame().origin.x, 10);
    reach(State::Keyboard);
    press(Press::Emotion);
    EXPECT_FALSE(Keyboard::shared()->isVisible());
    EXPECT_EQ(screen->bottomShowComponent(), 4u);
    EXPECT_DOUBLE_EQ(barY(), 244);
    // In this form a second press swaps the panel for the keyboard. In the full form the same
    // press only clears the bit and leaves the panel up.
    press(Press::Emotion);
    EXPECT_TRUE(Keyboard::shared()->isVisible());
    EXPECT_TRUE(screen->chatInputView->textView->isFirstResponder());
}

TEST_F(KeyboardBaseTest, KeyboardCountPostsTalkingOnceWhenInputGoesAway) {
    open(true);
    // The count is set by hand. Putting input away posts the talking notification and sets the
    // count back to 0, so the second press finds nothing to post.
    screen->keyBoardShowCount = 1;
    press(Press::Outside);
    EXPECT_EQ(posts[kTalkingNotification], 1);
    EXPECT_EQ(screen->keyBoardShowCount, 0);
    press(Press::Outside);
    EXPECT_EQ(posts[kTalkingNotification], 1);
}

TEST_F(KeyboardBaseTest, PanelKeysInsertAtTheEndAndDeleteWholeTokens) {
    open();
    auto& field = *screen->chatInputView->textView;
    // The text is set without focus, so the panel key has to append to it: "ab" becomes
    // "ab[face110]". One delete then removes all nine characters of the token.
    field.setText("ab");
    press(Press::Emotion);
    ASSERT_TRUE(driver->tap(*driver->findByAccessibilityLabel("[face110]")).ok());
    EXPECT_EQ(field.text(), "ab[face110]");
    ASSERT_TRUE(driver->tap(*driver->findByAccessibilityLabel("delete")).ok());
    EXPECT_EQ(field.text(), "ab");
}

TEST_F(KeyboardBaseTest, PickedPhotoBringsBackTheTypedTextOnce) {
    preparePhotos();
    open();
    ASSERT_TRUE(driving::typeInto(*driver, *screen->chatInputView->textView->internalTextView(), "好东西").ok());
    driver->settle();
    press(Press::Photo);
    // Opening the photo panel saves the typed text here, so that it can be put back when the
    // picker closes.
    EXPECT_EQ(screen->tempstr(), "好东西");
    ASSERT_TRUE(driver->tap("照片").ok());
    driver->settle();
    auto picker = std::dynamic_pointer_cast<ImagePickerController>(navigation->presentedViewController());
    ASSERT_NE(picker, nullptr);
    // Of the two prepared pictures only a.png, 1600 by 1000, is longer than 1200. The width of
    // 1200 checked below therefore also shows which one was picked.
    ASSERT_TRUE(picker->pickImageAtIndex(0));
    // The picture is stored in the background, so the result has to be waited for; settling the
    // driver alone is not enough.
    ASSERT_TRUE(waitFor([&] { return screen->imageArr->size() == 1; }));
    EXPECT_EQ(screen->chatInputView->textView->text(), "好东西");
    EXPECT_EQ(screen->bottomShowComponent(), 8u);
    EXPECT_DOUBLE_EQ(barY(), 244);
    // The saved text is dropped once it is back in the field. If it were kept, the next appearance
    // of the screen would put it there again.
    EXPECT_TRUE(screen->tempstr().empty());
    // The stored photo is scaled down to 1200 points on its longer side.
    EXPECT_DOUBLE_EQ((*screen->imageArr)[0]->size().width, 1200);
    screenshot("keyboard-base-picked-photo");
    // Sent: the text does not come back when the screen shows again.
    ASSERT_TRUE(screen->sendMessageBtnDidTapped());
    screen->sendTextEnd();
    // Showing the screen again is the moment when saved text would return, so the empty field
    // proves that nothing was kept after the send.
    screen->viewWillAppear(false);
    EXPECT_EQ(screen->chatInputView->textView->text(), "");
}

TEST_F(KeyboardBaseTest, SendContractBlankSuccessAndFailure) {
    open();
    auto& field = *screen->chatInputView->textView;
    auto& send = *screen->chatInputView->sendButton;
    // Text of only spaces and line breaks counts as blank: the answer is false and the button
    // stays enabled, because no send has begun.
    field.setText(" \n  ");
    ASSERT_TRUE(driver->tap(send).ok());
    EXPECT_EQ(screen->answers, std::vector<bool>{false});
    EXPECT_TRUE(send.isEnabled());

    field.setText("谢谢");
    ASSERT_TRUE(driver->tap(send).ok());
    EXPECT_TRUE(screen->answers.back());
    // An accepted send disables the button until sendTextEnd or sendTextFail is called, so a
    // second tap cannot send the same text twice.
    EXPECT_FALSE(send.isEnabled());
    // A failure keeps the text and unlocks the field and the button, which lets the next tap send
    // the same words again.
    screen->sendTextFail();
    EXPECT_EQ(field.text(), "谢谢");
    EXPECT_TRUE(send.isEnabled());
    EXPECT_TRUE(field.isEditable());

    ASSERT_TRUE(driver->tap(send).ok());
    screen->sendTextEnd();
    EXPECT_EQ(field.text(), "");
    EXPECT_TRUE(send.isEnabled());
    // The bar is back at rest, its lower edge on the view's bottom: 460 + 44 = 504.
    EXPECT_DOUBLE_EQ(screen->chatInputView->bottom(), 504);
}

TEST_F(KeyboardBaseTest, SendEndAfterAPanelOpenedByItsButtonPostsNothing) {
    open();
    press(Press::Emotion);
    // Cleared after the panel is up, so only posts made by the send and its end are counted.
    for (auto& [name, n] : posts) n = 0;
    screen->chatInputView->textView->setText("好");
    ASSERT_TRUE(screen->sendMessageBtnDidTapped());
    screen->sendTextEnd();
    driver->settle();
    // Unlike a press outside, which posts each of these once from the emoticon panel, the end of a
    // send leaves both at zero.
    EXPECT_EQ(posts[kCommentKeyBoardHaveBackBottomNotification], 0);
    EXPECT_EQ(posts[kDiyKeyboardWillHideKeyNotification], 0);
}

}  // namespace
}  // namespace kv
