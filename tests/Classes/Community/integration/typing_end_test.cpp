// Typing in the letter dialogue ends when the member taps a bubble: the other
// member's bubble opens his circle with the keyboard down, and the dialogue
// stands where it stood once the member comes back; the member's own bubble
// opens nothing. No letter is added either way.
#include "community_screen_support.h"

#include "../../../support/TypingEnds.h"
#include "Personal/OtherCommuntiyViewController.h"
#include "ui/GrowingTextView.h"
#include "ui/Keyboard.h"
#include "ui/ListDriving.h"

namespace kv::community_test {
namespace {

class LetterTypingEnds : public LetterDialogueFixture {};

TEST_F(LetterTypingEnds, ABubbleTappedWhileTypingOpensOnlyTheOtherMember) {
    struct Case {
        const char* name;
        long row;    // the bubble tapped: 0 is 小周's "你好", 1 the member's "在的"
        bool opens;  // whether 小周's circle comes up
    };
    for (const Case& c : {Case{"letters-other-bubble", 0, true}, Case{"letters-own-bubble", 1, false}}) {
        SCOPED_TRACE(c.name);
        auto screen = open("5");
        ASSERT_EQ(screen->dataArray.size(), 2u);
        const auto tableAt = [&] { return screen->messageTableView()->convertPointTo({0, 0}, nullptr); };
        const Point table = tableAt();
        const Point offset = screen->messageTableView()->contentOffset();
        auto field = screen->chatInputView->textView->internalTextView();
        ASSERT_TRUE(driver->tap(*field).ok());
        ASSERT_TRUE(Keyboard::shared()->isVisible());
        ASSERT_TRUE(test::tapKeys(*driver, "hao"));
        auto cell = std::dynamic_pointer_cast<MessageDetailTableViewwexoCell>(
            scrollTableToRow(*screen->messageTableView(), {0, c.row}));
        ASSERT_TRUE(cell);
        auto bubble = c.row == 0 ? cell->otherBubbleView : cell->myselfBubbleView;
        ASSERT_TRUE(bubble && !bubble->isHidden());
        (void)driver->screenshot(test::outputDirectory() + "/" + c.name + "-typing.png");
        // The finger on the bubble's middle, whatever lies over it.
        const Rect drawn = bubble->convertRectTo(bubble->bounds(), nullptr);
        const auto tapped = driver->tapAt(drawn.center());
        ASSERT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
        driver->settle();
        (void)driver->screenshot(test::outputDirectory() + "/" + c.name + ".png");
        EXPECT_FALSE(Keyboard::shared()->isVisible());
        EXPECT_EQ(screen->chatInputView->textView->text(), "hao") << "no letter more";
        auto circle =
            std::dynamic_pointer_cast<OtherCommuntiyViewController>(navigation->topViewController());
        if (!c.opens) {
            EXPECT_EQ(navigation->topViewController(), screen) << "nothing opens";
        } else {
            ASSERT_TRUE(circle) << "小周's circle opens";
            EXPECT_EQ(circle->otherUserId, "10002");
            EXPECT_EQ(circle->otherNickName, "小周");
            // Back by the circle's own button, as the member leaves it.
            std::shared_ptr<View> back;
            ASSERT_TRUE(until([&] { return (back = driver->findByAccessibilityLabel("返回")) != nullptr; }));
            const auto left = driver->tap(*back);
            ASSERT_TRUE(left.ok()) << left.error().localizedDescription;
            ASSERT_TRUE(until([&] { return navigation->topViewController() == screen; }));
            EXPECT_FALSE(Keyboard::shared()->isVisible());
            EXPECT_EQ(tableAt(), table) << "the dialogue stands where it stood";
            EXPECT_EQ(screen->messageTableView()->contentOffset(), offset);
            auto again = std::dynamic_pointer_cast<MessageDetailTableViewwexoCell>(
                scrollTableToRow(*screen->messageTableView(), {0, 0}));
            ASSERT_TRUE(again);
            EXPECT_TRUE(driver->canTakeFinger(*again->otherBubbleView).ok());
        }
        for (const auto& window : driver->windows()) window->endEditing(true);
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

}  // namespace
}  // namespace kv::community_test
