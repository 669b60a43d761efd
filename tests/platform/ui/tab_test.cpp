// Tab bar controllers: tab switches by code and by a finger on the bar, the
// delegate's gate, a second tap on a navigation tab, the bar hidden by code and
// by pushed screens, badges, and a picture of a navigation and tab screen.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../support/TestEnvironment.h"
#include "ControllerTestSupport.h"
#include "ui/BarButtonItem.h"
#include "ui/Label.h"
#include "ui/NavigationItem.h"
#include "ui/Renderer.h"
#include "ui/TabBarItem.h"

namespace kv {
namespace {

using testing::ControllerTest;
using testing::Log;
using testing::nameOf;
using testing::Probe;

// Checks tab bar controllers by the order of their callbacks, by frames and, in the last test, by
// rendered pixels. The probe controllers and the logging delegate write into one shared log, so
// life cycle calls and delegate calls can be compared as a single sequence. Tests act through code
// or taps, then call take(), which hands over the entries gathered so far and starts afresh.
// Animated changes finish when the test advances the clock, so what holds at once and what holds
// afterwards are checked separately.
class TabLogger : public TabBarControllerDelegate {
  public:
    explicit TabLogger(Log* log) : log_(log) {}
    bool shouldSelectViewController(TabBarController&, ViewController& c) override {
        // Logged before the answer is given, so a refusal leaves a shouldSelect entry with no
        // didSelect after it.
        log_->push_back("delegate.shouldSelect(" + nameOf(&c) + ")");
        return allow;
    }
    void didSelectViewController(TabBarController&, ViewController& c) override {
        log_->push_back("delegate.didSelect(" + nameOf(&c) + ")");
    }
    bool allow = true;

