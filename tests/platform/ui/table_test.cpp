// The table view: only visible cells exist and scrolling reuses them; row,
// header and footer geometry; scrolling to rows; insertions, deletions and
// reloads keeping each cell on its row; selection by touch; swipe-to-delete;
// the section index; and a drawn table screen to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ListDriving.h"
#include "ui/Renderer.h"
#include "ui/TableView.h"
#include "ui/Window.h"

namespace kv {
namespace {

using Log = std::vector<std::string>;

// Tests a table view against a data source whose rows are plain strings, so that a cell on the
// wrong row shows up as a wrong text. A test edits the strings first and then tells the table,
// which asks the source again for counts, heights and cells. Selection and commit callbacks are
// logged with a "section.row" name such as "0.3". The first tests move the table by code; the
// touch tests put it in a window and drive it with taps, drags and swipes. Layout and animation
// advance when a test forces layout or runs the clock.
std::string name(const IndexPath& ip) {
    return std::to_string(ip.section) + "." + std::to_string(ip.row);
}

// Rows are texts; a cell shows its row's text. Counts the cells it had to make.
class Source : public TableViewDataSource, public TableViewDelegate {
  public:
    // Indexed by section, then row. Change it before calling the table's insert, delete or reload
    // methods, because they read the new counts from here.
    std::vector<std::vector<std::string>> rows;
    // Rows without an entry get the automatic height, which is 44 points in these tests. The
    // header and footer maps below work the same way.
    std::map<IndexPath, double> heights;
    std::map<long, double> headerHeights, footerHeights;
    std::vector<std::string> headerTitles, indexTitles;
    bool editable = false;
    // Counts cells built in cellForRow; reused ones do not add to it, which makes it the measure
    // of reuse.
    int created = 0;
    Log log;
    // When set, willSelectRow answers with this row in place of the tapped one. `refuse` is looked
    // at first and wins over it.
    std::optional<IndexPath> redirect;
    bool refuse = false;

    // The text names section and row: numbered(3, 2) gives "row 0.0" to "row 1.2".
    static Source numbered(long count, long sections = 1) {
        Source s;
        for (long sec = 0; sec < sections; ++sec) {
            s.rows.emplace_back();
            for (long r = 0; r < count; ++r)
                s.rows.back().push_back("row " + std::to_string(sec) + "." + std::to_string(r));
        }
        return s;
    }

    long numberOfSections(TableView&) override { return static_cast<long>(rows.size()); }
    long numberOfRows(TableView&, long section) override {
        return static_cast<long>(rows[static_cast<std::size_t>(section)].size());
    }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& ip) override {
        // Null when no "Row" cell is waiting, as this identifier is not registered with the table.
        // The cell made then carries the identifier, so it can come back from the pool later.
        auto cell = table.dequeueReusableCell("Row");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Row");
            ++created;
        }
        // Runs for reused cells too, which would otherwise keep the text of their former row.
        cell->textLabel()->setText(
            rows[static_cast<std::size_t>(ip.section)][static_cast<std::size_t>(ip.row)]);
        return cell;
    }
    std::string titleForHeader(TableView&, long section) override {
        // Sections past the end of the list have an empty title, so a source with no titles gets
        // no default headers.
        return section < static_cast<long>(headerTitles.size())
                   ? headerTitles[static_cast<std::size_t>(section)]
                   : "";
    }
    bool canEditRow(TableView&, const IndexPath&) override { return editable; }
    void commitEditingStyle(TableView& table, TableViewCellEditingStyle style, const IndexPath& ip) override {
        // Logged before the style is checked, so any commit shows up in the log, not just
        // deletions.
        log.push_back("commit " + name(ip));
        if (style != TableViewCellEditingStyle::Delete) return;
        auto& sec = rows[static_cast<std::size_t>(ip.section)];
        // The row leaves the data before the table hears of it. In the other order the table's new
        // count would not match the deletion, and it would fall back to a full reload without the
        // fade.
        sec.erase(sec.begin() + ip.row);
        table.deleteRows({ip}, TableViewRowAnimation::Fade);
    }
    std::vector<std::string> sectionIndexTitles(TableView&) override { return indexTitles; }

    double heightForRow(TableView&, const IndexPath& ip) override {
        auto it = heights.find(ip);
        return it == heights.end() ? kTableViewAutomaticDimension : it->second;
    }
    double heightForHeader(TableView&, long s) override {
        auto it = headerHeights.find(s);
        return it == headerHeights.end() ? kTableViewAutomaticDimension : it->second;
    }
    double heightForFooter(TableView&, long s) override {
        auto it = footerHeights.find(s);
        return it == footerHeights.end() ? kTableViewAutomaticDimension : it->second;
    }
    std::optional<IndexPath> willSelectRow(TableView&, const IndexPath& ip) override {
        log.push_back("willSelect " + name(ip));
        // The log entry is written before this point, so a refused tap leaves "willSelect" with
        // nothing after it.
        if (refuse) return std::nullopt;
        return redirect ? redirect : ip;
    }
    void didSelectRow(TableView&, const IndexPath& ip) override { log.push_back("didSelect " + name(ip)); }
    void didDeselectRow(TableView&, const IndexPath& ip) override {
        log.push_back("didDeselect " + name(ip));
    }
};

std::string textOf(const std::shared_ptr<TableViewCell>& cell) {
    // A missing cell gives a readable mismatch instead of a null access.
    return cell ? cell->textLabel()->text() : "<none>";
}

