// The headless driver on a small screen built by hand: finding views as a
// person sees them, touching them through real hit-testing and gestures,
// reading texts in reading order and taking screenshots.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../support/TestEnvironment.h"
#include "UiTestSupport.h"
#include "ui/AlertController.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/NavigationController.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/SwipeGestureRecognizer.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Toast.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace kv {
namespace {

std::shared_ptr<Label> label(const std::string& text, Rect frame) {
    auto l = std::make_shared<Label>(frame);
    l->setText(text);
    l->setFont(Font::system(15));
    return l;
}

class DriverTest : public testing::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        window = std::make_shared<Window>();
        window->setBackgroundColor(Color::white());
        window->makeKeyAndVisible();
        screen = std::make_shared<View>(window->bounds());
        window->addSubview(screen);
    }
    std::shared_ptr<Button> button(const std::string& title, Rect frame, int* presses) {
        auto b = std::make_shared<Button>(frame);
        b->setTitle(title, ControlState::Normal);
        b->setTitleColor(Color::black(), ControlState::Normal);
        b->setBackgroundColor(Color::rgb(230, 230, 230));
        b->addTarget([presses](Control&) { ++*presses; }, ControlEvents::TouchUpInside);
        screen->addSubview(b);
        return b;
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<View> screen;
    Driver driver;
};

TEST_F(DriverTest, FindsVisibleViewsByTextLabelClassAndTag) {
    int presses = 0;
    auto login = button("登录", {20, 100, 120, 44}, &presses);
    auto title = label("分享圈", {20, 20, 200, 30});
    title->setAccessibilityLabel("title");
    title->setTag(7);
    screen->addSubview(title);
    auto hidden = label("秘密", {20, 60, 200, 30});
    hidden->setHidden(true);
    screen->addSubview(hidden);
    auto offscreen = label("外面", {400, 60, 100, 30});
    screen->addSubview(offscreen);

    EXPECT_EQ(driver.findByText("登录"), login);  // the button, not its title label
    EXPECT_EQ(driver.findByText("分享圈"), title);
    EXPECT_EQ(driver.findByAccessibilityLabel("title"), title);
    EXPECT_EQ(driver.findByTag(7), title);
    EXPECT_EQ(driver.findByClass("Button"), login);
    EXPECT_EQ(driver.findByText("秘密"), nullptr);
    EXPECT_EQ(driver.findByText("外面"), nullptr);
    EXPECT_EQ(driver.findByText("登"), nullptr);  // whole texts only

    // A view in a window that is not shown is not found either.
    auto other = std::make_shared<Window>();
    other->addSubview(label("别处", {0, 0, 100, 30}));
    EXPECT_EQ(Driver(other).findByText("别处"), nullptr);
}

TEST_F(DriverTest, TapsGoThroughHitTestingSoACoveredButtonCannotBeTapped) {
    int presses = 0;
    auto ok = button("确定", {20, 100, 120, 44}, &presses);
    ASSERT_TRUE(driver.tap("确定"));
    EXPECT_EQ(presses, 1);

    // A cover that never goes: the waiting tap gives up, naming the cover and
    // what the screen shows; the tap at once refuses as well.
    auto cover = std::make_shared<View>(Rect{0, 80, 320, 100});
    cover->addSubview(label("请稍候", {100, 10, 100, 30}));
    screen->addSubview(cover);
    Status s = driver.tap(*ok, 0.05);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().code, kDriverCovered);
    EXPECT_NE(s.error().localizedDescription.find("covered by View \"请稍候\""), std::string::npos)
        << s.error().localizedDescription;
    EXPECT_NE(s.error().localizedDescription.find("the screen shows \"请稍候\""), std::string::npos)
        << s.error().localizedDescription;
    EXPECT_EQ(driver.tapNow(*ok).error().code, kDriverCovered);
    EXPECT_EQ(presses, 1);

    // Half uncovered: the touch goes to the middle of what can still be touched.
    cover->setFrame({0, 80, 80, 100});
    ASSERT_TRUE(driver.tap(*ok));
    EXPECT_EQ(presses, 2);

    EXPECT_EQ(driver.tap("没有", 0.05).error().code, kDriverNotFound);
    EXPECT_EQ(driver.tapNow("没有").error().code, kDriverNotFound);
    ok->setHidden(true);
    EXPECT_EQ(driver.tap(*ok, 0.05).error().code, kDriverNotVisible);
}

