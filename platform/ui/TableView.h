// A vertical list of rows in sections, fed by a data source and steered by a
// delegate. Only the cells of visible rows exist: rows scrolled away give
// their cells back to a reuse pool by identifier, and the data source takes
// them out again with dequeueReusableCell. Plain tables float their section
// headers at the top; grouped ones put grey space around plain sections.
//
// Row geometry (counts and heights) is read from the data source and delegate
// at once on reloadData and on every insert, delete or reload; cells are made
// in the layout pass (any accessor that reports cells runs it first).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/IndexPath.h"
#include "ui/ReusePool.h"
#include "ui/ScrollView.h"
#include "ui/TableViewCell.h"

namespace kv {

class TableView;
class SwipeGestureRecognizer;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
// Every kind but None fades rows in and out and slides the others into place.
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewSeparatorStyle { None, SingleLine };

// A height the delegate leaves to the table.
inline constexpr double kTableViewAutomaticDimension = -1;
inline constexpr double kTableViewDefaultRowHeight = 44;
// Seconds that row insertions, deletions and reloads take when animated.
inline constexpr double kTableViewRowAnimationDuration = 0.3;
// Posted (object: the table) once a finger has chosen or unchosen a row and
// the delegate has heard of it, as the platform posts it.
inline constexpr const char kTableViewSelectionDidChangeNotification[] =
    "TableViewSelectionDidChangeNotification";

// What the table shows. Held without ownership: the owner clears it before it goes.
class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;
    virtual long numberOfSections(TableView&) { return 1; }
    virtual long numberOfRows(TableView&, long section) = 0;
    // Usually a dequeued cell, filled for the row. A null cell shows an empty row.
    virtual std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) = 0;
    // A title gives the section a plain header (or footer) at the table's default height.
    virtual std::string titleForHeader(TableView&, long /*section*/) { return {}; }
    virtual std::string titleForFooter(TableView&, long /*section*/) { return {}; }
    // True lets the row be edited: the editing control and swipe-to-delete.
    // (The platform infers this from commitEditingStyle being implemented.)
    virtual bool canEditRow(TableView&, const IndexPath&) { return false; }
    // The "删除" button or the insert control was tapped: change the data,
    // then tell the table (deleteRows / insertRows).
    virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle, const IndexPath&) {}
    // Titles of the index strip at the right edge; empty shows none.
    virtual std::vector<std::string> sectionIndexTitles(TableView&) { return {}; }
    // The section a title of the index strip leads to.
    virtual long sectionForSectionIndexTitle(TableView&, const std::string& /*title*/, long index) {
        return index;
    }
    // The item a row shows: the record's id, a photo's own id, a choice's
    // name; never the row's index or a picture's address. A row built anew
    // for it is the same thing to a finger, a row built for another item is
    // not, however alike the two look (see View::item). Every list names one.
    virtual std::string itemForRow(TableView&, const IndexPath&) { return {}; }
};

// How the table looks and what happens on taps. Held without ownership.
class TableViewDelegate : public ScrollViewDelegate {
  public:
    // kTableViewAutomaticDimension uses the table's rowHeight.
    virtual double heightForRow(TableView&, const IndexPath&) { return kTableViewAutomaticDimension; }
    // Automatic: the table's section header (footer) height where there is a
    // title or in a grouped table; 0 otherwise, so a header view needs a height.
    virtual double heightForHeader(TableView&, long /*section*/) { return kTableViewAutomaticDimension; }
    virtual double heightForFooter(TableView&, long /*section*/) { return kTableViewAutomaticDimension; }
    // Asked when the section comes into sight; null shows the title, if any.
    virtual std::shared_ptr<View> viewForHeader(TableView&, long /*section*/) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooter(TableView&, long /*section*/) { return nullptr; }
    // Last chance to restyle a cell before it shows.
    virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
    // A tap on a row: the row to select instead, or nullopt to select none.
    virtual std::optional<IndexPath> willSelectRow(TableView&, const IndexPath& indexPath) {
        return indexPath;
    }
    virtual void didSelectRow(TableView&, const IndexPath&) {}
    // A row lost its selection to a tap (never for deselectRow calls).
    virtual void didDeselectRow(TableView&, const IndexPath&) {}
    virtual TableViewCellEditingStyle editingStyleForRow(TableView&, const IndexPath&) {
        return TableViewCellEditingStyle::Delete;
    }
    virtual void accessoryButtonTapped(TableView&, const IndexPath&) {}
};

class TableView : public ScrollView {
  public:
    using CellBuilder = ReusePool<TableViewCell>::Builder;

    explicit TableView(TableViewStyle style = TableViewStyle::Plain);
    TableView(const Rect& frame, TableViewStyle style);
    ~TableView() override;

