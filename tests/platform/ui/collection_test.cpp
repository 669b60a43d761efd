// The collection view's flow layout (positions in both directions, per-item
// sizes), visible-only cells with reuse, and selection by touch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "ui/CollectionView.h"
#include "ui/Driver.h"
#include "ui/Label.h"
#include "ui/Window.h"

namespace kv {
namespace {

// Exercises a CollectionView with a flow layout: where items land, how few cells exist while
// scrolling, and what taps select. Grid is data source and delegate at once; the view asks it for
// counts, sizes and cells, and Grid goes back to the view to dequeue a Tile, which the creator
// registered by the fixture builds and counts. The tests fill in Grid's counts and sizes before
// they make the view, and run a layout pass before they ask for cells.
class Tile : public CollectionViewCell {
  public:
    explicit Tile(std::string id) : CollectionViewCell(std::move(id)) {
        label = std::make_shared<Label>();
        contentView()->addSubview(label);
    }
    std::shared_ptr<Label> label;
};

class Grid : public CollectionViewDataSource, public CollectionViewDelegate {
  public:
    // One entry per section, holding that section's number of items; {3, 2} means two sections.
    std::vector<long> counts{7};
    std::vector<Size> sizes;  // per item of section 0, when set
    // Counts the tiles the registered creator built. A reused tile does not raise it, which makes
    // it the measure of reuse.
    int created = 0;
    bool refuse = false;
    std::vector<std::string> log;

