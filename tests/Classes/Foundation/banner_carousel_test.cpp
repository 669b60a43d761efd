// The banner carousel and its dots through the headless driver: endless
// paging both ways, the 3-second turns on the manual clock, pauses for drags
// and long presses, taps reporting the page, and the turn timer that stops
// when the carousel leaves its window and never keeps it alive.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/TestEnvironment.h"
#include "Foundation/CycleScrollView.h"
#include "Foundation/MyPageControl.h"
#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "ui/Driver.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/SwipeGestureRecognizer.h"
#include "ui/Window.h"

namespace kv {
namespace {

const std::vector<std::string> kNames = {"A", "B", "C", "D"};

class BannerCarouselTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_shared<Window>();
        window->setBackgroundColor(Color::white());
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
    }

    // A carousel as the home screen makes it: 320 wide, 3.0 s turns, the count,
    // the page views (a fresh label each time) and the tap callback in that order.
    std::shared_ptr<CycleScrollView> makeCarousel(long pages, double interval = 3.0) {
        auto carousel = CycleScrollView::initWithFrame({0, 64, 320, 150}, interval);
        carousel->setTotalPagesCount([pages] { return pages; });
        carousel->setFetchContentViewAtIndex([this](long index) {
            ++fetches;
            auto page = std::make_shared<Label>(Rect{0, 0, 320, 150});
            page->setText(kNames.at(static_cast<std::size_t>(index)));
            page->setFont(Font::boldSystem(40));
            page->setTextAlignment(TextAlignment::Center);
            static const Color colours[] = {Color::rgb(240, 120, 100), Color::rgb(110, 180, 240),
                                            Color::rgb(130, 200, 120), Color::rgb(230, 200, 90)};
            page->setBackgroundColor(colours[index % 4]);
            return page;
        });
        carousel->setTapActionBlock([this](long index) { taps.push_back(index); });
        return carousel;
    }

    // The name of the page a person sees in the carousel.
    std::string shownPage() const {
        std::string shown;
        for (const auto& name : kNames) {
            if (driver->showsText(name)) shown += name;
        }
        return shown;
    }

    std::shared_ptr<Window> window;
    std::unique_ptr<Driver> driver;
    std::vector<long> taps;
    int fetches = 0;
};

TEST_F(BannerCarouselTest, SwipesWrapAroundBothWays) {
    auto carousel = makeCarousel(3, 0);
    window->addSubview(carousel);
    driver->settle();
    EXPECT_EQ(shownPage(), "A");
    ASSERT_EQ(carousel->contentViews.size(), 3u);
    EXPECT_EQ(std::static_pointer_cast<Label>(carousel->contentViews[0])->text(), "C");
    EXPECT_EQ(std::static_pointer_cast<Label>(carousel->contentViews[2])->text(), "B");

    const std::vector<std::pair<std::string, long>> forward = {{"B", 1}, {"C", 2}, {"A", 0}};
    for (const auto& [page, index] : forward) {
        ASSERT_TRUE(driver->swipe(*carousel, SwipeDirection::Left).ok());
        driver->advance(1.0);  // the page snap
        EXPECT_EQ(shownPage(), page);
        EXPECT_EQ(carousel->currentPageIndex, index);
    }
    ASSERT_TRUE(driver->swipe(*carousel, SwipeDirection::Right).ok());
    driver->advance(1.0);
    EXPECT_EQ(shownPage(), "C");
    EXPECT_EQ(carousel->currentPageIndex, 2);
    // The current page always rests in the middle slot.
    EXPECT_DOUBLE_EQ(carousel->scrollView->contentOffset().x, 320);
}

TEST_F(BannerCarouselTest, TurnsEveryThreeSecondsAndWaitsAfterADrag) {
    auto carousel = makeCarousel(3);
    window->addSubview(carousel);
    driver->advance(2.9);
    EXPECT_EQ(carousel->currentPageIndex, 0);
    driver->advance(0.1);
    driver->advance(0.5);  // the slide
    EXPECT_EQ(carousel->currentPageIndex, 1);
    EXPECT_EQ(shownPage(), "B");
    driver->advance(3.0);
    EXPECT_EQ(carousel->currentPageIndex, 2);

    // A short drag that snaps back: no turn until 3 s after the finger lifts.
    ASSERT_TRUE(driver->drag(*carousel, {-30, 0}, 100).ok());
    driver->advance(2.8);
    EXPECT_EQ(carousel->currentPageIndex, 2);
    driver->advance(0.7);
    EXPECT_EQ(carousel->currentPageIndex, 0);
}

TEST_F(BannerCarouselTest, LongPressPausesAndLiftingTurnsAtOnce) {
    auto carousel = makeCarousel(3);
    window->addSubview(carousel);
    driver->advance(1.0);
    ASSERT_TRUE(driver->longPress(*carousel, 4.0).ok());  // past the 3 s mark
    EXPECT_EQ(carousel->currentPageIndex, 0);
    driver->advance(0.5);
    EXPECT_EQ(carousel->currentPageIndex, 1);
}

TEST_F(BannerCarouselTest, TapReportsTheCurrentPage) {
    auto carousel = makeCarousel(3, 0);
    window->addSubview(carousel);
    ASSERT_TRUE(driver->swipe(*carousel, SwipeDirection::Left).ok());
    driver->advance(1.0);
    ASSERT_TRUE(driver->tap(*carousel).ok());
    driver->settle();
    EXPECT_EQ(taps, std::vector<long>{1});
}

