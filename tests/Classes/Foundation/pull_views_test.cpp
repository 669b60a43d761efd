// The pull header and footer views that the channel and wish lists place
// themselves: 65 points trigger, a 60-point inset holds the loading view, the
// footer's inset covers the empty space under a short list, and the header's
// time is the calendar year's even in the last days of December.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/TestEnvironment.h"
#include "Foundation/CPullFooterViewController.h"
#include "Foundation/CPullHeaderViewController.h"
#include "Foundation/PullingDelegate.h"
#include "foundation/RunLoop.h"
#include "foundation/TimeZone.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Driver.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/ListDriving.h"
#include "ui/ScrollView.h"
#include "ui/Window.h"

namespace {

using namespace kv;

// A screen that owns a header and a footer and forwards its scroll callbacks.
class PullScreen : public ScrollViewDelegate,
                   public QuvoRefreshTableHeaderDelegate,
                   public LoadMoreTableFooterDelegate {
  public:
    std::shared_ptr<CPullHeaderViewController> header;
    std::shared_ptr<CPullFooterViewController> footer;
    // Both counters run on until a test clears them: rebuild() makes a new list but leaves them
    // alone, so tests that loop over cases zero them by hand.
    int refreshes = 0;
    int loads = 0;
    // An owner with nothing to load ends the load inside the trigger itself.
    bool endAtOnce = false;

    void scrollViewWillBeginDragging(ScrollView& s) override {
        header->quvoRefreshScrollViewWillBeginDragging(s);
    }
    void scrollViewDidScroll(ScrollView& s) override {
        // Header and footer are both called without a null check, so they must exist before this
        // screen becomes the list's delegate.
        header->quvoRefreshScrollViewDidScroll(s);
        footer->quvoRefreshScrollViewDidScroll(s);
    }
    void scrollViewDidEndDragging(ScrollView& s, bool) override {
        header->quvoRefreshScrollViewDidEndDragging(s);
        footer->quvoRefreshScrollViewDidEndDragging(s);
    }
    void quvoRefreshTableHeaderDidTriggerRefresh(CPullHeaderViewController& h) override {
        ++refreshes;
        // This finish call runs while the header is still inside its own trigger code. Whatever
        // the header does after the delegate returns must not bring the loading state back.
        if (endAtOnce) h.quvoRefreshScrollViewDataSourceDidFinishedLoading(*scroll);
    }
    void loadMoreTableFooterDidTriggerLoadMore(CPullFooterViewController& f) override {
        ++loads;
        if (endAtOnce) f.quvoRefreshScrollViewDataSourceDidFinishedLoading(*scroll);
    }
    // Not owned. It points at the fixture's list and has to be renewed whenever rebuild() replaces
    // that list, because the endAtOnce branches dereference it.
    ScrollView* scroll = nullptr;
};

class PullViewsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The header prints its time in the device zone, so the expected texts hold only with the
        // zone fixed. TearDown undoes this for the tests that follow.
        TimeZone::setDevice(TimeZone::utc());
        RunLoop::main().useManualClock(1'419'850'000);  // 2014-12-29 10:46:40 UTC: week-year 2015
        window = std::make_shared<Window>(Rect(0, 0, 320, 568));
        window->makeKeyAndVisible();
        rebuild();
    }
    // A fresh list with its header and footer.
    void rebuild() {
        // Null on the first call, from SetUp. On later calls the old list is cut off from the
        // screen first, so it can't report to a screen whose header and footer are being
        // exchanged.
        if (scroll) {
            scroll->setDelegate(nullptr);
            scroll->removeFromSuperview();
        }
        scroll = std::make_shared<ScrollView>(Rect(0, 0, 320, 500));
        // A 300-point list in a 500-point view has nothing to scroll, so the finger pulls on short
        // lists depend on the bounce.
        scroll->setAlwaysBounceVertical(true);
        window->addSubview(scroll);
        setContentHeight(1000);
        // The frame ends at y = 0, directly above the first row, while the footer below starts at
        // 1000, where the default content ends.
        screen.header = CPullHeaderViewController::initWithFrame(Rect(0, -500, 320, 500));
        screen.header->setDelegate(&screen);
        screen.footer = CPullFooterViewController::initWithFrame(Rect(0, 1000, 320, 500));
        screen.footer->setDelegate(&screen);
        scroll->addSubview(screen.header);
        scroll->addSubview(screen.footer);
        // Set after the header and footer are in place, since the screen's scroll callbacks use
        // both at once.
        scroll->setDelegate(&screen);
        screen.scroll = scroll.get();
    }
    void TearDown() override {
        // Ends the callbacks before the members go. The screen is declared first and therefore
        // destroyed last, after the window and the list.
        scroll->setDelegate(nullptr);
        TimeZone::resetDevice();
    }
    // Changes the content size alone. The footer keeps its frame, so tests with another height
    // move it themselves.
    void setContentHeight(double h) { scroll->setContentSize({320, h}); }

