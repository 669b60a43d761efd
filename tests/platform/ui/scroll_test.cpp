// The scroll view: its resting range, drags with rubber-banding, deceleration,
// bouncing and page snaps on the manual clock, the delegate's callback order,
// animated offsets, zooming, and real touches through a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "foundation/RunLoop.h"
#include "ui/ListDriving.h"
#include "ui/ScrollView.h"
#include "ui/Window.h"

namespace kv {
namespace {

// Logs the delegate's callbacks; runs of did-scroll collapse into one entry.
class Recorder : public ScrollViewDelegate {
  public:
    std::vector<std::string> log;
    int scrolls = 0;
    // Both start far outside the offsets used here, so the first callback replaces them. Before
    // that they hold no real offset.
    double minY = 1e9, maxY = -1e9;
    std::shared_ptr<View> zoomView;

    void scrollViewDidScroll(ScrollView& s) override {
        // The count and the extremes are taken on each callback, before the log collapses a run,
        // so tests can still see single steps and overshoots.
        ++scrolls;
        minY = std::min(minY, s.contentOffset().y);
        maxY = std::max(maxY, s.contentOffset().y);
        if (log.empty() || log.back() != "scroll") log.push_back("scroll");
    }
    void scrollViewWillBeginDragging(ScrollView&) override { log.push_back("willBeginDragging"); }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
        log.push_back(decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { log.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { log.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override {
        log.push_back("didEndScrollingAnimation");
    }
    void scrollViewDidScrollToTop(ScrollView&) override { log.push_back("didScrollToTop"); }
    // Null unless a test sets zoomView, and with null the scroll view does not zoom.
    std::shared_ptr<View> viewForZooming(ScrollView&) override { return zoomView; }
    void scrollViewDidZoom(ScrollView&) override {
        if (log.empty() || log.back() != "zoom") log.push_back("zoom");
    }
    void scrollViewDidEndZooming(ScrollView&, View*, double scale) override {
        // The cast drops the fraction, so a scale of 3.9 would be logged as "didEndZooming@3".
        // Expected entries need whole scales.
        log.push_back("didEndZooming@" + std::to_string(static_cast<int>(scale)));
    }
};

using Log = std::vector<std::string>;

class ScrollTest : public testing::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        scroll = std::make_shared<ScrollView>(Rect(0, 0, 320, 500));
        // With 500 points of height in sight, the offset rests between 0 and 1000 - 500 = 500. The
        // width equals the view's, so there is no sideways range.
        scroll->setContentSize({320, 1000});
        scroll->setDelegate(&rec);
    }
    void TearDown() override {
        // Detaches the recorder before the base class tears down, so nothing that happens there
        // reports to it.
        scroll->setDelegate(nullptr);
        UiTest::TearDown();
    }
    static void advance(double seconds) { RunLoop::main().advance(seconds); }

    Recorder rec;
    std::shared_ptr<ScrollView> scroll;
};

// --- Range and offsets ---------------------------------------------------------------------------

TEST_F(ScrollTest, RestingRangeFollowsContentSizeBoundsAndInsets) {
    // The minimum is the negated top and left inset. The maximum is content plus the bottom or
    // right inset minus the view's size, but not below the minimum. Second row: 1000 + 20 - 500 =
    // 520. Fourth row: 100 - 500 is negative, so the maximum falls back to -73. Last row: 1600 +
    // 10 - 320 = 1290.
    struct Case {
        Size content;
        EdgeInsets inset;
        Point min, max;
    };
    const Case cases[] = {
        {{320, 1000}, {}, {0, 0}, {0, 500}},
        {{320, 1000}, {50, 0, 20, 0}, {0, -50}, {0, 520}},
        {{320, 100}, {}, {0, 0}, {0, 0}},                    // short content rests at the top
        {{320, 100}, {73, 0, 0, 0}, {0, -73}, {0, -73}},     // a loading header held in sight
        {{1600, 500}, {0, 10, 0, 10}, {-10, 0}, {1290, 0}},  // a horizontal strip
    };
    for (const Case& c : cases) {
        scroll->setContentOffset({0, 0});
        scroll->setContentSize(c.content);
        scroll->setContentInset(c.inset);
        EXPECT_EQ(scroll->minimumContentOffset(), c.min);
        EXPECT_EQ(scroll->maximumContentOffset(), c.max);
        EXPECT_EQ(scroll->clampedContentOffset({-500, -500}), c.min);
        EXPECT_EQ(scroll->clampedContentOffset({5000, 5000}), c.max);
    }
}

TEST_F(ScrollTest, ProgrammaticOffsetsStayUntilTheContentOrInsetsChange) {
    scroll->setContentOffset({0, -74});  // a screen starting a refresh by hand
    // An offset set by hand is not clamped: -74 stays although the range starts at 0.
    EXPECT_EQ(scroll->contentOffset(), (Point{0, -74}));
    EXPECT_EQ(rec.scrolls, 1);
    scroll->setContentInset({73, 0, 0, 0});
    // Changing the insets does clamp: the range now starts at -73, so -74 moves by one point.
    // Without the inset it starts at 0 again and the offset follows.
    EXPECT_EQ(scroll->contentOffset(), (Point{0, -73}));
    scroll->setContentInset({});
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));

