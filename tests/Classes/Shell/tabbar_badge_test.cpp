// The bar's badge dots, hiding and showing the bar, the operations that add
// and remove tabs, and a picture of the bar with a dot.
#include <gtest/gtest.h>

#include <array>
#include <numbers>

#include "../../support/TestEnvironment.h"
#include "tabbar_support.h"
#include "ui/Color.h"
#include "ui/Layer.h"
#include "ui/Renderer.h"

namespace kv::tabbar_test {
namespace {

// Runs the fixture's four-tab controller through its bar operations and compares frames, tags,
// selection and dots with expected values. Where a test loops over a table, one controller serves
// all its cases, so each case first sets the state it depends on: the dots and selected tab, the
// bar's position, or the button's selected flag. Step is one entry of a badge script, pairing the
// call to make with the index handed to it. Time moves only when the driver advances it, which
// lets a test look at an animation while it is still running.
struct Step {
    // Tap sends a touch to the button through the driver, while Select sets the index from code,
    // so both ways of changing tabs are covered.
    enum Kind { Show, Hide, Tap, Select } kind;
    // A badge index for Show and Hide, a tab index for Tap and Select. Badge k sits on the button
    // of tab k, which is why one number serves both.
    std::size_t index;
};

TEST_F(TabBarTest, BadgeDotsFollowTheSelection) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::array<bool, 3> visible;  // the dots of tabs 1, 2 and 3
    };
    // In the redraw case dots 1 and 2 are shown, then taps on 3, 0 and 0 redraw the bar three
    // times. Neither 1 nor 2 was selected on the way, so both remain: {true, true, false}.
    const std::vector<Case> cases = {
        {"shown on another tab", {{Step::Show, 2}}, {false, true, false}},
        {"index 0 has no dot", {{Step::Show, 0}}, {false, false, false}},
        {"index 4 and beyond change nothing", {{Step::Show, 4}, {Step::Show, 9}}, {false, false, false}},
        {"the selected tab's dot stays hidden", {{Step::Tap, 2}, {Step::Show, 2}}, {false, false, false}},
        {"selecting a tab hides its own dot", {{Step::Show, 3}, {Step::Tap, 3}}, {false, false, false}},
        {"selecting by code hides its own dot", {{Step::Show, 1}, {Step::Select, 1}}, {false, false, false}},
        {"other dots survive redraws",
         {{Step::Show, 1}, {Step::Show, 2}, {Step::Tap, 3}, {Step::Tap, 0}, {Step::Tap, 0}},
         {true, true, false}},
        {"a dot hidden again stays hidden",
         {{Step::Show, 1}, {Step::Hide, 1}, {Step::Tap, 2}},
         {false, false, false}},
        {"left for another tab, the dot can come back",
         {{Step::Tap, 1}, {Step::Tap, 0}, {Step::Show, 1}},
         {true, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TavorTabBar& bar = *tabs->tabBar();
        // Dots left by the previous case would leak into this one, so all three are hidden first.
        for (std::size_t k = 1; k <= 3; ++k) bar.changeBadgeViewHidden(true, k);
        // Starting on tab 0, which has no dot, matters as well: a case may end on tab 2, and a dot
        // cannot be shown on the selected tab.
        tabs->setSelectedIndex(0);
        for (const auto& s : c.steps) {
            switch (s.kind) {
                case Step::Show:
                    bar.changeBadgeViewHidden(false, s.index);
                    break;
                case Step::Hide:
                    bar.changeBadgeViewHidden(true, s.index);
                    break;
                case Step::Tap:
                    tapTab(s.index);
                    break;
                case Step::Select:
                    tabs->setSelectedIndex(s.index);
                    break;
            }
        }
        // Same order as Case::visible, so entry k belongs to tab k + 1.
        const std::array<std::shared_ptr<Label>, 3> dots = {
            bar.friendMessageTapLaber(), bar.messageTapLaber(), bar.personCenterMessageTapLaber()};
        for (std::size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(k + 1);
            ASSERT_TRUE(dots[k]);
            EXPECT_EQ(!dots[k]->isHidden(), c.visible[k]);
            // The flag alone does not prove that the dot can be seen, so the driver is asked too.
            EXPECT_EQ(driver->isVisible(*dots[k]), c.visible[k]);
            // Above the title and icon of its own button.
            EXPECT_EQ(dots[k]->superview(), &button(k + 1));
            // A redraw gives the button a new title and icon, so the dot must still be the last
            // subview afterwards and not only when it was made.
            EXPECT_EQ(button(k + 1).subviews().back(), dots[k]);
        }
    }
}

TEST_F(TabBarTest, BadgeDotLook) {
    auto dot = tabs->tabBar()->messageTapLaber();
    EXPECT_EQ(dot, tabs->tabBar()->messageTapLaber());  // made once
    // Relative to the 80 point wide button: the dot covers x 50 to 60 and y 5 to 15.
    EXPECT_EQ(dot->frame(), Rect(50, 5, 10, 10));
    // Half of the 10 point side, which turns the square into a circle.
    EXPECT_DOUBLE_EQ(dot->layer()->cornerRadius(), 5);
    EXPECT_TRUE(dot->clipsToBounds());
    EXPECT_EQ(dot->backgroundColor(), Color::rgb(232, 58, 22));
}

// The window is 320 by 568 and the bar 49 high, so a shown bar starts at 568 - 49 = 519 and a
// hidden one at 568, just below the bottom edge. The content above it is as tall as the bar's y.
TEST_F(TabBarTest, HidingTheBarMovesItAndStretchesTheContent) {
    struct Case {
        const char* name;
        std::vector<bool> before;  // hides applied at once first
        bool hide;
        bool animated;
        double barY;
        // True only where the call is animated and really moves the bar; repeating the current
        // state must not start an animation.
        bool animates;
    };
    const std::vector<Case> cases = {
        {"hide at once", {}, true, false, 568, false},
        {"hide animated", {}, true, true, 568, true},
        {"show at once", {true}, false, false, 519, false},
        {"show animated", {true}, false, true, 519, true},
        {"shown again, at once", {}, false, false, 519, false},
        {"shown again, animated", {}, false, true, 519, false},
        {"hidden again, at once", {true}, true, false, 568, false},
        {"hidden again, animated", {true}, true, true, 568, false},
    };
    TavorTabBar& bar = *tabs->tabBar();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the bar back from wherever the last case left it, before the case's own
        // preparation runs.
        tabs->hidesTabBar(false, false);
        for (bool h : c.before) tabs->hidesTabBar(h, false);
        // With no animation left over, keys found after the call can only come from that call.
        ASSERT_TRUE(bar.layer()->animationKeys().empty());

        tabs->hidesTabBar(c.hide, c.animated);
        EXPECT_EQ(tabs->tabBarHidden(), c.hide);
        // Holds straight after an animated call as well: the frame takes its final value at once
        // and only the layer's presentation travels.
        EXPECT_EQ(bar.frame(), Rect(0, c.barY, 320, 49));
        EXPECT_EQ(tabs->transitionView()->frame(), Rect(0, 0, 320, c.barY));
        EXPECT_EQ(nav(0).viewIfLoaded()->frame(), Rect(0, 0, 320, c.barY));  // reaches the bar's top edge
        EXPECT_EQ(!bar.layer()->animationKeys().empty(), c.animates);
        if (c.animates) {
            driver->advance(TavorTabBarController::kBarHideDuration / 2);
            auto moving = Layer::presentationOf(*bar.layer());
            ASSERT_TRUE(moving);
            // Together with the half above this makes one and a half durations, well past the end
            // of the animation.
            driver->advance(TavorTabBarController::kBarHideDuration);
            driver->runUntilIdle();
            EXPECT_TRUE(bar.layer()->animationKeys().empty());
            EXPECT_EQ(bar.frame(), Rect(0, c.barY, 320, 49));
        }
    }
}

// A transparent bar keeps its place at y 519, but the content takes the full 568 points and runs
// beneath it. Making the bar opaque again shortens the content to 519.
TEST_F(TabBarTest, TransparentBarLetsContentUnderIt) {
    tabs->setTabBarTransparent(true);
    EXPECT_EQ(tabs->transitionView()->frame(), Rect(0, 0, 320, 568));
    // Showing the bar where it already is leaves the content alone.
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated);
        tabs->hidesTabBar(false, animated);
        EXPECT_EQ(tabs->transitionView()->frame(), Rect(0, 0, 320, 568));
        EXPECT_EQ(tabs->tabBar()->frame(), Rect(0, 519, 320, 49));
    }
    tabs->setTabBarTransparent(false);
    EXPECT_EQ(tabs->transitionView()->frame(), Rect(0, 0, 320, 519));
}

