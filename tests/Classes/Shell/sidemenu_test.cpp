// The side-menu container driven as a finger would: showing and hiding with
// the delegate's calls in order, the pan's release thresholds, the flag that
// lets only the channel page swipe, and the container's lookup.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/TestEnvironment.h"
#include "../../support/TypingEnds.h"
#include "Home/SharePlateViewController.h"
#include "Shell/RVBlurView.h"
#include "Shell/RVSideMenu.h"
#include "foundation/UserDefaults.h"
#include "sidemenu_support.h"
#include "ui/Button.h"
#include "ui/TextField.h"
#include "ui/Driver.h"
#include "ui/NavigationController.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/Renderer.h"

namespace kv {
namespace {

using test::Finger;
using test::PlainScreen;
using Calls = std::vector<std::string>;

class SideMenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UserDefaults::standard()->setBool(true, kHaveEnterSharePlateViewControllerKey);
        content = std::make_shared<PlainScreen>(Color::rgb(40, 120, 200),
                                                std::vector<std::string>{"首页", "内容"}, 250);
        left = std::make_shared<PlainScreen>(Color::rgb(60, 60, 60),
                                             std::vector<std::string>{"频道一", "频道二"});
    }

    void show(std::shared_ptr<ViewController> leftMenu) {
        menu = RVSideMenu::initWithContentViewController(content, std::move(leftMenu), nullptr);
        menu->delegate = &recorder;
        window = std::make_shared<Window>();
        window->setRootViewController(menu);
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
        driver->settle();
    }

    void openByCall() {
        menu->presentLeftViewController();
        driver->settle();
        recorder.calls.clear();
        recorder.pans = 0;
    }

    View& menuView() { return *left->view(); }

    void expectHidden() {
        EXPECT_EQ(menu->visibleType, RVSideMenu::kMenuHidden);
        EXPECT_TRUE(menuView().isHidden());
        EXPECT_EQ(menu->menuViewContainer->alpha(), 0);
        EXPECT_EQ(menu->contentBlurView->superview(), nullptr);
        EXPECT_EQ(menu->menuButton->superview(), nullptr);
        EXPECT_TRUE(menu->view()->isUserInteractionEnabled());
    }

    void expectShown() {
        EXPECT_EQ(menu->visibleType, RVSideMenu::kLeftMenuVisible);
        EXPECT_FALSE(menuView().isHidden());
        EXPECT_EQ(menuView().frame(), (Rect{0, 0, 240, 568}));
        EXPECT_EQ(menu->menuOpacityView->center(), menuView().center());
        EXPECT_DOUBLE_EQ(menu->menuOpacityView->alpha(), 0.8);
        EXPECT_EQ(menu->contentBlurView->alpha(), 1);
        EXPECT_EQ(menu->contentBlurView->superview(), menu->contentViewContainer.get());
        ASSERT_EQ(menu->menuButton->superview(), menu->menuViewContainer.get());
        EXPECT_TRUE(menu->menuButton->isEnabled());
        EXPECT_TRUE(menu->view()->isUserInteractionEnabled());
    }

    std::shared_ptr<ViewController> content;
    std::shared_ptr<ViewController> left;
    std::shared_ptr<RVSideMenu> menu;
    std::shared_ptr<Window> window;
    std::unique_ptr<Driver> driver;
    test::RecordingSideMenuDelegate recorder;
};

