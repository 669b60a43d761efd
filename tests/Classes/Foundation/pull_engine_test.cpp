// The pull-to-refresh engine on a real table in a window, pulled by a finger
// through the list driver: past the threshold the owning screen is asked to
// refresh (or to load the next page), short pulls do nothing, the loading
// view stays in sight until the screen reports the end, and the insets come
// back to what the table had.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../../support/TestEnvironment.h"
#include "Foundation/MineTableView.h"
#include "Foundation/PullingDelegate.h"
#include "device/DeviceInfo.h"
#include "foundation/RunLoop.h"
#include "foundation/TimeZone.h"
#include "foundation/UserDefaults.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Driver.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/ListDriving.h"
#include "ui/TableView.h"
#include "ui/Window.h"

namespace {

using namespace kv;

// The distance a pull must exceed on a phone. It is also the height of the header and the inset
// that keeps a loading view in sight.
constexpr double kT = 73;

// A list screen as the engine's users write it.
class ListOwner : public TableViewDataSource, public TableViewDelegate, public PullingDelegateProtocol {
  public:
    // With rows 44 high, 30 rows make 1320 and overfill the 568-high table.
    long rows = 30;
    // The requests in the order they came: 0 for a refresh, 1 for the next page.
    std::vector<int> calls;
    // Empty until attach() runs. The table may scroll before that, so the forwarding methods check
    // it.
    std::shared_ptr<PullingDelegate> pulling;

    long numberOfRows(TableView&, long) override { return rows; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override {
        auto cell = table.dequeueReusableCell("row");
        if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
        cell->textLabel()->setText("第" + std::to_string(indexPath.row + 1) + "行");
        return cell;
    }
    // The table reports to this owner, not to the engine. Without this and the end-of-drag call
    // below, the engine would not notice a pull.
    void scrollViewDidScroll(ScrollView& s) override {
        if (pulling) pulling->scrollViewDidScroll(s);
    }
    void scrollViewDidEndDragging(ScrollView& s, bool decelerate) override {
        if (pulling) pulling->scrollViewDidEndDragging(s, decelerate);
    }
    // Records the request and leaves it open, so the engine stays in its loading state until a
    // test calls dataSourceDidFinishedLoading.
    bool reloadWithPullingType(int type) override {
        calls.push_back(type);
        return true;
    }
};

class PullEngineTest : public ::testing::Test {
  protected:
    // The clock goes manual first, so animations and delays started by the set-up already follow
    // the test's time.
    void SetUp() override {
        RunLoop::main().useManualClock();
        window = std::make_shared<Window>(Rect(0, 0, 320, 568));
        window->makeKeyAndVisible();
        table = std::make_shared<TableView>(Rect(0, 0, 320, 568), TableViewStyle::Plain);
        table->setRowHeight(44);
        table->setDataSource(&owner);
        table->setDelegate(&owner);
        window->addSubview(table);
    }
    // The table was given the owner's address, so both links are cut before the fixture is torn
    // down. The device reset undoes the tablet test's change of model.
    void TearDown() override {
        table->setDelegate(nullptr);
        table->setDataSource(nullptr);
        DeviceInfo::reset();
    }
    // Loads and lays out the rows before the engine is created, because the footer's place depends
    // on the content height. A repeated call replaces the engine but not the views the old one put
    // in the table, so tests that attach in a loop remove those themselves.
    void attach(int direction, bool withDelegate = true) {
        table->reloadData();
        table->layoutIfNeeded();
        owner.pulling = PullingDelegate::initWithTableView(table, direction);
        if (withDelegate) owner.pulling->setDelegate(&owner);
    }

