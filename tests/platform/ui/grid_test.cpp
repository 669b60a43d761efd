// The two grids as their screens use them: a waterfall of 1,000 cells of
// random heights keeps only the visible cells alive, reuses those that leave
// while it scrolls and keeps its two columns balanced; a tap reaches the
// delegate and scrolling reaches it too (for the pull views). The tile grid
// lays out its tiles and reports a tapped index.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "ui/Driver.h"
#include "ui/GridView.h"
#include "ui/Label.h"
#include "ui/ListDriving.h"
#include "ui/Renderer.h"

namespace kv {
namespace {

// Serves as both data source and delegate of the waterfall, and counts what the grid asks of it,
// so the test can tell building from reuse and see the taps and scrolls.
class Photos : public QuiltViewDataSource, public QuiltViewDelegate {
  public:
    explicit Photos(std::size_t count) {
        // The seed is fixed, so with the same standard library a failure repeats with the same
        // heights. Both ends of the range, 120 and 320, can occur.
        std::mt19937 random(20261212);
        std::uniform_int_distribution<int> height(120, 320);
        for (std::size_t i = 0; i < count; ++i) heights.push_back(height(random));
    }
    long numberOfCellsInQuiltView(QuiltView&) override { return static_cast<long>(heights.size()); }
    double heightForCellAtIndexPath(QuiltView&, const IndexPath& p) override {
        return heights[static_cast<std::size_t>(p.row)];
    }
    // Asks the grid for a spare cell first and builds one only when it gets none, so `made` counts
    // cells built, not cells requested. The label is added once, at building, and found again by
    // its tag.
    std::shared_ptr<QuiltViewCell> cellAtIndexPath(QuiltView& quilt, const IndexPath& p) override {
        auto cell = quilt.dequeueReusableCellWithReuseIdentifier("PhotoCell");
        if (!cell) {
            cell = std::make_shared<QuiltViewCell>("PhotoCell");
            auto label = std::make_shared<Label>();
            label->setTag(1);
            label->setAutoresizingMask(Autoresizing::FlexibleSize);
            cell->contentView()->addSubview(label);
            ++made;
        }
        // Whatever depends on the row is set for new and reused cells alike, or a reused one would
        // still show its former row. Row 8 gives red 200 - 3 * 20 = 140 and blue 160 + 1 * 12 =
        // 172.
        cell->setBackgroundColor(Color::rgb(200 - p.row % 5 * 20, 210, 160 + p.row % 7 * 12));
        auto label = std::static_pointer_cast<Label>(cell->contentView()->viewWithTag(1));
        label->setFrame(Rect(8, 8, 120, 20));
        label->setText("分享 " + std::to_string(p.row));
        return cell;
    }
    void didSelectCellAtIndexPath(QuiltView&, const IndexPath& p) override { selected.push_back(p.row); }
    void scrollViewDidScroll(ScrollView&) override { ++scrolls; }

    std::vector<int> heights;
    int made = 0;
    int scrolls = 0;
    std::vector<long> selected;
};

class GridTest : public testing::WindowTest {};

TEST_F(GridTest, AWaterfallOfAThousandKeepsOnlyVisibleCellsAndBalancedColumns) {
    Photos photos(1000);
    auto quilt = std::make_shared<QuiltView>(Rect(0, 0, 320, 568));
    // The grid gets the plain address of `photos`, which must stay alive as long as the grid may
    // call it.
    quilt->setQuiltDataSource(&photos);
    quilt->setQuiltDelegate(&photos);
    window->addSubview(quilt);
    quilt->reloadData();
    RunLoop::main().runUntilIdle();

    // Balanced: the columns end within one cell's height of each other, and
    // every cell went to the column that was shortest when it came.
    double bottoms[2] = {0, 0};
    // Replays the layout in index order, with `bottoms` holding where each column ended before
    // cell i. A tie passes, as either column is then the shortest.
    for (long i = 0; i < 1000; ++i) {
        const Rect f = quilt->frameForItem({0, i});
        ASSERT_DOUBLE_EQ(f.height(), photos.heights[static_cast<std::size_t>(i)]);
        // Three margins, left, middle and right, come off the 320 points, and two columns share
        // the rest.
        ASSERT_DOUBLE_EQ(f.width(), (320 - 3 * QuiltView::kMargin) / 2);
        const int column = f.minX() < 160 ? 0 : 1;
        ASSERT_LE(bottoms[column], bottoms[1 - column]) << "cell " << i << " went to the taller column";
        bottoms[column] = f.maxY();
    }
    EXPECT_LE(std::abs(bottoms[0] - bottoms[1]), 320);
    EXPECT_DOUBLE_EQ(quilt->contentSize().height, std::max(bottoms[0], bottoms[1]) + QuiltView::kMargin);

    // Checks both ways: no live cell lies outside the bounds, and the count equals that of all
    // frames in view, so a missing cell fails too. The bounds are read at each call, to follow the
    // scrolling.
    auto visibleOnly = [&] {
        const Rect shown = quilt->bounds();
        for (const auto& cell : quilt->visibleCells()) EXPECT_TRUE(cell->frame().intersects(shown));
        for (const IndexPath& p : quilt->indexPathsForVisibleItems())
            EXPECT_TRUE(quilt->frameForItem(p).intersects(shown));
        long inView = 0;
        for (long i = 0; i < 1000; ++i) inView += quilt->frameForItem({0, i}).intersects(shown) ? 1 : 0;
        EXPECT_EQ(static_cast<long>(quilt->visibleCells().size()), inView);
    };
    visibleOnly();
    // At the top, even cells of 120 points start at most five times in 568 points, so two columns
    // show at most ten.
    EXPECT_LT(quilt->visibleCells().size(), 12u);
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("waterfall_top.png")));

