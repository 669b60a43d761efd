// The level-upgrade banner on the manual clock: its flowers fall one every
// 0.3 s, the hide takes exactly the banner's own views off the window, and a
// second banner stops the first one's flowers.
#include <gtest/gtest.h>

#include <memory>

#include "Rewards/GradeUpdateView.h"
#include "foundation/RunLoop.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace kv {
namespace {

class GradeBanner : public ::testing::Test {
  protected:
    void SetUp() override {
        RunLoop::main().useManualClock();
        window = std::make_shared<Window>();
        window->setRootViewController(std::make_shared<ViewController>());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        GradeUpdateView::sharedInstance()->viewHide();
        window->setRootViewController(nullptr);
        window.reset();
    }
    std::size_t onWindow() const { return window->subviews().size(); }
    std::shared_ptr<Window> window;
};

TEST_F(GradeBanner, FlowersFallOneByOneAndTheHideTakesOnlyTheBannersViews) {
    // A label and a picture of the app's own lie on the window too.
    auto ownLabel = std::make_shared<Label>(Rect{0, 0, 100, 20});
    auto ownPicture = std::make_shared<ImageView>(Rect{0, 30, 40, 40});
    window->addSubview(ownLabel);
    window->addSubview(ownPicture);
    const std::size_t before = onWindow();
    auto banner = GradeUpdateView::sharedInstance();
    banner->updataGrade();
    EXPECT_EQ(onWindow(), before + 22) << "overlay, line and twenty flowers";
    EXPECT_EQ(banner->overlay()->tag(), GradeUpdateView::kOverlayTag);
    EXPECT_EQ(banner->dataArry.size(), 20u);
    RunLoop::main().advance(0.95);
    EXPECT_EQ(banner->i, 103);
    EXPECT_EQ(banner->dataArry.size(), 17u);
    RunLoop::main().advance(15 - 0.95);
    banner->viewHide();
    EXPECT_EQ(onWindow(), before);
    EXPECT_TRUE(ownLabel->superview()) << "the window's own label stays";
    EXPECT_TRUE(ownPicture->superview()) << "the window's own picture stays";
    const int stopped = banner->i;
    RunLoop::main().advance(2);
    EXPECT_EQ(banner->i, stopped) << "no ticks after the hide";
}

TEST_F(GradeBanner, ASecondBannerStopsTheFirstOnesFlowersAndOneHideTakesBoth) {
    const std::size_t before = onWindow();
    auto banner = GradeUpdateView::sharedInstance();
    banner->updataGrade();
    auto first = banner->timer;
    RunLoop::main().advance(1);
    banner->updataGrade();
    EXPECT_FALSE(first->isValid()) << "the first banner's timer no longer runs";
    EXPECT_EQ(onWindow(), before + 44);
    RunLoop::main().advance(0.35);
    EXPECT_EQ(banner->i, 101) << "one tick a period, from one timer";
    banner->viewHide();
    EXPECT_EQ(onWindow(), before);
}

}  // namespace
}  // namespace kv
