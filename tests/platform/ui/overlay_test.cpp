// Progress overlays and toasts: hiding after a delay on the manual clock,
// removal on hide, hiding one or all of a view's overlays, the init hook for
// the app's loading look, the box's placement, touches, toast positions and
// lifetimes, pictures, and tips never standing over the same words.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/Label.h"
#include "ui/ProgressOverlay.h"
#include "ui/Renderer.h"
#include "ui/Toast.h"

namespace kv {
namespace {

class OverlayTest : public testing::WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        screen = std::make_shared<View>(Rect(0, 64, 320, 504));
        screen->setBackgroundColor(Color::rgb(239, 239, 239));
        window->addSubview(screen);
    }
    void TearDown() override {
        ProgressOverlay::setInitHook(nullptr);
        WindowTest::TearDown();
    }
    bool holds(const View& parent, const View& child) const { return child.superview() == &parent; }

    std::shared_ptr<View> screen;
};

TEST_F(OverlayTest, AnOverlayHiddenAfterADelayGoesWhenTheClockPassesIt) {
    struct Case {
        bool animated;
        double goneAfter;  // seconds after the delay
    };
    for (Case c : {Case{true, ProgressOverlay::kAnimationDuration}, Case{false, 0.0}}) {
        SCOPED_TRACE(c.animated ? "animated" : "at once");
        auto overlay = ProgressOverlay::showAddedTo(*screen, c.animated);
        overlay->setLabelText("加载中");
        overlay->hide(c.animated, 1.5);
        advance(1.49);
        EXPECT_TRUE(overlay->isShowing());
        EXPECT_TRUE(holds(*screen, *overlay));
        advance(0.01);
        EXPECT_FALSE(overlay->isShowing());
        if (c.goneAfter > 0) {
            EXPECT_TRUE(holds(*screen, *overlay));  // fading out
            advance(c.goneAfter - 0.01);
            EXPECT_TRUE(holds(*screen, *overlay));
            advance(0.01);
        }
        EXPECT_FALSE(holds(*screen, *overlay));
    }
}

TEST_F(OverlayTest, AnOverlayKeptOnHideStaysInItsViewButTakesNoTouches) {
    auto overlay = ProgressOverlay::make(*screen);
    screen->addSubview(overlay);
    overlay->show(false);
    overlay->hide(false);
    EXPECT_TRUE(holds(*screen, *overlay));
    EXPECT_EQ(overlay->alpha(), 0);
    EXPECT_NE(screen->hitTest(Point{160, 200}, nullptr), overlay);
    // And it can show again.
    overlay->show(false);
    EXPECT_TRUE(overlay->isShowing());
}

TEST_F(OverlayTest, HidingTheLastOrAllOverlaysOfAView) {
    EXPECT_FALSE(ProgressOverlay::hideFor(*screen, false));
    auto first = ProgressOverlay::showAddedTo(*screen, false);
    auto second = ProgressOverlay::showAddedTo(*screen, false);
    EXPECT_EQ(ProgressOverlay::overlayFor(*screen), second);
    EXPECT_TRUE(ProgressOverlay::hideFor(*screen, false));
    EXPECT_FALSE(holds(*screen, *second));
    EXPECT_TRUE(holds(*screen, *first));

    ProgressOverlay::showAddedTo(*screen, true);
    EXPECT_EQ(ProgressOverlay::hideAllFor(*screen, true), 2u);
    advance(ProgressOverlay::kAnimationDuration);
    EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*screen).empty());
    EXPECT_EQ(ProgressOverlay::hideAllFor(*screen, true), 0u);
}

