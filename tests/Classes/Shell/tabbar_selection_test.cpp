// Choosing tabs on the main screen as a finger does: the delegate's gate,
// the redrawn look of the bar, a second tap going back to the root, and
// selection by code or by the "back to the first tab" notification.
#include <gtest/gtest.h>

#include "Shell/AppDelegate.h"
#include "foundation/NotificationCenter.h"
#include "tabbar_support.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageView.h"

namespace kv::tabbar_test {
namespace {

// Follows a choice of tab from the touch to the screen. A tap reaches a bar button, the delegate
// is asked, and an accepted tab changes the selected index, the view held by the transition view
// and the look of the buttons; a refused one leaves them as they were. Setting the index from code
// skips the question, while the posted notification goes through it like a tap on tab 0. The tests
// compare the index, the shown view and the button state separately, since these could drift
// apart.
TEST_F(TabBarTest, StartsOnTheFirstTabLaidOutUnderTheContent) {
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_EQ(shownTab(), 0);
    EXPECT_EQ(tabs->view(), tabs->containerView());
    EXPECT_EQ(tabs->containerView()->bounds(), Rect(0, 0, 320, 568));
    // The content ends where the bar begins: 568 - 49 = 519.
    EXPECT_EQ(tabs->transitionView()->frame(), Rect(0, 0, 320, 519));
    EXPECT_EQ(tabs->transitionView()->backgroundColor(), Color::groupTableViewBackground());
    EXPECT_EQ(tabs->tabBar()->frame(), Rect(0, 519, 320, 49));
    EXPECT_EQ(tabs->tabBar()->backgroundView()->frame(), Rect(0, 0, 320, 49));
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(button(k).frame(), Rect(80.0 * static_cast<double>(k), 0, 80, 49));
        EXPECT_EQ(button(k).tag(), static_cast<long>(k));
    }
    EXPECT_EQ(nav(0).viewIfLoaded()->frame(), Rect(0, 0, 320, 519));
    // Exactly one appearance, so building and showing the window must not show the first tab
    // twice.
    EXPECT_EQ(roots[0]->appeared, 1);
    // The lookup finds the controller from a screen nested inside a tab; the controller itself
    // lies in no other, so it gets null.
    EXPECT_EQ(tavorTabBarController(*roots[0]), tabs.get());
    EXPECT_EQ(tavorTabBarController(*tabs), nullptr);
    // Tab navigation bars show white titles.
    EXPECT_EQ(nav(0).navigationBar()->titleTextAttributes().color, Color::white());
}

TEST_F(TabBarTest, EachTabIsDrawnWithItsTitleIconAndColours) {
    struct Case {
        std::size_t tab;
        const char* title;
        const char* normalIcon;
        const char* selectedIcon;
    };
    const std::vector<Case> cases = {
        {0, "首页", "img_newtab_home_default", "img_newtab_home_selected"},
        {1, "分享圈", "img_newtab_moment_default", "img_newtab_moment_selected"},
        {2, "消息", "img_newtab_message_default", "img_newtab_message_selected"},
        {3, "个人中心", "img_newtab_me_default", "img_newtab_me_selected"},
    };
    // The button also has an image view of its own, which is passed over; the icon drawn for the
    // tab is a separate subview. Returns null when there is none.
    auto iconOf = [this](std::size_t k) -> std::shared_ptr<ImageView> {
        for (const auto& v : button(k).subviews()) {
            auto icon = std::dynamic_pointer_cast<ImageView>(v);
            if (icon && icon != button(k).imageView()) return icon;
        }
        return nullptr;
    };
    for (const auto& selected : cases) {
        SCOPED_TRACE(selected.title);
        // The first round taps tab 0, which is already selected, so the redraw of a repeated tap
        // is covered too.
        tapTab(selected.tab);
        EXPECT_EQ(tabs->selectedIndex(), selected.tab);
        EXPECT_EQ(shownTab(), static_cast<int>(selected.tab));
        // All four buttons are checked after each tap, because the tab that was left has to lose
        // its selected look as well.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.tab);
            const bool on = c.tab == selected.tab;
            auto title = titleOf(c.tab);
            auto icon = iconOf(c.tab);
            ASSERT_TRUE(title);
            ASSERT_TRUE(icon);
            EXPECT_EQ(title->text(), c.title);
            // Centred on the 80 point button, with 20 points free on each side, and ending at y 48
            // of 49.
            EXPECT_EQ(title->frame(), Rect(20, 33, 40, 15));
            EXPECT_EQ(title->font(), Font::named("FZLTXHJW--GB1-0", 10));
            EXPECT_EQ(title->textColor(), on ? Color::white() : Color::rgb(147, 141, 133));
            EXPECT_EQ(icon->frame(), Rect(14, 0, 53, 39));
            EXPECT_EQ(icon->image(), Image::named(on ? c.selectedIcon : c.normalIcon));
            EXPECT_EQ(button(c.tab).backgroundColor(), on ? Color::rgb(232, 58, 22) : Color::clear());
            EXPECT_EQ(button(c.tab).isSelected(), on);
        }
    }
    // Redraws replace the previous title and icon instead of piling them up.
    EXPECT_EQ(driver->findAllByText("消息").size(), 1u);
}