class TableTest : public testing::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        table = std::make_shared<TableView>(Rect(0, 0, 320, 568), TableViewStyle::Plain);
    }
    void TearDown() override {
        // The sources are locals of the test bodies and are gone by now, so the table must let go
        // of them before the base class tears down.
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
        UiTest::TearDown();
    }
    void use(Source& s) {
        table->setDataSource(&s);
        table->setDelegate(&s);
        // Builds the first cells now, so tests can ask for them without running a turn. Insets and
        // header views are set before this where they matter to the first layout.
        table->layoutIfNeeded();
    }
    // The cells that are subviews of the table now, and each one's text matches its row.
    int cellSubviews() {
        int n = 0;
        // Counts what hangs in the view tree, so a cell that is still fading out or was left
        // behind counts as well.
        for (const auto& v : table->subviews()) {
            if (dynamic_cast<TableViewCell*>(v.get())) ++n;
        }
        return n;
    }
    void expectCellsMatchRows(const Source& s) {
        for (const IndexPath& ip : table->indexPathsForVisibleRows()) {
            EXPECT_EQ(textOf(table->cellForRow(ip)),
                      s.rows[static_cast<std::size_t>(ip.section)][static_cast<std::size_t>(ip.row)])
                << "at " << name(ip);
        }
    }

    std::shared_ptr<TableView> table;
};

// --- Only visible cells --------------------------------------------------------------------------

TEST_F(TableTest, AThousandRowsMakeOnlyTheVisibleCellsAndScrollingReusesThem) {
    Source s = Source::numbered(1000);
    use(s);
    EXPECT_EQ(table->contentSize(), (Size{320, 44000}));
    EXPECT_EQ(s.created, 13);  // 568 / 44: twelve rows and part of a thirteenth
    EXPECT_EQ(cellSubviews(), 13);

    std::size_t mostVisible = 0;
    // Steps of 37 are not a multiple of the row height, so the edges cut the rows at changing
    // places. At offset 37 the view spans 37 to 605, which touches rows 0 to 13: fourteen cells,
    // one more than at rest.
    for (double y = 0; y <= 44000 - 568; y += 37) {
        table->setContentOffset({0, y});
        RunLoop::main().runUntilIdle();  // the layout pass of this turn
        mostVisible = std::max(mostVisible, table->visibleCells().size());
        EXPECT_LE(cellSubviews(), 14);
    }
    EXPECT_LE(s.created, 14);
    EXPECT_EQ(mostVisible, 14u);
    expectCellsMatchRows(s);
    // The last step is 1173 * 37 = 43401. The bottom edge is then at 43969, inside row 999, which
    // starts at 43956.
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), (IndexPath{0, 999}));
    EXPECT_EQ(textOf(table->cellForRow({0, 999})), "row 0.999");
    EXPECT_EQ(table->cellForRow({0, 3}), nullptr);  // scrolled away: no cell
}

TEST_F(TableTest, AFlingThroughTheListStillMakesNoMoreCells) {
    Source s = Source::numbered(1000);
    use(s);
    table->beginDrag();
    // A negative drag moves the finger up and the content offset down the list; the release speed
    // has the same sign.
    table->dragBy({0, -100});
    table->endDrag({0, -4000});
    settleScrolling(*table);
    // Far more than the 100 points dragged, so the glide after the release must have carried the
    // list.
    EXPECT_GT(table->contentOffset().y, 1500);
    table->layoutIfNeeded();
    EXPECT_LE(s.created, 14);
    expectCellsMatchRows(s);
}

TEST_F(TableTest, ReuseGoesByIdentifierAndPreparesTheCell) {
    struct Counted : TableViewCell {
        using TableViewCell::TableViewCell;
        int prepared = 0;
        void prepareForReuse() override {
            TableViewCell::prepareForReuse();
            ++prepared;
        }
    };
    int built = 0;
    // For a registered identifier the table builds a cell itself when it has none to reuse. An
    // unregistered one gives null, which is the case that Source handles by building its own.
    table->registerCell("A", [&](const std::string& id) {
        ++built;
        return std::make_shared<Counted>(TableViewCellStyle::Default, id);
    });
    table->registerCellClass<TableViewCell>("B");
    auto a = table->dequeueReusableCell("A");
    ASSERT_TRUE(a);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(a->reuseIdentifier(), "A");
    EXPECT_EQ(table->dequeueReusableCell("B")->reuseIdentifier(), "B");
    EXPECT_EQ(table->dequeueReusableCell("C"), nullptr);  // never registered

    // A cell handed back to the pool comes out again prepared.
    Source s = Source::numbered(40);
    use(s);
    auto first = table->cellForRow({0, 0});
    // Set on the cell and not through the table, so no row is selected. The flag has to be cleared
    // by the preparation for reuse.
    first->setSelected(true, false);
    // The first thirteen rows end at 572, so their cells are all free now. At 600 the view spans
    // rows 13 to 26, fourteen rows, which need every one of those cells, `first` included.
    table->setContentOffset({0, 600});
    table->layoutIfNeeded();
    EXPECT_EQ(table->cellForRow({0, 0}), nullptr);
    bool reused = false;
    for (const auto& cell : table->visibleCells()) reused = reused || cell == first;
    EXPECT_TRUE(reused);
    EXPECT_FALSE(first->isSelected());
}

// --- Geometry ------------------------------------------------------------------------------------