    scroll->setContentOffset({0, 500});
    scroll->setContentSize({320, 700});  // the list got shorter
    // The new end is 700 - 500 = 200, so the old offset of 500 is pulled back to it.
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 200}));

    // While a finger holds the content, insets change nothing of the offset.
    scroll->beginDrag();
    // From 200 this goes 100 past the top, so the held offset is a damped one. The inset below
    // moves the edge to -60; working the damping out afresh from there would make the content jump
    // under the finger.
    scroll->dragBy({0, 300});
    const Point held = scroll->contentOffset();
    scroll->setContentInset({60, 0, 0, 0});
    EXPECT_EQ(scroll->contentOffset(), held);
    scroll->endDrag({0, 0});
}

// --- Drags and deceleration ----------------------------------------------------------------------

TEST_F(ScrollTest, DragWithoutVelocityEndsWithoutDecelerating) {
    scroll->beginDrag();
    EXPECT_TRUE(scroll->isDragging());
    EXPECT_TRUE(RunLoop::main().isTracking());
    // Finger travel and offset have opposite signs: 40 and then 60 points upwards raise the offset
    // to 100.
    scroll->dragBy({0, -40});
    scroll->dragBy({0, -60});
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 100}));
    scroll->endDrag({0, 0});
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_FALSE(RunLoop::main().isTracking());
    // Two moves give one "scroll" entry, because the recorder collapses runs.
    EXPECT_EQ(rec.log, (Log{"willBeginDragging", "scroll", "didEndDragging"}));
}

TEST_F(ScrollTest, FlingDeceleratesOnTheClockAndEndsExactlyOnce) {
    // The end is now at 2500, far beyond where this fling stops, so no bounce disturbs the
    // measured distance.
    scroll->setContentSize({320, 3000});
    scroll->beginDrag();
    scroll->dragBy({0, -50});
    scroll->endDrag({0, -1000});  // the finger flicks up: the content keeps going up
    EXPECT_TRUE(scroll->isDecelerating());
    // No second "scroll" yet: letting go only starts the deceleration, and the content moves when
    // the clock does.
    EXPECT_EQ(rec.log,
              (Log{"willBeginDragging", "scroll", "didEndDragging(decelerate)", "willBeginDecelerating"}));

    advance(0.2);
    EXPECT_TRUE(scroll->isDecelerating());
    const double early = scroll->contentOffset().y;
    // By the decay formula used below, 0.2 s covers about 165 of the roughly 500 points, which
    // gives about 215. The bound is loose, so that the size of the time steps does not matter.
    EXPECT_GT(early, 150);
    advance(10);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(rec.log, (Log{"willBeginDragging", "scroll", "didEndDragging(decelerate)",
                            "willBeginDecelerating", "scroll", "didEndDecelerating"}));
    // 1000 pt/s at the platform's rate (0.998 per ms) carries about half a second's worth.
    EXPECT_NEAR(scroll->contentOffset().y, 50 + 1000 / (1000 * -std::log(0.998)), 10);
    // The deceleration has to give up its timer when it ends; one left behind would go on firing
    // on the shared main run loop.
    EXPECT_EQ(RunLoop::main().pendingTimerCount(), 0u);
}

