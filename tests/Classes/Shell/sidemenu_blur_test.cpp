// The blurred cover: the picture of a view at one pixel per point, the blur
// with its saturation and tint, and the cover taking the picture when it is
// inserted and showing the blurred copy once the worker is done.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "Shell/RVBlurView.h"
#include "foundation/RunLoop.h"
#include "ui/Image.h"
#include "ui/View.h"

namespace kv {
namespace {

// Left half black, right half white, 40 x 20 points.
std::shared_ptr<View> halves() {
    auto view = std::make_shared<View>(Rect{0, 0, 40, 20});
    view->setBackgroundColor(Color::black());
    auto right = std::make_shared<View>(Rect{20, 0, 20, 20});
    right->setBackgroundColor(Color::white());
    view->addSubview(right);
    return view;
}

TEST(SideMenuBlurTest, ScreenshotIsTheViewTreeAtOnePixelPerPoint) {
    auto view = halves();
    ImagePtr picture = qv_screenshot(*view);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->scale(), 1);
    EXPECT_EQ(picture->bitmap().width(), 40);
    EXPECT_EQ(picture->bitmap().height(), 20);
    EXPECT_EQ(picture->bitmap().colorAt(5, 10), (Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(picture->bitmap().colorAt(35, 10), (Rgba8{255, 255, 255, 255}));

    View empty;
    EXPECT_EQ(qv_screenshot(empty), nullptr);
}

TEST(SideMenuBlurTest, BlurSoftensEdgesAndAppliesSaturationAndTint) {
    ImagePtr sharp = qv_screenshot(*halves());
    RVBlurView cover;
    cover.blurRadius = 3;
    cover.saturationDelta = 1;
    ImagePtr soft = cover.applyBlurToImage(sharp);
    ASSERT_TRUE(soft);
    EXPECT_EQ(soft->bitmap().width(), 40);
    // Across the edge the halves run into each other; far from it they stay.
    const Rgba8 edgeLeft = soft->bitmap().colorAt(19, 10);
    const Rgba8 edgeRight = soft->bitmap().colorAt(20, 10);
    EXPECT_GT(edgeLeft.r, 40);
    EXPECT_LT(edgeRight.r, 215);
    EXPECT_EQ(soft->bitmap().colorAt(1, 10).r, 0);
    EXPECT_EQ(soft->bitmap().colorAt(38, 10).r, 255);

    // A half-strong blue laid over black and white.
    cover.tintColor = Color(0, 0, 1, 0.5);
    ImagePtr tinted = cover.applyBlurToImage(sharp);
    ASSERT_TRUE(tinted);
    EXPECT_NEAR(tinted->bitmap().colorAt(1, 10).b, 128, 1);
    EXPECT_NEAR(tinted->bitmap().colorAt(38, 10).r, 128, 1);

    // Saturation 0 leaves a coloured picture grey.
    auto red = std::make_shared<View>(Rect{0, 0, 10, 10});
    red->setBackgroundColor(Color::rgb(200, 40, 40));
    cover.tintColor.reset();
    cover.saturationDelta = 0;
    const Rgba8 grey = cover.applyBlurToImage(qv_screenshot(*red))->bitmap().colorAt(5, 5);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
    EXPECT_EQ(cover.applyBlurToImage(nullptr), nullptr);
}

TEST(SideMenuBlurTest, InsertedCoverShowsTheBlurredPictureOnceTheWorkerIsDone) {
    auto container = std::make_shared<View>(Rect{0, 0, 40, 20});
    auto content = halves();
    container->addSubview(content);
    auto cover = RVBlurView::initWithFrame(container->bounds());
    EXPECT_TRUE(cover->clipsToBounds());
    cover->blurRadius = 3;
    cover->setBackgroundColor(Color::white(1, 0.8));
    cover->setViewToBlur(content);
    container->addSubview(cover);
    // The picture goes to a worker: nothing shows yet, the ground is clear.
    EXPECT_TRUE(cover->backgroundColor().isClear());
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return cover->layer()->contents() != nullptr; }, 30));
    const Bitmap& shown = cover->layer()->contents()->bitmap();
    EXPECT_EQ(shown.width(), 40);
    const Rgba8 edge = shown.colorAt(19, 10);
    EXPECT_GT(edge.r, 40);
    EXPECT_LT(edge.r, 215);
}

TEST(SideMenuBlurTest, CoverFallsBackToItsSuperviewAndStaysPlainWithoutBlur) {
    auto container = halves();
    auto cover = RVBlurView::initWithFrame(container->bounds());
    EXPECT_EQ(cover->viewToBlur(), nullptr);
    container->addSubview(cover);
    EXPECT_EQ(cover->viewToBlur(), container.get());
    // The superview is the root of its tree: there is nothing to take a
    // picture of in place, so the cover turns white instead.
    EXPECT_EQ(cover->backgroundColor(), Color::white());

    {
        auto gone = std::make_shared<View>();
        cover->setViewToBlur(gone);
        EXPECT_EQ(cover->viewToBlur(), gone.get());
    }
    EXPECT_EQ(cover->viewToBlur(), container.get());

    auto plain = RVBlurView::initWithFrame(container->bounds());
    plain->blur = false;
    plain->setBackgroundColor(Color::red());
    auto parent = std::make_shared<View>(Rect{0, 0, 40, 20});
    parent->addSubview(container);
    plain->setViewToBlur(container);
    parent->addSubview(plain);
    EXPECT_EQ(plain->backgroundColor(), Color::red());
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(plain->layer()->contents(), nullptr);
}

}  // namespace
}  // namespace kv