TEST_F(TableTest, VariableRowHeightsAndScrollToRowPositions) {
    Source s = Source::numbered(200);
    for (long r = 0; r < 200; ++r) s.heights[{0, r}] = 30 + (r % 3) * 20;  // 30, 50, 70
    table->setContentInset({64, 0, 0, 0});
    use(s);
    // Rows 0..49 take 16 full cycles of 150 and 30 + 50.
    const Rect row50 = table->rectForRow({0, 50});
    EXPECT_EQ(row50, Rect(0, 16 * 150 + 80, 320, 70));
    // 200 rows are 66 cycles of 150 plus one row of 30 and one of 50, 9980 in all.
    EXPECT_EQ(table->contentSize().height, 66 * 150 + 30 + 50);
    // The height left below the top inset, 504. Top and Middle positions are measured in this
    // part, not in the whole frame.
    const double visible = 568 - 64;

    struct Case {
        IndexPath row;
        TableViewScrollPosition position;
        double expected;
    };
    // The largest offset at which the content still fills the view: 9980 - 568 = 9412.
    const double maxY = table->contentSize().height - 568;
    // Row 50 spans 2480 to 2550. Top gives 2480 - 64 = 2416, Middle 2515 - 64 - 252 = 2199, and
    // Bottom 2550 - 568 = 1982. The cases run in this order on one table, and the last leaves it
    // at the end, so the steps after the loop begin with row 3 far above the visible part.
    const Case cases[] = {
        {{0, 50}, TableViewScrollPosition::Top, row50.minY() - 64},
        {{0, 50}, TableViewScrollPosition::Middle, row50.midY() - 64 - visible / 2},
        {{0, 50}, TableViewScrollPosition::Bottom, row50.maxY() - 568},
        {{0, 0}, TableViewScrollPosition::Bottom, -64},   // clamped at the top
        {{0, 199}, TableViewScrollPosition::Top, maxY},   // clamped at the end
        {{0, 199}, TableViewScrollPosition::None, maxY},  // below: to the bottom edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(name(c.row) + " at " + std::to_string(static_cast<int>(c.position)));
        scrollTableToRow(*table, c.row, c.position);
        EXPECT_DOUBLE_EQ(table->contentOffset().y, c.expected);
        EXPECT_TRUE(table->cellForRow(c.row));
    }
    // None: a row above the visible part comes to the top, one in sight stays put.
    table->scrollToRow({0, 3}, TableViewScrollPosition::None, false);
    // Row 3 starts at 150, so the offset is 86 and the visible part runs from 150 to 654. Row 5,
    // from 230 to 300, lies wholly inside it, so the next call must not move anything.
    EXPECT_DOUBLE_EQ(table->contentOffset().y, table->rectForRow({0, 3}).minY() - 64);
    const Point before = table->contentOffset();
    table->scrollToRow({0, 5}, TableViewScrollPosition::None, false);
    EXPECT_EQ(table->contentOffset(), before);

    // Animated, it moves on the clock.
    table->scrollToRow({0, 100}, TableViewScrollPosition::Top, true);
    // An animated scroll leaves the offset alone until the clock moves.
    EXPECT_EQ(table->contentOffset(), before);
    RunLoop::main().advance(0.5);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, table->rectForRow({0, 100}).minY() - 64);
    EXPECT_EQ(table->indexPathForRowAtPoint({10, table->rectForRow({0, 100}).midY()}), (IndexPath{0, 100}));
}

TEST_F(TableTest, HeadersFootersAndTableHeaderLayOutInOrder) {
    Source s = Source::numbered(3, 2);
    // Section 0 takes 30 + 3 * 44 + 20 = 182 points below the 100-point table header, so section 1
    // starts at 282. That one takes 30 + 132 and no footer, and ends at 444, where the table
    // footer begins.
    s.headerHeights = {{0, 30}, {1, 30}};
    s.footerHeights = {{0, 20}, {1, 0}};
    auto header = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto footer = std::make_shared<View>(Rect(0, 0, 100, 50));
    table->setTableHeaderView(header);
    table->setTableFooterView(footer);
    use(s);
    EXPECT_EQ(header->frame(), Rect(0, 0, 320, 100));  // full width
    EXPECT_EQ(table->rectForHeader(0), Rect(0, 100, 320, 30));
    EXPECT_EQ(table->rectForRow({0, 0}), Rect(0, 130, 320, 44));
    EXPECT_EQ(table->rectForFooter(0), Rect(0, 262, 320, 20));
    EXPECT_EQ(table->rectForHeader(1), Rect(0, 282, 320, 30));
    EXPECT_EQ(table->rectForRow({1, 2}), Rect(0, 400, 320, 44));
    EXPECT_EQ(table->rectForSection(1), Rect(0, 282, 320, 162));
    EXPECT_EQ(footer->frame(), Rect(0, 444, 320, 50));
    EXPECT_EQ(table->contentSize().height, 494);

    // The header grew: setting it again moves everything below it.
    header->setFrame(Rect(0, 0, 320, 150));
    table->setTableHeaderView(header);
    table->layoutIfNeeded();
    // The header is 50 points taller, so this row, its cell and the footer each move down by 50.
    EXPECT_EQ(table->rectForRow({0, 0}), Rect(0, 180, 320, 44));
    EXPECT_EQ(table->cellForRow({0, 0})->frame(), Rect(0, 180, 320, 44));
    EXPECT_EQ(footer->frame(), Rect(0, 494, 320, 50));
}

TEST_F(TableTest, PlainHeadersFloatAndTitlesGetDefaultHeaders) {
    Source s = Source::numbered(10, 3);
    // No header heights are given, so the titles decide: two sections get the default header and
    // the empty title gives height 0.
    s.headerTitles = {"A", "B", ""};
    use(s);
    // Titled sections get the plain default header; the untitled one none.
    EXPECT_EQ(table->rectForHeader(0).size.height, 22);
    EXPECT_EQ(table->rectForHeader(2).size.height, 0);
    auto title = std::dynamic_pointer_cast<View>(table->headerViewForSection(0));
    ASSERT_TRUE(title);

    // Scrolled into section 0, its header stays at the top edge...
    table->setContentOffset({0, 100});
    table->layoutIfNeeded();
    EXPECT_EQ(table->headerViewForSection(0)->frame().origin.y, 100);
    // ...until the end of its rows pushes it up.
    const double sectionEnd = table->rectForRow({0, 9}).maxY();
    table->setContentOffset({0, sectionEnd - 10});
    table->layoutIfNeeded();
    EXPECT_EQ(table->headerViewForSection(0)->frame().origin.y, sectionEnd - 22);
    EXPECT_EQ(table->headerViewForSection(1)->frame().origin.y, table->rectForHeader(1).minY());
    // Header views sit above the cells.
    const auto& subs = table->subviews();
    auto headerAt = std::find(subs.begin(), subs.end(), table->headerViewForSection(1));
    auto cellAt =
        std::find(subs.begin(), subs.end(), std::static_pointer_cast<View>(table->visibleCells().front()));
    EXPECT_GT(headerAt, cellAt);
    // Far away, the header views are gone.
    table->setContentOffset({0, table->rectForSection(2).minY()});
    table->layoutIfNeeded();
    EXPECT_EQ(table->headerViewForSection(0), nullptr);
}

