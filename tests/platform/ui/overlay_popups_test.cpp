// The small pop-ups and badges: the popover list, the modal pop-up container,
// the semi-modal sheet, the drop-down menu and the badge view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "ui/BadgeView.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/DropDownMenu.h"
#include "ui/ImageView.h"
#include "ui/PopoverView.h"
#include "ui/PopupContainer.h"
#include "ui/Renderer.h"
#include "ui/SemiModal.h"
#include "ui/ViewController.h"

namespace kv {
namespace {

// The fixture is itself the delegate of the popover and the menu. Their reports go into one list
// as text, so a test can check their order and that none comes twice.
class PopupTest : public testing::WindowTest, public PopoverViewDelegate, public DropDownMenuDelegate {
  protected:
    void popoverViewDidSelectItemAtIndex(PopoverView&, long index) override {
        log.push_back("select " + std::to_string(index));
    }
    void popoverViewDidDismiss(PopoverView&) override { log.push_back("dismiss"); }
    void dropDownMenuDidSelectItemAtIndex(DropDownMenu&, long index) override {
        log.push_back("menu " + std::to_string(index));
    }
    std::vector<std::string> log;
};

TEST_F(PopupTest, APopoverReportsTheTappedRowAndClosesOnceOnATapOutside) {
    // Starts at y 64 in the window, so points given relative to this view differ from window
    // positions by 64.
    auto screen = std::make_shared<View>(Rect(0, 64, 320, 504));
    window->addSubview(screen);
    auto icon = Image::withColor(Color::rgb(134, 168, 41), {16, 16});
    auto popover =
        PopoverView::showAtPoint(Point{310, 0}, *screen, {"收藏", "转发", "举报"}, this, {icon, icon, icon});
    ASSERT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->frame().minY(), 64);  // opens below the point, kept on screen
    // The point at x 310 is only 10 points from the right edge, so the list has to be moved left
    // to fit.
    EXPECT_LE(popover->frame().maxX(), 320);
    advance(PopoverView::kFadeDuration);
    Driver driver(window);
    ASSERT_TRUE(driver.tap("举报"));
    // Rows count from 0, so the third one reports 2. Choosing a row does not report a dismissal.
    EXPECT_EQ(log, (std::vector<std::string>{"select 2"}));
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("popover_list.png")));
    ASSERT_TRUE(driver.tapAt(Point{40, 500}));  // outside the list
    advance(PopoverView::kFadeDuration);
    popover->dismiss(false);  // already closed: nothing more
    EXPECT_EQ(log, (std::vector<std::string>{"select 2", "dismiss"}));
    EXPECT_FALSE(driver.showsText("收藏"));

    // Near the bottom it opens upwards.
    auto low = PopoverView::showAtPoint(Point{160, 480}, *screen, {"发布分享"}, this);
    // The point lies at 64 + 480 = 544 in the window, and the list ends exactly there instead of
    // starting there.
    EXPECT_EQ(low->frame().maxY(), 544);
    low->dismiss(false);
}

TEST_F(PopupTest, ThePopupContainerCentresACardAndClosesByCodeButtonOrOutsideTap) {
    auto container = PopupContainer::shared();
    auto card = std::make_shared<View>(Rect(0, 0, 260, 220));
    card->setBackgroundColor(Color::white());
    Driver driver(window);

    container->showWithContentView(card, true);
    advance(PopupContainer::kAnimationDuration);
    EXPECT_TRUE(container->isShowing());
    // Centred in the 320 by 568 window: (320 - 260) / 2 = 30 and (568 - 220) / 2 = 174.
    EXPECT_EQ(card->frame(), Rect(30, 174, 260, 220));
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("popup_card.png")));
    ASSERT_TRUE(container->closeButton());
    ASSERT_TRUE(driver.tap(*container->closeButton()));
    advance(PopupContainer::kAnimationDuration);
    EXPECT_FALSE(container->isShowing());
    // The card is taken out of the container on closing, so the same view can be shown again
    // below.
    EXPECT_EQ(card->superview(), nullptr);

    // These settings stay on the shared container, so the part above that needs the close button
    // has to run before them.
    container->setShowCloseButton(false);
    container->setTapOutsideToDismiss(false);
    container->showWithContentView(card, false);
    // Lies outside the card, and with the setting off it must leave the container showing.
    ASSERT_TRUE(driver.tapAt(Point{10, 10}));
    EXPECT_TRUE(container->isShowing());
    int completions = 0;
    container->hide(true, [&] { ++completions; });
    // A completion is called even when there is nothing to hide, so callers can rely on it; the
    // two calls give a count of 2.
    container->hide(true, [&] { ++completions; });  // nothing showing any more: at once
    advance(1);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(card->superview(), nullptr);
}