TEST_F(ScrollTest, FastDecelerationRateStopsSooner) {
    scroll->setContentSize({320, 3000});
    scroll->setDecelerationRate(kScrollDecelerationRateFast);
    scroll->beginDrag();
    scroll->dragBy({0, -10});
    scroll->endDrag({0, -1000});
    advance(10);
    // -ln(0.99) is about 0.01005, so the fling carries about 99.5 points beyond the 10 dragged. At
    // the default rate it would be about 500.
    EXPECT_NEAR(scroll->contentOffset().y, 10 + 1000 / (1000 * -std::log(0.99)), 5);
}

TEST_F(ScrollTest, FlingIntoTheEndOvershootsAndSettlesOnIt) {
    scroll->setContentOffset({0, 400});
    scroll->beginDrag();
    scroll->dragBy({0, -20});
    // Let go at 420, the content has 80 points left, while this speed would carry it about 1500,
    // so it reaches the end still moving fast.
    scroll->endDrag({0, -3000});
    advance(10);
    // The resting offset no longer shows the overshoot, so the recorder's highest value is
    // checked.
    EXPECT_GT(rec.maxY, 510);                             // it went past the end...
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 500}));  // ...and came back to rest on it
    // Slowing down, overshooting and coming back are one deceleration to the delegate, with a
    // single end.
    EXPECT_EQ(std::count(rec.log.begin(), rec.log.end(), "didEndDecelerating"), 1);
}

TEST_F(ScrollTest, PastTheEdgeTheContentFollowsByLessAndSpringsBack) {
    scroll->beginDrag();
    scroll->dragBy({0, 100});
    const double pulled = scroll->contentOffset().y;
    EXPECT_LT(pulled, -40);
    EXPECT_GT(pulled, -60);
    scroll->dragBy({0, 100});
    EXPECT_LT(scroll->contentOffset().y, pulled);
    EXPECT_GT(scroll->contentOffset().y, 2 * pulled);  // each further point counts for less
    // The finger is back where it started: 100 + 100 - 200 = 0. The offset returns to 0 only if
    // the damping is worked out from the total travel past the edge; damping each step by itself
    // would leave a remainder.
    scroll->dragBy({0, -200});                         // and back the same way
    EXPECT_NEAR(scroll->contentOffset().y, 0, 1e-9);

    scroll->dragBy({0, 100});
    // The velocity is zero, yet a deceleration is announced, because an offset outside the range
    // has to travel back.
    scroll->endDrag({0, 0});  // let go past the edge: it bounces back
    EXPECT_EQ(rec.log.back(), "willBeginDecelerating");
    advance(0.1);
    EXPECT_LT(scroll->contentOffset().y, 0);
    advance(3);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(rec.log.back(), "didEndDecelerating");
}

TEST_F(ScrollTest, WithoutBouncingTheEdgesHold) {
    scroll->setBounces(false);
    scroll->beginDrag();
    scroll->dragBy({0, 100});
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    scroll->endDrag({0, 2000});  // pushing against the top goes nowhere
    // With no way to go and nothing to spring back from, the release starts no deceleration, so
    // the plain entry is the last one.
    EXPECT_EQ(rec.log.back(), "didEndDragging");

    scroll->setContentOffset({0, 450});
    scroll->beginDrag();
    scroll->endDrag({0, -3000});
    advance(10);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 500}));
    // The final offset alone would not show a brief overshoot; the recorder's maximum covers the
    // frames in between.
    EXPECT_LE(rec.maxY, 500);
}

TEST_F(ScrollTest, ContentThatFitsDragsOnlyWhenAskedToBounce) {
    // 300 points of content in a height of 500 leave no range at all, so by default even a pull
    // past the edge is refused.
    scroll->setContentSize({320, 300});
    scroll->beginDrag();
    scroll->dragBy({0, 50});
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    scroll->endDrag({0, 0});
    // This opens the vertical axis only. The content is exactly as wide as the view, so sideways
    // drags still do nothing.
    scroll->setAlwaysBounceVertical(true);
    scroll->beginDrag();
    scroll->dragBy({0, 50});
    EXPECT_LT(scroll->contentOffset().y, 0);
    scroll->dragBy({30, 0});  // never sideways
    EXPECT_EQ(scroll->contentOffset().x, 0);
    scroll->endDrag({0, 0});
}