// A switched-off control takes no finger for the waiting tap; a tap at once
// lands on it and, as on a phone, does nothing.
TEST_F(DriverTest, ADisabledControlIsNotTouchable) {
    int presses = 0;
    auto send = button("发送", {20, 100, 120, 44}, &presses);
    send->setEnabled(false);
    Status s = driver.tap("发送", 0.05);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().code, kDriverDisabled);
    EXPECT_TRUE(driver.tapNow(*send));
    EXPECT_EQ(presses, 0);
    send->setEnabled(true);
    EXPECT_TRUE(driver.tap("发送"));
    EXPECT_EQ(presses, 1);
}

// A screen pushed with its animation is still sliding in when the test goes
// on: the plain tap waits on the clock until its button can take the finger,
// then presses it once.
TEST_F(DriverTest, ATapWaitsForItsScreenToComeIn) {
    auto root = std::make_shared<ViewController>();
    auto navigation = NavigationController::initWithRootViewController(root);
    window->setRootViewController(navigation);
    driver.settle();
    int presses = 0;
    auto next = std::make_shared<ViewController>();
    auto go = std::make_shared<Button>(Rect{20, 200, 120, 44});
    go->setTitle("下一步", ControlState::Normal);
    go->addTarget([&](Control&) { ++presses; }, ControlEvents::TouchUpInside);
    next->view()->addSubview(go);
    navigation->pushViewController(next, true);
    ASSERT_FALSE(driver.canTakeFinger(*go)) << "the screen has only begun to come in";
    ASSERT_TRUE(driver.tap(*go));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(navigation->topViewController(), next);
    window->setRootViewController(nullptr);
}

// A view that has just been shown may still be fading in (an alert does),
// and a view animating takes no touches: the finger waits for the fade to
// end, as a person does, rather than send a touch that goes nowhere.
struct ChosenButton : AlertViewDelegate {
    long chosen = -1;
    void alertViewClickedButtonAtIndex(AlertView&, long index) override { chosen = index; }
};

TEST_F(DriverTest, ATapWaitsForTheFadeThatWouldSwallowIt) {
    int presses = 0;
    auto ok = button("确定", {20, 100, 120, 44}, &presses);
    screen->setAlpha(0);
    View::animate(0.2, [&] { screen->setAlpha(1); });
    ASSERT_TRUE(Animations::blocksInteraction(*ok));
    ASSERT_TRUE(driver.tap(*ok));
    EXPECT_EQ(presses, 1);

    auto delegate = std::make_shared<ChosenButton>();
    auto alert = std::make_shared<AlertView>("", "服务繁忙", delegate, "确定");
    alert->show();
    ASSERT_TRUE(driving::pressAlertButton(driver, "确定"));
    driver.settle();
    EXPECT_EQ(delegate->chosen, 0);
    EXPECT_FALSE(driving::topAlert());
}

TEST_F(DriverTest, GesturesByTheDriver) {
    auto pad = std::make_shared<View>(Rect{0, 200, 320, 300});
    screen->addSubview(pad);
    std::vector<std::string> log;
    auto onEnd = [&](const char* name) {
        return [&log, name](GestureRecognizer& g) {
            if (g.state() == GestureState::Ended) log.push_back(name);
        };
    };
    auto single = std::make_shared<TapGestureRecognizer>(onEnd("tap"));
    auto dbl = std::make_shared<TapGestureRecognizer>(onEnd("double"));
    dbl->setNumberOfTapsRequired(2);
    single->requireGestureRecognizerToFail(dbl);
    auto two = std::make_shared<TapGestureRecognizer>(onEnd("two fingers"));
    two->setNumberOfTouchesRequired(2);
    auto press = std::make_shared<LongPressGestureRecognizer>(onEnd("press"));
    press->setMinimumPressDuration(1.0);
    for (const auto& g : std::vector<std::shared_ptr<GestureRecognizer>>{single, dbl, two, press})
        pad->addGestureRecognizer(g);

    ASSERT_TRUE(driver.doubleTap(*pad));
    driver.advance(1);
    ASSERT_TRUE(driver.tap(*pad));
    driver.advance(1);  // the single tap waits for the double tap to fail
    ASSERT_TRUE(driver.twoFingerTap(*pad));
    driver.advance(1);
    ASSERT_TRUE(driver.longPress(*pad, 0.9));  // too short for the press: a (slow) tap
    driver.advance(1);
    ASSERT_TRUE(driver.longPress(*pad, 1.0));
    EXPECT_EQ(log, (std::vector<std::string>{"double", "tap", "two fingers", "tap", "press"}));
}