TEST_F(SideMenuTest, ShowsByCallAndHidesByTapOutsideTheMenu) {
    show(left);
    expectHidden();

    menu->presentLeftViewController();
    EXPECT_EQ(recorder.calls, (Calls{"willShowLeft"}));
    // The container takes no touches while the menu slides out.
    EXPECT_FALSE(menu->view()->isUserInteractionEnabled());
    EXPECT_EQ(menu->visibleType, RVSideMenu::kMenuHidden);
    driver->settle();
    EXPECT_EQ(recorder.calls, (Calls{"willShowLeft", "didShowLeft"}));
    expectShown();
    // Menu above the content, button at the bottom of the menu's container.
    EXPECT_EQ(menu->view()->subviews().back(), menu->menuViewContainer);
    EXPECT_EQ(menu->menuViewContainer->subviews().front(), menu->menuButton);

    ASSERT_TRUE(driver->tapAt({300, 300}));
    EXPECT_EQ(recorder.calls, (Calls{"willShowLeft", "didShowLeft", "willHideLeft"}));
    EXPECT_EQ(menu->visibleType, RVSideMenu::kMenuHiding);
    EXPECT_TRUE(menu->view()->isUserInteractionEnabled());
    driver->settle();
    EXPECT_EQ(recorder.calls, (Calls{"willShowLeft", "didShowLeft", "willHideLeft", "didHideLeft"}));
    expectHidden();
    // The content takes touches again.
    EXPECT_EQ(window->hitTest({300, 300}, nullptr)->isDescendantOf(content->view().get()), true);
}

TEST_F(SideMenuTest, HidingWhileHiddenIsIgnoredAndPansStillOpen) {
    show(left);
    menu->hideMenuViewController();
    driver->settle();
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(menu->visibleType, RVSideMenu::kMenuHidden);

    Finger finger(*window);
    finger.down({40, 300});
    finger.moveTo({52, 300});
    finger.glideTo(52 + 240, 0);
    finger.up();
    EXPECT_EQ(recorder.calls, (Calls{"willShowLeft", "didShowLeft"}));
    EXPECT_EQ(menu->visibleType, RVSideMenu::kLeftMenuVisible);
}

// A pan from the closed state: the finger starts at x = 40, the pan begins
// once it is 12 points on (the menu follows from there), it ends `travel`
// points further and lifts moving at `velocity`. The menu's right edge then
// stands at `travel` (or 240 at most).
struct ClosedPan {
    const char* name;
    double travel;
    double velocity;
    unsigned long atLift;  // visibleType right after the lift
    Calls calls;           // once everything settled
    bool shown;
};

class SideMenuClosedPanTest : public SideMenuTest, public ::testing::WithParamInterface<ClosedPan> {};

