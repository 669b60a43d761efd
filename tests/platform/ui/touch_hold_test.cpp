// Touches that come too soon after the screen changed under a finger: the
// second tap of a double tap, aimed where the first went, reaches nothing the
// first tap (or what it started) brought there; once the change has stood in
// sight, a tap reaches what is there. A touch on a pop-up's own card closes
// nothing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "TextTestSupport.h"
#include "foundation/RunLoop.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/PopupContainer.h"
#include "ui/TapDriving.h"
#include "ui/TouchHold.h"
#include "ui/ViewController.h"

namespace kv {
namespace {

const Rect kUnderFinger{100, 278, 120, 44};

class TouchHold : public testing::WindowTest {
  public:
    // The cases' builders reach the window and make buttons.
    using WindowTest::window;

    void TearDown() override {
        PopupContainer::shared()->hide(false);
        WindowTest::TearDown();
    }
    // A button over kFinger that counts its taps under `name` and then runs `then`.
    std::shared_ptr<Button> button(const std::string& name, std::function<void()> then = {}) {
        auto made = std::make_shared<Button>(kUnderFinger, ButtonType::Custom);
        made->setTitle(name);
        made->addTarget(
            [this, name, then](Control&) {
                ++taps[name];
                if (then) then();
            },
            ControlEvents::TouchUpInside);
        return made;
    }
    // Two taps at `finger` 0.15 s apart, as a nervous finger makes them.
    void doubleTapAt(Driver& driver, Point finger) {
        ASSERT_TRUE(driver.tapAt(finger).ok());
        advance(0.15 - Driver::kTapHold);
        ASSERT_TRUE(driver.tapAt(finger).ok());
    }