TEST_F(TabBarTest, TheDelegateDecidesWhetherATappedTabIsShown) {
    struct Case {
        std::size_t tab;
        bool refused;
        std::size_t expectedTab;
    };
    // The cases build on one another: the third moves to tab 1, so the refused tap on 2 that
    // follows must stay on 1, not 0.
    const std::vector<Case> cases = {
        {2, true, 0}, {3, true, 0}, {1, false, 1}, {2, true, 1}, {0, false, 0},
    };
    delegate.refused = {navs()[2], navs()[3]};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        // The records are emptied so that their sizes count this tap alone.
        delegate.asked.clear();
        delegate.shown.clear();
        tapTab(c.tab);
        ASSERT_EQ(delegate.asked.size(), 1u);
        EXPECT_EQ(delegate.asked[0], navs()[c.tab]);
        EXPECT_EQ(tabs->selectedIndex(), c.expectedTab);
        EXPECT_EQ(shownTab(), static_cast<int>(c.expectedTab));
        EXPECT_TRUE(button(c.expectedTab).isSelected());
        EXPECT_EQ(titleOf(c.expectedTab)->textColor(), Color::white());
        // A refused tab is never the shown one in these cases, so its button must stay unselected.
        EXPECT_EQ(button(c.tab).isSelected(), !c.refused);
        EXPECT_EQ(delegate.shown.size(), c.refused ? 0u : 1u);
    }
}

TEST_F(TabBarTest, SwitchingTabsKeepsStacksAndMovesAppearance) {
    pushOn(0);
    tapTab(1);
    EXPECT_EQ(roots[1]->appeared, 1);
    EXPECT_EQ(nav(0).topViewController()->appearanceState(), AppearanceState::Disappeared);
    EXPECT_EQ(nav(0).viewControllers().size(), 2u);  // kept while away
    tapTab(0);
    EXPECT_EQ(roots[1]->disappeared, 1);
    EXPECT_EQ(nav(0).viewControllers().size(), 2u);  // a tap from another tab keeps the stack
    EXPECT_EQ(nav(0).topViewController()->appearanceState(), AppearanceState::Appeared);
    // Tabs once shown stay children.
    EXPECT_EQ(tabs->childViewControllers().size(), 2u);
}

TEST_F(TabBarTest, TappingTheSelectedTabGoesBackToItsRoot) {
    tapTab(2);
    pushOn(2);
    auto pushed = nav(2).topViewController();
    // Holding the old label keeps its memory in use, so the label of the redraw cannot get the
    // same address and pass for it.
    const auto drawnTitle = titleOf(2);
    delegate.shown.clear();

    tapTab(2);
    // The clock has not reached the end of the pop yet, so it can be caught in progress.
    EXPECT_TRUE(nav(2).isTransitioning());  // animated
    driver->advance(NavigationController::kTransitionDuration);
    driver->runUntilIdle();
    EXPECT_FALSE(nav(2).isTransitioning());
    EXPECT_EQ(nav(2).viewControllers().size(), 1u);
    EXPECT_EQ(pushed->appearanceState(), AppearanceState::Disappeared);
    EXPECT_EQ(tabs->selectedIndex(), 2u);
    EXPECT_EQ(shownTab(), 2);
    EXPECT_TRUE(delegate.shown.empty());  // the tab was not shown anew
    // Redrawn with the same selection.
    ASSERT_TRUE(titleOf(2));
    EXPECT_NE(titleOf(2), drawnTitle);
    EXPECT_EQ(titleOf(2)->textColor(), Color::white());
    EXPECT_TRUE(button(2).isSelected());
}