    TableViewStyle style() const { return style_; }
    TableViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(TableViewDataSource* dataSource);
    TableViewDelegate* delegate() const { return tableDelegate_; }
    // Also the scroll view's delegate.
    void setDelegate(TableViewDelegate* delegate);

    // --- Sizes and decoration --------------------------------------------------------------------
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    // Defaults for sections with titles (plain 22; grouped 10, or 38 with a title).
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height);
    // Above the first section and below the last, full width, at their own
    // heights; setting the same view again takes up its new height.
    const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);
    // Fills the visible area behind everything; it does not scroll.
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    TableViewSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewSeparatorStyle style);
    const Color& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const Color& color);
    // Left and right insets of the separator lines (top and bottom are ignored).
    const EdgeInsets& separatorInset() const { return separatorInset_; }
    void setSeparatorInset(const EdgeInsets& insets);
    const Color& sectionIndexColor() const { return sectionIndexColor_; }
    void setSectionIndexColor(const Color& color);
    const Color& sectionIndexBackgroundColor() const { return sectionIndexBackgroundColor_; }
    void setSectionIndexBackgroundColor(const Color& color);

    // --- Reuse -----------------------------------------------------------------------------------
    // Cells for an identifier that the pool cannot give come from its builder.
    void registerCell(const std::string& identifier, CellBuilder builder);
    // Registers a cell class made with (style Default, identifier).
    template <class Cell>
    void registerCellClass(const std::string& identifier) {
        registerCell(identifier, [](const std::string& id) {
            return std::make_shared<Cell>(TableViewCellStyle::Default, id);
        });
    }
    // A pooled cell of that identifier (prepared for reuse), else a new one
    // from its builder, else null.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);

    // --- Data ------------------------------------------------------------------------------------
    // Reads counts and heights again now; cells are made again in the next
    // layout. A row a finger is down on keeps its cell, filled afresh for
    // that row when the data source dequeues one; a control the fill put in
    // place of the touched one (same kind, same place) takes the finger over,
    // without running its touch-down actions again. So the tap in progress on
    // the row or its control still acts at the lift, and acts once.
    void reloadData();
    long numberOfSections();
    long numberOfRows(long section);
    // The data source has already changed. Counts that do not add up (the
    // platform throws) are logged and answered with a full reload.
    void insertRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void deleteRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void reloadRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void reloadSections(const std::vector<long>& sections, TableViewRowAnimation animation);

    // --- Geometry and cells ----------------------------------------------------------------------
    // In the table's (content) coordinates; an empty rect for a place that does not exist.
    Rect rectForSection(long section);
    Rect rectForRow(const IndexPath& indexPath);
    Rect rectForHeader(long section);
    Rect rectForFooter(long section);
    std::optional<IndexPath> indexPathForRowAtPoint(Point point);
    std::vector<IndexPath> indexPathsForRowsInRect(const Rect& rect);
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
    // Null unless the row is visible.
    std::shared_ptr<TableViewCell> cellForRow(const IndexPath& indexPath);
    // In row order.
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    // The header (footer) view of a visible section.
    std::shared_ptr<View> headerViewForSection(long section);
    std::shared_ptr<View> footerViewForSection(long section);
    // Scrolls the row to the top, middle or bottom of the visible area (below a
    // floating header), or by the least needed (None); within the resting range.
    void scrollToRow(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

    // --- Selection -------------------------------------------------------------------------------
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool on);
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool on);
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool on) { allowsSelectionDuringEditing_ = on; }
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const;
    // Without delegate calls, as on the platform. Selecting takes the
    // selection off other rows unless multiple selection is on.
    void selectRow(const IndexPath& indexPath, bool animated, TableViewScrollPosition position);
    void deselectRow(const IndexPath& indexPath, bool animated);

    // --- Editing ---------------------------------------------------------------------------------
    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated);
    // The row whose "删除" button is out (swipe-to-delete), if any.
    std::optional<IndexPath> deleteConfirmationIndexPath() const { return deleteConfirmation_; }
    // What a left swipe on an editable row does; ignored for rows that cannot
    // be deleted or are not visible.
    void showDeleteConfirmation(const IndexPath& indexPath);
    void hideDeleteConfirmation();

    // --- Section index ---------------------------------------------------------------------------
    // The titles the data source gave at the last reload.
    const std::vector<std::string>& sectionIndexTitles() const { return indexTitles_; }
    // What touching the strip's title at `index` does.
    void scrollToSectionIndex(long index);

    void layoutSubviews() override;
    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<Touch>& touches, const Event& event) override;

  protected:
    void contentOffsetDidChange() override;
    void dragWillBegin() override;
    bool dragShouldBegin(Point location) const override;

  private:
    friend class TableViewCell;

    struct SectionGeometry {
        double top = 0;  // where the header starts
        double headerHeight = 0;
        double footerHeight = 0;
        std::vector<double> rowTops;  // one more than rows: the last is where the footer starts
        std::string headerTitle;
        std::string footerTitle;
        long rows() const { return static_cast<long>(rowTops.size()) - 1; }
        double rowsEnd() const { return rowTops.back(); }
        double bottom() const { return rowsEnd() + footerHeight; }
    };

    void setup();
    void ensureLoaded();
    void unload();
    void loadGeometry();
    double resolvedHeaderHeight(long section, const std::string& title);
    double resolvedFooterHeight(long section, const std::string& title);
    bool validIndexPath(const IndexPath& indexPath) const;
    // Places the table header and footer, makes and recycles cells and
    // section decorations for the visible area.
    void layoutContent();
    void tileCells();
    void tileDecorations();
    Rect floatingHeaderRect(long section) const;
    Rect floatingFooterRect(long section) const;
    std::shared_ptr<View> makeDecoration(long section, bool header);
    void configureCell(TableViewCell& cell, const IndexPath& indexPath);
    void enqueueCell(const std::shared_ptr<TableViewCell>& cell);
    void dropDecorations();
    void insertCellView(const std::shared_ptr<TableViewCell>& cell);
    void updateSeparators();
    void updateIndexStrip();

    // Row changes: the new row of each old row of `section` (-1: deleted).
    void remapRows(long section, const std::vector<long>& newRowOfOld);
    bool countsMatch(const std::map<long, long>& deltas);
    void animateRowChanges(const std::set<IndexPath>& appearing, TableViewRowAnimation animation);
    void disappear(const std::shared_ptr<TableViewCell>& cell, TableViewRowAnimation animation);
    void finishDisappearing(const std::shared_ptr<TableViewCell>& cell);
    // Recycles the visible cells of `section` and forgets its decorations.
    void dropSection(long section);

    // Taps and the cells' controls.
    void userSelect(const IndexPath& indexPath);
    void cellAccessoryTapped(TableViewCell& cell);
    void cellEditingControlTapped(TableViewCell& cell);
    void cellDeleteTapped(TableViewCell& cell);
    bool canSwipeToDelete(const IndexPath& indexPath);
    TableViewCellEditingStyle editingStyleFor(const IndexPath& indexPath);

    TableViewStyle style_;
    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* tableDelegate_ = nullptr;

    double rowHeight_ = kTableViewDefaultRowHeight;
    double sectionHeaderHeight_;
    double sectionFooterHeight_;
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;
    std::shared_ptr<View> backgroundView_;
    TableViewSeparatorStyle separatorStyle_ = TableViewSeparatorStyle::SingleLine;
    Color separatorColor_ = Color::rgb(200, 199, 204);
    EdgeInsets separatorInset_{0, 15, 0, 0};
    Color sectionIndexColor_ = Color::rgb(0, 122, 255);
    Color sectionIndexBackgroundColor_ = Color::clear();

    bool loaded_ = false;
    std::vector<SectionGeometry> sections_;
    double footerTop_ = 0;
    std::vector<std::string> indexTitles_;
    std::shared_ptr<View> indexStrip_;

    std::map<IndexPath, std::shared_ptr<TableViewCell>> visibleCells_;
    // Rows a finger was down in when the table reloaded: the row's next
    // dequeue takes its own cell back; the rest go to the pool once the rows
    // are laid out again.
    struct HeldRow {
        std::shared_ptr<TableViewCell> cell;
        // The views under the fingers and where each stood in its cell.
        std::vector<std::pair<std::shared_ptr<View>, Rect>> touched;
    };
    std::map<IndexPath, HeldRow> heldRows_;
    void handOverFingers(const HeldRow& held, TableViewCell& cell);
    std::optional<IndexPath> dequeuingFor_;  // the row whose cell the data source makes now
    std::vector<std::shared_ptr<TableViewCell>> disappearing_;
    ReusePool<TableViewCell> reusePool_;
    // The header and footer views of visible sections (null: the section has none).
    std::map<long, std::shared_ptr<View>> headers_;
    std::map<long, std::shared_ptr<View>> footers_;

    std::set<IndexPath> selected_;
    std::optional<IndexPath> touchedRow_;  // highlighted under a finger
    std::optional<IndexPath> deleteConfirmation_;
    std::shared_ptr<SwipeGestureRecognizer> swipe_;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    bool allowsSelectionDuringEditing_ = false;
    bool editing_ = false;
    bool tiling_ = false;
};

}  // namespace kv