// --- Changes -------------------------------------------------------------------------------------

TEST_F(TableTest, InsertAndDeleteKeepEachCellOnItsRow) {
    Source s = Source::numbered(30);
    use(s);
    // These cells are held to check identity: after a change the same objects must be found on the
    // shifted rows, not new cells with equal text.
    auto cell3 = table->cellForRow({0, 3});
    auto cell4 = table->cellForRow({0, 4});
    table->selectRow({0, 5}, false, TableViewScrollPosition::None);

    s.rows[0].erase(s.rows[0].begin() + 2);
    table->deleteRows({{0, 2}}, TableViewRowAnimation::None);
    EXPECT_EQ(table->cellForRow({0, 2}), cell3);  // the same cell moved up with its row
    EXPECT_EQ(table->cellForRow({0, 3}), cell4);
    EXPECT_EQ(cell3->frame(), table->rectForRow({0, 2}));
    // The selection moves with its row, from 5 to 4, when a row above it is deleted.
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 4}));
    expectCellsMatchRows(s);

    s.rows[0].insert(s.rows[0].begin(), "new first");
    s.rows[0].insert(s.rows[0].begin() + 2, "new third");
    // Inserted positions count in the finished list, not in the old one. cell3 was on row 2: the
    // insertion at 0 moves it to 3, and the one at 2 moves it to 4. The selected row goes from 4
    // to 6 in the same way.
    table->insertRows({{0, 0}, {0, 2}}, TableViewRowAnimation::None);
    EXPECT_EQ(table->cellForRow({0, 4}), cell3);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 6}));
    EXPECT_EQ(table->contentSize().height, 31 * 44);
    expectCellsMatchRows(s);
    EXPECT_TRUE(table->cellForRow({0, 6})->isSelected());

    s.rows[0][1] = "changed";
    table->reloadRows({{0, 1}}, TableViewRowAnimation::None);
    EXPECT_EQ(textOf(table->cellForRow({0, 1})), "changed");
    // Reloading one row leaves the cells of the other rows in place.
    EXPECT_EQ(table->cellForRow({0, 4}), cell3);
}

TEST_F(TableTest, AnimatedDeleteFadesTheRowOutOnTheClock) {
    Source s = Source::numbered(30);
    use(s);
    auto gone = table->cellForRow({0, 1});
    auto next = table->cellForRow({0, 2});
    s.rows[0].erase(s.rows[0].begin() + 1);
    table->deleteRows({{0, 1}}, TableViewRowAnimation::Fade);
    // The model moved at once; the old cell stays on screen while it fades.
    EXPECT_EQ(table->cellForRow({0, 1}), next);
    // The row below takes its new frame at once, before the fade has finished.
    EXPECT_EQ(next->frame(), table->rectForRow({0, 1}));
    EXPECT_EQ(gone->superview(), table.get());
    // The alpha already reads its end value, although the clock has not moved; a test cannot use
    // it to tell how far the fade has come.
    EXPECT_EQ(gone->alpha(), 0);
    RunLoop::main().advance(0.2);
    // The fade is longer than 0.2 seconds and over by 0.4, when the cell leaves the table. Until
    // then it must not be handed out for another row.
    EXPECT_EQ(gone->superview(), table.get());
    RunLoop::main().advance(0.2);
    EXPECT_EQ(gone->superview(), nullptr);
    EXPECT_EQ(table->dequeueReusableCell("Row"), gone);  // back in the pool
    expectCellsMatchRows(s);
}

TEST_F(TableTest, ChangesThatDoNotAddUpReloadInsteadOfBreaking) {
    Source s = Source::numbered(10);
    use(s);
    table->selectRow({0, 1}, false, TableViewScrollPosition::None);
    // Collects what is logged from here on; the two bad calls below must each leave a trace.
    LogCapture capture;
    s.rows[0].push_back("extra");
    s.rows[0].push_back("another");
    table->insertRows({{0, 10}}, TableViewRowAnimation::Fade);  // says one, the data has two more
    EXPECT_EQ(table->numberOfRows(0), 12);
    // The mismatch led to a full reload, which forgets the selection, as reloadData does.
    EXPECT_FALSE(table->indexPathForSelectedRow());
    // There is no row 50 and the data did not change, so the count stays at 12 and the table goes
    // on working.
    table->deleteRows({{0, 50}}, TableViewRowAnimation::None);  // no such row
    EXPECT_EQ(table->numberOfRows(0), 12);
    expectCellsMatchRows(s);
    EXPECT_GE(capture.lines().size(), 2u);
}

TEST_F(TableTest, ReloadingASectionRebuildsItsRowsAndHeader) {
    Source s = Source::numbered(3, 2);
    s.headerTitles = {"A", "B"};
    use(s);
    auto keep = table->cellForRow({0, 1});
    // Both sections fit in the view, so this header exists before the reload. Holding it also
    // keeps its address from being used again, so the comparison below can tell a new view from
    // the old one.
    auto header1 = table->headerViewForSection(1);
    s.rows[1] = {"x", "y", "z", "w"};
    // The section goes from three rows to four. A section reload may change the count, because the
    // section's rows are read anew.
    table->reloadSections({1}, TableViewRowAnimation::None);
    EXPECT_EQ(table->numberOfRows(1), 4);
    EXPECT_EQ(table->cellForRow({0, 1}), keep);  // the other section is untouched
    EXPECT_NE(table->headerViewForSection(1), header1);
    expectCellsMatchRows(s);

    table->selectRow({1, 0}, false, TableViewScrollPosition::None);
    s.rows[0].push_back("more");
    table->reloadData();  // a full reload forgets the selection, as on the platform
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_EQ(table->numberOfRows(0), 4);
}