// Inserting a tab before the selected one must keep the same controller on screen, so the index
// moves while the selection stays. Removing the tab again has to restore the original buttons,
// tags and widths.
TEST_F(TabBarTest, TabsAddedAndRemovedAreRetaggedAndLaidOutAgain) {
    auto extra = std::make_shared<ViewController>();
    const TabImageDic dic = {{"Default", Image::named("img_newtab_home_default")},
                             {"Selected", Image::named("img_newtab_home_selected")}};

    tapTab(2);
    // Plain addresses are enough here, as they are only compared to prove that existing buttons
    // are moved and not made anew.
    std::vector<Button*> before;
    for (const auto& b : tabs->tabBar()->buttons()) before.push_back(b.get());

    // Old tabs 1, 2 and 3 become 2, 3 and 4, so the selected index goes from 2 to 3.
    tabs->insertViewController(extra, dic, 1);
    ASSERT_EQ(tabs->viewControllers().size(), 5u);
    ASSERT_EQ(tabs->tabBar()->buttons().size(), 5u);
    EXPECT_EQ(tabs->viewControllers()[1], extra);
    EXPECT_EQ(&button(0), before[0]);
    EXPECT_EQ(&button(2), before[1]);
    EXPECT_EQ(button(1).imageForState(ControlState::Selected), Image::named("img_newtab_home_selected"));
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(button(k).tag(), static_cast<long>(k));
        // Five tabs share 320 points, 64 each, so button 3 starts at 192.
        EXPECT_EQ(button(k).frame(), Rect(64.0 * static_cast<double>(k), 0, 64, 49));
    }
    EXPECT_EQ(tabs->selectedIndex(), 3u);  // still the shown tab
    EXPECT_EQ(tabs->selectedViewController().get(), navs()[2]);

    tabs->insertViewController(extra, dic, 9);  // beyond the end: nothing
    EXPECT_EQ(tabs->viewControllers().size(), 5u);

    tabs->removeViewControllerAtIndex(1);
    tabs->removeViewControllerAtIndex(7);  // beyond the end: nothing
    ASSERT_EQ(tabs->tabBar()->buttons().size(), 4u);
    // Removal also ends the parent and child relation, not just the entry in the list.
    EXPECT_EQ(extra->parentViewController(), nullptr);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(&button(k), before[k]);
        EXPECT_EQ(button(k).tag(), static_cast<long>(k));
        // Back to four tabs of 320 / 4 = 80 points.
        EXPECT_EQ(button(k).frame(), Rect(80.0 * static_cast<double>(k), 0, 80, 49));
    }
    EXPECT_EQ(tabs->selectedViewController().get(), navs()[2]);
    // A tap after the retagging shows that the buttons lead to the right controllers again.
    tapTab(1);
    EXPECT_EQ(shownTab(), 1);
}