  private:
    Log* log_;
};

// A visible label with this text inside `view`, or null.
std::shared_ptr<Label> findLabel(const std::shared_ptr<View>& view, const std::string& text) {
    // A hidden view ends the search for its whole subtree, so a label inside a hidden parent is
    // not found even if its own flag is clear. Transparency and position are not looked at.
    if (view->isHidden()) return nullptr;
    if (auto label = std::dynamic_pointer_cast<Label>(view); label && label->text() == text) return label;
    // Goes depth first in subview order and returns the first match. A label with a different text
    // is still searched for labels inside it.
    for (const auto& sub : view->subviews()) {
        if (auto found = findLabel(sub, text)) return found;
    }
    return nullptr;
}

class TabTest : public ControllerTest {
  protected:
    void showTabs(std::vector<std::shared_ptr<ViewController>> controllers) {
        tabs = std::make_shared<TabBarController>();
        tabs->setDelegate(&delegate);
        tabs->setViewControllers(std::move(controllers));
        show(tabs);
        // Drops the entries of the first appearance, so that a test's log begins with its own
        // action. Tests that check the first appearance set up `tabs` themselves.
        take();
    }
    std::shared_ptr<TabBarController> tabs;
    // The log belongs to the base fixture, which is built before this member and destroyed after
    // it, so the logger's pointer stays valid.
    TabLogger delegate{&log};
};

TEST_F(TabTest, SwitchingTabsByCodeCallsTheLifeCycleWithoutTheDelegate) {
    auto a = probe("A");
    auto b = probe("B");
    tabs = std::make_shared<TabBarController>();
    tabs->setDelegate(&delegate);
    tabs->setViewControllers({a, b});
    show(tabs);
    // B is absent: the view of an unselected tab is not loaded until the tab is first chosen.
    EXPECT_EQ(take(), (Log{"A.viewDidLoad", "A.viewWillAppear", "A.viewDidAppear"}));
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_EQ(a->tabBarController(), tabs.get());

    tabs->setSelectedIndex(1);
    // The new view loads before the old one is told it will disappear, and both "will" calls come
    // before both "did" calls. The delegate is set but has no entry, since the switch came from
    // code.
    EXPECT_EQ(take(), (Log{"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear", "A.viewDidDisappear",
                           "B.viewDidAppear"}));
    EXPECT_EQ(tabs->selectedViewController(), b);
    EXPECT_EQ(b->view()->superview(), tabs->view().get());
    // The view of the tab left behind is taken out of the tree, not just covered.
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_EQ(b->view()->frame(), Rect(0, 0, 320, 568 - 49));
    EXPECT_EQ(tabs->tabBar()->frame(), Rect(0, 568 - 49, 320, 49));
    EXPECT_EQ(tabs->tabBar()->selectedItem(), b->tabBarItem());

    // Three requests that must change nothing: the tab already selected, an index beyond the two
    // tabs, and a controller that is not among them. The temporary probe lives until the end of
    // its statement, which is long enough for the call.
    tabs->setSelectedIndex(1);
    tabs->setSelectedIndex(7);
    tabs->setSelectedViewController(probe("Stranger").get());
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(tabs->selectedIndex(), 1u);
}

TEST_F(TabTest, ATapOnATabAsksTheDelegateFirst) {
    auto a = probe("A");
    auto b = probe("B");
    a->setTitle("首页");
    b->setTitle("消息");
    showTabs({a, b});
    auto buttons = tabs->tabBar()->buttons();
    ASSERT_EQ(buttons.size(), 2u);
    runTurn();
    // Two tabs share the 320 points evenly, so the second starts at 160.
    EXPECT_EQ(buttons[1]->frame(), Rect(160, 0, 160, 49));

    delegate.allow = false;
    tap(*buttons[1]);
    // The refusal comes before any work on the new tab: B's view is not even loaded.
    EXPECT_EQ(take(), (Log{"delegate.shouldSelect(B)"}));
    EXPECT_EQ(tabs->selectedIndex(), 0u);

    delegate.allow = true;
    tap(*buttons[1]);
    // didSelect arrives after the whole switch, viewDidAppear included.
    EXPECT_EQ(take(),
              (Log{"delegate.shouldSelect(B)", "B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear",
                   "A.viewDidDisappear", "B.viewDidAppear", "delegate.didSelect(B)"}));
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    EXPECT_TRUE(buttons[1]->isSelected());
    EXPECT_FALSE(buttons[0]->isSelected());
}

TEST_F(TabTest, TabsKeepTheirNavigationStacksAndASecondTapGoesBackToTheRoot) {
    auto a = probe("A");
    auto b = probe("B");
    auto nav = NavigationController::initWithRootViewController(a);
    // Pushed before anything is shown, so B is on top from the start and A's view stays unloaded.
    // That is why A.viewDidLoad turns up only when the second tap pops back to A.
    nav->pushViewController(b, false);
    auto other = probe("X");
    showTabs({nav, other});
    auto buttons = tabs->tabBar()->buttons();
    tap(*buttons[1]);
    take();
    tap(*buttons[0]);
    // The delegate is told about the navigation controller, while the appearance calls go to B,
    // the screen on top of its stack.
    EXPECT_EQ(take(),
              (Log{"delegate.shouldSelect(NavigationController)", "X.viewWillDisappear", "B.viewWillAppear",
                   "X.viewDidDisappear", "B.viewDidAppear", "delegate.didSelect(NavigationController)"}));
    EXPECT_EQ(nav->viewControllers().size(), 2u);

    tap(*buttons[0]);
    // The tab is already selected, so no tab switch takes place and the tap pops with animation
    // instead. didSelect is sent when the pop starts, and the "did" calls wait for the end of the
    // transition.
    EXPECT_EQ(take(), (Log{"delegate.shouldSelect(NavigationController)", "A.viewDidLoad",
                           "B.viewWillDisappear(animated)", "A.viewWillAppear(animated)",
                           "delegate.didSelect(NavigationController)"}));
    advance(NavigationController::kTransitionDuration);
    EXPECT_EQ(take(), (Log{"B.viewDidDisappear", "A.viewDidAppear"}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(TabTest, PushedScreensThatHideTheBottomBarHideTheTabBar) {
    auto a = probe("A");
    auto nav = NavigationController::initWithRootViewController(a);
    showTabs({nav, probe("X")});
    EXPECT_EQ(nav->view()->frame(), Rect(0, 0, 320, 519));
    // The tab bar leaves 568 - 49 = 519 points, and the content starts at 64, below the status and
    // navigation bars: 519 - 64 = 455.
    EXPECT_EQ(a->view()->frame(), Rect(0, 64, 320, 455));

    auto b = probe("B");
    b->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(b, false);
    EXPECT_FALSE(tabs->isTabBarVisible());
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    EXPECT_EQ(tabs->tabBarHeight(), 0);
    // Without the tab bar the navigation view takes the full 568 points, and B gets 568 - 64 =
    // 504.
    EXPECT_EQ(nav->view()->frame(), Rect(0, 0, 320, 568));
    EXPECT_EQ(b->view()->frame(), Rect(0, 64, 320, 504));

    // Screens pushed above it keep the bar hidden until it is popped.
    nav->pushViewController(probe("C"), false);
    EXPECT_FALSE(tabs->isTabBarVisible());
    nav->popToRootViewControllerAnimated(true);
    // The bar's state and the navigation view's frame change as soon as the animated pop begins;
    // A's own frame is checked after the transition has run.
    EXPECT_TRUE(tabs->isTabBarVisible());
    EXPECT_EQ(nav->view()->frame(), Rect(0, 0, 320, 519));
    advance(1);
    EXPECT_EQ(a->view()->frame(), Rect(0, 64, 320, 455));

    // Animated, the bar is drawn until it has slid away.
    nav->pushViewController(b, true);
    // The height used for layout drops to 0 when the slide starts, while isHidden turns true after
    // it has ended. Code that lays out above the bar has to go by the height.
    EXPECT_EQ(tabs->tabBarHeight(), 0);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
    // The extra hundredth carries the clock past the end of the slide instead of landing exactly
    // on it.
    advance(TabBarController::kBarHideDuration + 0.01);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
}

TEST_F(TabTest, TheBarCanBeHiddenByCode) {
    auto a = probe("A");
    showTabs({a});
    tabs->setTabBarHidden(true, true);
    EXPECT_TRUE(tabs->isTabBarHidden());
    EXPECT_EQ(tabs->tabBarHeight(), 0);
    EXPECT_EQ(a->view()->frame(), Rect(0, 0, 320, 568));
    // The frame already holds the end of the slide, with the bar's top at the window's bottom
    // edge, although the bar is still being drawn.
    EXPECT_EQ(tabs->tabBar()->frame().minY(), 568);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
    advance(TabBarController::kBarHideDuration + 0.01);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    tabs->setTabBarHidden(false, false);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
    EXPECT_EQ(tabs->tabBarHeight(), TabBar::kHeight);
    EXPECT_EQ(a->view()->frame(), Rect(0, 0, 320, 519));
}

TEST_F(TabTest, BadgesShowTheirTextUntilCleared) {
    auto a = probe("A");
    auto b = probe("B");
    showTabs({a, b});
    b->tabBarItem()->setBadgeValue("3");
    // Lays out now, so that the badge can be looked up without waiting for the next turn.
    tabs->view()->layoutIfNeeded();
    auto badge = findLabel(tabs->tabBar(), "3");
    ASSERT_TRUE(badge);
    // The badge's frame is compared with the button's bounds, which takes both to be in the
    // button's own coordinates.
    EXPECT_TRUE(badge->frame().intersects(tabs->tabBar()->buttons()[1]->bounds()));
    b->tabBarItem()->setBadgeValue(std::nullopt);
    EXPECT_EQ(findLabel(tabs->tabBar(), "3"), nullptr);
    // A replaced item shows at once too.
    b->setTabBarItem(TabBarItem::initWithTitle("我的", nullptr));
    EXPECT_TRUE(findLabel(tabs->tabBar(), "我的"));
}

TEST_F(TabTest, ReplacingTheControllersKeepsTheSelectedOne) {
    auto a = probe("A");
    auto b = probe("B");
    showTabs({a, b});
    tabs->setSelectedIndex(1);
    take();
    auto c = probe("C");
    // The null and the second b are dropped, leaving c and b. B stays selected at index 1 and
    // stays on screen, so no appearance calls are made, and C's view is not loaded.
    tabs->setViewControllers({c, b, nullptr, b});
    EXPECT_EQ(tabs->viewControllers().size(), 2u);
    EXPECT_EQ(tabs->selectedViewController(), b);
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    EXPECT_EQ(a->parentViewController(), nullptr);
    EXPECT_TRUE(take().empty());
    // Without the selected one the first tab is shown.
    tabs->setViewControllers({c});
    // B is no longer in the list but still gets both disappearance calls, interleaved with C's as
    // in an ordinary switch.
    EXPECT_EQ(take(), (Log{"C.viewDidLoad", "B.viewWillDisappear", "C.viewWillAppear", "B.viewDidDisappear",
                           "C.viewDidAppear"}));
    EXPECT_EQ(tabs->selectedIndex(), 0u);
}

// A picture a person can look at: a red navigation bar with a white title and
// bar buttons over a list-like screen, above a tab bar with a badge.
TEST_F(TabTest, DrawsANavigationAndTabScreen) {
    // As the app's launch sets it: a 1 x 1 red picture, white bar buttons and titles.
    Appearance::set("NavigationBar", Appearance::qualified("backgroundImage", "Default"),
                    Image::withColor(Color::rgb(232, 58, 22)));
    // These settings go by class name and not to one bar, so they are made before the screens are
    // built.
    Appearance::set("NavigationBar", "tintColor", Color::white());
    // Only the colour is given; the empty optionals leave the other text attributes unset.
    Appearance::set("NavigationBar", "titleTextAttributes",
                    TextAttributes{std::nullopt, Color::white(), std::nullopt, std::nullopt});

    auto home = probe("Home");
    home->setTitle("首页");
    home->view()->setBackgroundColor(Color::rgb(245, 240, 235));
    for (int i = 0; i < 4; ++i) {
        // Rows start at 20, 80, 140 and 200, each 44 high, which leaves 16 points of background
        // between them.
        auto row = std::make_shared<Label>(Rect(15, 20 + i * 60, 290, 44));
        row->setText("第" + std::to_string(i + 1) + "件分享的物品");
        row->setBackgroundColor(Color::white());
        home->view()->addSubview(row);
    }
    home->navigationItem()->setRightBarButtonItem(BarButtonItem::initWithTitle("发布"));
    auto nav = NavigationController::initWithRootViewController(home);
    auto detail = probe("Detail");
    detail->setTitle("分享详情");
    detail->view()->setBackgroundColor(Color::white());
    home->setTitle("首页");
    // The navigation controller is the tab here, so title and picture go on its item and not on
    // the item of its root screen.
    nav->tabBarItem()->setTitle("首页");
    nav->tabBarItem()->setImage(Image::withColor(Color::rgb(232, 58, 22), {24, 24}));
    auto messages = probe("Messages");
    messages->tabBarItem()->setTitle("消息");
    messages->tabBarItem()->setImage(Image::withColor(Color::gray(), {24, 24}));
    messages->tabBarItem()->setBadgeValue("5");
    auto me = probe("Me");
    me->tabBarItem()->setTitle("个人中心");
    me->tabBarItem()->setImage(Image::withColor(Color::gray(), {24, 24}));
    showTabs({nav, messages, me});

    const std::string dir = test::outputDirectory() + "/ui";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/navigation_tab_screen.png";
    ASSERT_TRUE(renderToPNG(*window, path).ok());
    // The bitmap has two pixels per point, hence the doubled coordinates below. Three tabs over
    // 320 points put the middle of the first at about 53, and the tab bar starts at 519.
    Bitmap shot = renderView(*window);
    // The bar's red fills the status bar strip and the bar; the list shows below.
    EXPECT_TRUE(testing::pixelIs(shot, 4, 4, Rgba8{232, 58, 22, 255}));
    EXPECT_TRUE(testing::pixelIs(shot, 4, 2 * 60, Rgba8{232, 58, 22, 255}));
    // Point 70 is below the bars, which end at 64, and above the first row, so the screen's own
    // background shows.
    EXPECT_TRUE(testing::pixelIs(shot, 4, 2 * 70, Rgba8{245, 240, 235, 255}));
    // The first row starts at 64 + 20 = 84 and at x = 15, so the point (20, 90) lies inside it.
    EXPECT_TRUE(testing::pixelIs(shot, 2 * 20, 2 * 90, testing::kWhite));
    // The selected tab's icon, in the middle of the first tab.
    EXPECT_TRUE(testing::pixelIs(shot, 2 * 53, 2 * (519 + 14), Rgba8{232, 58, 22, 255}));

    // And the pushed screen, with its back button naming the list.
    nav->pushViewController(detail, false);
    ASSERT_TRUE(renderToPNG(*window, dir + "/navigation_pushed_screen.png").ok());
}

}  // namespace
}  // namespace kv
