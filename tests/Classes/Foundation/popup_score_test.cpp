// The score pop-up on the manual clock: one fade-in for a burst of calls, the
// fill lasting |to - from| seconds, the queued level, the fade-out delays,
// the restart during a fade-out, the full-gauge burst, and the pink cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "../../support/ShotLayout.h"
#include "../../support/TestEnvironment.h"
#include "Foundation/LKAddScoreView.h"
#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "ui/Animation.h"
#include "ui/Driver.h"
#include "ui/Label.h"
#include "ui/Window.h"

namespace kv {
namespace {

// Gives each test a new key window and a driver for the clock, but pop is the shared instance. The
// window is made key before the pop-up is used, since that is the window it shows itself in.
class PopupScoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_shared<Window>();
        window->setBackgroundColor(Color::white());
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
        pop = LKAddScoreView::shareInstance();
    }
    // Being attached to a superview is what counts as shown, so this stays true during both fades.
    bool shown() const { return pop->superview() != nullptr; }
    // The burst is found by its text on screen, so this works even after the gauge itself has
    // gone.
    bool burstShown() const { return driver->showsText("太棒了"); }

    std::shared_ptr<Window> window;
    std::unique_ptr<Driver> driver;
    std::shared_ptr<LKAddScoreView> pop;
};

TEST_F(PopupScoreTest, OneInstanceLaidOutAsTheGauge) {
    EXPECT_EQ(LKAddScoreView::shareInstance(), pop);
    EXPECT_EQ(pop->frame().size, (Size{86, 74}));
    EXPECT_EQ(pop->pregress()->frame(), Rect(6, 5, 64, 64));
    // The label is centred on the gauge: 23 + 28 / 2 = 37 and 5 + 64 / 2 = 37, also half of the
    // view's height of 74.
    EXPECT_EQ(pop->labelLayer()->frame(), Rect(6, 23, 64, 28));
    EXPECT_EQ(LKAddScoreView::getShowWindow(), window);
}

TEST_F(PopupScoreTest, SingleCallFillsThenFadesOutAfterASecond) {
    // From 0.2 to 0.5 the fill lasts 0.3 seconds, which the steps below approach from both sides.
    pop->showMessage("积分+5", "", 0.2f, 0.5f);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(pop->isFadingIn());
    EXPECT_EQ(pop->center(), (Point{165, 285}));
    auto label = std::dynamic_pointer_cast<Label>(pop->pinkLayer()->viewWithTag(LKAddScoreView::kMessageTag));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "积分+5");

    driver->advance(0.15);  // fade-in done: the fill starts
    EXPECT_FALSE(pop->isFadingIn());
    EXPECT_TRUE(pop->isAnimationing());
    // The 32 is half of the gauge's 64, for the target level 0.5. The target values are in place
    // as soon as the fill starts, while the animation is still running.
    EXPECT_DOUBLE_EQ(pop->pinkLayer()->frame().size.height, 14);  // 46 - 32
    // Two stops at the same place give a hard colour edge instead of a blend.
    EXPECT_EQ(pop->pregress()->locations(), (std::vector<double>{0.5, 0.5}));
    driver->advance(0.29);
    EXPECT_TRUE(pop->isAnimationing());
    const std::string dir = test::outputDirectory() + "/popup";
    ASSERT_TRUE(FileManager::createDirectory(dir, true).ok());
    test::layoutNote(
        "score_gauge", "积分+5",
        "the gauge writes its message twice, the fill's copy cut at the rising fill, so the text "
        "changes colour where the fill stands");
    ASSERT_TRUE(driver->screenshot(dir + "/score_gauge.png").ok());
    driver->advance(0.02);  // 0.3 s of fill
    EXPECT_FALSE(pop->isAnimationing());
    driver->advance(0.98);
    // 0.98 seconds after the last step the pop-up still waits; the 0.03 that follow carry it over
    // the one-second delay.
    EXPECT_FALSE(pop->isFadingOut());
    driver->advance(0.03);  // 1 s after the fill
    EXPECT_TRUE(pop->isFadingOut());
    driver->advance(0.36);
    EXPECT_FALSE(shown());
    // The level ended at 0.5, and the burst belongs to a full gauge.
    EXPECT_FALSE(burstShown());
}

TEST_F(PopupScoreTest, HundredCallsMakeOneFillToFullThenTheBurst) {
    // 101 calls arrive before the clock moves, so they fall into the fade-in and merge. The last
    // would aim at 1.01, hence the cap at 1.
    for (int i = 0; i <= 100; ++i)
        pop->showMessage("评论成功", "", static_cast<float>(i) / 100,
                         std::min(1.0f, static_cast<float>(i + 1) / 100));
    // The calls reuse the shared view, so it sits in the window once.
    EXPECT_EQ(window->overlays().size(), 1u);
    driver->advance(0.15);
    EXPECT_TRUE(pop->isAnimationing());
    EXPECT_FLOAT_EQ(pop->nowTo(), 1.0f);
    driver->advance(0.99);
    EXPECT_TRUE(pop->isAnimationing());  // one fill from 0 to 1: one second
    driver->advance(0.02);
    EXPECT_FALSE(pop->isAnimationing());
    driver->advance(0.31);  // 0.3 s for a full gauge
    EXPECT_TRUE(pop->isFadingOut());
    EXPECT_TRUE(burstShown());
    driver->advance(0.6);
    EXPECT_FALSE(shown());

    // The gauge has already been removed, so this picture holds the burst alone.
    const std::string dir = test::outputDirectory() + "/popup";
    ASSERT_TRUE(FileManager::createDirectory(dir, true).ok());
    ASSERT_TRUE(driver->screenshot(dir + "/score_burst.png").ok());
    driver->advance(3);
    EXPECT_FALSE(burstShown());  // the burst's container goes after it
}