TEST_F(TableTest, AnAnimatedDeselectionFadesTheGreyOut) {
    Source s = Source::numbered(10);
    use(s);
    table->selectRow({0, 2}, false, TableViewScrollPosition::None);
    auto cell = table->cellForRow({0, 2});
    // The grey view is held because after the fade it is no longer in the cell to be looked up
    // there.
    auto grey = cell->selectedBackgroundView();
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->superview(), cell.get());
    table->deselectRow({0, 2}, true);
    EXPECT_FALSE(cell->isSelected());  // at once
    EXPECT_EQ(grey->superview(), cell.get());
    RunLoop::main().advance(0.35);
    EXPECT_EQ(grey->superview(), nullptr);

    // Selected again during the fade, the grey stays.
    table->selectRow({0, 2}, false, TableViewScrollPosition::None);
    table->deselectRow({0, 2}, true);
    RunLoop::main().advance(0.1);
    table->selectRow({0, 2}, false, TableViewScrollPosition::None);
    // Runs well past the end of the interrupted fade, whose completion must not remove the grey of
    // the new selection.
    RunLoop::main().advance(0.5);
    EXPECT_EQ(grey->superview(), cell.get());
    EXPECT_EQ(grey->alpha(), 1);
}

TEST_F(TableTest, TheBackgroundViewStaysBehindWhileTheRowsScroll) {
    Source s = Source::numbered(100);
    auto background = std::make_shared<View>();
    table->setBackgroundView(background);
    use(s);
    table->setContentOffset({0, 1000});
    table->layoutIfNeeded();
    // The bounds' origin follows the content offset, so the background's frame has to move to y =
    // 1000 to stay in place on screen.
    EXPECT_EQ(background->frame(), table->bounds());
    // The first subview is drawn first, behind the cells.
    EXPECT_EQ(table->subviews().front(), background);
}

// --- Selection -----------------------------------------------------------------------------------

class TableTouchTest : public TableTest {
  protected:
    void SetUp() override {
        // The base fixture makes the table, which has to exist before it can go into the window.
        TableTest::SetUp();
        window = std::make_shared<Window>(Rect(0, 0, 320, 568));
        window->makeKeyAndVisible();
        window->addSubview(table);
        driver = std::make_unique<Driver>(window);
    }
    Status tapRow(const IndexPath& ip) {
        auto cell = table->cellForRow(ip);
        // A row scrolled out of sight has no cell to tap; the error lets the calling test fail
        // with a reason.
        if (!cell) return Error{"test", 1, "row not visible"};
        return driver->tap(*cell);
    }
    std::shared_ptr<Window> window;
    std::unique_ptr<Driver> driver;
};

TEST_F(TableTouchTest, TapsSelectRowsAndTellTheDelegate) {
    Source s = Source::numbered(30);
    use(s);
    ASSERT_TRUE(tapRow({0, 3}).ok());
    ASSERT_TRUE(tapRow({0, 5}).ok());
    // The old row is deselected between the two calls for the new one, so in didDeselect the new
    // row has not yet been announced.
    EXPECT_EQ(s.log,
              (Log{"willSelect 0.3", "didSelect 0.3", "willSelect 0.5", "didDeselect 0.3", "didSelect 0.5"}));
    EXPECT_TRUE(table->cellForRow({0, 5})->isSelected());
    EXPECT_FALSE(table->cellForRow({0, 3})->isSelected());
    EXPECT_FALSE(table->cellForRow({0, 5})->isHighlighted());

    // The delegate may redirect or refuse a selection.
    s.log.clear();
    s.redirect = IndexPath{0, 7};
    // willSelect names the tapped row 0.1, while the calls after it name row 0.7, where the
    // delegate sent the selection.
    tapRow({0, 1});
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 7}));
    s.redirect.reset();
    s.refuse = true;
    // The refusal leaves the old selection alone: row 0.7 gets no didDeselect.
    tapRow({0, 2});
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 7}));
    EXPECT_EQ(s.log, (Log{"willSelect 0.1", "didDeselect 0.5", "didSelect 0.7", "willSelect 0.2"}));

    // Deselecting by code tells nobody.
    s.log.clear();
    table->deselectRow({0, 7}, true);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_TRUE(s.log.empty());
}

TEST_F(TableTouchTest, MultipleSelectionTogglesRows) {
    Source s = Source::numbered(30);
    use(s);
    table->setAllowsMultipleSelection(true);
    tapRow({0, 1});
    tapRow({0, 2});
    // The second tap on row 1 takes it out of the selection, while the tap on row 2 in between
    // left it selected.
    tapRow({0, 1});
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 2}}));
    EXPECT_EQ(s.log.back(), "didDeselect 0.1");
}

TEST_F(TableTouchTest, DraggingOrStoppingTheListSelectsNothing) {
    Source s = Source::numbered(100);
    use(s);
    EXPECT_TRUE(dragScrollView(*table, {0, -200}, {0, 0}));
    // Empty means that not even willSelect was asked, so the drag was not taken for a tap at all.
    EXPECT_TRUE(s.log.empty());
    for (const auto& cell : table->visibleCells()) EXPECT_FALSE(cell->isHighlighted());

    dragScrollView(*table, {0, -100}, {0, -2000});
    // Shortly after a fast release the list is still gliding, which the next tap needs.
    RunLoop::main().advance(0.1);
    ASSERT_TRUE(table->isDecelerating());
    driver->tapAt({160, 300});  // catches the list
    EXPECT_FALSE(table->isDecelerating());
    EXPECT_TRUE(s.log.empty());
    // Waits long enough for the next tap to stand by itself and not count as the second of a
    // double tap.
    driver->waitSinceLastTap(Driver::kMemberPace);
    driver->tapAt({160, 300});  // now a tap selects
    // One tap gives two entries, willSelect and didSelect.
    EXPECT_EQ(s.log.size(), 2u);
}