TEST_P(SideMenuClosedPanTest, ReleaseDecidesBetweenShowingAndSlidingBack) {
    const ClosedPan& row = GetParam();
    show(left);
    Finger finger(*window);
    finger.down({40, 300});
    finger.moveTo({52, 300});
    EXPECT_EQ(recorder.calls, (Calls{"willShowLeft"}));
    EXPECT_EQ(menu->showType, 1u);
    finger.glideTo(52 + row.travel, row.velocity);
    EXPECT_EQ(menuView().frame().maxX(), std::min(row.travel, 240.0));
    finger.up();
    EXPECT_EQ(menu->visibleType, row.atLift);
    driver->settle();
    EXPECT_EQ(recorder.calls, row.calls);
    EXPECT_GT(recorder.pans, 0);
    if (row.shown) {
        expectShown();
    } else {
        expectHidden();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Thresholds, SideMenuClosedPanTest,
    ::testing::Values(
        // All the way out: shown at once, without an animation.
        ClosedPan{"FullyOut", 240, 0, 1, {"willShowLeft", "didShowLeft"}, true},
        ClosedPan{"PastTheEdge", 300, 0, 1, {"willShowLeft", "didShowLeft"}, true},
        ClosedPan{"AlmostOut", 239.75, 0, 0, {"willShowLeft", "didShowLeft"}, true},
        // Half-way counts.
        ClosedPan{"HalfOut", 120, 0, 0, {"willShowLeft", "didShowLeft"}, true},
        ClosedPan{"JustUnderHalfAt400", 119.75, 400, 0, {"willShowLeft"}, false},
        ClosedPan{"JustUnderHalfAbove400", 119.75, 406.25, 0, {"willShowLeft", "didShowLeft"}, true},
        ClosedPan{"ShortFlick", 100, 960, 0, {"willShowLeft", "didShowLeft"}, true},
        ClosedPan{"ShortSlow", 40, 100, 0, {"willShowLeft"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A pan from the open state: the finger starts at x = 200, the pan begins
// 12 points to the left, and it ends `travel` points on from there, moving at
// `velocity`. The menu's right edge then stands at 240 + travel (240 at most).
// A flick's glide starts with a jump back; it stays left of where the pan
// began, or the shown position's clamp would swallow part of it.
struct OpenPan {
    const char* name;
    double travel;
    double velocity;
    Calls calls;
    bool shown;
};

class SideMenuOpenPanTest : public SideMenuTest, public ::testing::WithParamInterface<OpenPan> {};

TEST_P(SideMenuOpenPanTest, ReleaseDecidesBetweenClosingAndSettlingOpen) {
    const OpenPan& row = GetParam();
    show(left);
    openByCall();
    Finger finger(*window);
    finger.down({200, 300});
    finger.moveTo({188, 300});
    EXPECT_EQ(recorder.calls, (Calls{"willHideLeft"}));
    finger.glideTo(188 + row.travel, row.velocity);
    EXPECT_EQ(menuView().frame().maxX(), std::min(240 + row.travel, 240.0));
    finger.up();
    // Every ending animates; the state changes only when it is over.
    EXPECT_EQ(menu->visibleType, RVSideMenu::kLeftMenuVisible);
    EXPECT_FALSE(menu->view()->isUserInteractionEnabled());
    driver->settle();
    EXPECT_EQ(recorder.calls, row.calls);
    if (row.shown) {
        expectShown();
    } else {
        expectHidden();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Thresholds, SideMenuOpenPanTest,
    ::testing::Values(OpenPan{"HalfOut", -120, 0, {"willHideLeft"}, true},
                      OpenPan{"JustUnderHalf", -120.25, 0, {"willHideLeft", "didHideLeft"}, false},
                      OpenPan{"FlickAt400", -40, -400, {"willHideLeft"}, true},
                      OpenPan{"FlickAbove400", -40, -406.25, {"willHideLeft", "didHideLeft"}, false},
                      OpenPan{"Rightwards", 30, 0, {"willHideLeft"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Pans from the closed state that must move nothing.
struct InertPan {
    const char* name;
    bool flag;         // HaveEnterSharePlateViewControllerKey
    bool panEnabled;   // panGestureEnabled
    Point by;          // the stroke
    bool notifiesPan;  // sideMenuDidRecognizePanGesture heard
};

class SideMenuInertPanTest : public SideMenuTest, public ::testing::WithParamInterface<InertPan> {};

TEST_P(SideMenuInertPanTest, MovesNothing) {
    const InertPan& row = GetParam();
    show(left);
    UserDefaults::standard()->setBool(row.flag, kHaveEnterSharePlateViewControllerKey);
    menu->panGestureEnabled = row.panEnabled;
    ASSERT_TRUE(driver->drag({40, 300}, row.by, 2000));
    driver->settle();
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(recorder.pans > 0, row.notifiesPan);
    EXPECT_EQ(menu->showType, 0u);
    expectHidden();
}

INSTANTIATE_TEST_SUITE_P(Closed, SideMenuInertPanTest,
                         ::testing::Values(InertPan{"FlagOff", false, true, {250, 0}, true},
                                           InertPan{"PanDisabled", true, false, {250, 0}, false},
                                           InertPan{"Leftwards", true, true, {-30, 0}, true},
                                           InertPan{"Straight", true, true, {0, 200}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SideMenuTest, FlagOffFreezesTheOpenMenuButTheButtonStillCloses) {
    show(left);
    openByCall();
    UserDefaults::standard()->setBool(false, kHaveEnterSharePlateViewControllerKey);
    ASSERT_TRUE(driver->drag({200, 300}, {-180, 0}, 2000));
    driver->settle();
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_GT(recorder.pans, 0);
    expectShown();

    ASSERT_TRUE(driver->tapAt({300, 300}));
    driver->settle();
    EXPECT_EQ(recorder.calls, (Calls{"willHideLeft", "didHideLeft"}));
    expectHidden();
}

TEST_F(SideMenuTest, DraggingPastTheShownPositionKeepsTheLeftEdgeAtZero) {
    show(left);
    Finger finger(*window);
    finger.down({20, 300});
    finger.moveTo({32, 300});
    for (double x : {100.0, 200.0, 272.0, 300.0, 310.0}) {
        finger.moveTo({x, 300});
        EXPECT_LE(menuView().frame().origin.x, 0) << x;
    }
    EXPECT_EQ(menuView().frame().origin.x, 0);
    // Back to the left, the menu follows at once: nothing piled up past the edge.
    finger.moveTo({290, 300});
    EXPECT_EQ(menuView().frame().origin.x, -20);
    finger.up();
}

TEST_F(SideMenuTest, WithoutALeftMenuNothingOpens) {
    show(nullptr);
    menu->presentLeftViewController();
    driver->settle();
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(menu->visibleType, RVSideMenu::kMenuHidden);
    EXPECT_EQ(menu->menuViewContainer->alpha(), 0);

    menu->showType = 1;
    ASSERT_TRUE(driver->drag({40, 300}, {200, 0}, 2000));
    driver->settle();
    EXPECT_EQ(menu->showType, 0u);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(menu->visibleType, RVSideMenu::kMenuHidden);
    EXPECT_EQ(menu->contentBlurView->superview(), nullptr);
}

TEST_F(SideMenuTest, ControllersFindTheContainerUpTheirParentChain) {
    auto inner = std::make_shared<PlainScreen>(Color::white(), std::vector<std::string>{});
    content = NavigationController::initWithRootViewController(inner);
    show(left);
    EXPECT_EQ(sideMenuViewController(*inner), menu);
    EXPECT_EQ(sideMenuViewController(*content), menu);
    EXPECT_EQ(sideMenuViewController(*left), menu);
    // Outside the container, and the container itself (the walk starts at the parent).
    auto outside = std::make_shared<PlainScreen>(Color::white(), std::vector<std::string>{});
    EXPECT_EQ(sideMenuViewController(*outside), nullptr);
    EXPECT_EQ(sideMenuViewController(*menu), nullptr);
}

TEST_F(SideMenuTest, ScreenshotOfTheOpenMenuOverBlurredContent) {
    show(left);
    menu->presentLeftViewController();
    driver->settle();
    ASSERT_TRUE(
        RunLoop::main().runUntil([&] { return menu->contentBlurView->layer()->contents() != nullptr; }, 30));
    ImagePtr cover = menu->contentBlurView->layer()->contents();
    EXPECT_EQ(cover->size(), (Size{320, 568}));
    EXPECT_EQ(cover->scale(), 1);

    Bitmap picture = renderView(*window);
    // Right of the menu the content shows through the blur: its blue, with the
    // white title letters smeared into it.
    const Rgba8 ground = picture.colorAt(2 * 300, 2 * 500);
    EXPECT_GT(ground.b, ground.r);
    // The menu itself, on top of its dark backing.
    const Rgba8 drawer = picture.colorAt(2 * 200, 2 * 500);
    EXPECT_NEAR(drawer.r, 60, 1);
    ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/sidemenu_open.png"));
}

// Opening the menu with a finger while the content is being typed into ends
// the typing: the keyboard goes before the menu shows, the text as typed.
TEST_F(SideMenuTest, APanOpeningTheMenuEndsTheTypingInTheContent) {
    auto field = std::make_shared<TextField>(Rect{20, 100, 280, 40});
    content->view()->addSubview(field);
    show(left);
    ASSERT_TRUE(driver->tap(*field).ok());
    driver->settle();
    ASSERT_TRUE(test::tapKeys(*driver, "ab"));
    ASSERT_TRUE(Keyboard::shared()->isVisible());
    Finger finger(*window);
    finger.down({40, 300});
    finger.moveTo({52, 300});
    finger.glideTo(52 + 240, 0);
    finger.up();
    driver->settle();
    EXPECT_EQ(menu->visibleType, RVSideMenu::kLeftMenuVisible);
    EXPECT_FALSE(Keyboard::shared()->isVisible());
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(field->text(), "ab");
}

}  // namespace
}  // namespace kv