    ListOwner owner;
    std::shared_ptr<Window> window;
    std::shared_ptr<TableView> table;
};

// A screen shrinks its table for the keyboard and gives the height back: the
// pull-down view keeps its own height above the rows, so a finger on the
// first rows still reaches them.
TEST_F(PullEngineTest, TheHeaderKeepsItsHeightWhenTheTableChangesItsOwn) {
    // With a flexible height the table passes its size changes on to its subviews, the case in
    // which the header could be stretched or moved.
    table->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    table->setFrame(Rect(0, 0, 320, 458));
    attach(1);
    table->setFrame(Rect(0, 0, 320, 242));
    table->setFrame(Rect(0, 0, 320, 568));
    PullingView& header = *owner.pulling->headerView();
    // The bottom edge stays at 0, where the first row begins. A taller or lower header would cover
    // that row.
    EXPECT_EQ(header.frame(), Rect(0, -kT, 320, kT));
    table->setFrame(Rect(0, 0, 300, 568));
    EXPECT_EQ(header.frame().size.width, 300) << "the width still follows the table";
    auto first = table->cellForRow({0, 0});
    ASSERT_TRUE(first);
    // Converting to a null view gives window coordinates, which is what the window's hit test
    // expects.
    const Rect row = first->convertRectTo(first->bounds(), nullptr);
    auto hit = window->hitTest({row.midX(), row.midY()}, nullptr);
    ASSERT_TRUE(hit);
    // The touch may land on the cell or on a view inside it; both mean that the header did not
    // take it.
    EXPECT_TRUE(hit.get() == first.get() || hit->isDescendantOf(first.get())) << hit->className();
}

TEST_F(PullEngineTest, APullPastTheThresholdRefreshesAndStaysInSightUntilTheScreenIsDone) {
    attach(0);
    PullingView& header = *owner.pulling->headerView();
    EXPECT_EQ(header.frame(), Rect(0, -kT, 320, kT));
    EXPECT_EQ(header.statusLabel()->text(), "下拉即可更新...");

    // The offset at the moment of release has to lie beyond the threshold, not on it.
    const double released = pullDown(*table, kT);
    EXPECT_LT(released, -kT);
    ASSERT_EQ(owner.calls, std::vector<int>{0});
    EXPECT_TRUE(owner.pulling->isReloading());
    EXPECT_EQ(header.state(), PullingStateLoading);
    EXPECT_EQ(header.statusLabel()->text(), "加载中...");
    EXPECT_TRUE(header.activityIndicatorView()->isAnimating());
    EXPECT_TRUE(header.arrowImage()->isHidden());
    // The inset holds the list down by the header's height, so it comes to rest at -73 and not at
    // 0.
    settleScrolling(*table);
    EXPECT_EQ(table->contentInset(), (EdgeInsets{kT, 0, 0, 0}));
    EXPECT_EQ(table->contentOffset().y, -kT);
    Driver driver(window);
    driver.settle();
    ASSERT_EQ(driver.screenshot(test::outputDirectory() + "/pull_header_loading.png").ok(), true);

    // A second pull while the screen loads asks for nothing.
    pullDown(*table, kT + 20);
    EXPECT_EQ(owner.calls.size(), 1u);

    // The state, texts and insets go back within this call. The offset needs the scrolling to
    // settle first.
    owner.pulling->dataSourceDidFinishedLoading();
    EXPECT_FALSE(owner.pulling->isReloading());
    EXPECT_EQ(table->contentInset(), EdgeInsets{});
    EXPECT_EQ(header.state(), PullingStateNormal);
    EXPECT_EQ(header.statusLabel()->text(), "下拉即可更新...");
    EXPECT_FALSE(header.activityIndicatorView()->isAnimating());
    EXPECT_FALSE(header.arrowImage()->isHidden());
    settleScrolling(*table);
    EXPECT_EQ(table->contentOffset().y, 0);

    // And the next pull refreshes again.
    pullDown(*table, kT);
    EXPECT_EQ(owner.calls, (std::vector<int>{0, 0}));
}

TEST_F(PullEngineTest, TheHeaderShowsPullingWhileDraggedPastTheThresholdAndNormalBelowIt) {
    attach(0);
    PullingView& header = *owner.pulling->headerView();
    // Drags by hand instead of using pullDown, so the state can be read while the finger is still
    // down.
    table->beginDrag();
    // Rubber-banding halves the finger's travel past the edge; drag on until the offset passes -T.
    for (int i = 0; i < 200 && table->contentOffset().y >= -kT - 1; ++i) table->dragBy({0, 5});
    EXPECT_EQ(header.state(), PullingStatePulling);
    EXPECT_EQ(header.statusLabel()->text(), "松开即可更新...");
    // Goes back until the offset is no more than 63 past the edge, clearly inside the threshold.
    // The step limit keeps a table that does not move from looping forever.
    for (int i = 0; i < 200 && table->contentOffset().y < -kT + 10; ++i) table->dragBy({0, -5});
    EXPECT_EQ(header.state(), PullingStateNormal);
    EXPECT_EQ(header.statusLabel()->text(), "下拉即可更新...");
    // The earlier crossing of the threshold does not count: the release happens inside it, so
    // nothing is asked.
    table->endDrag({0, 0});
    EXPECT_TRUE(owner.calls.empty());
}

TEST_F(PullEngineTest, AShortPullRefreshesNothingAndTheExactThresholdIsNotEnough) {
    attach(0);
    pullDown(*table, 40);
    settleScrolling(*table);
    EXPECT_TRUE(owner.calls.empty());
    EXPECT_EQ(owner.pulling->headerView()->state(), PullingStateNormal);
    EXPECT_EQ(table->contentOffset().y, 0);

    struct Case {
        double offset;
        bool triggers;
    };
    // A finger would hardly stop at exactly -73, so the offset is set directly and the end of the
    // drag is reported by hand. -73 does nothing, -74 refreshes.
    for (const Case c : {Case{-kT, false}, Case{-kT - 1, true}}) {
        SCOPED_TRACE(c.offset);
        owner.calls.clear();
        // Ends any load still open, since a reloading engine would ignore the next pull and make
        // the case fail for the wrong reason.
        owner.pulling->dataSourceDidFinishedLoading();
        table->setContentOffset({0, c.offset});
        owner.pulling->scrollViewDidEndDragging(*table, true);
        EXPECT_EQ(owner.calls.size(), c.triggers ? 1u : 0u);
    }
}

TEST_F(PullEngineTest, PullingUpPastTheEndLoadsTheNextPageForLongAndShortLists) {
    // 30 rows put the footer at 1320. Three rows fill only 132, so it goes to the table's height
    // of 568.
    for (long rows : {30L, 3L}) {
        SCOPED_TRACE(rows);
        owner.rows = rows;
        owner.calls.clear();
        table->setContentOffset({0, 0});
        attach(0);
        PullingView& footer = *owner.pulling->footerView();
        // Below the content, or at the table's own height under a short list.
        EXPECT_EQ(footer.frame().origin.y, std::max(rows * 44.0, 568.0));
        EXPECT_EQ(footer.statusLabel()->text(), "上拉加载更多...");
        EXPECT_FALSE(footer.lastUpdatedLabel());

        pullUp(*table, kT);
        ASSERT_EQ(owner.calls, std::vector<int>{1});
        EXPECT_EQ(footer.state(), PullingStateLoading);
        EXPECT_EQ(table->contentInset(), (EdgeInsets{0, 0, kT, 0}));

        // The page arrived: ten more rows, and the footer moves below them.
        owner.rows += 10;
        // The rows are reloaded before the engine is told, because it places the footer by the new
        // content height: 40 rows give 1760, and 13 give 572, just below the table's edge.
        table->reloadData();
        owner.pulling->dataSourceDidFinishedLoading();
        EXPECT_EQ(table->contentInset(), EdgeInsets{});
        EXPECT_EQ(footer.state(), PullingStateNormal);
        EXPECT_EQ(footer.frame().origin.y, std::max(owner.rows * 44.0, 568.0));
        settleScrolling(*table);
        // The next round attaches a new engine to the same table, and the old views would
        // otherwise stay there beside the new ones.
        owner.pulling->headerView()->removeFromSuperview();
        footer.removeFromSuperview();
    }
}

TEST_F(PullEngineTest, TheDirectionDecidesWhichViewsExist) {
    struct Case {
        int direction;
        bool header;
        bool footer;
    };
    // 0 makes both views, 1 the header, 2 the footer. The value 5 stands for any other direction
    // and makes neither.
    for (const Case c :
         {Case{0, true, true}, Case{1, true, false}, Case{2, false, true}, Case{5, false, false}}) {
        SCOPED_TRACE(c.direction);
        owner.calls.clear();
        attach(c.direction);
        EXPECT_EQ(owner.pulling->headerView() != nullptr, c.header);
        EXPECT_EQ(owner.pulling->footerView() != nullptr, c.footer);
        // Both pulls are made without finishing the first, so with two views the second pull meets
        // an engine that is already loading.
        pullDown(*table, kT);
        settleScrolling(*table);
        pullUp(*table, kT);
        settleScrolling(*table);
        std::vector<int> expected;
        if (c.header) expected.push_back(0);
        if (c.footer && !c.header) expected.push_back(1);  // with both, the refresh is still loading
        EXPECT_EQ(owner.calls, expected);
        // Also called for direction 5, where there is no view to put back.
        owner.pulling->dataSourceDidFinishedLoading();
        settleScrolling(*table);
        if (auto h = owner.pulling->headerView()) h->removeFromSuperview();
        if (auto f = owner.pulling->footerView()) f->removeFromSuperview();
    }
}

TEST_F(PullEngineTest, WithoutAnOwnerTheViewLoadsButNothingIsAskedUntilFinished) {
    attach(0, /*withDelegate=*/false);
    pullDown(*table, kT);
    // The state changes even though nobody is asked, so finishing is still needed to bring the
    // view back to normal.
    EXPECT_TRUE(owner.calls.empty());
    EXPECT_EQ(owner.pulling->headerView()->state(), PullingStateLoading);
    owner.pulling->dataSourceDidFinishedLoading();
    EXPECT_EQ(owner.pulling->headerView()->state(), PullingStateNormal);
}

TEST_F(PullEngineTest, FinishingRestoresTheInsetsTheTableHadAtCreation) {
    // Set before attach(), since the engine takes the insets to restore when it is created.
    table->setContentInset({10, 0, 5, 0});
    attach(1);
    // The table rests at -10, so this offset of -85 is a pull of 75 from there.
    table->setContentOffset({0, -10 - kT - 2});
    owner.pulling->scrollViewDidEndDragging(*table, true);
    // While loading, the inset is replaced and not added to: the top is 73, not 83, and the bottom
    // 5 is gone until the end.
    EXPECT_EQ(table->contentInset(), (EdgeInsets{kT, 0, 0, 0}));
    owner.pulling->dataSourceDidFinishedLoading();
    EXPECT_EQ(table->contentInset(), (EdgeInsets{10, 0, 5, 0}));
}

TEST_F(PullEngineTest, TheLastUpdatedTextShowsTheLastRefreshInTwelveHourFormAndIsStored) {
    // The text shows local time, so the zone is fixed to make the expected strings hold on any
    // machine.
    TimeZone::setDevice(TimeZone::utc());
    struct Case {
        double at;  // seconds since 1970, UTC
        const char* text;
    };
    // The first time is 00:53:20, and hour 0 is written as 12 in the morning. The second is 50,000
    // seconds later, 14:46:40, written as 02:46 in the afternoon. Seconds are dropped.
    const Case cases[] = {
        {1'418'000'000, "最近一次更新: 2014年12月08日 上午12:53"},
        {1'418'050'000, "最近一次更新: 2014年12月08日 下午02:46"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts the clock at the case's time before the pull, as the text is made from the
        // current time when the refresh begins.
        RunLoop::main().useManualClock(c.at);
        attach(1);
        table->setContentOffset({0, -kT - 5});
        owner.pulling->scrollViewDidEndDragging(*table, true);
        EXPECT_EQ(owner.pulling->headerView()->lastUpdatedLabel()->text(), c.text);
        EXPECT_EQ(UserDefaults::standard()->stringForKey(kPullingViewLastRefreshKey), c.text);
        owner.pulling->dataSourceDidFinishedLoading();
        owner.pulling->headerView()->removeFromSuperview();
    }
    // TearDown does not put the zone back, so it is done here.
    TimeZone::resetDevice();
}

TEST_F(PullEngineTest, ATabletPullsFurther) {
    // Set before attach(), because the threshold also gives the header its height. 109.5 is one
    // and a half times the phone's 73.
    DeviceInfo::current().model = "iPad";
    EXPECT_EQ(pullingThreshold(), 109.5);
    attach(0);
    EXPECT_EQ(owner.pulling->headerView()->frame(), Rect(0, -109.5, 320, 109.5));
    // 75 would refresh on a phone but falls short here.
    pullDown(*table, kT + 2);
    settleScrolling(*table);
    EXPECT_TRUE(owner.calls.empty());
    pullDown(*table, 109.5);
    EXPECT_EQ(owner.calls, std::vector<int>{0});
}

TEST_F(PullEngineTest, TheNewSharesBannerSlidesInAfterTwoSecondsAndOutAgain) {
    attach(0);
    auto host = std::make_shared<View>(Rect(0, 0, 320, 400));
    window->addSubview(host);
    owner.pulling->displayView(host, Value("5"));
    auto banner = owner.pulling->barView();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->superview(), host.get());
    auto label = std::dynamic_pointer_cast<Label>(banner->viewWithTag(100));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "新增5条分享");
    // The banner starts just above the host, hidden by its own height of 40, and is 310 wide: 320
    // less 5 on both sides.
    EXPECT_EQ(banner->frame(), Rect(5, -40, 310, 40));
    RunLoop::main().advance(2.1);
    EXPECT_EQ(banner->frame().origin.y, 5);
    // Adds up the slide in, the stay and the slide out with some time to spare, after which the
    // banner is back at its starting place.
    RunLoop::main().advance(0.6 + 1.0 + 0.7);
    EXPECT_EQ(banner->frame().origin.y, -40);
    // A missing count reads as 0. The label found earlier shows the new text, so the banner is
    // reused and not built again.
    owner.pulling->displayView(host, Value());
    EXPECT_EQ(label->text(), "新增0条分享");
}

class OlderRows : public MineTableViewDelgate, public TableViewDataSource {
  public:
    int asked = 0;
    // Starts with a value, so an empty time after the call proves that the table passed none.
    std::optional<std::string> time = "x";
    void loadMineDataWithTime(const std::optional<std::string>& t) override {
        ++asked;
        time = t;
    }
    long numberOfRows(TableView&, long) override { return 20; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override {
        return std::make_shared<TableViewCell>(TableViewCellStyle::Default, "r");
    }
};

// This table brings its own engine, so the test pulls it without attaching one or forwarding
// scroll events.
TEST(PullMineTable, RefreshesItselfAndAsksItsDelegateForOlderRows) {
    RunLoop::main().useManualClock();
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    auto table = MineTableView::initWithFrame(Rect(0, 0, 320, 568));
    OlderRows older;
    table->setDataSource(&older);
    window->addSubview(table);
    table->reloadData();

    pullDown(*table, kT);
    EXPECT_TRUE(table->pullingDelegate()->isReloading());
    // The refresh ends through work waiting on the main run loop, not within the pull, so it is
    // still reloading just before this.
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(table->pullingDelegate()->isReloading());
    settleScrolling(*table);

    // Without a delegate the page load ends at once instead of hanging.
    pullUp(*table, kT);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(table->pullingDelegate()->footerView()->state(), PullingStateNormal);
    settleScrolling(*table);

    // With a delegate the pull asks for older rows straight away. No rows have been loaded through
    // the delegate yet, and the time it receives is empty.
    table->mineTabeViewDelegate = &older;
    pullUp(*table, kT);
    EXPECT_EQ(older.asked, 1);
    EXPECT_FALSE(older.time.has_value());
    // The rows object was declared after the table and is destroyed before it, so the table must
    // let go of it here.
    table->setDataSource(nullptr);
}

}  // namespace