TEST_F(BannerCarouselTest, OnePageNeitherScrollsNorTurnsNorShowsDots) {
    auto carousel = makeCarousel(1);
    window->addSubview(carousel);
    EXPECT_EQ(fetches, 1);  // the single page is asked for once
    EXPECT_FALSE(carousel->scrollView->isScrollEnabled());
    EXPECT_EQ(carousel->pageControl(), nullptr);
    ASSERT_TRUE(driver->longPress(*carousel, 1.0).ok());
    driver->advance(10);
    EXPECT_EQ(carousel->currentPageIndex, 0);
    EXPECT_EQ(shownPage(), "A");
    ASSERT_TRUE(driver->tap(*carousel).ok());
    driver->settle();
    EXPECT_EQ(taps, std::vector<long>{0});
}

TEST_F(BannerCarouselTest, EmptyCountOrLateViewsGiveNoPagesUntilSet) {
    auto empty = makeCarousel(0);
    window->addSubview(empty);
    EXPECT_EQ(fetches, 0);
    EXPECT_TRUE(empty->contentViews.empty());

    auto late = CycleScrollView::initWithFrame({0, 300, 320, 150}, 3.0);
    late->setTotalPagesCount([] { return 2L; });
    EXPECT_TRUE(late->contentViews.empty());
    std::vector<long> asked;
    late->setFetchContentViewAtIndex([&asked](long index) {
        asked.push_back(index);
        return std::make_shared<View>(Rect{0, 0, 320, 150});
    });
    // Two pages: the other page is asked for on both sides, each a view of its own.
    EXPECT_EQ(asked, (std::vector<long>{1, 0, 1}));
    EXPECT_EQ(late->contentViews.size(), 3u);
}

// The turn timer must not outlive the screen: off the window it stays still,
// back on it turns again, and dropping the last owner releases the carousel.
TEST_F(BannerCarouselTest, TimerStopsOffWindowAndNeverKeepsTheCarouselAlive) {
    std::weak_ptr<CycleScrollView> weak;
    {
        auto screen = std::make_shared<View>(window->bounds());
        window->addSubview(screen);
        auto carousel = makeCarousel(3);
        weak = carousel;
        screen->addSubview(carousel);
        driver->advance(3.5);
        EXPECT_EQ(carousel->currentPageIndex, 1);

        screen->removeFromSuperview();  // the screen leaves
        const int fetchesBefore = fetches;
        driver->advance(30);
        EXPECT_EQ(carousel->currentPageIndex, 1);
        EXPECT_EQ(fetches, fetchesBefore);

        window->addSubview(screen);  // and comes back
        driver->advance(2.9);
        EXPECT_EQ(carousel->currentPageIndex, 1);
        driver->advance(0.6);
        EXPECT_EQ(carousel->currentPageIndex, 2);
        screen->removeFromSuperview();
    }
    EXPECT_TRUE(weak.expired());
    const int fetchesAfter = fetches;
    driver->advance(30);  // no timer left to call into the released carousel
    EXPECT_EQ(fetches, fetchesAfter);
}

TEST_F(BannerCarouselTest, DotsFollowThePageAndScreenshot) {
    auto carousel = makeCarousel(3);
    window->addSubview(carousel);
    auto dots = carousel->pageControl();
    ASSERT_NE(dots, nullptr);
    EXPECT_EQ(dots->superview(), carousel.get());
    // Three 8-point dots 8 apart: 40 wide, centred, a tenth of the height down.
    EXPECT_EQ(dots->frame(), (Rect{140, 15, 40, 8}));
    driver->advance(3.5);
    driver->settle();
    EXPECT_DOUBLE_EQ(dots->highlightedDotImageView->frame().origin.x, 16);
    const std::string dir = test::outputDirectory() + "/banner";
    ASSERT_TRUE(FileManager::createDirectory(dir, true).ok());
    ASSERT_TRUE(driver->screenshot(dir + "/carousel.png").ok());
}

class RecordingDots : public MyPageControlDelegate {
  public:
    void pageControlDidStopAtIndex(long index) override { stops.push_back(index); }
    std::vector<long> stops;
};

TEST_F(BannerCarouselTest, PageControlPlacesDotsAndReportsTaps) {
    auto dots = MyPageControl::initWithFrame({100, 300, 56, 8}, Image::named("home_template_n"),
                                             Image::named("home_template_h"), 4, 8, 8);
    RecordingDots recorder;
    dots->delegate = &recorder;
    window->addSubview(dots);
    for (long i = 0; i < 4; ++i) {
        auto dot = dots->viewWithTag(100 + i);
        ASSERT_NE(dot, nullptr);
        EXPECT_EQ(dot->frame(), (Rect{static_cast<double>(i) * 16, 0, 8, 8}));
    }
    EXPECT_DOUBLE_EQ(dots->viewWithTag(103)->frame().origin.x + 8, 56);  // the row is 56 wide
    EXPECT_EQ(dots->subviews().back(), dots->highlightedDotImageView);

    dots->setCurrentPage(2);
    driver->settle();
    EXPECT_EQ(dots->highlightedDotImageView->frame(), (Rect{32, 0, 8, 8}));

    // The highlighted dot covers the third dot's place; the tap goes through a dot below it.
    dots->setCurrentPage(0);
    driver->settle();
    ASSERT_TRUE(driver->tap(*dots->viewWithTag(102)).ok());
    driver->settle();
    EXPECT_EQ(recorder.stops, std::vector<long>{2});
    dots->delegate = nullptr;
}

}  // namespace
}  // namespace kv