TEST_F(ScrollTest, DirectionalLockKeepsADragOnItsFirstAxis) {
    scroll->setContentSize({1000, 1000});
    scroll->setContentOffset({100, 100});
    scroll->setDirectionalLockEnabled(true);
    scroll->beginDrag();
    // The first move is mostly sideways, so the drag locks to x: 100 + 30 = 130. Its 10 points of
    // y are dropped, and so is the whole of the next move.
    scroll->dragBy({-30, -10});
    scroll->dragBy({0, -40});
    EXPECT_EQ(scroll->contentOffset(), (Point{130, 100}));
    // The lock holds for the release too: a fling along the other axis must not move y afterwards.
    scroll->endDrag({0, -500});
    advance(5);
    EXPECT_EQ(scroll->contentOffset().y, 100);
}

TEST_F(ScrollTest, DefaultModeTimersWaitWhileTheContentIsDragged) {
    int fired = 0;
    // Due after 0.5 s, but the drag puts the run loop in tracking mode, where default-mode timers
    // are held back even though the clock passes their time.
    auto timer = Timer::scheduled(0.5, false, [&](Timer&) { ++fired; });
    scroll->beginDrag();
    advance(1);
    EXPECT_EQ(fired, 0);
    scroll->endDrag({0, 0});
    // The timer is long overdue by now, so it fires without the clock being advanced any further.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(fired, 1);
}

TEST_F(ScrollTest, DisablingScrollingRefusesDrags) {
    scroll->setScrollEnabled(false);
    scroll->beginDrag();
    scroll->dragBy({0, -100});
    // The refusal happens at beginDrag, so the move after it belongs to no drag, and the delegate
    // hears nothing.
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    EXPECT_TRUE(rec.log.empty());
}

// A pull-to-refresh controller as list screens have it: a release past the
// threshold holds the header in sight with a top inset while the screen loads.
class PullToRefresh : public Recorder {
  public:
    // Serves both as the pull needed to trigger a load and as the height of the inset that holds
    // the header.
    static constexpr double kThreshold = 73;
    bool loading = false;
    bool animateOnRelease = false;  // the other pull views also animate the offset themselves
    void scrollViewDidEndDragging(ScrollView& s, bool decelerate) override {
        Recorder::scrollViewDidEndDragging(s, decelerate);
        // Compares the damped offset, not the finger's travel, and exactly -73 does not trigger.
        // The loading flag keeps a second pull from starting another load.
        if (loading || s.contentOffset().y >= -kThreshold) return;
        loading = true;
        // Set inside the end-of-drag callback, which comes before the deceleration begins, so the
        // spring back can already aim at -73 rather than 0.
        s.setContentInset({kThreshold, 0, 0, 0});
        if (animateOnRelease) s.setContentOffset({0, -kThreshold}, true);
    }
    void finish(ScrollView& s) {
        loading = false;
        // Dropping the inset moves the start of the range back to 0, which clamps the resting
        // offset at once, without animation.
        s.setContentInset({});
    }
};

