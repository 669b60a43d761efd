// The app delegate's root containers and conventions: the four tabs and
// their gate, the back buttons and tab-bar hiding of pushed screens, the
// badge dots, the device token and the chat notification road.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../../support/TestEnvironment.h"
#include "Community/ChatViewController.h"
#include "Community/MyFriendsViewController.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/CustomedSegmentedControl.h"
#include "Publishing/CreateShareOrRequestViewController.h"
#include "Shell/AppDelegate.h"
#include "Shell/TavorTabBar.h"
#include "Shell/TavorTabBarController.h"
#include "Shell/UserModel.h"
#include "device/DeviceInfo.h"
#include "device/PushService.h"
#include "ui/Appearance.h"
#include "ui/Image.h"
#include "ui/SegmentedControl.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "ui/BarButtonItem.h"
#include "ui/Driver.h"
#include "ui/Label.h"
#include "ui/Renderer.h"
#include "ui/Font.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace kv {
namespace {

// Checks the app's root set-up through the shared delegate: tab stacks, back buttons, badge dot,
// push token, chat notifications, side menu and the global look. The fixture gives the delegate a
// new window with the side controller as root, and a Driver on that window sends taps and moves
// the clock. Tests act on the delegate or through a tap, advance the clock so transitions can
// finish, then read the stacks and bars back. As the delegate is shared, the window must be in
// place before the Driver is made. The last tests render controls to bitmaps and compare pixels.
class AppShell : public ::testing::Test {
  protected:
    // The root goes in before the driver is made and settled, so the first layout already holds
    // the tabs when a test starts.
    void SetUp() override {
        app = AppDelegate::shared();
        app->window = std::make_shared<Window>(Screen::bounds());
        app->window->makeKeyAndVisible();
        app->window->setRootViewController(app->sideController());
        driver = std::make_unique<Driver>(app->window);
        driver->settle();
    }
    // Ends the driver while the delegate still holds the window it was built on.
    void TearDown() override { driver.reset(); }

    // An index past the last tab throws from at(); a tab whose controller is not a navigation
    // stack comes back as null.
    std::shared_ptr<NavigationController> tabStack(std::size_t index) {
        return std::dynamic_pointer_cast<NavigationController>(app->tab()->viewControllers().at(index));
    }
    // A finger on a bar item: its button when it has one.
    void tapItem(const std::shared_ptr<BarButtonItem>& item) {
        // A fatal assertion in a helper leaves only the helper, so after a failure here the
        // calling test still runs on to its own expectations.
        ASSERT_TRUE(item);
        if (item->customView()) {
            ASSERT_TRUE(driver->tap(*item->customView()).ok());
        } else {
            // Without a custom view there is nothing here for the driver to touch, so the item's
            // action is run directly.
            item->performAction();
        }
        driver->advance(1);
    }
    // Pushes on whichever stack the delegate calls current. The tests then read tabStack(0), which
    // holds as long as the first tab is selected. The push is animated, so the clock runs on a
    // second before anything is checked.
    void push(const std::shared_ptr<ViewController>& screen) {
        app->navigationController()->pushViewController(screen, true);
        driver->advance(1);
    }