// A row's own button, as feeds and lists put 评论 or 赞 in their rows: its
// action reads the row the cell shows when it runs. Some fills make the
// button anew each time (a star row rebuilt for its record); some buttons act
// as the finger comes down, and the first of those taps ends the typing of a
// row's text, which the list keeps by filling its rows again.
struct RowsWithButtons : Source {
    static constexpr long kButtonTag = 77;
    bool rebuilt = false;
    ControlEvents event = ControlEvents::TouchUpInside;
    bool typing = false;
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& ip) override {
        auto cell = Source::cellForRow(table, ip);
        // A reused cell may still carry the button of its former row. It is found by tag and kept,
        // unless the case asks for a new button at each fill.
        auto old = cell->viewWithTag(kButtonTag);
        if (old && rebuilt) old->removeFromSuperview();
        if (!old || rebuilt) {
            auto button = std::make_shared<Button>(Rect(240, 7, 60, 30));
            button->setTitle("评论");
            button->setTag(kButtonTag);
            // The cell owns the button and the button owns this action, so a shared pointer here
            // would make a ring that keeps the cell alive.
            std::weak_ptr<TableViewCell> weak = cell;
            TableView* list = &table;
            button->addTarget(
                [this, weak, list](Control&) {
                    // Reads the label when the action runs, not when the button was made, so a
                    // kept button names the row its cell shows now.
                    if (auto c = weak.lock()) log.push_back("button " + c->textLabel()->text());
                    if (typing) {
                        // Cleared before the reload, so later taps log their row without filling
                        // the list again.
                        typing = false;
                        list->reloadData();
                    }
                },
                event);
            cell->contentView()->addSubview(button);
        }
        return cell;
    }
};