TEST_F(TabBarTest, SelectionByCodeShowsTheTabAtItsRootWithoutAsking) {
    tapTab(3);
    pushOn(3);
    tapTab(0);
    // Tab 3 would be refused if it were tapped, so reaching it below proves that code bypasses the
    // gate.
    delegate.refused = {navs()[3]};
    delegate.asked.clear();

    tabs->setSelectedIndex(3);
    EXPECT_TRUE(delegate.asked.empty());
    EXPECT_EQ(tabs->selectedIndex(), 3u);
    EXPECT_EQ(tabs->selectedViewController().get(), navs()[3]);
    EXPECT_EQ(shownTab(), 3);
    EXPECT_TRUE(button(3).isSelected());
    EXPECT_FALSE(button(0).isSelected());
    // Lets a pop that may still be running end before the stack is counted.
    driver->advance(NavigationController::kTransitionDuration);
    driver->runUntilIdle();
    EXPECT_EQ(nav(3).viewControllers().size(), 1u);
    EXPECT_EQ(nav(3).topViewController(), roots[3]);

    // An index beyond the tabs changes nothing.
    tabs->setSelectedIndex(4);
    EXPECT_EQ(tabs->selectedIndex(), 3u);
    EXPECT_TRUE(button(3).isSelected());
}

TEST_F(TabBarTest, TheFirstTabNotificationActsAsATapOnTabZero) {
    struct Case {
        std::size_t from;
        bool refuseZero;
        std::size_t expectedTab;
    };
    // From 2 the notification switches to 0, from 0 it only pops the stack, and from 1 the refusal
    // keeps tab 1 with both its screens.
    const std::vector<Case> cases = {{2, false, 0}, {0, false, 0}, {1, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        // Cleared before the tap, so that no refusal set by another case can block the way to the
        // starting tab.
        delegate.refused.clear();
        tapTab(c.from);
        pushOn(c.from);
        // Set after the starting tap, so only the notification meets the refusal.
        if (c.refuseZero) delegate.refused = {navs()[0]};
        NotificationCenter::defaultCenter().post("selectMainPageOnTabBar");
        driver->advance(NavigationController::kTransitionDuration);
        driver->runUntilIdle();
        EXPECT_EQ(tabs->selectedIndex(), c.expectedTab);
        EXPECT_EQ(shownTab(), static_cast<int>(c.expectedTab));
        // Already on tab 0, it goes back to the root; a switch keeps the stack.
        EXPECT_EQ(nav(c.from).viewControllers().size(), c.from == 0 ? 1u : 2u);
        // Takes the stack back to its root, the state pushOn relies on when it expects exactly two
        // screens.
        nav(c.from).popToRootViewControllerAnimated(false);
    }
}

TEST_F(TabBarTest, TheBarStopsListeningWhenItGoes) {
    // A weak pointer watches the bar without keeping it alive.
    std::weak_ptr<TavorTabBar> bar = tabs->tabBar();
    // Other bars may be listening too, so the test looks for a drop by one and not for zero.
    const std::size_t before = NotificationCenter::defaultCenter().observerCount("selectMainPageOnTabBar");
    EXPECT_GE(before, 1u);
    // The window holds the controller as well; both references have to go before the bar can be
    // destroyed.
    window->setRootViewController(nullptr);
    tabs.reset();
    EXPECT_TRUE(bar.expired());
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount("selectMainPageOnTabBar"), before - 1);
    NotificationCenter::defaultCenter().post("selectMainPageOnTabBar");  // nobody left to call
    // TearDown writes to tabs->delegate and needs a controller there. The typed empty vector picks
    // the form that takes buttons over the one that takes image dictionaries.
    tabs = TavorTabBarController::initWithViewControllers({}, std::vector<std::shared_ptr<Button>>{});
}

TEST(TabBarAppTest, TheSelectedButtonOfTheAppsBarCanBeDeselected) {
    auto app = AppDelegate::shared();
    ASSERT_TRUE(app);
    auto tabs = app->tab();
    ASSERT_TRUE(tabs);
    // Asks for the view first, so that it is loaded before the bar is examined.
    tabs->view();
    const std::size_t selected = tabs->selectedIndex();
    ASSERT_LT(selected, tabs->tabBar()->buttons().size());
    Button& button = *tabs->tabBar()->buttons()[selected];
    // Called on any controller, it acts on the application's bar.
    auto other = TavorTabBarController::initWithViewControllers({}, std::vector<std::shared_ptr<Button>>{});
    // The second and third values each differ from the one before, so a call without effect cannot
    // pass.
    for (bool state : {false, true, false}) {
        other->changeCurrentTabBarButtonSelectionState(state);
        EXPECT_EQ(button.isSelected(), state);
    }
}

}  // namespace
}  // namespace kv::tabbar_test
