// Windows: key and visible, the window list, the root controller's appearance,
// overlays above everything, the first responder and motions, screen sizes
// and a pattern background.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "foundation/Singleton.h"
#include "ui/Application.h"
#include "ui/Renderer.h"
#include "ui/Screen.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace kv {
namespace {

// Each callback appends "name:event" to a log the test owns, so two controllers sharing one log
// show the order of their calls relative to each other. The log is borrowed through a raw pointer
// and must be alive whenever a callback can run.
class Recording : public ViewController {
  public:
    Recording(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    // The overrides here ignore their arguments and don't call the base versions, so the log shows
    // that a callback came and when, but not whether it was animated.
    void viewWillAppear(bool) override { add("willAppear"); }
    void viewDidAppear(bool) override { add("didAppear"); }
    void viewWillDisappear(bool) override { add("willDisappear"); }
    void viewDidDisappear(bool) override { add("didDisappear"); }
    void motionEnded(EventSubtype, const Event&) override { add("shake"); }

  private:
    void add(const char* what) { log_->push_back(name_ + ":" + what); }
    std::vector<std::string>* log_;
    std::string name_;
};

// Accepts first responder status and counts finished motions of any subtype, since the subtype
// isn't looked at.
class Focusable : public View {
  public:
    using View::View;
    bool canBecomeFirstResponder() const override { return true; }
    int shakes = 0;
    void motionEnded(EventSubtype, const Event&) override { ++shakes; }
};

using WindowTest = testing::UiTest;

TEST_F(WindowTest, TheRootControllerAppearsWithTheWindowAndSwitchesInPairs) {
    std::vector<std::string> log;
    auto window = std::make_shared<Window>();
    auto a = std::make_shared<Recording>(&log, "a");
    auto b = std::make_shared<Recording>(&log, "b");
    window->setRootViewController(a);
    EXPECT_TRUE(log.empty());  // not on screen yet
    EXPECT_EQ(a->view()->superview(), window.get());

    window->makeKeyAndVisible();
    EXPECT_EQ(log, (std::vector<std::string>{"a:willAppear", "a:didAppear"}));
    window->makeKeyAndVisible();  // again: nothing new
    EXPECT_EQ(log.size(), 2u);

    // Emptied so that the next comparison covers the switch alone.
    log.clear();
    window->setRootViewController(b);
    // Comparing the whole vector pins the interleaving: both "will" calls come before either "did"
    // call, with the outgoing controller first in each pair.
    EXPECT_EQ(log,
              (std::vector<std::string>{"a:willDisappear", "b:willAppear", "a:didDisappear", "b:didAppear"}));
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_EQ(b->view()->superview(), window.get());
    EXPECT_EQ(window->rootViewController(), b);

    log.clear();
    // With no successor only b's own pair is logged. Its view was the window's one subview, so the
    // window ends up empty.
    window->setRootViewController(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"b:willDisappear", "b:didDisappear"}));
    EXPECT_TRUE(window->subviews().empty());
}

TEST_F(WindowTest, WindowsAndRootViewsFillTheScreenAtBothHeights) {
    for (double height : {568.0, 480.0}) {
        SCOPED_TRACE(height);
        // Set before the window is made, because Window() is given no rectangle and its expected
        // size is the screen's.
        Screen::setSize({320, height});
        std::vector<std::string> log;
        auto window = std::make_shared<Window>();
        auto root = std::make_shared<Recording>(&log, "root");
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        EXPECT_EQ(window->bounds(), (Rect{0, 0, 320, height}));
        EXPECT_EQ(root->view()->frame(), (Rect{0, 0, 320, height}));
        Bitmap shot = renderView(*window);
        // The bitmap has two pixels to a point, so 568 points give 1136 rows and 480 give 960.
        EXPECT_EQ(shot.height(), static_cast<int>(2 * height));
    }
}

TEST_F(WindowTest, KeyWindowAndTheWindowListFollowTheLevels) {
    auto app = Application::shared();
    auto main = std::make_shared<Window>();
    EXPECT_TRUE(app->windows().empty());  // a window is listed once shown
    main->makeKeyAndVisible();
    EXPECT_TRUE(main->isKeyWindow());
    {
        // Both windows are owned by this block, so its closing brace drops the test's references
        // to them before the list is checked again below.
        auto alert = std::make_shared<Window>();
        alert->setWindowLevel(kWindowLevelAlert);
        auto tips = std::make_shared<Window>();
        tips->setWindowLevel(kWindowLevelStatusBar);
        // Shown in the opposite order to their levels: the alert comes first yet is expected last
        // in the list, which proves the list is sorted by level and not by time of showing.
        alert->makeKeyAndVisible();
        tips->makeKeyAndVisible();
        EXPECT_EQ(app->windows(), (std::vector<std::shared_ptr<Window>>{main, tips, alert}));
        // Key status goes to the window that asked last, even though the alert stands above it.
        EXPECT_EQ(app->keyWindow(), tips);
        main->makeKeyWindow();
        EXPECT_TRUE(main->isKeyWindow());
        EXPECT_FALSE(alert->isKeyWindow());
        // A hidden key window hands over to the topmost window still showing.
        tips->makeKeyWindow();
        tips->setHidden(true);
        // Both main and alert are still showing here, and the alert wins by its higher level.
        EXPECT_EQ(app->keyWindow(), alert);
        alert->setHidden(true);
        EXPECT_EQ(app->keyWindow(), main);
    }
    // Gone windows leave the list.
    EXPECT_EQ(app->windows(), (std::vector<std::shared_ptr<Window>>{main}));
}

