// The edit menu on a letter bubble as the dialogue uses it: a long press
// makes the bubble first responder and shows the menu of the actions it can
// perform (Copy and Delete), with the will-show and will-hide notifications;
// "拷贝" through the menu puts the text on the pasteboard; a view that can
// perform nothing gets no menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "foundation/NotificationCenter.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/MenuController.h"
#include "ui/Pasteboard.h"
#include "ui/Renderer.h"

namespace kv {
namespace {

// Drives a long press on a label through to a pasteboard write or a delete flag. The fixture
// builds the bubble and its recognizer; when the press begins, the handler makes the bubble first
// responder and only then asks the shared menu to appear. A tap on a menu button comes back to the
// bubble as an edit action, which does its work and gives up first responder. Menu and pasteboard
// are reached through shared accessors, so the checks on visibility and change count depend on the
// order of the steps before them.
class Bubble : public Label, public EditActionResponder {
  public:
    using Label::Label;
    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformAction(EditAction action) const override {
        return action == EditAction::Copy || action == EditAction::Delete;
    }
    // Both actions end by resigning first responder, which the test checks after Copy. Delete only
    // raises a flag, so the bubble stays in the window and can be examined afterwards.
    void performEditAction(EditAction action) override {
        if (action == EditAction::Copy) Pasteboard::generalPasteboard()->setString(text());
        if (action == EditAction::Delete) deleted = true;
        resignFirstResponder();
    }
    bool deleted = false;
};

class EditMenuTest : public testing::WindowTest {
  protected:
    std::shared_ptr<Bubble> addBubble(const std::string& text) {
        auto bubble = std::make_shared<Bubble>(Rect(40, 200, 240, 40));
        bubble->setText(text);
        bubble->setBackgroundColor(Color::rgb(160, 220, 120));
        bubble->setUserInteractionEnabled(true);
        auto press = std::make_shared<LongPressGestureRecognizer>();
        press->setMinimumPressDuration(0.4);
        // The handler is stored in a recognizer that the bubble holds, so a strong pointer here
        // would have the bubble keep itself alive.
        std::weak_ptr<Bubble> weak = bubble;
        press->addTarget([weak](GestureRecognizer& g) {
            auto b = weak.lock();
            // A long press reports further states after Began; acting on those too would ask for
            // the menu again as the finger lifts.
            if (!b || g.state() != GestureState::Began || !b->becomeFirstResponder()) return;
            auto menu = MenuController::sharedMenuController();
            menu->setTargetRect(b->bounds(), *b);
            menu->setMenuVisible(true, true);
        });
        bubble->addGestureRecognizer(press);
        window->addSubview(bubble);
        RunLoop::main().runUntilIdle();
        return bubble;
    }
};

TEST_F(EditMenuTest, ALongPressShowsTheMenuAndCopyFillsThePasteboard) {
    std::vector<std::string> heard;
    auto token = NotificationCenter::defaultCenter().addObserver(
        this, kMenuControllerWillShowMenuNotification, [&](const Notification&) { heard.push_back("will show"); });
    auto token2 = NotificationCenter::defaultCenter().addObserver(
        this, kMenuControllerWillHideMenuNotification, [&](const Notification&) { heard.push_back("will hide"); });
    auto bubble = addBubble("明天下午三点在地铁站见，带上那本书😀");
    Driver driver(window);
    auto menu = MenuController::sharedMenuController();
    // 0.6 s outlasts the recognizer's 0.4 s minimum, so the press begins while the finger is still
    // down.
    ASSERT_TRUE(driver.longPress(*bubble, 0.6));
    ASSERT_TRUE(menu->isMenuVisible());
    EXPECT_EQ(menu->visibleActions(),
              (std::vector<EditAction>{EditAction::Copy, EditAction::Delete}));
    EXPECT_TRUE(driver.showsText("拷贝"));
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("edit_menu.png")));

    ASSERT_TRUE(driver.tap(*menu->buttonForAction(EditAction::Copy)));
    EXPECT_FALSE(menu->isMenuVisible());
    ASSERT_TRUE(Pasteboard::generalPasteboard()->string());
    EXPECT_EQ(*Pasteboard::generalPasteboard()->string(), "明天下午三点在地铁站见，带上那本书😀");
    // Copy must write exactly once: a second write, even of the same text, would raise the count.
    EXPECT_EQ(Pasteboard::generalPasteboard()->changeCount(), 1);
    EXPECT_FALSE(bubble->isFirstResponder());
    // Compared before the second long press, which shows the menu again and would add to the list.
    EXPECT_EQ(heard, (std::vector<std::string>{"will show", "will hide"}));
    EXPECT_FALSE(bubble->deleted);

    ASSERT_TRUE(driver.longPress(*bubble, 0.6));
    ASSERT_TRUE(driver.tap(*menu->buttonForAction(EditAction::Delete)));
    EXPECT_TRUE(bubble->deleted);
    NotificationCenter::defaultCenter().removeObserver(token);
    NotificationCenter::defaultCenter().removeObserver(token2);
}

TEST_F(EditMenuTest, NoFirstResponderOrNoActionNoMenu) {
    auto plain = std::make_shared<View>(Rect(10, 10, 100, 40));
    window->addSubview(plain);
    auto menu = MenuController::sharedMenuController();
    // A target rectangle alone is not enough: nothing here has become first responder, so the
    // request to show returns false.
    menu->setTargetRect(plain->bounds(), *plain);
    EXPECT_FALSE(menu->setMenuVisible(true));
    EXPECT_FALSE(menu->isMenuVisible());

    // The pasteboard keeps one kind at a time.
    auto board = Pasteboard::generalPasteboard();
    board->setString("文字");
    board->setImage(Image::withColor(Color::white(), {2, 2}));
    EXPECT_FALSE(board->string());
    ASSERT_TRUE(board->image());
    // Two writes, text then image, give 2: replacing the content adds to the count and does not
    // restart it.
    EXPECT_EQ(board->changeCount(), 2);
}

}  // namespace
}  // namespace kv