TEST_F(DriverTest, DragsCarryTheirVelocityAndSwipesTheirDirection) {
    struct Case {
        Point translation;
        double velocity;
    };
    const Case cases[] = {{{200, 0}, 300}, {{-150, 0}, 1200}, {{0, 90}, 450}, {{60, 80}, 500}};
    for (const Case& c : cases) {
        auto pad = std::make_shared<View>(Rect{0, 0, 320, 568});
        screen->addSubview(pad);
        auto pan = std::make_shared<PanGestureRecognizer>();
        Point translation, velocity;
        pan->addTarget([&](GestureRecognizer& g) {
            if (g.state() != GestureState::Ended) return;
            translation = pan->translationInView(pad.get());
            velocity = pan->velocityInView(pad.get());
        });
        pad->addGestureRecognizer(pan);
        ASSERT_TRUE(driver.drag(Point{160, 284}, c.translation, c.velocity));
        const double length = std::hypot(c.translation.x, c.translation.y);
        EXPECT_NEAR(translation.x, c.translation.x, 1e-6);
        EXPECT_NEAR(translation.y, c.translation.y, 1e-6);
        EXPECT_NEAR(velocity.x, c.velocity * c.translation.x / length, 0.5);
        EXPECT_NEAR(velocity.y, c.velocity * c.translation.y / length, 0.5);
        pad->removeFromSuperview();
    }
    EXPECT_EQ(driver.drag(Point{10, 10}, {10, 0}, 0).error().code, kDriverBadArgument);

    std::vector<SwipeDirection> seen;
    auto pad = std::make_shared<View>(Rect{0, 0, 320, 568});
    screen->addSubview(pad);
    for (SwipeDirection d :
         {SwipeDirection::Left, SwipeDirection::Right, SwipeDirection::Up, SwipeDirection::Down}) {
        auto swipe =
            std::make_shared<SwipeGestureRecognizer>([&seen, d](GestureRecognizer&) { seen.push_back(d); });
        swipe->setDirection(d);
        pad->addGestureRecognizer(swipe);
    }
    ASSERT_TRUE(driver.swipe(*pad, SwipeDirection::Left));
    ASSERT_TRUE(driver.swipe(*pad, SwipeDirection::Down));
    EXPECT_EQ(seen, (std::vector<SwipeDirection>{SwipeDirection::Left, SwipeDirection::Down}));
}

TEST_F(DriverTest, ReadsTheVisibleTextsInReadingOrder) {
    // A title bar, a row of two labels of different heights sharing a line,
    // a button, and a label under an opaque card.
    screen->addSubview(label("消息", {130, 30, 60, 24}));
    screen->addSubview(label("返回", {10, 32, 40, 20}));
    screen->addSubview(label("张三", {70, 100, 100, 30}));
    screen->addSubview(label("刚刚", {250, 106, 60, 18}));
    screen->addSubview(label("你好", {70, 130, 200, 20}));
    int presses = 0;
    button("回复", {20, 200, 80, 40}, &presses);
    auto buried = label("被盖住", {20, 300, 100, 30});
    screen->addSubview(buried);
    auto card = std::make_shared<View>(Rect{0, 280, 320, 100});
    card->setBackgroundColor(Color::white());
    screen->addSubview(card);
    auto faded = label("透明", {20, 400, 100, 30});
    faded->setAlpha(0);
    screen->addSubview(faded);

    EXPECT_EQ(driver.readTexts(), (std::vector<std::string>{"返回", "消息", "张三", "刚刚", "你好", "回复"}));
    EXPECT_TRUE(driver.showsText("刚刚"));
    EXPECT_FALSE(driver.showsText("被盖住"));
    ASSERT_TRUE(driver.screenshot(test::outputDirectory() + "/driver_reading_order.png"));
    // A see-through card hides nothing.
    card->setBackgroundColor(Color::white(1, 0.5));
    EXPECT_TRUE(driver.showsText("被盖住"));
}

TEST_F(DriverTest, ScreenshotsDecodeAtTwicePointSize) {
    for (double height : {568.0, 480.0}) {
        SCOPED_TRACE(height);
        Screen::setSize({320, height});
        auto w = std::make_shared<Window>();
        w->setBackgroundColor(Color::rgb(239, 239, 244));
        auto bar = std::make_shared<View>(Rect{0, 0, 320, 64});
        bar->setBackgroundColor(Color::rgb(232, 58, 22));
        w->addSubview(bar);
        auto title = label("分享圈", {110, 30, 100, 24});
        title->setTextColor(Color::white());
        title->setTextAlignment(TextAlignment::Center);
        w->addSubview(title);
        w->makeKeyAndVisible();
        const std::string path =
            test::outputDirectory() + "/driver_screen_" + std::to_string(static_cast<int>(height)) + ".png";
        ASSERT_TRUE(Driver(w).screenshot(path));
        ImagePtr back = Image::fromFile(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->bitmap().width(), 640);
        EXPECT_EQ(back->bitmap().height(), static_cast<int>(2 * height));
        EXPECT_TRUE(testing::pixelIs(back->bitmap(), 10, 10, Rgba8{232, 58, 22, 255}));
    }
}