    std::shared_ptr<AppDelegate> app;
    std::unique_ptr<Driver> driver;
};

TEST_F(AppShell, FourTabsEachInItsOwnNavigationStackWithTheFirstSelected) {
    auto tabs = app->tab();
    // Fatal, because tabStack(i) below would throw if a tab were missing.
    ASSERT_EQ(tabs->viewControllers().size(), 4u);
    // The channel page is titled once a channel is chosen; none is on a first start.
    const std::vector<std::string> titles{"", "分享圈", "消息", "个人中心"};
    for (std::size_t i = 0; i < 4; ++i) {
        auto stack = tabStack(i);
        ASSERT_TRUE(stack) << i;
        EXPECT_EQ(stack->viewControllers().front()->title(), titles[i]);
        EXPECT_EQ(stack->delegate(), app.get());
    }
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_EQ(app->navigationController(), tabStack(0));
    EXPECT_EQ(app->currentViewController(), tabStack(0)->viewControllers().front());
    EXPECT_EQ(app->tab(), tabs);
    EXPECT_EQ(app->sideController()->contentViewController, tabs);
    driver->screenshot(test::outputDirectory() + "/app-shell-tabs.png");
}

TEST_F(AppShell, AGuestTappingAMemberTabIsAskedToLogInAndStaysWhereHeWas) {
    // The gate only shows for a guest; a login left over from elsewhere would make the tap below
    // prove nothing.
    ASSERT_FALSE(UserModel::sharedUser()->isCurrentAuthorized());
    ASSERT_TRUE(driver->tap("消息").ok());
    driver->advance(1);
    EXPECT_EQ(app->tab()->selectedIndex(), 0u);
    // The login screen is looked for on the window's root, above the side controller, so the
    // selected tab beneath it is untouched.
    EXPECT_TRUE(app->window->rootViewController()->presentedViewController()) << "the login screen";
}

TEST_F(AppShell, TheFirstTabNeedsNoLoginAndReTappingATabPopsItToItsRoot) {
    push(std::make_shared<ViewController>());
    ASSERT_EQ(tabStack(0)->viewControllers().size(), 2u);
    ASSERT_TRUE(app->tab()->tabBarHidden());
    // The bar is hidden over a pushed screen; the tab is re-selected as the notification does.
    NotificationCenter::defaultCenter().post(TavorTabBar::kSelectMainPageNotification);
    driver->advance(1);
    EXPECT_EQ(tabStack(0)->viewControllers().size(), 1u);
    EXPECT_FALSE(app->tab()->tabBarHidden());
    EXPECT_FALSE(app->window->rootViewController()->presentedViewController());

    // Second way to the same result: a real tap on the bar. The push has hidden the bar, so it is
    // brought back by hand, unanimated, and laid out before the driver can hit "首页".
    push(std::make_shared<ViewController>());
    app->tab()->hidesTabBar(false, false);
    driver->settle();
    ASSERT_TRUE(driver->tap("首页").ok());
    driver->advance(1);
    EXPECT_EQ(tabStack(0)->viewControllers().size(), 1u);
}

TEST_F(AppShell, PushedScreensHideTheBarAndGetTheBackButtonOfTheirKind) {
    struct Case {
        std::shared_ptr<ViewController> screen;
        std::size_t leftItems;  // 1: the plain back button; 2: a button and its separator
    };
    const std::vector<Case> cases{
        {std::make_shared<ViewController>(), 1},
        {std::make_shared<CreateShareOrRequestViewController>(), 2},
        {ChatViewController::initWithChatUserModel(std::make_shared<BasicUserModel>()), 2},
        {std::make_shared<ShareDonationViewController>(), 2},
    };
    for (const Case& c : cases) {
        push(c.screen);
        EXPECT_TRUE(app->tab()->tabBarHidden()) << c.screen->className();
        EXPECT_EQ(c.screen->navigationItem()->leftBarButtonItems().size(), c.leftItems)
            << c.screen->className();
        // Back to the root between cases, so that each screen is pushed on a stack of one and the
        // bar has to hide afresh for it.
        tabStack(0)->popToRootViewControllerAnimated(false);
        driver->advance(1);
        EXPECT_FALSE(app->tab()->tabBarHidden()) << "back on the root after " << c.screen->className();
    }
}

TEST_F(AppShell, TheBackButtonPopsOneScreenAndTheChatBackButtonGoesToTheRoot) {
    push(std::make_shared<ViewController>());
    auto second = std::make_shared<ViewController>();
    push(second);
    // The stack holds the root and two screens; one pop takes it from 3 to 2, which tells this
    // button from one that goes to the root.
    tapItem(second->navigationItem()->leftBarButtonItem());
    EXPECT_EQ(tabStack(0)->viewControllers().size(), 2u);

    auto chat = ChatViewController::initWithChatUserModel(std::make_shared<BasicUserModel>());
    push(chat);
    // The chat makes the stack 3 deep again. Its front left item is the button, and a tap on it
    // must leave 1, not 2.
    tapItem(chat->navigationItem()->leftBarButtonItems().front());
    EXPECT_EQ(tabStack(0)->viewControllers().size(), 1u);
}

TEST_F(AppShell, BadgeValuesShowOrHideTheDot) {
    struct Case {
        Value value;
        bool shown;
    };
    // A single space counts as a value and shows the dot; the empty string, null and a default
    // Value each hide it. The hiding cases come after the showing ones, so the first of them has
    // to turn off a dot that is on.
    const std::vector<Case> cases{
        {Value(" "), true}, {Value("3"), true}, {Value(""), false}, {Value::null(), false}, {Value(), false}};
    for (const Case& c : cases) {
        // Index 2 is the "消息" tab, counted from 0.
        app->changeTabBarItemBadgeValueAs(c.value, 2);
        EXPECT_EQ(!app->tab()->tabBar()->messageTapLaber()->isHidden(), c.shown) << c.value.description();
    }
}

TEST_F(AppShell, TheDeviceTokenIsStoredAsLowerCaseHexInByteOrder) {
    Bytes token;
    // Bytes 0 to 31 give 64 digits. Those below 16 show that the leading zero is kept: 10 must
    // come out as "0a", not "a".
    for (int i = 0; i < 32; ++i) token.push_back(static_cast<std::uint8_t>(i));
    app->didRegisterForRemoteNotifications(*Application::shared(), token);
    const std::string expected = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
    EXPECT_EQ(app->deviceToken, expected);
    EXPECT_EQ(UserDefaults::standard()->stringForKey("deviceTokenID"), expected);
    // The push service keeps the raw bytes, while the delegate and the user defaults hold the hex
    // text.
    EXPECT_EQ(PushService::shared()->deviceToken(), token);
}

TEST_F(AppShell, ALocalChatNotificationRefreshesTheSameChatOrLeavesAnother) {
    int refreshes = 0;
    // Declared after the counter, so it is destroyed before the counter its callback refers to.
    ObserverSet observers;
    observers.observe("kRefreshChatViewControllerForNewMessageNotification",
                      [&](const Notification&) { ++refreshes; });
    auto anna = std::make_shared<BasicUserModel>();
    anna->jidStr = "anna@chat.example";
    auto chat = ChatViewController::initWithChatUserModel(anna);
    push(chat);
    // Builds the notification's nesting: the sender's jid sits under "userInfo", and is what gets
    // matched with the open chat's jidStr.
    const auto from = [](const char* jid) {
        return Value::dictionary({{"userInfo", Value::dictionary({{"senderUserJidStr", Value(jid)}})}});
    };

    app->didReceiveLocalNotification(*Application::shared(), from("anna@chat.example"));
    driver->advance(1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(tabStack(0)->topViewController(), chat);
    EXPECT_EQ(Application::shared()->applicationIconBadgeNumber(), 2);

    // Another sender: the open chat gets no refresh, so the count stays 1, and the stack drops
    // from 2 to its root.
    app->didReceiveLocalNotification(*Application::shared(), from("ben@chat.example"));
    driver->advance(1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(tabStack(0)->viewControllers().size(), 1u);
}

// Opening the menu clears the flag and hiding it sets the flag again; the clock runs after each
// call so the change is read once the slide is over.
TEST_F(AppShell, TheSideMenuMarksWhetherTheContentIsDisplayed) {
    app->sideController()->presentLeftViewController();
    driver->advance(1);
    EXPECT_FALSE(app->isDisplayContentView);
    app->sideController()->hideMenuViewController();
    driver->advance(1);
    EXPECT_TRUE(app->isDisplayContentView);
}

// The start-up's look for the client's segmented controls is what each one
// draws: the segment pictures instead of the platform's blue outline, and
// the titles in the registered fonts.
TEST_F(AppShell, SegmentedControlsDrawTheLookSetAtStartUp) {
    // Set before the control is made: the checks and the drawing below read the look from a
    // control that is not yet in any window.
    app->configGlobalUIAppearance();
    auto control = CustomedSegmentedControl::initWithItems({std::string("全部"), std::string("进行中")});
    control->setFrame({0, 0, 200, 30});
    control->setSelectedSegmentIndex(0);
    EXPECT_TRUE(control->backgroundImageForState(ControlState::Normal));
    EXPECT_TRUE(control->backgroundImageForState(ControlState::Selected));
    // The divider is chosen by the states on its left and right; with segment 0 selected, this is
    // the one between the two titles.
    EXPECT_TRUE(control->dividerImage(ControlState::Selected, ControlState::Normal));
    EXPECT_EQ(control->titleTextAttributesForState(ControlState::Selected).font, Font::boldSystem(16));
    EXPECT_EQ(control->titleTextAttributesForState(ControlState::Normal).color, Color::darkGray());

    // Drawn: no pixel of the platform's blue outline anywhere.
    const Bitmap picture = renderView(*control, 1);
    int blue = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const Rgba8 p = picture.colorAt(x, y);
            // A pixel counts when it is not fully clear and falls in the blue range: the
            // platform's 0, 122, 255 does, while white fails on its red of 255.
            if (p.a > 0 && p.b > 200 && p.r < 60 && p.g > 90 && p.g < 150) ++blue;
        }
    EXPECT_EQ(blue, 0);
    control->setFrame({60, 200, 200, 30});
    app->currentViewController()->view()->addSubview(control);
    driver->settle();
    ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/app-shell-segments.png").ok());
    // The page belongs to the delegate's tab, not to this test, so the control is taken out again.
    control->removeFromSuperview();
}

// The ends of the client's segmented controls sit half a point apart: the
// first segment's title half a point lower, the last one's half a point
// higher, the middle ones where they are. Drawn, the titles' ink moves so.
TEST_F(AppShell, TheEndSegmentsTitlesAreShiftedByHalfAPoint) {
    app->configGlobalUIAppearance();
    auto control = CustomedSegmentedControl::initWithItems({std::string("全部"), std::string("进行中"), std::string("已结束")});
    control->setFrame({0, 0, 240, 30});
    // With the middle segment selected, both end titles are drawn in the Normal dark gray that
    // inkTop looks for.
    control->setSelectedSegmentIndex(1);
    EXPECT_EQ(control->contentOffsetForSegment(0), (Size{0, 0.5}));
    EXPECT_EQ(control->contentOffsetForSegment(1), (Size{0, 0}));
    EXPECT_EQ(control->contentOffsetForSegment(2), (Size{0, -0.5}));

    // The topmost dark row of a segment's title, in pixels at 2 per point.
    auto inkTop = [](const Bitmap& picture, double fromX, double toX) {
        // Rows are read from the top, so the first hit is the highest ink. Eight pixels are left
        // out at each side to keep clear of the segment's edges: one from 0 to 80 points is
        // searched in columns 8 to 151. No dark pixel gives -1.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = static_cast<int>(fromX * 2) + 8; x < static_cast<int>(toX * 2) - 8; ++x) {
                const Rgba8 p = picture.colorAt(x, y);
                if (p.a > 200 && p.r < 110 && p.g < 110 && p.b < 110) return y;
            }
        return -1;
    };
    const Bitmap shifted = renderView(*control, 2);
    // The same control is drawn again with only the end offsets taken away, so any difference
    // between the two pictures comes from them.
    control->setContentPositionAdjustment({0, 0}, SegmentedControl::SegmentType::Left);
    control->setContentPositionAdjustment({0, 0}, SegmentedControl::SegmentType::Right);
    const Bitmap plain = renderView(*control, 2);
    const Rect first = control->segmentRect(0), last = control->segmentRect(2);
    ASSERT_GE(inkTop(plain, first.minX(), first.maxX()), 0) << "the first title is not drawn";
    ASSERT_GE(inkTop(plain, last.minX(), last.maxX()), 0) << "the last title is not drawn";
    // Half a point at 2 pixels per point is one pixel row; rows count downwards, so lower is +1
    // and higher is -1.
    EXPECT_EQ(inkTop(shifted, first.minX(), first.maxX()), inkTop(plain, first.minX(), first.maxX()) + 1);
    EXPECT_EQ(inkTop(shifted, last.minX(), last.maxX()), inkTop(plain, last.minX(), last.maxX()) - 1);
}

// The navigation bars' picture follows the system version: the app's own
// "navigation_bg" below 7.1, a flat red from 7.1 on. A bar that comes on
// screen after the start-up draws it.
TEST_F(AppShell, NavigationBarsTakeTheirPictureByTheSystemVersion) {
    const ImagePtr resource = Image::named("navigation_bg");
    ASSERT_TRUE(resource);
    const struct {
        const char* version;
        bool resourcePicture;
    } cases[] = {{"6.1.3", true}, {"7.0", true}, {"7.0.6", true}, {"7.1", false}, {"7.1.2", false}, {"8.4", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        DeviceInfo::current().systemVersion = c.version;
        // Clears the look the previous case registered. The version has to be set before
        // configGlobalUIAppearance, which picks the picture by it, and the bar is created only
        // after that.
        Appearance::reset();
        app->configGlobalUIAppearance();
        auto stack = NavigationController::initWithRootViewController(std::make_shared<ViewController>());
        stack->view()->setFrame(app->window->bounds());
        app->window->addSubview(stack->view());
        driver->settle();
        const ImagePtr drawn = stack->navigationBar()->backgroundImage();
        ASSERT_TRUE(drawn);
        if (c.resourcePicture) {
            EXPECT_EQ(drawn->bitmap(), resource->bitmap());
        } else {
            EXPECT_EQ(drawn->size(), (Size{1, 1}));
            EXPECT_EQ(drawn->bitmap().colorAt(0, 0), (Rgba8{232, 58, 22, 255}));
        }
        // What the bar shows is that picture.
        const Bitmap bar = renderView(*stack->navigationBar(), 1);
        const Rgba8 middle = bar.colorAt(bar.width() / 2, bar.height() - 4);
        const Bitmap& picture = drawn->bitmap();
        // Compares a point near the foot of the bar with one near the foot of the picture. For the
        // 1 by 1 red, height - 2 is -1, so max brings it to row 0, and width / 2 is column 0.
        const Rgba8 want = picture.colorAt(picture.width() / 2, std::max(0, picture.height() - 2));
        // A difference of up to 3 per channel is let through, as the picture is scaled to the bar
        // when drawn.
        EXPECT_NEAR(middle.r, want.r, 3);
        EXPECT_NEAR(middle.g, want.g, 3);
        EXPECT_NEAR(middle.b, want.b, 3);
        stack->view()->removeFromSuperview();
    }
}

}  // namespace
}  // namespace kv