TEST_F(OverlayTest, TheInitHookDrawsUnderTheIndicatorAndLabelsAndSetsTheirFonts) {
    Point centreSeen;
    ProgressOverlay::setInitHook([&](ProgressOverlay& o) {
        centreSeen = o.center();
        auto panel = std::make_shared<View>(Rect(0, 0, 320, o.frame().height() + 60));
        panel->setBackgroundColor(Color::rgb(245, 240, 235));
        panel->setTag(1123);
        o.addSubview(panel);
        o.setLabelFont(Font::named("FZLTXHJW--GB1-0", 16));
        o.setDetailsLabelFont(Font::named("FZLTXHJW--GB1-0", 12));
    });
    auto overlay = ProgressOverlay::showAddedTo(*screen, false);
    overlay->setLabelText("处理照片");
    overlay->layoutIfNeeded();
    EXPECT_EQ(centreSeen, (Point{160, 252}));
    ASSERT_FALSE(overlay->subviews().empty());
    EXPECT_EQ(overlay->subviews().front()->tag(), 1123);  // below everything the overlay adds
    EXPECT_EQ(overlay->subviews().front()->frame(), Rect(0, 0, 320, 564));
    EXPECT_EQ(overlay->label()->font(), Font::named("FZLTXHJW--GB1-0", 16));
}

TEST_F(OverlayTest, ATextOnlyTipSitsBelowTheCentreWithItsMarginAndLetsTouchesThrough) {
    // The short tip of the app: text only, margin 10, 150 points below the centre of the window.
    int taps = 0;
    auto button = std::make_shared<Button>(Rect(0, 300, 320, 268));
    button->addTarget([&](Control&) { ++taps; }, ControlEvents::TouchUpInside);
    window->addSubview(button);

    auto tip = ProgressOverlay::showAddedTo(*window, true);
    tip->setMode(ProgressOverlayMode::Text);
    tip->setLabelText("亲，网络不给力！");
    tip->setMargin(10);
    tip->setYOffset(150);
    tip->layoutIfNeeded();
    const double labelWidth = tip->label()->frame().width();
    EXPECT_EQ(tip->boxRect().width(), labelWidth + 20);
    EXPECT_NEAR(tip->boxRect().midY(), 284 + 150, 1);
    EXPECT_NEAR(tip->boxRect().midX(), 160, 1);

    Driver driver(window);
    advance(ProgressOverlay::kAnimationDuration);
    EXPECT_TRUE(driver.showsText("亲，网络不给力！"));
    EXPECT_FALSE(driver.tapNow(*button));   // the overlay takes touches...
    tip->setUserInteractionEnabled(false);  // ...unless told not to
    EXPECT_TRUE(driver.tap(*button));
    EXPECT_EQ(taps, 1);
}

TEST_F(OverlayTest, ToastsSitAtTheirPositionAndLeaveAfterTheirTime) {
    EXPECT_EQ(Toast::positionNamed("center"), ToastPosition::Center);
    EXPECT_EQ(Toast::positionNamed("bottom"), ToastPosition::Bottom);
    EXPECT_EQ(Toast::positionNamed("top"), ToastPosition::Top);
    EXPECT_FALSE(Toast::positionNamed("middle"));

    auto top = Toast::show(*screen, "已经收藏该物品", 1.5, ToastPosition::Top);
    auto centre = Toast::show(*screen, "登录失败", 0.5, ToastPosition::Center);
    auto bottom = Toast::show(*screen, "评论成功\n获得积分 +5", 1.5, ToastPosition::Bottom);
    EXPECT_EQ(top->frame().minY(), 10);
    EXPECT_NEAR(centre->frame().midY(), 252, 1);
    EXPECT_EQ(bottom->frame().maxY(), 494);
    EXPECT_LE(bottom->frame().width(), 320 * 0.8);
    EXPECT_EQ(Toast::toastsOn(*screen).size(), 3u);

    advance(Toast::kFadeDuration + 0.5 + Toast::kFadeDuration - 0.01);
    EXPECT_TRUE(holds(*screen, *centre));
    advance(0.01);
    EXPECT_FALSE(holds(*screen, *centre));
    EXPECT_TRUE(holds(*screen, *top));
    advance(1.0);
    EXPECT_TRUE(Toast::toastsOn(*screen).empty());
}