TEST_F(DriverTest, SettleRunsAnimationsAndQueuedWorkToTheEnd) {
    auto box = std::make_shared<View>(Rect{0, 0, 10, 10});
    screen->addSubview(box);
    bool second = false;
    View::animate(
        0.3, [&] { box->setAlpha(0.5); },
        [&](bool) {
            View::animate(
                0.5, [&] { box->setAlpha(0); }, [&](bool finished) { second = finished; });
        });
    driver.settle();
    EXPECT_TRUE(second);
    EXPECT_EQ(Animations::runningCount(), 0u);
}

TEST_F(DriverTest, SettleNeverWaitsForALoopingAnimation) {
    auto rays = std::make_shared<View>(Rect{0, 0, 10, 10});
    screen->addSubview(rays);
    auto turn = BasicAnimation::make("transform.rotation");
    turn->fromValue = 0.0;
    turn->toValue = 1.0;
    turn->duration = 1.8;
    turn->repeatCount = 2147483648.0;  // for ever, in practice
    rays->layer()->addAnimation(turn, "rotation");
    // A transition beside it still settles.
    bool faded = false;
    View::animate(
        0.3, [&] { rays->setAlpha(0.5); }, [&](bool finished) { faded = finished; });
    const double before = currentClock().now();
    driver.settle();
    EXPECT_LT(currentClock().now() - before, 60) << "the clock stays near the present";
    EXPECT_TRUE(faded);
    EXPECT_EQ(Animations::runningCount(), 1u);
}

// A sheet's card leaves in 0.3 s but its dismissal ends later, and only
// then does the chosen action run: settling waits for that end.
TEST_F(DriverTest, SettleWaitsForAControllerTransitionToEnd) {
    auto root = std::make_shared<ViewController>();
    window->setRootViewController(root);
    auto sheet = AlertController::alertControllerWithTitle(std::nullopt, std::string("分享"),
                                                           AlertControllerStyle::ActionSheet);
    int reports = 0;
    sheet->addAction(AlertAction::actionWithTitle("取消", AlertActionStyle::Cancel));
    sheet->addAction(AlertAction::actionWithTitle("举报", AlertActionStyle::Default, [&](AlertAction&) { ++reports; }));
    ASSERT_TRUE(root->presentViewController(sheet, true));
    driver.settle();
    ASSERT_TRUE(driving::pressAlertAction(driver, "举报"));
    driver.settle();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(driving::topAlertController(), nullptr);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    window->setRootViewController(nullptr);
}

// A tip lives 1.5 s on the clock. While a longer animation runs, one settle
// of a wait steps the clock past the tip's whole life, so looking at the
// screen between turns never sees it; the wait for its text still does, and
// the screen afterwards reads as it is: the tip gone.
TEST_F(DriverTest, ATipThatCameAndWentDuringAWaitIsSeen) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> show;
    };
    const Case cases[] = {
        {"a toast", [&](const std::string& text) { Toast::show(*screen, text, 1.5, ToastPosition::Center); }},
        {"a text overlay",
         [&](const std::string& text) {
             auto tip = ProgressOverlay::make(*window);
             tip->setMode(ProgressOverlayMode::Text);
             tip->setLabelText(text);
             tip->setRemoveFromSuperViewOnHide(true);
             window->addSubview(tip);
             tip->show(true);
             tip->hide(true, 1.5);
         }},
    };
    auto slow = std::make_shared<View>(Rect{0, 0, 10, 10});
    screen->addSubview(slow);
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = "已保存" + std::to_string(++round);
        const auto showLater = [&] {
            slow->setFrame({0, 0, 10, 10});
            View::animate(5, [&] { slow->setFrame({100, 100, 10, 10}); });
            RunLoop::main().performAfter(0.5, [&] { c.show(text); });
        };
        showLater();
        EXPECT_FALSE(driver.waitUntil([&] { return driver.showsText(text); }, 0.05))
            << "a look between turns misses the tip";
        EXPECT_FALSE(driver.sawTip("请稍候"));
        ASSERT_TRUE(driver.sawTip(text));

        showLater();
        Driver watching;
        watching.markTips();
        EXPECT_FALSE(watching.sawTip(text));
        EXPECT_TRUE(watching.waitForText(text));
        EXPECT_TRUE(watching.sawTip(text));
        EXPECT_FALSE(watching.showsText(text)) << "the tip is gone";
    }
}

}  // namespace
}  // namespace kv