TEST_F(WindowTest, OverlaysStayAboveEverythingAddedLater) {
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    auto toast = std::make_shared<View>(Rect{100, 400, 120, 40});
    auto tip = std::make_shared<View>(Rect{0, 0, 320, 40});
    // The overlays go in before the root view and the plain subview, so keeping them on top takes
    // more than appending in order.
    window->addOverlay(toast);
    window->addOverlay(tip);
    std::vector<std::string> log;
    auto root = std::make_shared<Recording>(&log, "root");
    window->setRootViewController(root);
    auto later = std::make_shared<View>(Rect{0, 0, 320, 568});
    window->addSubview(later);
    const auto& subs = window->subviews();
    // Fatal on a mismatch, because the indexes below would otherwise run past the end.
    ASSERT_EQ(subs.size(), 4u);
    EXPECT_EQ(subs[0], root->view());
    EXPECT_EQ(subs[1], later);
    EXPECT_EQ(subs[2], toast);
    EXPECT_EQ(subs[3], tip);
    // Touches reach the overlay first.
    EXPECT_EQ(window->hitTest({150, 420}, nullptr), toast);

    window->removeOverlay(toast.get());
    EXPECT_EQ(toast->superview(), nullptr);
    EXPECT_EQ(window->overlays(), (std::vector<std::shared_ptr<View>>{tip}));
    // A former overlay added as a plain subview is no longer lifted.
    window->addSubview(toast);
    // The toast was added last, yet the tip is still at the back of the list: the remaining
    // overlay is lifted over it.
    EXPECT_EQ(window->subviews().back(), tip);
}

TEST_F(WindowTest, TheWindowKeepsTheFirstResponderAndEndsEditing) {
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    auto field = std::make_shared<Focusable>(Rect{10, 10, 100, 30});
    // Has the same frame and type as `field`, so being outside a window is the only difference
    // when it is refused.
    auto outside = std::make_shared<Focusable>(Rect{10, 10, 100, 30});
    EXPECT_FALSE(outside->becomeFirstResponder());  // not in a window
    window->addSubview(field);
    EXPECT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(window->firstResponder(), field.get());
    EXPECT_TRUE(field->isFirstResponder());

    // Shakes go to the first responder.
    window->sendMotion(EventSubtype::MotionShake, false);
    EXPECT_EQ(field->shakes, 1);

    EXPECT_TRUE(window->endEditing(true));
    EXPECT_EQ(window->firstResponder(), nullptr);

    // Removing the first responder from the window clears it too.
    EXPECT_TRUE(field->becomeFirstResponder());
    // The test still holds `field`, so the responder is cleared by the removal itself and not by
    // the view being destroyed.
    field->removeFromSuperview();
    EXPECT_EQ(window->firstResponder(), nullptr);
}

TEST_F(WindowTest, WithoutAFirstResponderAShakeReachesTheRootController) {
    std::vector<std::string> log;
    auto window = std::make_shared<Window>();
    auto root = std::make_shared<Recording>(&log, "root");
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    // Drops the two appearance entries, leaving the shake as the only one expected.
    log.clear();
    window->sendMotion(EventSubtype::MotionShake, false);
    EXPECT_EQ(log, (std::vector<std::string>{"root:shake"}));
}

TEST_F(WindowTest, APatternBackgroundTilesAcrossTheWindow) {
    ImagePtr tile = renderImage({10, 10}, 2, true, [](cairo_t* cr) {
        // The left five points of each ten-point tile are red and the right five blue, so a
        // point's x modulo 10 tells its colour.
        fillRect(cr, {0, 0, 5, 10}, Color::red());
        fillRect(cr, {5, 0, 5, 10}, Color::blue());
    });
    auto window = std::make_shared<Window>();
    window->setBackgroundColor(Color::pattern(tile));
    window->makeKeyAndVisible();
    Bitmap shot = renderView(*window);
    EXPECT_TRUE(testing::pixelIs(shot, 2 * 2, 2 * 2, testing::kRed));
    EXPECT_TRUE(testing::pixelIs(shot, 2 * 7, 2 * 2, testing::kBlue));
    // Points are doubled into pixels. Here 302 modulo 10 is 2, which is red, and 318 below gives
    // 8, which is blue, so the tile repeats far from its origin without drifting.
    EXPECT_TRUE(testing::pixelIs(shot, 2 * 302, 2 * 500, testing::kRed));
    EXPECT_TRUE(testing::pixelIs(shot, 2 * 318, 2 * 566, testing::kBlue));
}

TEST_F(WindowTest, AHiddenWindowTakesNoTouches) {
    auto window = std::make_shared<Window>();
    int began = 0;
    // Covers 320 by 568 points, so the touch at (10, 10) falls on it. It counts through a pointer
    // because the test keeps no reference to the view.
    struct Counter : View {
        int* n;
        explicit Counter(int* c) : View(Rect{0, 0, 320, 568}), n(c) {}
        void touchesBegan(const std::vector<Touch>&, const Event&) override { ++*n; }
    };
    window->addSubview(std::make_shared<Counter>(&began));
    Touch t;
    t.locationInWindow = {10, 10};
    window->sendEvent({t});  // windows start hidden
    EXPECT_EQ(began, 0);
    window->makeKeyAndVisible();
    // Ends the touch first sent while the window was hidden, so that it can't mix with the next
    // one.
    t.phase = TouchPhase::Cancelled;
    window->sendEvent({t});
    t.phase = TouchPhase::Began;
    // A new id makes this a separate touch. The final count of 1 shows that neither earlier event
    // reached touchesBegan.
    t.id = 2;
    window->sendEvent({t});
    EXPECT_EQ(began, 1);
    // Touch 2 was never ended, so the window is still tracking it until this call.
    window->cancelAllTouches();
    EXPECT_TRUE(window->isTouchIdle());
}

}  // namespace
}  // namespace kv