TEST_F(PopupScoreTest, QueuedLevelContinuesOrIsDropped) {
    pop->showMessage("a", "", 0.0f, 0.6f);
    // The fade-in, then half of the 0.6-second fill.
    driver->advance(0.15 + 0.3);
    pop->showMessage("b", "", 0.1f, 0.9f);  // while filling to 0.6: queued
    EXPECT_FLOAT_EQ(pop->nowTo(), 0.6f);
    // The first fill ends at 0.6 seconds and the queued one starts from there. Its own start of
    // 0.1 is ignored: 0.6 to 0.9 takes 0.3 seconds, whereas 0.1 to 0.9 would still be running at
    // the last check of this part.
    driver->advance(0.31);
    EXPECT_TRUE(pop->isAnimationing());  // 0.6 -> 0.9
    EXPECT_FLOAT_EQ(pop->nowTo(), 0.9f);
    driver->advance(0.3);
    EXPECT_FALSE(pop->isAnimationing());

    // Long enough for the delay and the fade-out, so the next call begins a new showing and is not
    // taken as a continuation.
    driver->advance(3);
    ASSERT_FALSE(shown());
    pop->showMessage("c", "", 0.0f, 0.6f);
    driver->advance(0.15 + 0.3);
    pop->showMessage("d", "", 0.0f, 0.6f);  // queued the same level: as if nothing was queued
    driver->advance(0.31);
    EXPECT_FALSE(pop->isAnimationing());
    // Since no second fill ran, the one-second delay counts from the end of the first.
    driver->advance(1.0);
    EXPECT_TRUE(pop->isFadingOut());
}

TEST_F(PopupScoreTest, CallDuringFadeOutStartsAFreshShowing) {
    pop->showMessage("a", "", 0.2f, 0.3f);
    // Fade-in, a fill of 0.1 seconds and just over the one-second delay, so the fade-out has only
    // begun.
    driver->advance(0.15 + 0.1 + 1.01);
    ASSERT_TRUE(pop->isFadingOut());
    pop->showMessage("b", "", 0.3f, 0.4f);
    EXPECT_FALSE(pop->isFadingOut());
    EXPECT_TRUE(pop->isFadingIn());
    // The same view is shown again and must not be added a second time.
    EXPECT_EQ(window->overlays().size(), 1u);
    auto fading = Layer::presentationOf(*pop->layer());  // fades in again from nothing
    ASSERT_TRUE(fading && fading->opacity);
    EXPECT_LT(*fading->opacity, 0.1);
    driver->advance(0.4);  // the old showing's removal must not take the new one away
    EXPECT_TRUE(shown());
}

TEST_F(PopupScoreTest, CallWhileIdleCancelsTheFadeOutAndFillsAgain) {
    pop->showMessage("a", "", 0.2f, 0.3f);
    // The fill is over and the fade-out is about 0.1 seconds away, so this call finds the pop-up
    // idle and fully visible. It fills at once, without a new fade-in.
    driver->advance(0.15 + 0.11 + 0.9);
    pop->showMessage("b", "", 0.3f, 0.5f);
    EXPECT_TRUE(pop->isAnimationing());
    driver->advance(0.2);  // past the first fade-out time
    EXPECT_FALSE(pop->isFadingOut());
    // The 0.2-second fill ends in the last step or at the start of this one, and a full new delay
    // follows it.
    driver->advance(0.02 + 1.0);
    EXPECT_TRUE(pop->isFadingOut());
}

TEST_F(PopupScoreTest, StarsSitMirroredAroundTheMiddle) {
    View host(Rect(0, 0, 100, 80));
    LKAddScoreView::addStartWithView(host, 1);  // 90 degrees
    // The middle is (50, 40) and the stars lie 28 away. At 90 degrees they are at (50, 68) and,
    // mirrored, at (50, 12). The tolerance is needed because the cosine of a floating-point right
    // angle is not exactly 0.
    ASSERT_EQ(host.subviews().size(), 2u);
    EXPECT_NEAR(host.subviews()[0]->center().x, 50, 1e-4);
    EXPECT_NEAR(host.subviews()[0]->center().y, 40 + 28, 1e-4);
    EXPECT_NEAR(host.subviews()[1]->center().y, 40 - 28, 1e-4);
}

}  // namespace
}  // namespace kv