    // Scrolling screen by screen to the end makes few cells: the rest are reused.
    Driver driver(window);
    const int madeAtTop = photos.made;
    for (int screen = 0; screen < 5; ++screen) ASSERT_TRUE(dragScrollView(*quilt, {0, -500}, {0, 0}));
    EXPECT_GT(photos.scrolls, 0) << "the delegate hears the scrolling (the pull views need it)";
    visibleOnly();
    // Jumps over the rest, leaving the last 568 points of content in view, which cell 999 must be
    // in to be tapped below.
    quilt->setContentOffset({0, quilt->contentSize().height - 568});
    RunLoop::main().runUntilIdle();
    visibleOnly();
    EXPECT_LT(photos.made, madeAtTop + 12);
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("waterfall_end.png")));

    const auto last = quilt->cellForItem({0, 999});
    ASSERT_TRUE(last);
    ASSERT_TRUE(driver.tap(*last));
    // The whole list is compared, so a drag taken for a tap would fail here as well.
    EXPECT_EQ(photos.selected, (std::vector<long>{999}));
}

class Tiles : public GridViewDataSource, public GridViewActionDelegate {
  public:
    long numberOfItemsInGridView(GridView&) override { return 2; }
    std::shared_ptr<GridViewCell> cellForItemAtIndex(GridView& grid, long index) override {
        auto cell = grid.dequeueReusableCellWithIdentifier("PlainCellIdentifier");
        if (!cell) cell = std::make_shared<GridViewCell>("PlainCellIdentifier");
        cell->contentView()->setBackgroundColor(Color::rgb(120, 170, 230));
        auto title = std::make_shared<Label>(Rect(0, 42, 55, 55));
        title->setText(index == 0 ? "拍摄" : "照片");
        title->setFont(Font::system(12));
        title->setTextAlignment(TextAlignment::Center);
        cell->contentView()->addSubview(title);
        return cell;
    }
    // Records the tap, then clears the selection, which is why the test finds no selected items
    // afterwards.
    void didTapOnItemAtIndex(GridView& grid, long index) override {
        tapped.push_back(index);
        grid.deselectItemAtIndex(index);
    }
    std::vector<long> tapped;
};

TEST_F(GridTest, TheTileGridReportsTheTappedIndex) {
    Tiles tiles;
    auto grid = std::make_shared<GridView>(Rect(0, 300, 320, 216));
    // 224.0 keeps the division in floating point, about 0.878; whole numbers would give 0, black.
    grid->setBackgroundColor(Color::white(224.0 / 255));
    grid->setGridDataSource(&tiles);
    grid->setActionDelegate(&tiles);
    grid->setItemSize({55, 55});
    window->addSubview(grid);
    grid->reloadData();
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(grid->numberOfItems(0), 2);
    // Two tiles of 55 points fit side by side in 320, so the second must start to the right of
    // where the first ends.
    EXPECT_LT(grid->frameForItem({0, 0}).maxX(), grid->frameForItem({0, 1}).minX());
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("grid_tiles.png")));
    Driver driver(window);
    ASSERT_TRUE(driver.tap(*grid->cellForItemAtIndex(1)));
    EXPECT_EQ(tiles.tapped, (std::vector<long>{1}));
    EXPECT_TRUE(grid->indexPathsForSelectedItems().empty());
}

}  // namespace
}  // namespace kv