    long numberOfSections(CollectionView&) override { return static_cast<long>(counts.size()); }
    // Indexes without a range check, so the section must lie below the number reported above.
    long numberOfItems(CollectionView&, long s) override { return counts[static_cast<std::size_t>(s)]; }
    std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& view, const IndexPath& ip) override {
        // The cast holds because the fixture registers a creator for "Tile" that returns a Tile.
        // With an identifier nobody registered, the view hands out a plain cell and the cast would
        // be wrong.
        auto cell = std::static_pointer_cast<Tile>(view.dequeueReusableCell("Tile", ip));
        // Written on every request, since a reused tile still shows its former item. Item 7 of
        // section 0 reads "0.7".
        cell->label->setText(std::to_string(ip.section) + "." + std::to_string(ip.row));
        return cell;
    }
    std::optional<Size> sizeForItem(CollectionView&, const IndexPath& ip) override {
        if (ip.section == 0 && ip.row < static_cast<long>(sizes.size()))
            return sizes[static_cast<std::size_t>(ip.row)];
        // No size of its own: the layout's itemSize applies to this item.
        return std::nullopt;
    }
    bool shouldSelectItem(CollectionView&, const IndexPath&) override { return !refuse; }
    void didSelectItem(CollectionView&, const IndexPath& ip) override {
        log.push_back("select " + std::to_string(ip.row));
    }
    void didDeselectItem(CollectionView&, const IndexPath& ip) override {
        log.push_back("deselect " + std::to_string(ip.row));
    }
};

class CollectionTest : public testing::UiTest {
  protected:
    // Makes a view that is ready for use with Grid. The creator and both pointers refer to this
    // fixture, so the view is remembered for TearDown.
    std::shared_ptr<CollectionView> make(const Rect& frame, CollectionViewFlowLayout layout) {
        auto view = std::make_shared<CollectionView>(frame, layout);
        view->registerCell("Tile", [this](const std::string& id) {
            ++grid.created;
            return std::make_shared<Tile>(id);
        });
        view->setDataSource(&grid);
        view->setDelegate(&grid);
        views.push_back(view);
        return view;
    }
    void TearDown() override {
        for (auto& v : views) {
            // The view was given plain pointers to a member of this fixture. A window may hold the
            // view for longer, so it is detached before the Grid goes away.
            v->setDataSource(nullptr);
            v->setDelegate(nullptr);
        }
        UiTest::TearDown();
    }
    Grid grid;
    std::vector<std::shared_ptr<CollectionView>> views;
};

TEST_F(CollectionTest, FlowLayoutPlacesItemsInLines) {
    struct Case {
        const char* what;
        Rect frame;
        CollectionViewFlowLayout layout;
        long count;
        std::vector<Size> sizes;
        std::vector<Rect> expected;  // the first items
        Size content;
    };
    // Inside the insets 300 points remain; three items take 270, and the other 30 make two gaps of
    // 15, hence x = 10, 115, 220. Lines follow at 90 + 10 spacing, and the third ends at 300,
    // which with the bottom inset gives a content height of 310.
    CollectionViewFlowLayout grid3;
    grid3.itemSize = {90, 90};
    grid3.sectionInset = {10, 10, 10, 10};
    // In a height of 150 a column holds two items of 60, and the remaining 30 go between them, so
    // the second sits at y = 90. Columns start every 100 + 10 points.
    CollectionViewFlowLayout strip;
    strip.itemSize = {100, 60};
    strip.scrollDirection = CollectionViewScrollDirection::Horizontal;
    // Two items of 200 do not fit into 300, so the first is alone and centred at 10 + (300 - 200)
    // / 2 = 60. The last line keeps the plain spacing, 10 + 200 + 10 = 220, and its 20-point item
    // sits at 50 + (40 - 20) / 2 = 60.
    CollectionViewFlowLayout wide;
    wide.sectionInset = {0, 10, 0, 10};
    const Case cases[] = {
        {"full lines spread, the last keeps to the left",
         Rect(0, 0, 320, 480),
         grid3,
         7,
         {},
         {{10, 10, 90, 90},
          {115, 10, 90, 90},
          {220, 10, 90, 90},
          {10, 110, 90, 90},
          {115, 110, 90, 90},
          {220, 110, 90, 90},
          {10, 210, 90, 90}},
         {320, 310}},
        {"horizontal: columns fill top to bottom",
         Rect(0, 0, 320, 150),
         strip,
         5,
         {},
         {{0, 0, 100, 60}, {0, 90, 100, 60}, {110, 0, 100, 60}, {110, 90, 100, 60}, {220, 0, 100, 60}},
         {320, 150}},
        {"a lone item is centred, items of a line share its middle",
         Rect(0, 0, 320, 480),
         wide,
         3,
         {{200, 40}, {200, 40}, {50, 20}},
         {{60, 0, 200, 40}, {10, 50, 200, 40}, {220, 60, 50, 20}},
         {320, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grid.counts = {c.count};
        grid.sizes = c.sizes;
        auto view = make(c.frame, c.layout);
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            // Asked before the layout pass: positions come from the layout and need no cells. The
            // cell's own frame is compared after the pass.
            EXPECT_EQ(view->frameForItem({0, static_cast<long>(i)}), c.expected[i]) << "item " << i;
        }
        EXPECT_EQ(view->contentSize(), c.content);
        view->layoutIfNeeded();
        EXPECT_EQ(view->cellForItem({0, 1})->frame(), c.expected[1]);
    }
}

TEST_F(CollectionTest, SectionsStackWithTheirInsets) {
    CollectionViewFlowLayout layout;
    layout.itemSize = {100, 100};
    layout.sectionInset = {5, 0, 15, 0};
    grid.counts = {3, 2};
    auto view = make(Rect(0, 0, 320, 480), layout);
    EXPECT_EQ(view->frameForItem({0, 0}).origin.y, 5);
    // Insets of neighbouring sections add up and do not overlap: 15 below the first and 5 above
    // the second put this item at 125. Three items with two gaps of 10 fill 320 exactly, so
    // section 0 is a single line.
    EXPECT_EQ(view->frameForItem({1, 0}).origin.y, 5 + 100 + 15 + 5);
    EXPECT_EQ(view->contentSize().height, 2 * (5 + 100 + 15));
    EXPECT_EQ(view->indexPathForItemAtPoint({150, 130}), (IndexPath{1, 1}));
    // Section 0's items end at 105 and its bottom inset runs to 120, so y = 110 hits no item.
    EXPECT_FALSE(view->indexPathForItemAtPoint({150, 110}));
}

TEST_F(CollectionTest, OnlyVisibleItemsHaveCellsAndScrollingReusesThem) {
    CollectionViewFlowLayout layout;
    layout.itemSize = {100, 100};
    grid.counts = {300};
    auto view = make(Rect(0, 0, 320, 480), layout);
    view->layoutIfNeeded();
    // Lines start every 110 points: the fifth at 440 is still within 480, the sixth at 550 is not.
    EXPECT_EQ(grid.created, 15);  // five lines of three in sight
    const double end = view->contentSize().height - 480;
    // Steps of 45 are shorter than a line, so no line is jumped over. The last step, 10485, shows
    // up to 10965 and so includes the last line at 10890.
    for (double y = 0; y <= end; y += 45) {
        view->setContentOffset({0, y});
        RunLoop::main().runUntilIdle();
    }
    // At most six lines can touch 480 points, for instance from offset 90, where the first still
    // shows 10 points and the sixth has begun. That makes 18 tiles for 300 items.
    EXPECT_LE(grid.created, 18);
    for (const IndexPath& ip : view->indexPathsForVisibleItems()) {
        auto tile = std::static_pointer_cast<Tile>(view->cellForItem(ip));
        // Would fail for a reused tile that kept the text of an item scrolled away.
        EXPECT_EQ(tile->label->text(), "0." + std::to_string(ip.row));
        EXPECT_EQ(tile->frame(), view->frameForItem(ip));
    }
    EXPECT_EQ(view->indexPathsForVisibleItems().back(), (IndexPath{0, 299}));
}

TEST_F(CollectionTest, AnUnregisteredIdentifierGivesAPlainCellAndALoggedFault) {
    CollectionView view(Rect(0, 0, 320, 480), {});
    LogCapture capture;
    auto cell = view.dequeueReusableCell("Nope", {0, 0});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "Nope");
    // The fault costs one log line, and the caller still gets a cell instead of null.
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST_F(CollectionTest, TapsSelectItems) {
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    CollectionViewFlowLayout layout;
    layout.itemSize = {100, 100};
    grid.counts = {9};
    auto view = make(Rect(0, 0, 320, 568), layout);
    window->addSubview(view);
    view->layoutIfNeeded();
    Driver driver(window);
    ASSERT_TRUE(driver.tap(*view->cellForItem({0, 4})).ok());
    ASSERT_TRUE(driver.tap(*view->cellForItem({0, 2})).ok());
    // One item is selected at a time: the second tap first gives up item 4 and then selects item
    // 2.
    EXPECT_EQ(grid.log, (std::vector<std::string>{"select 4", "deselect 4", "select 2"}));
    EXPECT_TRUE(view->cellForItem({0, 2})->isSelected());
    EXPECT_FALSE(view->cellForItem({0, 4})->isSelected());
    grid.refuse = true;
    driver.tap(*view->cellForItem({0, 1}));
    // The refused tap must also leave the earlier selection alone, not merely fail to select item
    // 1.
    EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 2}}));
}

}  // namespace
}  // namespace kv