    std::map<std::string, int> taps;
};

// Each change leaves another control under the finger; the second tap must
// not reach it, and a tap once the change has stood in sight must.
TEST_F(TouchHold, TheSecondTapReachesNothingTheFirstBroughtUnderTheFinger) {
    struct Case {
        const char* name;
        // Builds the screen; its control's tap makes the change that brings "then" under the finger.
        std::function<void(TouchHold&)> build;
        // The change comes with the tap itself, so two taps in one turn meet it too.
        bool alsoInOneTurn;
    };
    const Case cases[] = {
        {"an animated push",
         [](TouchHold& t) {
             auto navigation = std::make_shared<NavigationController>();
             auto first = std::make_shared<ViewController>();
             auto next = std::make_shared<ViewController>();
             next->view()->addSubview(t.button("then"));
             std::weak_ptr<NavigationController> weak = navigation;
             first->view()->addSubview(t.button("first", [weak, next] {
                 if (auto nav = weak.lock()) nav->pushViewController(next, true);
             }));
             navigation->setViewControllers({first});
             t.window->setRootViewController(navigation);
         },
         true},
        {"a pop-up closed by its button",
         [](TouchHold& t) {
             t.window->addSubview(t.button("then"));
             auto card = std::make_shared<View>(Rect(0, 0, 260, 200));
             card->setBackgroundColor(Color::white());
             t.window->layoutIfNeeded();
             PopupContainer::shared()->setShowCloseButton(false);
             PopupContainer::shared()->showWithContentView(card, false);
             // The card's button sits where the control under the card is.
             auto close = t.button("first", [] { PopupContainer::shared()->hide(true); });
             close->setFrame(card->convertRectFrom(kUnderFinger, nullptr));
             card->addSubview(close);
         },
         true},
        {"rows swapped by an answer",
         [](TouchHold& t) {
             auto other = t.button("then");
             other->setFrame(kUnderFinger.offsetBy(0, 60));
             auto row = t.button("first");
             std::weak_ptr<Button> weakRow = row, weakOther = other;
             row->addTarget(
                 [weakRow, weakOther](Control&) {
                     // The answer comes a moment later and swaps the rows.
                     RunLoop::main().performAfter(0.05, [weakRow, weakOther] {
                         auto a = weakRow.lock();
                         auto b = weakOther.lock();
                         if (!a || !b) return;
                         const Rect was = a->frame();
                         a->setFrame(b->frame());
                         b->setFrame(was);
                         touch_hold::hold(*a);
                     });
                 },
                 ControlEvents::TouchUpInside);
             t.window->addSubview(row);
             t.window->addSubview(other);
         },
         false},
    };
    for (const Case& c : cases) {
        for (const bool oneTurn : {false, true}) {
            if (oneTurn && !c.alsoInOneTurn) continue;
            SCOPED_TRACE(std::string(c.name) + (oneTurn ? ", two taps in one turn" : ", two taps 0.15 s apart"));
            taps.clear();
            window = std::make_shared<Window>();
            window->makeKeyAndVisible();
            c.build(*this);
            Driver driver(window);
            driver.settle();
            auto first = driver.findByText("first");
            ASSERT_TRUE(first);
            const Result<Point> finger = driver.touchPoint(*first);
            ASSERT_TRUE(finger.ok());
            if (oneTurn) {
                ASSERT_TRUE(driving::tapTwiceInOneTurn(driver, *first).ok());
            } else {
                doubleTapAt(driver, *finger);
            }
            driver.runUntilIdle();
            EXPECT_EQ(taps["first"], 1);
            EXPECT_EQ(taps["then"], 0) << "the second tap reached what the first brought there";
            driver.settle();
            auto then = driver.findByText("then");
            ASSERT_TRUE(then);
            ASSERT_TRUE(driver.canTakeFinger(*then).ok());
            ASSERT_EQ(*driver.touchPoint(*then), *finger) << "the change left it under the finger";
            ASSERT_TRUE(driver.tapAt(*finger).ok());
            EXPECT_EQ(taps["then"], 1) << "once the change has stood in sight it takes a tap";
            PopupContainer::shared()->hide(false);
        }
    }
}

// A finger already down when the hold begins still ends its tap; the driver
// waits the hold out as a person waits for a screen, and no longer.
TEST_F(TouchHold, AFingerDownGoesOnAndTheHoldLastsHalfASecond) {
    auto control = button("row");
    window->addSubview(control);
    Driver driver(window);
    std::vector<Touch> down(1);
    down[0].id = 7;
    down[0].phase = TouchPhase::Began;
    down[0].locationInWindow = kUnderFinger.center();
    window->sendEvent(down);
    touch_hold::hold(*control);
    std::vector<Touch> up = down;
    up[0].phase = TouchPhase::Ended;
    window->sendEvent(up);
    EXPECT_EQ(taps["row"], 1);

    EXPECT_FALSE(driver.canTakeFinger(*control).ok());
    ASSERT_TRUE(driver.tapNow(*control).ok());
    EXPECT_EQ(taps["row"], 1) << "a new touch during the hold";
    advance(touch_hold::kSettleHold - Driver::kTapHold - 0.01);
    EXPECT_GT(touch_hold::remaining(*window), 0);
    advance(0.01);
    EXPECT_EQ(touch_hold::remaining(*window), 0);
    ASSERT_TRUE(driver.tapNow(*control).ok());
    EXPECT_EQ(taps["row"], 2);

    touch_hold::hold(*control);
    ASSERT_TRUE(driver.tap(*control).ok());
    EXPECT_EQ(taps["row"], 3) << "the driver's tap waits the hold out";
}

// The card of a pop-up keeps its touches: its title and blank band close
// nothing; a touch beside the card does.
TEST_F(TouchHold, ATouchOnAPopupsCardClosesNothingAndOneBesideItCloses) {
    auto container = PopupContainer::shared();
    container->setShowCloseButton(false);
    container->setTapOutsideToDismiss(true);
    auto card = std::make_shared<View>(Rect(0, 0, 260, 200));
    card->setBackgroundColor(Color::white());
    auto title = std::make_shared<Label>(Rect(12, 10, 180, 26));
    title->setText("分享理由");
    card->addSubview(title);
    container->showWithContentView(card, true);
    Driver driver(window);
    driver.settle();
    ASSERT_TRUE(driver.tap("分享理由").ok());
    const Rect band = card->convertRectTo(card->bounds(), nullptr);
    ASSERT_TRUE(driver.tapAt({band.midX(), band.maxY() - 10}).ok());
    driver.settle();
    EXPECT_TRUE(container->isShowing()) << "a touch on the card closed the pop-up";
    ASSERT_TRUE(driver.tapAt({10, 10}).ok());
    driver.settle();
    EXPECT_FALSE(container->isShowing());
}

}  // namespace
}  // namespace kv
