// Back in the letter dialogue from the other member's circle, the newest
// letter stands above the input bar as it did on opening, whichever way the
// member left: a tap on her bubble at rest, the same tap while typing, or
// after a touch beside ended the typing. 阿芳's sample thread is longer than
// the screen, so a list left at its top shows it.
#include <gtest/gtest.h>

#include "../../../support/TypingEnds.h"
#include "fang_thread_support.h"
#include "Personal/OtherCommuntiyViewController.h"
#include "ui/GrowingTextView.h"
#include "ui/ImageView.h"
#include "ui/NavigationBar.h"
#include "ui/TableView.h"

namespace kv::test {
namespace {

class LetterReturn : public FangThreadTest {
  protected:
    // The newest letter's bubble lies whole between the navigation bar and
    // the input bar, in a row the table shows.
    ::testing::AssertionResult newestAboveTheBar(MessageDetailViewController& screen) {
        auto& table = *screen.messageTableView();
        if (screen.dataArray.empty()) return ::testing::AssertionFailure() << "no letters";
        const IndexPath last{0, static_cast<long>(screen.dataArray.size()) - 1};
        auto cell = std::dynamic_pointer_cast<MessageDetailTableViewwexoCell>(table.cellForRow(last));
        if (!cell || !finger().isVisible(*cell)) return ::testing::AssertionFailure() << "the newest row is not shown";
        auto bubble = cell->otherBubbleView->isHidden() ? cell->myselfBubbleView : cell->otherBubbleView;
        const Rect drawn = inWindow(*bubble);
        const Rect bar = inWindow(*screen.chatInputView);
        const double top = inWindow(*screen.navigationController()->navigationBar()).maxY();
        if (drawn.maxY() > bar.minY() + 0.5 || drawn.minY() < top - 0.5)
            return ::testing::AssertionFailure() << "the newest letter lies at y " << drawn.minY() << "-" << drawn.maxY()
                                                 << ", the bar from " << bar.minY() << ", the title bar to " << top;
        return ::testing::AssertionSuccess();
    }
};

enum class Leave { AtRest, WhileTyping, AfterATouchBeside };
struct Road {
    const char* name;
    Leave leave;
};

class LetterReturnBy : public LetterReturn, public ::testing::WithParamInterface<Road> {};

TEST_P(LetterReturnBy, TheNewestLetterStandsAboveTheBarAfterTheOtherMembersCircle) {
    const Road& road = GetParam();
    showApp();
    Driver& driver = finger();
    auto screen = openFangsThread(7);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(newestAboveTheBar(*screen)) << "on opening";
    if (road.leave != Leave::AtRest) {
        ASSERT_TRUE(driver.tap(*screen->chatInputView->textView->internalTextView()).ok());
        ASSERT_TRUE(Keyboard::shared()->isVisible());
        ASSERT_TRUE(tapKeys(driver, "hao"));
    }
    if (road.leave == Leave::AfterATouchBeside) {
        // Beside the bubbles, over the letters.
        driver.waitSinceLastTap(Driver::kMemberPace);
        ASSERT_TRUE(driver.tapAt({160, 100}).ok());
        driver.settle();
        ASSERT_FALSE(Keyboard::shared()->isVisible());
    }
    // Her newest bubble in reach.
    auto hers = herNewestBubble(*screen);
    ASSERT_TRUE(hers) << "one of 阿芳's letters is in reach";
    driver.waitSinceLastTap(Driver::kMemberPace);
    ASSERT_TRUE(driver.tapAt(inWindow(*hers).center()).ok());
    ASSERT_TRUE(waitForTop<OtherCommuntiyViewController>()) << "her circle opens";
    // Back by the circle's own arrow.
    std::shared_ptr<View> back;
    ASSERT_TRUE(driver.waitUntil([&] { return (back = driver.findByAccessibilityLabel("返回")) != nullptr; }));
    ASSERT_TRUE(driver.tap(*back).ok());
    ASSERT_TRUE(waitForTop<MessageDetailViewController>() == screen);
    shot(road.name);
    EXPECT_TRUE(newestAboveTheBar(*screen)) << "back from her circle";
}

INSTANTIATE_TEST_SUITE_P(Roads, LetterReturnBy,
                         ::testing::Values(Road{"letter-return-at-rest", Leave::AtRest},
                                           Road{"letter-return-while-typing", Leave::WhileTyping},
                                           Road{"letter-return-after-typing", Leave::AfterATouchBeside}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
}  // namespace kv::test