// The rows reload (an answer landed, or the button's own action re-filled
// them) while a finger is down on a row's button or on the row itself: the
// tap acts once, on the row under it, whether the rows were laid out again
// before the lift or not, and whether the fill kept the button or made a new
// one in its place.
TEST_F(TableTouchTest, ATapInProgressActsOnceWhenTheRowsReloadUnderIt) {
    struct Case {
        const char* name;
        bool onButton;
        bool rebuilt;
        bool actsOnDown;  // the action runs as the finger comes down, and re-fills the rows
        bool laidOutBeforeLift;
        const char* acted;
    };
    // " again" is added to the data while the finger is down. The action logs the new text if a
    // layout refilled the cell before the lift, and the old text if the cell still waits for that
    // layout. The touch-down cases leave the data as it is, so their text stays "row 0.2".
    const Case cases[] = {
        {"the button, laid out again", true, false, false, true, "button row 0.2 again"},
        {"the button, before the layout", true, false, false, false, "button row 0.2"},
        {"the row, laid out again", false, false, false, true, "didSelect 0.2"},
        {"a button made anew, laid out again", true, true, false, true, "button row 0.2 again"},
        {"a button made anew whose touch-down re-filled the rows", true, true, true, true, "button row 0.2"},
        {"a kept button whose touch-down re-filled the rows", true, false, true, true, "button row 0.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowsWithButtons s;
        // Assigns the base part alone, so the fields of RowsWithButtons are untouched and its
        // cellForRow still runs.
        static_cast<Source&>(s) = Source::numbered(30);
        s.rebuilt = c.rebuilt;
        s.event = c.actsOnDown ? ControlEvents::TouchDown : ControlEvents::TouchUpInside;
        s.typing = c.actsOnDown;
        use(s);
        auto cell = table->cellForRow({0, 2});
        ASSERT_TRUE(cell);
        // Off centre, as a finger lands.
        const Point at = c.onButton ? cell->viewWithTag(RowsWithButtons::kButtonTag)->convertPointTo({44, 9}, nullptr)
                                    : cell->convertPointTo({70, 30}, nullptr);
        // The passes share one window and one driver, so the last tap of the case before must be
        // long enough ago.
        driver->waitSinceLastTap(Driver::kMemberPace);
        Touch t;
        t.id = 41;
        t.locationInWindow = at;
        // The same touch, with the same id, is sent again below as ended, so the window sees one
        // finger going down and lifting.
        window->sendEvent({t});
        RunLoop::main().advance(Driver::kTapHold);
        // In the touch-down cases the button's action has already reloaded the table by now, so
        // the test does not do it a second time.
        if (!c.actsOnDown) {
            for (auto& row : s.rows[0]) row += " again";
            table->reloadData();
        }
        if (c.laidOutBeforeLift) table->layoutIfNeeded();
        t.phase = TouchPhase::Ended;
        t.timestamp = 0;
        window->sendEvent({t});
        driver->settle();
        // A tap on the row goes through willSelect first. A tap on the button must log its action
        // and no selection.
        const Log acted = c.onButton ? Log{std::string(c.acted)} : Log{"willSelect 0.2", c.acted};
        EXPECT_EQ(s.log, acted);
        expectCellsMatchRows(s);
        // The touched cell has to outlast the reload until the finger lifts; equal counts show
        // that it was let go afterwards.
        EXPECT_EQ(cellSubviews(), static_cast<int>(table->visibleCells().size())) << "a held cell stayed behind";
        EXPECT_TRUE(window->isTouchIdle());
        if (c.onButton) {
            // A quick second tap beside the first, on the button the finger
            // lifted from, is the same tap's second: the button acts once.
            // The member's next tap, at his pace, acts.
            s.log.clear();
            // The first tap was at (44, 9) in the button, so the shifted one is at (32, 15), still
            // inside its 60 by 30 points.
            RunLoop::main().advance(0.2);
            (void)driver->tapAt({at.x - 12, at.y + 6});
            driver->settle();
            EXPECT_TRUE(s.log.empty()) << "a double tap acted twice";
            driver->waitSinceLastTap(Driver::kMemberPace);
            ASSERT_TRUE(driver->tapAt({at.x - 12, at.y + 6}).ok());
            driver->settle();
            EXPECT_EQ(s.log.size(), 1u) << "the member's next tap was dropped";
        }
        // `s` ends with this pass of the loop while the table lives on, so the pointers are
        // cleared here and not left to TearDown.
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
        driver->settle();
    }
}

// --- Editing -------------------------------------------------------------------------------------

TEST_F(TableTouchTest, SwipeToDeleteShowsTheButtonAndCommits) {
    Source s = Source::numbered(10);
    s.editable = true;
    use(s);
    auto cell = table->cellForRow({0, 2});
    ASSERT_TRUE(driver->swipe(*cell, SwipeDirection::Left).ok());
    // The swipe only opens the button; the row is deleted when the button is tapped.
    EXPECT_EQ(table->deleteConfirmationIndexPath(), (IndexPath{0, 2}));
    EXPECT_TRUE(cell->showingDeleteConfirmation());
    EXPECT_EQ(table->contentOffset(), (Point{0, 0}));  // the swipe did not scroll
    EXPECT_TRUE(driver->showsText("删除"));

    ASSERT_TRUE(driver->tap("删除").ok());
    EXPECT_EQ(s.log, (Log{"commit 0.2"}));
    // The count drops at once through Source's commit, which erases the string and deletes the
    // row. The row fades out after that, so the text is looked for again once things have settled.
    EXPECT_EQ(table->numberOfRows(0), 9);
    EXPECT_FALSE(table->deleteConfirmationIndexPath());
    driver->settle();
    expectCellsMatchRows(s);
    EXPECT_FALSE(driver->showsText("删除"));
}

TEST_F(TableTouchTest, ATapElsewhereOnlyPutsTheDeleteButtonAway) {
    Source s = Source::numbered(10);
    s.editable = true;
    use(s);
    table->showDeleteConfirmation({0, 2});
    ASSERT_TRUE(table->deleteConfirmationIndexPath());
    // The tap is used up by closing the button, so row 5 is neither asked about nor selected.
    tapRow({0, 5});
    EXPECT_FALSE(table->deleteConfirmationIndexPath());
    EXPECT_TRUE(s.log.empty());  // no selection either

    s.editable = false;  // rows that cannot be edited never show it
    table->showDeleteConfirmation({0, 2});
    EXPECT_FALSE(table->deleteConfirmationIndexPath());
}

TEST_F(TableTouchTest, EditingModeShowsControlsThatLeadToTheDeleteButton) {
    Source s = Source::numbered(10);
    s.editable = true;
    use(s);
    table->setEditing(true, false);
    table->layoutIfNeeded();
    auto cell = table->cellForRow({0, 4});
    EXPECT_TRUE(cell->isEditing());
    // The content moves 38 points to the right to make room for the delete control.
    EXPECT_EQ(cell->contentView()->frame().origin.x, 38);
    tapRow({0, 4});  // rows do not select while editing
    EXPECT_TRUE(s.log.empty());
    // The middle of that space: half of 38 across and half of the 44-point row down.
    ASSERT_TRUE(driver->tapAt(cell->convertPointTo({19, 22}, nullptr)).ok());
    EXPECT_EQ(table->deleteConfirmationIndexPath(), (IndexPath{0, 4}));
    table->setEditing(false, false);
    EXPECT_FALSE(cell->isEditing());
    // Leaving editing mode also takes back an open delete button.
    EXPECT_FALSE(table->deleteConfirmationIndexPath());
}

TEST_F(TableTouchTest, TheDetailButtonTellsTheDelegate) {
    struct Detailed : Source {
        std::shared_ptr<TableViewCell> cellForRow(TableView& t, const IndexPath& ip) override {
            auto cell = Source::cellForRow(t, ip);
            cell->setAccessoryType(TableViewCellAccessoryType::DetailButton);
            return cell;
        }
        void accessoryButtonTapped(TableView&, const IndexPath& ip) override {
            log.push_back("detail " + name(ip));
        }
    } s;
    s.rows = {{"a", "b", "c"}};
    use(s);
    auto cell = table->cellForRow({0, 1});
    // The point is 26 points in from the right edge, on the detail button, and halfway down the
    // row.
    ASSERT_TRUE(driver->tapAt(cell->convertPointTo({cell->bounds().size.width - 26, 22}, nullptr)).ok());
    EXPECT_EQ(s.log, (Log{"detail 0.1"}));  // and no selection
}

// --- Section index -------------------------------------------------------------------------------

TEST_F(TableTouchTest, TheSectionIndexJumpsToSections) {
    Source s = Source::numbered(20, 4);
    s.headerTitles = {"A", "B", "C", "D"};
    s.indexTitles = {"A", "B", "C", "D"};
    use(s);
    EXPECT_EQ(table->sectionIndexTitles(), s.indexTitles);
    // A section is 22 + 20 * 44 = 902 points high, so section 2 starts at 1804.
    table->scrollToSectionIndex(2);
    EXPECT_EQ(table->contentOffset().y, table->rectForSection(2).minY());
    // Touching the strip's last title goes to the last section's top (as far as it can).
    auto strip = driver->findByClass("TableIndexStrip");
    ASSERT_TRUE(strip);
    const Rect f = strip->convertRectTo(strip->bounds(), nullptr);
    // The middle of the strip is the border between the second and third titles. The third covers
    // the next 14 points and the fourth those from 14 to 28, so 20 falls inside the fourth.
    driver->tapAt({f.midX(), f.midY() + 20});  // the fourth of four titles, 14 points each
    // Section 3 starts at 2706, below the largest offset of 3608 - 568 = 3040, so with these rows
    // the clamp changes nothing.
    EXPECT_EQ(table->contentOffset().y, table->clampedContentOffset({0, table->rectForSection(3).minY()}).y);
}

// --- Drawing -------------------------------------------------------------------------------------

TEST_F(TableTest, ATableScreenDraws) {
    struct Screen : TableViewDataSource, TableViewDelegate {
        long numberOfSections(TableView&) override { return 2; }
        long numberOfRows(TableView&, long s) override { return s == 0 ? 3 : 12; }
        std::string titleForHeader(TableView&, long s) override { return s == 0 ? "我的" : "附近的分享"; }
        std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath& ip) override {
            // Indexed by the row in section 0, as is the accessory list below. Both have three
            // entries for its three rows, so a further row there needs an entry in each.
            const TableViewCellStyle styles[] = {TableViewCellStyle::Default, TableViewCellStyle::Value1,
                                                 TableViewCellStyle::Subtitle};
            auto cell = std::make_shared<TableViewCell>(
                ip.section == 0 ? styles[ip.row] : TableViewCellStyle::Subtitle, "");
            cell->textLabel()->setText(ip.section == 0 ? "设置" : "九成新的自行车 " + std::to_string(ip.row));
            // The Default style has no detail label, so the first row of section 0 skips this.
            if (cell->detailTextLabel()) cell->detailTextLabel()->setText("北京 · 3人申请");
            cell->imageView()->setImage(Image::withColor(Color::rgb(80, 160, 220), {40, 40}));
            const TableViewCellAccessoryType types[] = {TableViewCellAccessoryType::DisclosureIndicator,
                                                        TableViewCellAccessoryType::Checkmark,
                                                        TableViewCellAccessoryType::DetailButton};
            if (ip.section == 0) cell->setAccessoryType(types[ip.row]);
            return cell;
        }
        double heightForRow(TableView&, const IndexPath& ip) override { return ip.section == 0 ? 44 : 60; }
    } screen;
    table->setDataSource(&screen);
    table->setDelegate(&screen);
    table->selectRow({1, 1}, false, TableViewScrollPosition::None);
    Bitmap b = renderView(*table);
    ASSERT_TRUE(renderToPNG(*table, testing::outputPath("table_screen.png")).ok());

    // The separator under row 0.0 (inset 15) is grey; left of it, white.
    const double sepY = table->rectForRow({0, 0}).maxY() - 0.25;
    // The line is half a point high at the bottom of the row, and 0.25 up is its middle: 65.75
    // points, pixel row 131. Pixel 100 is 50 points across, to the right of the inset; pixel 10 is
    // 5 points across, to its left.
    EXPECT_TRUE(testing::pixelIs(b, 100, static_cast<int>(sepY * 2), {200, 199, 204, 255}, 12));
    EXPECT_TRUE(testing::pixelIs(b, 10, static_cast<int>(sepY * 2), testing::kWhite, 12));
    // The selected row is grey behind its text; an unselected row is white.
    const Rect selected = table->rectForRow({1, 1});
    // Pixel 600 is 300 points across, near the right edge and clear of the row's text.
    EXPECT_TRUE(testing::pixelIs(b, 600, static_cast<int>(selected.midY() * 2), {217, 217, 217, 255}, 6));
    EXPECT_TRUE(
        testing::pixelIs(b, 600, static_cast<int>(table->rectForRow({1, 2}).midY() * 2), testing::kWhite, 6));
    // The section title band is drawn.
    EXPECT_TRUE(testing::pixelIs(b, 600, static_cast<int>(table->rectForHeader(1).midY() * 2),
                                 {247, 247, 247, 255}, 6));
}