TEST_F(OverlayTest, AnActivityToastStaysUntilHidden) {
    auto spinner = Toast::showActivity(*window);
    EXPECT_EQ(Toast::showActivity(*window), spinner);  // one per view
    advance(10);
    EXPECT_TRUE(holds(*window, *spinner));
    Toast::hideActivity(*window);
    advance(Toast::kFadeDuration);
    EXPECT_FALSE(holds(*window, *spinner));
}

TEST_F(OverlayTest, PicturesOfAnOverlayAndAToast) {
    auto overlay = ProgressOverlay::showAddedTo(*screen, false);
    overlay->setDimBackground(true);
    overlay->setLabelText("下单中...");
    overlay->setDetailsLabelText("请稍候，正在为您预约快递上门取件");
    Toast::show(*window, "请限制字符在40字以内", 0.3, ToastPosition::Center);
    advance(Toast::kFadeDuration);
    Bitmap picture = renderView(*window);
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("overlay_and_toast.png")));
    // The dimmed edges are darker than the page.
    Rgba8 corner = picture.colorAt(4, 2 * 70);
    EXPECT_LT(corner.r, 200);
}

// Tips never stand over the same words: a toast on a screen and a text
// overlay on the window (the two ways the app shows a short message), in
// either order, in one view or two, read once; other words stand beside.
TEST_F(OverlayTest, TheSameWordsReadOnceWhicheverWayTheyCame) {
    auto row = std::make_shared<View>(Rect(0, 100, 320, 300));
    screen->addSubview(row);
    Driver driver(window);
    const auto timesRead = [&](const std::string& words) {
        long count = 0;
        for (const auto& text : driver.visibleTexts()) count += text.text == words ? 1 : 0;
        return count;
    };
    const std::string refused = "库存不足，请稍后再试";
    using Show = std::function<void(const std::string&)>;
    const Show toastOnScreen = [&](const std::string& w) { Toast::show(*screen, w, 1.5, ToastPosition::Center); };
    const Show toastOnRow = [&](const std::string& w) { Toast::show(*row, w, 1.5, ToastPosition::Bottom); };
    // A text tip on the window, as the app's refusals show one.
    const Show overlay = [&](const std::string& w) {
        auto tip = ProgressOverlay::make(*window);
        tip->setMode(ProgressOverlayMode::Text);
        tip->setLabelText(w);
        tip->setRemoveFromSuperViewOnHide(true);
        tip->setUserInteractionEnabled(false);
        window->addSubview(tip);
        tip->show(true);
        tip->hide(true, 1.5);
    };
    struct Case {
        const char* name;
        Show first;
        Show second;
        std::string secondWords;
    };
    const Case cases[] = {
        {"a toast, then a text overlay", toastOnScreen, overlay, refused},
        {"a text overlay, then a toast", overlay, toastOnScreen, refused},
        {"a toast on the screen, then one on a row of it", toastOnScreen, toastOnRow, refused},
        {"two text overlays", overlay, overlay, refused},
        {"two toasts on the screen", toastOnScreen, toastOnScreen, refused},
        {"a toast and a text overlay with other words", toastOnScreen, overlay, "网络有问题，请稍候再试"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.first(refused);
        advance(0.5);
        ASSERT_EQ(timesRead(refused), 1);
        c.second(c.secondWords);
        // At once and while they stand: the first words read once, never gone
        // between the two; other words stand beside them.
        EXPECT_EQ(timesRead(refused), 1) << "at once";
        advance(0.5);
        EXPECT_EQ(timesRead(refused), 1);
        EXPECT_EQ(timesRead(c.secondWords), 1) << "the newcomer stands";
        // The newcomer keeps its whole time: 1.5 s from its coming, then gone.
        advance(0.8);
        EXPECT_EQ(timesRead(c.secondWords), 1);
        advance(1.2);
        EXPECT_EQ(timesRead(refused), 0);
        EXPECT_EQ(timesRead(c.secondWords), 0);
        EXPECT_TRUE(Toast::toastsOn(*screen).empty());
        EXPECT_TRUE(Toast::toastsOn(*row).empty());
        EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*window).empty());
    }
}

}  // namespace
}  // namespace kv