TEST_F(ScrollTest, AReleasedPullRestsOnTheLoadingInsetAndGoesBackWhenDone) {
    for (bool animate : {false, true}) {
        SCOPED_TRACE(animate ? "the controller animates the offset" : "the bounce brings it there");
        PullToRefresh pull;
        pull.animateOnRelease = animate;
        scroll->setDelegate(&pull);
        scroll->setContentOffset({0, 0});
        // The driver returns the offset at the release, which the checks below compare with the
        // threshold and with the later position.
        const double released = pullDown(*scroll, PullToRefresh::kThreshold);
        EXPECT_LT(released, -PullToRefresh::kThreshold);
        EXPECT_TRUE(pull.loading);
        if (!animate) {
            // It springs to the inset from where it was let go, without a jump.
            EXPECT_LT(scroll->contentOffset().y, -PullToRefresh::kThreshold);
            RunLoop::main().advance(0.05);
            // A little time later the offset lies above the release point, so the content is on
            // its way back.
            EXPECT_GT(scroll->contentOffset().y, released);
        }
        settleScrolling(*scroll);
        EXPECT_EQ(scroll->contentOffset(), (Point{0, -73}));
        // The deceleration promised at the release ends exactly once either way.
        EXPECT_EQ(std::count(pull.log.begin(), pull.log.end(), "willBeginDecelerating"), 1);
        EXPECT_EQ(std::count(pull.log.begin(), pull.log.end(), "didEndDecelerating"), 1);
        pull.finish(*scroll);
        // Checked without advancing the clock, since clearing the inset takes effect immediately.
        EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
        // A short pull triggers nothing and springs back.
        pullDown(*scroll, 40);
        EXPECT_FALSE(pull.loading);
        settleScrolling(*scroll);
        EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
        // The pull controller is destroyed at the end of this pass, so the scroll view gets the
        // fixture's recorder back first.
        scroll->setDelegate(&rec);
    }
}

// --- Paging --------------------------------------------------------------------------------------

TEST_F(ScrollTest, PagingSnapsToWholePages) {
    struct Case {
        double startPage;
        double finger;    // horizontal finger travel
        double velocity;  // finger velocity at the lift
        double page;      // where it settles
    };
    // A finger moving left is negative and leads to higher pages. The second row travels 170 of
    // 320 points, more than half, so it goes on. The fifth is let go at 640 + 300 = 940 with great
    // speed but stops at 960, one page from its start.
    const Case cases[] = {
        {0, -100, 0, 0},      // less than half a page, slowly: back
        {0, -170, 0, 1},      // past half a page: on
        {0, -50, -800, 1},    // a short quick swipe turns the page
        {2, 60, 800, 1},      // and back
        {2, -300, -5000, 3},  // never more than one page per swipe
        {4, -100, -800, 4},   // the last page stays
        {0, 100, 800, 0},     // the first page stays
    };
    // Five pages of 320 points, numbered 0 to 4, so the last one rests at 1280.
    scroll->setContentSize({320 * 5, 500});
    scroll->setPagingEnabled(true);
    for (const Case& c : cases) {
        SCOPED_TRACE("from page " + std::to_string(c.startPage) + " by " + std::to_string(c.finger));
        scroll->setContentOffset({c.startPage * 320, 0});
        // Cleared after the starting offset is set, so that jump does not show up in the row's
        // log.
        rec.log.clear();
        scroll->beginDrag();
        scroll->dragBy({c.finger, 0});
        scroll->endDrag({c.velocity, 0});
        advance(3);
        EXPECT_EQ(scroll->contentOffset(), (Point{c.page * 320, 0}));
        EXPECT_FALSE(scroll->isDecelerating());
        // A release exactly on the resting page needs no deceleration, so such a row would be let
        // off. Each row here ends elsewhere, such as 940 against 960, and so has to report an end.
        if (scroll->contentOffset().x != c.startPage * 320 + (-c.finger)) {
            EXPECT_EQ(rec.log.back(), "didEndDecelerating");
        }
    }
}

// --- Programmatic scrolling ----------------------------------------------------------------------

TEST_F(ScrollTest, AnimatedOffsetMovesOnTheClockAndReportsItsEnd) {
    scroll->setContentOffset({0, 300}, true);
    EXPECT_TRUE(scroll->isScrollAnimating());
    // Halfway values show that the offset travels with the clock; 0.35 s in all is enough to
    // finish.
    advance(0.15);
    EXPECT_GT(scroll->contentOffset().y, 0);
    EXPECT_LT(scroll->contentOffset().y, 300);
    EXPECT_EQ(rec.log, (Log{"scroll"}));
    advance(0.2);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 300}));
    EXPECT_EQ(rec.log, (Log{"scroll", "didEndScrollingAnimation"}));
    EXPECT_FALSE(scroll->isScrollAnimating());

    // Interrupted by a finger it reports no end of its own.
    rec.log.clear();
    scroll->setContentOffset({0, 0}, true);
    advance(0.1);
    // Taking hold cancels the animation. The clock then runs well past its normal end, so a late
    // callback would be caught.
    scroll->beginDrag();
    scroll->endDrag({0, 0});
    advance(1);
    EXPECT_EQ(std::count(rec.log.begin(), rec.log.end(), "didEndScrollingAnimation"), 0);
}