TEST_F(PopupTest, ASemiModalSheetPushesTheScreenBackAndATapOnItCloses) {
    auto screen = std::make_shared<ViewController>();
    window->setRootViewController(screen);
    screen->view()->setBackgroundColor(Color::rgb(245, 240, 235));
    auto picker = std::make_shared<ViewController>();
    // The height decides where the sheet rests, at the bottom of the window: 568 - 260 = 308.
    picker->view()->setFrame(Rect(0, 0, 320, 260));
    picker->view()->setBackgroundColor(Color::white());

    SemiModalOptions options;
    options.parentScale = 0.9;
    options.animationDuration = 0.3;
    options.shadowOpacity = 0.3;
    int shown = 0;
    ASSERT_TRUE(SemiModal::presentViewController(*screen, picker, options, [&] { ++shown; }));
    EXPECT_FALSE(
        SemiModal::presentView(*screen, std::make_shared<View>(Rect(0, 0, 320, 100))));  // one at a time
    // The sheet's controller becomes a child of the screen and so gets appearance calls; closing
    // must undo this.
    EXPECT_EQ(picker->parentViewController(), screen.get());
    // Exactly the duration set in the options; the completion has run and the sheet has appeared
    // by then.
    advance(0.3);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(picker->appearanceState(), AppearanceState::Appeared);
    EXPECT_EQ(picker->view()->frame(), Rect(0, 308, 320, 260));
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("semimodal.png")));

    Driver driver(window);
    // At y 100 the tap is above the sheet, which starts at 308.
    ASSERT_TRUE(driver.tapAt(Point{160, 100}));  // on the pushed-back screen
    advance(0.3);
    EXPECT_FALSE(SemiModal::isPresenting(*screen));
    EXPECT_EQ(picker->parentViewController(), nullptr);
    EXPECT_EQ(picker->appearanceState(), AppearanceState::Disappeared);
    EXPECT_EQ(picker->view()->superview(), nullptr);
}

TEST_F(PopupTest, TheDropDownMenuOpensReportsAndCloses) {
    auto menu = std::make_shared<DropDownMenu>(Rect(220, 70, 90, 30), "更多",
                                               std::vector<std::string>{"编辑", "删除"});
    menu->setDelegate(this);
    window->addSubview(menu);
    Driver driver(window);
    EXPECT_FALSE(driver.showsText("编辑"));  // folded away
    ASSERT_TRUE(driver.tap("更多"));
    advance(DropDownMenu::kAnimationDuration);
    EXPECT_TRUE(menu->isExpanded());
    // The menu's own frame grows by one row height for each of its two entries, below the 30
    // points of its button.
    EXPECT_EQ(menu->frame().height(), 30 + 2 * DropDownMenu::kRowHeight);
    ASSERT_TRUE(driver.tap("删除"));
    advance(DropDownMenu::kAnimationDuration);
    // The second entry reports 1, as entries count from 0, and choosing it also folds the menu.
    EXPECT_EQ(log, (std::vector<std::string>{"menu 1"}));
    EXPECT_FALSE(menu->isExpanded());
    EXPECT_EQ(menu->frame().height(), 30);
}

TEST_F(PopupTest, ABadgeHidesWhenEmptyAndSitsWhereItsAlignmentSays) {
    auto cell = std::make_shared<View>(Rect(0, 100, 320, 44));
    window->addSubview(cell);
    auto holder = std::make_shared<View>(Rect(46, 10, 30, 30));
    cell->addSubview(holder);
    // Without a text the badge starts hidden.
    auto badge = BadgeView::make(*holder, BadgeAlignment::Center);
    EXPECT_TRUE(badge->isHidden());
    badge->setBadgeText("3");
    EXPECT_FALSE(badge->isHidden());
    // The badge is placed in the holder's coordinates: the middle of a 30 by 30 view is 15, 15,
    // wherever the holder lies in the cell.
    EXPECT_NEAR(badge->frame().midX(), 15, 0.5);
    EXPECT_NEAR(badge->frame().midY(), 15, 0.5);
    // The width with one character, kept to compare with the longer text.
    const double round = badge->frame().width();
    badge->setBadgeText("99+");
    EXPECT_GT(badge->frame().width(), round);  // a pill for longer texts
    badge->setBadgeAlignment(BadgeAlignment::TopRight);
    // The badge's centre, not its edge, sits on the corner at 30, 0, so part of it reaches outside
    // the holder.
    EXPECT_NEAR(badge->frame().midX(), 30, 0.5);
    EXPECT_NEAR(badge->frame().midY(), 0, 0.5);
    // Fixes the number behind the name, so reordering the alignments makes this fail.
    EXPECT_EQ(static_cast<int>(BadgeAlignment::Center), 9);
    Driver driver(window);
    EXPECT_TRUE(driver.showsText("99+"));
    badge->setBadgeText("");
    EXPECT_TRUE(badge->isHidden());
    EXPECT_FALSE(driver.showsText("99+"));
}

}  // namespace
}  // namespace kv