// Uses no fixture and no window: the buttons are made from the dictionaries by the other form of
// initWithViewControllers, and are laid out without being shown.
TEST(TabBarImagesTest, OneButtonPerImageDictionary) {
    const ImagePtr home = Image::named("img_newtab_home_default");
    const ImagePtr homeOn = Image::named("img_newtab_home_selected");
    const ImagePtr me = Image::named("img_newtab_me_default");
    const std::vector<TabImageDic> images = {
        {{"Default", home}, {"Highlighted", homeOn}, {"Selected", homeOn}, {"Selected|Highlighted", home}},
        {{"Default", me}},
    };
    auto tabs = TavorTabBarController::initWithViewControllers(
        {std::make_shared<ViewController>(), std::make_shared<ViewController>()}, images);
    const auto& buttons = tabs->tabBar()->buttons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(tabs->tabBar()->ldelegate, tabs.get());
    // Two buttons halve the 320 points, so the second starts at 160.
    EXPECT_EQ(buttons[1]->frame(), Rect(160, 0, 160, 49));
    EXPECT_EQ(buttons[1]->tag(), 1);
    EXPECT_EQ(buttons[0]->imageForState(ControlState::Normal), home);
    EXPECT_EQ(buttons[0]->imageForState(ControlState::Highlighted), homeOn);
    EXPECT_EQ(buttons[0]->imageForState(ControlState::Selected), homeOn);
    // The combined state has an image of its own; it is not taken from either of the two single
    // states.
    EXPECT_EQ(buttons[0]->imageForState(ControlState::Selected | ControlState::Highlighted), home);
    EXPECT_EQ(buttons[1]->imageForState(ControlState::Selected), me);  // falls back to the normal image
}