    PullScreen screen;
    std::shared_ptr<Window> window;
    std::shared_ptr<ScrollView> scroll;
};

TEST_F(PullViewsTest, TheHeaderShowsNothingUntilTheFirstScrollAndTheFooterStartsNormal) {
    EXPECT_EQ(screen.header->state(), 0);
    // The header has no text yet although its state reads 0, whereas the footer shows its prompt
    // from the start.
    EXPECT_EQ(screen.header->statusLabel()->text(), "");
    EXPECT_EQ(screen.footer->state(), PullingStateNormal);
    EXPECT_EQ(screen.footer->statusLabel()->text(), "上拉加载更多");
    EXPECT_TRUE(screen.header->arrowImage()->contents());
    // The label starts 200 points wide. Its top at 452 and height of 40 leave 8 points to the
    // lower edge of the 500-point view.
    EXPECT_EQ(screen.header->statusLabel()->frame(), Rect(0, 452, 200, 40));
}

TEST_F(PullViewsTest, AFingerPullRefreshesWithTheCalendarYearInTheTime) {
    // Takes the string in and also brings up the status text with the time, before the list has
    // scrolled at all.
    screen.header->getAlertString("提示");
    EXPECT_EQ(screen.header->alertString(), "提示");
    // The year of the calendar, not the week-based year that turns on 28 December.
    EXPECT_EQ(screen.header->statusLabel()->text(), "下拉刷新\n更新于:2014-12-29 10:46:40");
    // Widened to the view once the state is set.
    pullDown(*scroll, CPullStatusView::kTriggerDistance);
    EXPECT_EQ(screen.header->statusLabel()->frame(), Rect(0, 452, 320, 40));
    EXPECT_EQ(screen.refreshes, 1);
    EXPECT_TRUE(screen.header->isLoading());
    EXPECT_EQ(screen.header->statusLabel()->text(), "正在刷新...\n更新于:2014-12-29 10:46:40");
    EXPECT_TRUE(screen.header->activityView()->isAnimating());
    // The release moves the list to its loading place over time, so inset and offset are compared
    // after that movement has ended.
    settleScrolling(*scroll);
    EXPECT_EQ(scroll->contentInset().top, CPullStatusView::kLoadingInset);
    // With a top inset of 60 the list rests at offset -60, which keeps the loading view in sight
    // above the first row.
    EXPECT_EQ(scroll->contentOffset().y, -CPullStatusView::kLoadingInset);
    Driver driver(window);
    driver.settle();
    EXPECT_TRUE(driver.screenshot(test::outputDirectory() + "/pull_view_header_loading.png").ok());

    // A release while it loads triggers nothing.
    scroll->setContentOffset({0, -90});
    // The offset of -90 is well past the 65-point trigger, so it is the running load that holds
    // the count at 1.
    screen.header->quvoRefreshScrollViewDidEndDragging(*scroll);
    EXPECT_EQ(screen.refreshes, 1);

    // The finish text shows the time of the finish itself.
    RunLoop::main().useManualClock(1'419'850'100);
    // The clock now stands 100 seconds later, so 10:46:40 becomes 10:48:20 in the text below. A
    // time kept from the start of the load would fail there.
    screen.header->quvoRefreshScrollViewDataSourceDidFinishedLoading(*scroll);
    EXPECT_FALSE(screen.header->isLoading());
    EXPECT_EQ(scroll->contentInset().top, 0);
    EXPECT_EQ(screen.header->statusLabel()->text(), "下拉刷新\n更新于:2014-12-29 10:48:20");
}

TEST_F(PullViewsTest, SixtyFivePointsTriggerAndSixtyFourDoNot) {
    struct Case {
        double offset;
        int refreshes;
    };
    for (const Case c : {Case{-64, 0}, Case{-65, 1}}) {
        SCOPED_TRACE(c.offset);
        screen.refreshes = 0;
        // The offset is set directly and the end of the drag reported by hand, which hits 64 and
        // 65 points exactly.
        scroll->setContentOffset({0, c.offset});
        screen.header->quvoRefreshScrollViewDidEndDragging(*scroll);
        EXPECT_EQ(screen.refreshes, c.refreshes);
        // Returns the header to rest, since a header that is still loading would ignore the next
        // case's release.
        screen.header->quvoRefreshScrollViewDataSourceDidFinishedLoading(*scroll);
    }
}

TEST_F(PullViewsTest, TheFooterLoadsTheNextPageAndRestsBelowTheLastRowOfAShortList) {
    struct Case {
        double contentHeight;
        double emptySpace;
    };
    for (const Case c : {Case{300, 200}, Case{1000, 0}}) {
        SCOPED_TRACE(c.contentHeight);
        screen.loads = 0;
        rebuild();
        setContentHeight(c.contentHeight);
        // The footer sits below the content or below the visible area, whichever is lower: at
        // max(300, 500) = 500 for the short list and at 1000 for the long one.
        screen.footer->setFrame(Rect(0, std::max(c.contentHeight, 500.0), 320, 500));
        // The part of the view that the content leaves uncovered: 500 - 300 = 200, and 0 once the
        // content is taller than the view.
        EXPECT_EQ(CPullFooterViewController::visibleTableHeightDiffWithBoundsHeight(*scroll), c.emptySpace);

        // The returned value is used just for the failure message, to show where the finger let
        // go.
        const double released = pullUp(*scroll, CPullStatusView::kTriggerDistance);
        EXPECT_EQ(screen.loads, 1) << "released at " << released << ", content "
                                   << scroll->contentSize().height << ", inset "
                                   << scroll->contentInset().bottom;
        EXPECT_EQ(screen.footer->statusLabel()->text(), "正在加载...");
        settleScrolling(*scroll);
        // For the short list this is 200 + 60 = 260, for the long one 0 + 60 = 60.
        EXPECT_EQ(scroll->contentInset().bottom, c.emptySpace + CPullStatusView::kLoadingInset);
        // The spinner shows right below the last row.
        EXPECT_NEAR(CPullFooterViewController::scrollViewOffsetFromBottom(*scroll),
                    -CPullStatusView::kLoadingInset, 1e-6);

        screen.footer->quvoRefreshScrollViewDataSourceDidFinishedLoading(*scroll);
        // The 200 points for the empty space go together with the 60 for the loading view, so a
        // finished short list keeps no bottom inset.
        EXPECT_EQ(scroll->contentInset().bottom, 0);
        EXPECT_EQ(screen.footer->statusLabel()->text(), "上拉加载更多");
        settleScrolling(*scroll);
    }
}

TEST_F(PullViewsTest, ALoadEndedInsideItsTriggerLeavesNoSpinner) {
    screen.endAtOnce = true;
    // Both edges of a list with nothing more to load, pulled by a finger.
    for (const bool footer : {true, false}) {
        SCOPED_TRACE(footer ? "footer" : "header");
        rebuild();
        setContentHeight(300);
        screen.footer->setFrame(Rect(0, 500, 320, 500));
        // The cast gives both branches the common base type. The conditional can't form one
        // reference from two unrelated derived classes.
        CPullStatusView& view = footer ? static_cast<CPullStatusView&>(*screen.footer) : *screen.header;
        if (footer) {
            pullUp(*scroll, CPullStatusView::kTriggerDistance);
        } else {
            pullDown(*scroll, CPullStatusView::kTriggerDistance);
        }
        EXPECT_EQ(footer ? screen.loads : screen.refreshes, 1);
        settleScrolling(*scroll);
        // Gives delayed work another second to run, so a spinner or inset that came back late
        // would show in the checks below.
        RunLoop::main().advance(1);
        EXPECT_FALSE(view.isLoading());
        EXPECT_EQ(view.state(), PullingStateNormal);
        EXPECT_FALSE(view.activityView()->isAnimating());
        // An inset applied after the early finish would remain here as 200 + 60 = 260 at the
        // bottom, or as 60 at the top for the header.
        EXPECT_EQ(scroll->contentInset().bottom, 0);
        EXPECT_EQ(scroll->contentInset().top, 0);
        if (footer) {
            EXPECT_EQ(screen.footer->statusLabel()->text(), "上拉加载更多");
        }
        // The next pull asks again.
        if (footer) {
            pullUp(*scroll, CPullStatusView::kTriggerDistance);
        } else {
            pullDown(*scroll, CPullStatusView::kTriggerDistance);
        }
        // A second count shows that the early finish left the view ready to trigger, not stuck in
        // its loading state.
        EXPECT_EQ(footer ? screen.loads : screen.refreshes, 2);
        screen.loads = screen.refreshes = 0;
    }
}

// Whenever the answer comes (inside the trigger, while the release still
// moves the list to its loading place, or once it rests there), the list
// comes to rest within its content: at its top after a pull-down, at its end
// after a pull-up, with no empty band of a header or footer in sight.
TEST_F(PullViewsTest, TheListRestsWithinItsContentWhateverTheAnswersTiming) {
    enum class Answer { InsideTheTrigger, DuringTheRelease, AfterTheRelease };
    struct Case {
        bool up;
        double contentHeight;
        Answer answer;
    };
    std::vector<Case> cases;
    // Two directions, two heights and three moments make 12 cases, each run on a freshly built
    // list.
    for (bool up : {false, true})
        for (double height : {300.0, 1000.0})
            for (Answer answer : {Answer::InsideTheTrigger, Answer::DuringTheRelease, Answer::AfterTheRelease})
                cases.push_back({up, height, answer});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.up ? "pull-up" : "pull-down") + ", content " +
                     std::to_string(static_cast<int>(c.contentHeight)) + ", answer " +
                     std::to_string(static_cast<int>(c.answer)));
        rebuild();
        setContentHeight(c.contentHeight);
        screen.footer->setFrame(Rect(0, std::max(c.contentHeight, 500.0), 320, 500));
        // Assigned for each case, so it is also switched off again for the two later answers,
        // which call finish() themselves.
        screen.endAtOnce = c.answer == Answer::InsideTheTrigger;
        CPullStatusView& view = c.up ? static_cast<CPullStatusView&>(*screen.footer) : *screen.header;
        auto finish = [&] {
            if (c.up) {
                screen.footer->quvoRefreshScrollViewDataSourceDidFinishedLoading(*scroll);
            } else {
                screen.header->quvoRefreshScrollViewDataSourceDidFinishedLoading(*scroll);
            }
        };
        if (c.up) {
            pullUp(*scroll, CPullStatusView::kTriggerDistance);
        } else {
            pullDown(*scroll, CPullStatusView::kTriggerDistance);
        }
        // An assertion that stops the test, because without exactly one load the timing steps
        // below would have nothing to finish.
        ASSERT_EQ(c.up ? screen.loads : screen.refreshes, 1);
        if (c.answer == Answer::DuringTheRelease) {
            RunLoop::main().advance(0.1);
            // Guards the case itself: if the movement were already over after 0.1 seconds, this
            // would silently become the AfterTheRelease case.
            ASSERT_TRUE(scroll->isScrollAnimating()) << "the release still moves the list";
            finish();
        } else if (c.answer == Answer::AfterTheRelease) {
            settleScrolling(*scroll);
            ASSERT_TRUE(view.isLoading());
            finish();
        }
        settleScrolling(*scroll);
        // Leaves time for late effects, yet eight seconds alone stay well below the footer's
        // thirty-second limit, which could otherwise hide a load that finish() failed to end.
        RunLoop::main().advance(8);
        EXPECT_FALSE(view.isLoading());
        EXPECT_EQ(scroll->contentInset().top, 0);
        EXPECT_EQ(scroll->contentInset().bottom, 0);
        // A pull-up ends at 1000 - 500 = 500 for the long list. For the short one 300 - 500 is
        // negative and is raised to 0, the same place as after a pull-down.
        const double rest = c.up ? std::max(c.contentHeight - 500, 0.0) : 0;
        EXPECT_NEAR(scroll->contentOffset().y, rest, 0.5);
        screen.loads = screen.refreshes = 0;
    }
    screen.endAtOnce = false;
}