TEST_F(ScrollTest, SettingTheOffsetStopsADecelerationAndReportsItsEnd) {
    scroll->beginDrag();
    // No move comes before the release: the velocity alone starts the deceleration from 0.
    scroll->endDrag({0, -2000});
    advance(0.1);
    scroll->setContentOffset({0, 20});
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(rec.log.back(), "scroll");
    // The old movement is reported as ended before the new offset is reported as a scroll, so a
    // delegate sees the two in order.
    EXPECT_EQ(rec.log[rec.log.size() - 2], "didEndDecelerating");
    const int scrolls = rec.scrolls;
    advance(3);
    // An unchanged count over three seconds shows that the stopped deceleration takes no further
    // steps.
    EXPECT_EQ(rec.scrolls, scrolls);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 20}));
}

TEST_F(ScrollTest, ScrollRectToVisibleMovesTheLeastNeeded) {
    scroll->scrollRectToVisible(Rect(0, 600, 320, 50), false);
    // The rect's lower edge is at 650, and 650 - 500 = 150 just brings it into sight. That shows
    // 150 to 650, so the next rect, 200 to 250, needs no move.
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 150}));
    scroll->scrollRectToVisible(Rect(0, 200, 320, 50), false);  // already in sight
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 150}));
    // The lower edge at 1080 would ask for 580, but the range ends at 500.
    scroll->scrollRectToVisible(Rect(0, 980, 320, 100), false);  // past the end: clamped
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 500}));
}

TEST_F(ScrollTest, ScrollToTopGoesToTheTopInset) {
    scroll->setContentInset({64, 0, 0, 0});
    scroll->setContentOffset({0, 400});
    rec.log.clear();
    // True says that the scroll has started; it arrives as the clock moves.
    EXPECT_TRUE(scroll->scrollToTop());
    advance(0.5);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, -64}));
    // The end of the animation is reported first, then the arrival at the top.
    EXPECT_EQ(rec.log, (Log{"scroll", "didEndScrollingAnimation", "didScrollToTop"}));
    scroll->setScrollsToTop(false);
    EXPECT_FALSE(scroll->scrollToTop());
}

// --- Zooming -------------------------------------------------------------------------------------

TEST_F(ScrollTest, ZoomScalesTheViewForZoomingWithinItsLimits) {
    auto photo = std::make_shared<View>(Rect(0, 0, 200, 100));
    scroll->addSubview(photo);
    // At scale 1 the content is exactly the photo, so later content sizes are the photo's size
    // times the scale.
    scroll->setContentSize({200, 100});
    rec.zoomView = photo;
    scroll->setMaximumZoomScale(4);

    scroll->setZoomScale(2);
    EXPECT_EQ(scroll->zoomScale(), 2);
    EXPECT_EQ(photo->transform(), AffineTransform::scale(2, 2));
    EXPECT_EQ(scroll->contentSize(), (Size{400, 200}));
    // Scaling by 2 about the centre (100, 50) would by itself put the frame at (-100, -50). The
    // origin at 0 shows that the view is also moved to stay at the content's corner.
    EXPECT_EQ(photo->frame(), Rect(0, 0, 400, 200));
    scroll->setZoomScale(10);
    EXPECT_EQ(scroll->zoomScale(), 4);
    scroll->setZoomScale(0.1);
    // No minimum was set, so the lower limit is 1, and the content size goes back with it.
    EXPECT_EQ(scroll->zoomScale(), 1);
    EXPECT_EQ(scroll->contentSize(), (Size{200, 100}));

    rec.log.clear();
    // The scale that fits the rect is the smaller of 320 / 80 = 4 and 500 / 40 = 12.5, so 4.
    // Scaled content is 400 high and fits in 500, so y rests at 0, although centring on 45 * 4 =
    // 180 would ask for -70.
    scroll->zoomToRect(Rect(50, 25, 80, 40), true);
    advance(0.1);
    EXPECT_GT(scroll->zoomScale(), 1);
    EXPECT_LT(scroll->zoomScale(), 4);
    advance(0.3);
    EXPECT_EQ(scroll->zoomScale(), 4);
    // The rect's middle (90, 45) at scale 4 is 360 across: centred, 200 from the left.
    EXPECT_EQ(scroll->contentOffset(), (Point{200, 0}));
    EXPECT_EQ(rec.log.back(), "didEndZooming@4");
    EXPECT_EQ(std::count(rec.log.begin(), rec.log.end(), "didEndZooming@4"), 1);
}