TEST_F(TableTest, AGroupedTableScreenDraws) {
    struct Settings : TableViewDataSource, TableViewDelegate {
        long numberOfSections(TableView&) override { return 3; }
        long numberOfRows(TableView&, long s) override { return s == 1 ? 3 : 1; }
        std::string titleForHeader(TableView&, long s) override { return s == 1 ? "通知" : ""; }
        std::string titleForFooter(TableView&, long s) override {
            return s == 1 ? "关闭后将不再收到提醒" : "";
        }
        std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath& ip) override {
            auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "");
            const char* titles[] = {"账号与安全", "新消息提醒", "声音", "震动", "退出登录"};
            // Turns section and row into one running index: section 0 gives 0, the rows of section
            // 1 give 1 to 3, and section 2 gives 4.
            cell->textLabel()->setText(titles[ip.section == 0 ? 0 : ip.section == 1 ? 1 + ip.row : 4]);
            if (ip.section == 1) cell->detailTextLabel()->setText("已开启");
            cell->setAccessoryType(ip.section == 2 ? TableViewCellAccessoryType::None
                                                   : TableViewCellAccessoryType::DisclosureIndicator);
            return cell;
        }
    } screen;
    // A second table beside the fixture's. TearDown does not know it, so the test clears its
    // pointers itself at the end.
    auto grouped = std::make_shared<TableView>(Rect(0, 0, 320, 480), TableViewStyle::Grouped);
    grouped->setDataSource(&screen);
    grouped->setDelegate(&screen);
    Bitmap b = renderView(*grouped);
    ASSERT_TRUE(renderToPNG(*grouped, testing::outputPath("table_grouped.png")).ok());
    // Grey between the groups, white rows.
    EXPECT_TRUE(testing::pixelIs(b, 300, static_cast<int>(grouped->rectForHeader(1).midY() * 2),
                                 {239, 239, 244, 255}, 4));
    EXPECT_TRUE(testing::pixelIs(b, 300, static_cast<int>(grouped->rectForRow({1, 0}).midY() * 2),
                                 testing::kWhite, 4));
    // Grouped tables keep a gap of 10 above a section without a title, where a plain table gives
    // it none. A titled section gets 38.
    EXPECT_EQ(grouped->rectForHeader(0).size.height, 10);
    EXPECT_EQ(grouped->rectForHeader(1).size.height, 38);
    grouped->setDataSource(nullptr);
    grouped->setDelegate(nullptr);
}

}  // namespace
}  // namespace kv