TEST_F(PullViewsTest, AForgottenFooterStopsLoadingAfterThirtySeconds) {
    // Hands the list to the footer beforehand. When the time runs out, no call from the test
    // passes it one.
    screen.footer->getScrollView(scroll);
    // Starts the load without a pull, so the thirty seconds are counted from this line.
    screen.footer->startAnimatingWithScrollView(*scroll);
    EXPECT_TRUE(screen.footer->isLoading());
    RunLoop::main().advance(29);
    EXPECT_TRUE(screen.footer->isLoading());
    // Brings the total to 30.5 seconds, just past the limit, while the 29 above stay just short of
    // it.
    RunLoop::main().advance(1.5);
    EXPECT_FALSE(screen.footer->isLoading());
    EXPECT_EQ(screen.footer->state(), PullingStateNormal);
}

TEST_F(PullViewsTest, ColoursFollowTheCallerButTheBackgroundStaysClear) {
    screen.footer->setBackgroundColor(Color::rgb(255, 0, 0), Color::rgb(10, 20, 30), nullptr);
    // The red passed as background is dropped; the second colour is the one that reaches the
    // label.
    EXPECT_TRUE(screen.footer->backgroundColor().isClear());
    EXPECT_EQ(screen.footer->statusLabel()->textColor(), Color::rgb(10, 20, 30));
    // The shadow is derived from the text colour, with the same components at an opacity of 0.1.
    EXPECT_EQ(screen.footer->statusLabel()->shadowColor(), Color::rgb(10, 20, 30, 0.1));
    // Missing colours bring back the default text colour instead of keeping the one set before,
    // and the null third argument still leaves the arrow with a picture.
    screen.footer->setBackgroundColor(std::nullopt, std::nullopt, nullptr);
    EXPECT_EQ(screen.footer->statusLabel()->textColor(), Color::rgb(87, 108, 137));
    EXPECT_TRUE(screen.footer->arrowImage()->contents());
}

}  // namespace