TEST_F(ScrollTest, WithoutAViewForZoomingNothingZooms) {
    scroll->setMaximumZoomScale(4);
    scroll->setZoomScale(3);
    // Raising the limit is not enough: without a view to scale, both the scale and the content
    // size stay as they were.
    EXPECT_EQ(scroll->zoomScale(), 1);
    EXPECT_EQ(scroll->contentSize(), (Size{320, 1000}));
}

// --- Real touches --------------------------------------------------------------------------------

class ScrollTouchTest : public ScrollTest {
  protected:
    void SetUp() override {
        ScrollTest::SetUp();
        window = std::make_shared<Window>(Rect(0, 0, 320, 568));
        // The window has to be visible for touches to drag anything in it.
        window->makeKeyAndVisible();
        window->addSubview(scroll);
    }
    void touch(TouchPhase phase, Point p) {
        Touch t;
        // The id is the same in each call, so a Began and a later Ended describe one finger.
        t.id = 7;
        t.phase = phase;
        t.locationInWindow = p;
        window->sendEvent({t});
    }
    std::shared_ptr<Window> window;
};

TEST_F(ScrollTouchTest, AFingerDragsAndFlingsTheContent) {
    // The drag goes through the window's touch handling instead of calling beginDrag directly, and
    // has to give the same callbacks.
    EXPECT_TRUE(dragScrollView(*scroll, {0, -200}, {0, -1500}));
    EXPECT_EQ(rec.log,
              (Log{"willBeginDragging", "scroll", "didEndDragging(decelerate)", "willBeginDecelerating"}));
    EXPECT_NEAR(scroll->contentOffset().y, 200, 1);
    EXPECT_FALSE(RunLoop::main().isTracking());
    EXPECT_TRUE(settleScrolling(*scroll));
    // From 200 this speed would carry about 750 points, past the end at 500, so the content comes
    // to rest there.
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 500}));
    EXPECT_EQ(rec.log.back(), "didEndDecelerating");
}

TEST_F(ScrollTouchTest, ATouchStopsAMovingContent) {
    dragScrollView(*scroll, {0, -100}, {0, -1000});
    advance(0.1);
    // An assertion, since a touch on content already at rest would prove nothing.
    ASSERT_TRUE(scroll->isDecelerating());
    touch(TouchPhase::Began, {160, 250});
    EXPECT_FALSE(scroll->isDecelerating());
    // A finger that is down but has not moved counts as tracking, though it has started no new
    // drag.
    EXPECT_TRUE(scroll->isTracking());
    EXPECT_EQ(rec.log.back(), "didEndDecelerating");
    const Point stopped = scroll->contentOffset();
    // Lifted where it landed, the finger leaves no speed, so the content stays where it was
    // stopped instead of resuming.
    touch(TouchPhase::Ended, {160, 250});
    EXPECT_FALSE(scroll->isTracking());
    advance(2);
    EXPECT_EQ(scroll->contentOffset(), stopped);
}