TEST_F(TabBarTest, MenuButtonTurnsAndFlipsItsSelection) {
    struct Case {
        bool selectedBefore;
        double angle;
    };
    // The order matters. The first case leaves the button turned by 135 degrees, so the second,
    // expecting angle 0, checks that it really turns back.
    const std::vector<Case> cases = {{false, 3 * std::numbers::pi / 4}, {true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selectedBefore);
        // Sets the flag directly, without a tap, so the selected tab does not change.
        button(2).setSelected(c.selectedBefore);
        tabs->tabBar()->rotationMenuBarButtonWhenUnselected();
        EXPECT_EQ(button(2).isSelected(), c.selectedBefore);  // flipped only once turned
        driver->advance(0.31);
        driver->runUntilIdle();
        EXPECT_EQ(button(2).isSelected(), !c.selectedBefore);
        const AffineTransform expected = AffineTransform::rotation(c.angle);
        // The matrix entries come from sines and cosines, so they are compared with a tolerance.
        EXPECT_NEAR(button(2).transform().a, expected.a, 1e-9);
        EXPECT_NEAR(button(2).transform().b, expected.b, 1e-9);
    }
}

TEST_F(TabBarTest, PictureOfTheBarWithADot) {
    // Tab 1 is selected because tab 2 must stay unselected for its dot to appear.
    tapTab(1);
    tabs->tabBar()->changeBadgeViewHidden(false, 2);
    driver->runUntilIdle();
    const std::string path = test::outputDirectory() + "/tabbar_with_dot.png";
    ASSERT_TRUE(driver->screenshot(path).ok());
    auto picture = Image::fromFile(path);
    ASSERT_TRUE(picture);
    const Bitmap& pixels = picture->bitmap();
    // 320 by 568 points at 2 pixels per point.
    ASSERT_EQ(pixels.width(), 640);
    ASSERT_EQ(pixels.height(), 1136);
    // Red and green of a point of the window, 2 pixels per point.
    auto at = [&pixels](double x, double y) {
        // Red is in bits 16 to 23 and green in bits 8 to 15. Point (215, 529), for example, is
        // read from row 1058, column 430.
        const std::uint32_t word = pixels.row(static_cast<int>(y * 2))[static_cast<int>(x * 2)];
        return std::pair<int, int>{static_cast<int>((word >> 16) & 0xFF),
                                   static_cast<int>((word >> 8) & 0xFF)};
    };
    // Centre of the dot: 160 + 50 + 5 = 215 across and 519 + 5 + 5 = 529 down.
    EXPECT_EQ(at(215, 529), (std::pair<int, int>{232, 58}));  // the dot on tab 2
    // Tab 1 covers x 80 to 160, so this is 2 points in from its left and bottom edges, clear of
    // the title and icon.
    EXPECT_EQ(at(82, 566), (std::pair<int, int>{232, 58}));   // the selected tab's corner
    EXPECT_NE(at(162, 566), (std::pair<int, int>{232, 58}));  // an unselected tab's corner
}

}  // namespace
}  // namespace kv::tabbar_test