TEST_F(ScrollTouchTest, AHorizontalStripLeavesVerticalDragsToTheListAroundIt) {
    auto strip = std::make_shared<ScrollView>(Rect(0, 100, 320, 150));
    // The strip can move sideways only: its content is as high as it is. That is what lets it turn
    // down vertical drags.
    strip->setContentSize({320 * 4, 150});
    scroll->addSubview(strip);
    Recorder stripRec;
    strip->setDelegate(&stripRec);

    dragScrollView(*strip, {-120, 0}, {0, 0});
    // The inner view takes the sideways drag, and the list around it does not move along.
    EXPECT_EQ(strip->contentOffset(), (Point{120, 0}));
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));

    dragScrollView(*strip, {0, -120}, {0, 0});  // starts on the strip, goes up and down
    EXPECT_EQ(strip->contentOffset(), (Point{120, 0}));
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 120}));
    // The strip's recorder is destroyed before the strip, which the outer scroll view holds as
    // well, so it is detached first.
    strip->setDelegate(nullptr);
}

TEST_F(ScrollTouchTest, PullAndPageDriversWorkThroughTouches) {
    const double released = pullDown(*scroll, 73);
    EXPECT_LT(released, -73);
    // The driver allows for the damping and lets go just past the distance asked for, less than 12
    // points further.
    EXPECT_GT(released, -85);
    // Entries 0 and 1 are the start of the drag and its collapsed scrolls, so the release is at
    // index 2.
    EXPECT_EQ(rec.log[2], "didEndDragging(decelerate)");
    settleScrolling(*scroll);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));

    // The same pull at the bottom: the end at 500 plus 73 points gives 573.
    EXPECT_GT(pullUp(*scroll, 73), 573);

    auto pager = std::make_shared<ScrollView>(Rect(0, 0, 320, 200));
    pager->setContentSize({320 * 3, 200});
    pager->setPagingEnabled(true);
    window->addSubview(pager);
    EXPECT_EQ(swipePage(*pager, 1), 1);
    EXPECT_EQ(swipePage(*pager, 1), 2);
    // Page 2 is the last of three, so a further swipe springs back and reports the same page.
    EXPECT_EQ(swipePage(*pager, 1), 2);
    EXPECT_EQ(swipePage(*pager, -1), 1);
}

TEST_F(ScrollTouchTest, ATurnedListScrollsAlongItsOwnAxis) {
    // A list turned a quarter to run across the screen, as horizontal strips are built.
    auto strip = std::make_shared<ScrollView>(Rect(0, 0, 100, 320));
    strip->setContentSize({100, 1000});
    strip->setTransform(AffineTransform::rotation(-std::numbers::pi / 2));
    strip->setCenter({160, 300});
    window->addSubview(strip);
    // The distance is given in the strip's own axes, so along its length, whatever its direction
    // on screen.
    EXPECT_TRUE(dragScrollView(*strip, {0, -150}, {0, 0}));
    EXPECT_NEAR(strip->contentOffset().y, 150, 1e-6);
    // On screen that was a drag from right to left.
    Point a = strip->convertPointTo({50, 0}, nullptr);
    Point b = strip->convertPointTo({50, 150}, nullptr);
    // A quarter turn by -90 degrees maps (0, 150) to (150, 0), so going down the list means going
    // right on screen. The offset shifts both points alike and drops out of the difference.
    EXPECT_NEAR(b.x - a.x, 150, 1e-6);
    EXPECT_NEAR(b.y - a.y, 0, 1e-6);
}

TEST_F(ScrollTouchTest, DraggingCanPutTheKeyboardAway) {
    struct Field : View {
        using View::View;
        bool canBecomeFirstResponder() const override { return true; }
    };
    auto field = std::make_shared<Field>(Rect(0, 0, 100, 30));
    // The field sits beside the scroll view, not in it, so putting the keyboard away has to reach
    // beyond the scroll view's own subtree.
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    dragScrollView(*scroll, {0, -50}, {0, 0});
    // By default a drag leaves the first responder alone; only the mode set next changes that.
    EXPECT_TRUE(field->isFirstResponder());
    scroll->setKeyboardDismissMode(KeyboardDismissMode::OnDrag);
    dragScrollView(*scroll, {0, -50}, {0, 0});
    EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(ScrollTouchTest, AHiddenWindowCannotBeDragged) {
    window->setHidden(true);
    // The driver reports false when its touches cannot start a drag, so a test can tell that from
    // a drag that moved nothing.
    EXPECT_FALSE(dragScrollView(*scroll, {0, -100}, {0, 0}));
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
}

}  // namespace
}  // namespace kv
