/*
 * Lays out a scrolling list of sections and rows and keeps cells only for the rows on screen.
 * loadGeometry asks the data source and delegate for counts, titles and heights and stores the
 * position of each row in sections_. Each layout pass then compares that geometry with the visible
 * bounds, recycles cells that left, asks for new ones and places section headers and footers above
 * them. Touches, swipes and the index strip are turned into index paths through the same geometry.
 * Row changes expect the data source to have changed already: they move the state kept by index
 * path, load the geometry again and animate the difference.
 */
#include "ui/TableView.h"

#include <algorithm>
#include <cmath>

#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "ui/Animation.h"
#include "ui/Control.h"
#include "ui/EmojiLabel.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/SwipeGestureRecognizer.h"
#include "ui/TextInput.h"
#include "ui/TextLayout.h"
#include "ui/Window.h"

namespace kv {

namespace {

constexpr double kIndexStripWidth = 16;
constexpr double kIndexTitleHeight = 14;
constexpr double kGroupedTitledHeaderHeight = 38;

// Rects that only touch the edge do not count: a header from 0 to 22 is out of sight once top is
// 22. One of no height is out of sight wherever it stands.
bool intersectsVertically(const Rect& r, double top, double bottom) {
    return r.size.height > 0 && r.minY() < bottom && r.maxY() > top;
}

// The look of a section title without a view of its own: a grey band in a
// plain table, small grey text over or under the group in a grouped one.
class TableSectionTitleView : public View {
  public:
    TableSectionTitleView(const std::string& title, bool plain, bool header)
        : plain_(plain), header_(header) {
        label_ = std::make_shared<Label>();
        label_->setText(title);
        if (plain) {
            setBackgroundColor(Color::rgb(247, 247, 247));
            label_->setFont(Font::boldSystem(14));
            label_->setTextColor(Color::rgb(51, 51, 51));
        } else {
            label_->setFont(Font::system(14));
            label_->setTextColor(Color::rgb(109, 109, 114));
            label_->setNumberOfLines(0);
        }
        addSubview(label_);
    }
    // A plain title gets the full height of its band, while a grouped one is measured first,
    // because it may wrap and has to sit close to its group.
    void layoutSubviews() override {
        const Size s = bounds().size;
        if (plain_) {
            label_->setFrame(Rect(15, 0, std::max(0.0, s.width - 30), s.height));
            return;
        }
        const double width = std::max(0.0, s.width - 30);
        // In a header 38 points high, a text 17 points high starts at 38 - 17 - 6 = 15, leaving 6
        // points above the group. A text that needs more than the view has is held to the view's
        // height.
        const double h = std::min(s.height, label_->sizeThatFits({width, kTextUnbounded}).height);
        // Header titles sit just above the group, footer titles just below it.
        label_->setFrame(Rect(15, header_ ? s.height - h - 6 : 6, width, h));
    }

  private:
    std::shared_ptr<Label> label_;
    bool plain_;
    bool header_;
};

// The section index at the right edge: touching or sliding over a title
// scrolls to its section.
class TableIndexStrip : public Control {
  public:
    std::vector<std::string> titles;
    Color color;

    // The first touch already jumps, so a plain tap on a title works without any sliding.
    // Returning true keeps the touch with the strip, and continueTracking goes on from there.
    bool beginTracking(const Touch& touch, const Event& event) override {
        Control::beginTracking(touch, event);
        jump(touch);
        return true;
    }
    bool continueTracking(const Touch& touch, const Event&) override {
        jump(touch);
        return true;
    }
    void draw(cairo_t* cr, const Rect&) override {
        if (titles.empty()) return;
        const Size s = bounds().size;
        const double rowH = rowHeight();
        // The titles stand as one block in the middle of the strip: 20 titles in 400 points take
        // 14 each, so the block starts at (400 - 280) / 2 = 60. jump() has to use the same sums,
        // or the finger would choose another title than the one drawn under it.
        const double top = (s.height - rowH * static_cast<double>(titles.size())) / 2;
        TextStyle style;
        style.font = Font::boldSystem(11);
        style.color = color;
        style.alignment = TextAlignment::Center;
        style.numberOfLines = 1;
        for (std::size_t i = 0; i < titles.size(); ++i) {
            drawText(cr, titles[i], style, Rect(0, top + rowH * static_cast<double>(i), s.width, rowH),
                     TextVerticalAlignment::Center);
        }
    }

  private:
    // Titles take 14 points each until they no longer fit, then share the height: 40 titles in 400
    // points get 10 each. The empty case is answered first, as it would divide by zero.
    double rowHeight() const {
        if (titles.empty()) return kIndexTitleHeight;
        return std::min(kIndexTitleHeight, bounds().size.height / static_cast<double>(titles.size()));
    }
    void jump(const Touch& touch) {
        if (titles.empty()) return;
        const double rowH = rowHeight();
        const double top = (bounds().size.height - rowH * static_cast<double>(titles.size())) / 2;
        const double y = touch.locationInView(this).y;
        // With the block starting at 60 and rows of 14, a touch at y 100 gives floor(40 / 14) = 2.
        // A touch at y 10 gives -4, which the clamp turns into the first title; a touch below the
        // block gives the last one. The index is signed so that it can go below zero before the
        // clamp.
        long index = static_cast<long>(std::floor((y - top) / rowH));
        index = std::clamp(index, 0L, static_cast<long>(titles.size()) - 1);
        if (auto* table = dynamic_cast<TableView*>(superview())) table->scrollToSectionIndex(index);
    }
};

}  // namespace

// --- Construction --------------------------------------------------------------------------------

TableView::TableView(TableViewStyle style) : style_(style) {
    setup();
}

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {
    setup();
}

// A cell can outlive the table when somebody else holds it, and its pointer back to the table is a
// raw one, so it is cleared here. Pooled cells lost theirs in enqueueCell.
TableView::~TableView() {
    for (auto& [ip, cell] : visibleCells_) cell->tableView_ = nullptr;
    for (auto& [ip, held] : heldRows_) held.cell->tableView_ = nullptr;
    for (auto& cell : disappearing_) cell->tableView_ = nullptr;
}

// Both constructors set style_ before calling this, because the default heights and the background
// depend on it: 22 points for a plain header or footer, 10 for a grouped one.
void TableView::setup() {
    const bool plain = style_ == TableViewStyle::Plain;
    sectionHeaderHeight_ = plain ? 22 : 10;
    sectionFooterHeight_ = plain ? 22 : 10;
    setBackgroundColor(plain ? Color::white() : Color::groupTableViewBackground());
    // A list drags and bounces even when its rows do not fill it (short lists
    // are pulled to refresh).
    setAlwaysBounceVertical(true);
    // The handler reaches the table through the recognizer's view instead of capturing it. The
    // table holds the recognizer in swipe_, so a captured shared pointer to the table would keep
    // both alive.
    swipe_ = std::make_shared<SwipeGestureRecognizer>([](GestureRecognizer& g) {
        auto* table = dynamic_cast<TableView*>(g.view());
        if (!table || g.state() != kGestureRecognized) return;
        if (auto ip = table->indexPathForRowAtPoint(g.locationInView(table)))
            table->showDeleteConfirmation(*ip);
    });
    swipe_->setDirection(SwipeDirection::Left);
    addGestureRecognizer(swipe_);
}

void TableView::setDataSource(TableViewDataSource* dataSource) {
    // Setting the same data source again changes nothing, so it is no way to refresh the list;
    // reloadData is. A different one also clears the selection, because unload drops what is kept
    // by index path.
    if (dataSource_ == dataSource) return;
    dataSource_ = dataSource;
    unload();
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    if (tableDelegate_ == delegate) return;
    tableDelegate_ = delegate;
    // The scroll view keeps a delegate pointer of its own, so both are set together; otherwise the
    // old delegate would go on getting the scrolling calls.
    ScrollView::setDelegate(delegate);
    unload();
}

// A new data source or delegate is read in the next layout pass, not now:
// the old one may already be going away.
void TableView::unload() {
    if (!loaded_) return;
    // The cells go back to the pool before the map is cleared, so the next load can use them again
    // for the new rows.
    for (auto& [ip, cell] : visibleCells_) enqueueCell(cell);
    visibleCells_.clear();
    dropDecorations();
    selected_.clear();
    touchedRow_.reset();
    deleteConfirmation_.reset();
    // sections_ keeps its old contents after this. Code that reads it has to go through
    // ensureLoaded, which rebuilds it while loaded_ is false.
    loaded_ = false;
    setNeedsLayout();
}

// --- Sizes and decoration ------------------------------------------------------------------------

void TableView::setRowHeight(double height) {
    // A negative height is ignored. Zero is accepted and gives rows that take no room.
    if (rowHeight_ == height || height < 0) return;
    rowHeight_ = height;
    // Reloading the geometry asks the data source and delegate for everything again, not only for
    // this height. Before the first load there is nothing to redo, since that load reads the
    // field.
    if (loaded_) loadGeometry();
}

void TableView::setSectionHeaderHeight(double height) {
    if (sectionHeaderHeight_ == height || height < 0) return;
    sectionHeaderHeight_ = height;
    if (loaded_) loadGeometry();
}

void TableView::setSectionFooterHeight(double height) {
    if (sectionFooterHeight_ == height || height < 0) return;
    sectionFooterHeight_ = height;
    if (loaded_) loadGeometry();
}

// Passing the same view again is useful: it is not removed, but its height is read anew and the
// rows move. A header that grew from 44 to 100 points has to be set again (or the table reloaded)
// for the rows to start at 100.
void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    if (tableHeaderView_ && tableHeaderView_ != view && tableHeaderView_->superview() == this) {
        tableHeaderView_->removeFromSuperview();
    }
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) {
        if (tableHeaderView_->superview() != this) addSubview(tableHeaderView_);
        const Rect f = tableHeaderView_->frame();
        tableHeaderView_->setFrame(Rect(0, 0, bounds().size.width, f.size.height));
    }
    if (loaded_) loadGeometry();
}

// Only the view's height counts here. Its position depends on where the sections end, so
// layoutContent places it at footerTop_.
void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (tableFooterView_ && tableFooterView_ != view && tableFooterView_->superview() == this) {
        tableFooterView_->removeFromSuperview();
    }
    tableFooterView_ = std::move(view);
    if (tableFooterView_ && tableFooterView_->superview() != this) addSubview(tableFooterView_);
    if (loaded_) loadGeometry();
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_ == view) return;
    if (backgroundView_ && backgroundView_->superview() == this) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        // The background takes index 0, the very back. insertCellView relies on this when it puts
        // cells at index 1.
        insertSubview(backgroundView_, 0);
        backgroundView_->setFrame(bounds());
    }
}

void TableView::setSeparatorStyle(TableViewSeparatorStyle style) {
    if (separatorStyle_ == style) return;
    separatorStyle_ = style;
    updateSeparators();
}

void TableView::setSeparatorColor(const Color& color) {
    if (separatorColor_ == color) return;
    separatorColor_ = color;
    updateSeparators();
}

void TableView::setSeparatorInset(const EdgeInsets& insets) {
    if (separatorInset_ == insets) return;
    separatorInset_ = insets;
    updateSeparators();
}

// Only cells on screen are told. Cells shown later get the current separator settings from
// configureCell.
void TableView::updateSeparators() {
    for (auto& [ip, cell] : visibleCells_) {
        cell->setSeparator(separatorStyle_ == TableViewSeparatorStyle::SingleLine, separatorColor_,
                           separatorInset_);
    }
}

void TableView::setSectionIndexColor(const Color& color) {
    sectionIndexColor_ = color;
    updateIndexStrip();
}

void TableView::setSectionIndexBackgroundColor(const Color& color) {
    sectionIndexBackgroundColor_ = color;
    updateIndexStrip();
}

// The strip exists only while there are titles. It is given its titles and colors here but no
// frame; the layout pass asked for at the end places it.
void TableView::updateIndexStrip() {
    if (indexTitles_.empty()) {
        if (indexStrip_) indexStrip_->removeFromSuperview();
        indexStrip_ = nullptr;
        return;
    }
    if (!indexStrip_) {
        indexStrip_ = std::make_shared<TableIndexStrip>();
        addSubview(indexStrip_);
    }
    // The cast is unchecked because the strip is created just above, as this very type.
    auto* strip = static_cast<TableIndexStrip*>(indexStrip_.get());
    strip->titles = indexTitles_;
    strip->color = sectionIndexColor_;
    strip->setBackgroundColor(sectionIndexBackgroundColor_);
    strip->setNeedsDisplay();
    setNeedsLayout();
}

// --- Reuse ---------------------------------------------------------------------------------------

void TableView::registerCell(const std::string& identifier, CellBuilder builder) {
    reusePool_.registerBuilder(identifier, std::move(builder));
}

// A row reloaded with a finger on it gets its own former cell back, so the control under the
// finger stays the same object. Other rows, and a row now asking for a different identifier, are
// served from the pool. dequeuingFor_ is set only while tileCells asks the data source for a cell.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
    if (dequeuingFor_) {
        auto held = heldRows_.find(*dequeuingFor_);
        if (held != heldRows_.end() && held->second.cell &&
            held->second.cell->reuseIdentifier() == identifier) {
            // The move leaves a null cell in the held row, but the entry itself stays. tileCells
            // still needs its list of touched views, and reads the null as a sign that the cell is
            // in use and must not go to the pool.
            std::shared_ptr<TableViewCell> cell = std::move(held->second.cell);
            cell->prepareForReuse();
            return cell;
        }
    }
    return reusePool_.dequeue(identifier);
}

// The cell is cut off from the table before it is pooled, so it can no longer report taps to it.
// The highlight goes too, or it could show up on the next row that gets this cell.
void TableView::enqueueCell(const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    cell->tableView_ = nullptr;
    cell->setHighlighted(false, false);
    reusePool_.enqueue(cell);
}

// --- Data and geometry ---------------------------------------------------------------------------

void TableView::ensureLoaded() {
    if (!loaded_) loadGeometry();
}

// An answer of 0 or more from the delegate wins, so 0 removes the header even when there is a
// title. A negative answer asks for the default: in a plain table 22 with a title and 0 without;
// in a grouped one 10 without a title and max(10, 38) = 38 with one.
double TableView::resolvedHeaderHeight(long section, const std::string& title) {
    double h =
        tableDelegate_ ? tableDelegate_->heightForHeader(*this, section) : kTableViewAutomaticDimension;
    if (h >= 0) return h;
    if (style_ == TableViewStyle::Plain) return title.empty() ? 0 : sectionHeaderHeight_;
    return title.empty() ? sectionHeaderHeight_ : std::max(sectionHeaderHeight_, kGroupedTitledHeaderHeight);
}

// Same choice as for headers. A grouped footer with a title takes at least 38 points, but a larger
// value from setSectionFooterHeight stands: 50 stays 50.
double TableView::resolvedFooterHeight(long section, const std::string& title) {
    double h =
        tableDelegate_ ? tableDelegate_->heightForFooter(*this, section) : kTableViewAutomaticDimension;
    if (h >= 0) return h;
    if (style_ == TableViewStyle::Plain) return title.empty() ? 0 : sectionFooterHeight_;
    return title.empty() ? sectionFooterHeight_ : std::max(sectionFooterHeight_, kGroupedTitledHeaderHeight);
}

// Walks down the content once, adding up heights. With no table header, a section header of 22 and
// two rows of 44, the row tops are 22, 66 and 110; without a footer the next section starts at
// 110.
void TableView::loadGeometry() {
    // Set before the data source and delegate are asked. If one of them calls back into a getter
    // such as numberOfRows, ensureLoaded then returns instead of starting the load again without
    // end. Such a call sees only the sections finished so far.
    loaded_ = true;
    sections_.clear();
    double y = tableHeaderView_ ? tableHeaderView_->frame().size.height : 0;
    const long count = dataSource_ ? std::max(0L, dataSource_->numberOfSections(*this)) : 0;
    sections_.reserve(static_cast<std::size_t>(count));
    for (long s = 0; s < count; ++s) {
        SectionGeometry g;
        g.top = y;
        g.headerTitle = dataSource_->titleForHeader(*this, s);
        g.footerTitle = dataSource_->titleForFooter(*this, s);
        g.headerHeight = resolvedHeaderHeight(s, g.headerTitle);
        const long rows = std::max(0L, dataSource_->numberOfRows(*this, s));
        // One entry more than there are rows: the last one is where the rows end. That gives row r
        // its height as rowTops[r + 1] - rowTops[r], also for the last row, and gives an empty
        // section a valid end.
        g.rowTops.reserve(static_cast<std::size_t>(rows) + 1);
        double ry = y + g.headerHeight;
        for (long r = 0; r < rows; ++r) {
            g.rowTops.push_back(ry);
            double h =
                tableDelegate_ ? tableDelegate_->heightForRow(*this, {s, r}) : kTableViewAutomaticDimension;
            // Zero from the delegate is a real height and hides the row; only a negative answer
            // falls back to rowHeight_.
            ry += h >= 0 ? h : rowHeight_;
        }
        g.rowTops.push_back(ry);
        g.footerHeight = resolvedFooterHeight(s, g.footerTitle);
        y = g.bottom();
        sections_.push_back(std::move(g));
    }
    footerTop_ = y;
    const double total = y + (tableFooterView_ ? tableFooterView_->frame().size.height : 0);
    std::vector<std::string> titles =
        dataSource_ ? dataSource_->sectionIndexTitles(*this) : std::vector<std::string>{};
    // The titles are compared first, so a reload that leaves them alone does not set up and redraw
    // the strip again.
    if (titles != indexTitles_) {
        indexTitles_ = std::move(titles);
        updateIndexStrip();
    }
    setContentSize({bounds().size.width, total});
    setNeedsLayout();
}

// Counts, heights and content size are new when this returns; the cells follow in the next layout
// pass. The selection is dropped.
void TableView::reloadData() {
    // A finger down in a row (on the row or a control in it) keeps that
    // row's cell where it stands until the row is laid out again: the lift
    // then meets the control it came down on, as on a phone.
    std::map<IndexPath, HeldRow> held;
    // Copied now because unload resets touchedRow_. It is put back below only if that row's cell
    // is among the held ones.
    const std::optional<IndexPath> touched = touchedRow_;
    if (auto* shown = dynamic_cast<Window*>(window()); shown && loaded_) {
        for (auto it = visibleCells_.begin(); it != visibleCells_.end();) {
            std::vector<std::shared_ptr<View>> fingered = shown->viewsWithFingerDownIn(*it->second);
            if (fingered.empty()) {
                ++it;
                continue;
            }
            HeldRow row{it->second, {}};
            for (auto& view : fingered) {
                // The place is stored in the cell's own coordinates, so it can be compared later
                // with a control in another cell, wherever the row has moved.
                const Rect at = view->convertRectTo(view->bounds(), it->second.get());
                row.touched.emplace_back(std::move(view), at);
            }
            held[it->first] = std::move(row);
            // Taken out of the visible cells before unload runs, which would otherwise put this
            // cell in the pool and pull it from under the finger.
            it = visibleCells_.erase(it);
        }
    }
    unload();
    // Entries are added to heldRows_, not swapped in as a whole. A second reload before the layout
    // pass finds no visible cells, and the rows held by the first one have to stay.
    for (auto& [ip, row] : held) heldRows_[ip] = std::move(row);
    if (touched && heldRows_.contains(*touched)) touchedRow_ = touched;
    loadGeometry();
}

long TableView::numberOfSections() {
    ensureLoaded();
    return static_cast<long>(sections_.size());
}

long TableView::numberOfRows(long section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<long>(sections_.size())) return 0;
    return sections_[static_cast<std::size_t>(section)].rows();
}

// Checks against the geometry as it stands and does not load it, so a caller makes sure of that
// first.
bool TableView::validIndexPath(const IndexPath& ip) const {
    return ip.section >= 0 && ip.section < static_cast<long>(sections_.size()) && ip.row >= 0 &&
           ip.row < sections_[static_cast<std::size_t>(ip.section)].rows();
}

Rect TableView::rectForSection(long section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<long>(sections_.size())) return Rect();
    const SectionGeometry& g = sections_[static_cast<std::size_t>(section)];
    return Rect(0, g.top, bounds().size.width, g.bottom() - g.top);
}

// With row tops 22, 66 and 110, row 1 runs from 66 to 110. A row that does not exist gives an
// empty rect rather than an error.
Rect TableView::rectForRow(const IndexPath& ip) {
    ensureLoaded();
    if (!validIndexPath(ip)) return Rect();
    const SectionGeometry& g = sections_[static_cast<std::size_t>(ip.section)];
    const auto r = static_cast<std::size_t>(ip.row);
    return Rect(0, g.rowTops[r], bounds().size.width, g.rowTops[r + 1] - g.rowTops[r]);
}

// This is the header's resting place in the content. In a plain table the header on screen may
// float elsewhere; floatingHeaderRect works that out.
Rect TableView::rectForHeader(long section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<long>(sections_.size())) return Rect();
    const SectionGeometry& g = sections_[static_cast<std::size_t>(section)];
    return Rect(0, g.top, bounds().size.width, g.headerHeight);
}

Rect TableView::rectForFooter(long section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<long>(sections_.size())) return Rect();
    const SectionGeometry& g = sections_[static_cast<std::size_t>(section)];
    return Rect(0, g.rowsEnd(), bounds().size.width, g.footerHeight);
}

// Only the vertical position counts, so a point beside the rows still finds one. Headers, footers
// and the space outside the sections give nullopt.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) {
    ensureLoaded();
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const SectionGeometry& g = sections_[s];
        if (g.rows() == 0 || p.y < g.rowTops.front() || p.y >= g.rowsEnd()) continue;
        // Finds the first row top beyond the point; the row before it is the one hit. With tops
        // 22, 66 and 110, y 66 finds index 2 and so row 1. With a row of no height (22, 66, 66,
        // 110) the same point finds index 3 and so row 2, passing over the hidden one.
        auto it = std::upper_bound(g.rowTops.begin(), g.rowTops.end(), p.y);
        return IndexPath{static_cast<long>(s), static_cast<long>(it - g.rowTops.begin()) - 1};
    }
    return std::nullopt;
}

// The result comes out in order of section and row, and the binary search in tileCells depends on
// that. Rows that only touch the edge of the rect are left out.
std::vector<IndexPath> TableView::indexPathsForRowsInRect(const Rect& rect) {
    ensureLoaded();
    std::vector<IndexPath> out;
    const double top = rect.minY(), bottom = rect.maxY();
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const SectionGeometry& g = sections_[s];
        if (g.rows() == 0 || g.rowsEnd() <= top || g.rowTops.front() >= bottom) continue;
        auto it = std::upper_bound(g.rowTops.begin(), g.rowTops.end(), top);
        // When the rect starts above the first row the search gives -1, and the max makes that row
        // 0. For tops 22, 66, 110 and a rect from 50 to 100 the walk starts at row 0, which ends
        // at 66, and also takes row 1.
        long r = std::max(0L, static_cast<long>(it - g.rowTops.begin()) - 1);
        for (; r < g.rows() && g.rowTops[static_cast<std::size_t>(r)] < bottom; ++r) {
            const auto i = static_cast<std::size_t>(r);
            // Rows of no height are never on screen.
            if (g.rowTops[i + 1] > g.rowTops[i] && g.rowTops[i + 1] > top)
                out.push_back({static_cast<long>(s), r});
        }
    }
    return out;
}

// A cell that is fading out or pooled has no entry, so it gives nullopt. The cell callbacks below
// use this to ignore taps from such cells.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
    for (const auto& [ip, c] : visibleCells_) {
        if (c.get() == &cell) return ip;
    }
    return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRow(const IndexPath& ip) {
    // A pending layout is done first, so right after a reload or scroll the answer fits the new
    // state. A row off screen still gives null.
    layoutIfNeeded();
    auto it = visibleCells_.find(ip);
    return it == visibleCells_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    layoutIfNeeded();
    std::vector<std::shared_ptr<TableViewCell>> out;
    out.reserve(visibleCells_.size());
    for (const auto& [ip, cell] : visibleCells_) out.push_back(cell);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    layoutIfNeeded();
    std::vector<IndexPath> out;
    out.reserve(visibleCells_.size());
    for (const auto& [ip, cell] : visibleCells_) out.push_back(ip);
    return out;
}

// Null can mean that the section's header is off screen, or that it is on screen but has neither a
// view from the delegate nor a title.
std::shared_ptr<View> TableView::headerViewForSection(long section) {
    layoutIfNeeded();
    auto it = headers_.find(section);
    return it == headers_.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerViewForSection(long section) {
    layoutIfNeeded();
    auto it = footers_.find(section);
    return it == footers_.end() ? nullptr : it->second;
}

void TableView::scrollToRow(const IndexPath& ip, TableViewScrollPosition position, bool animated) {
    ensureLoaded();
    if (!validIndexPath(ip)) {
        logError("TableView: scrollToRow to a row that does not exist");
        return;
    }
    const Rect row = rectForRow(ip);
    const Rect b = bounds();
    const EdgeInsets& in = contentInset();
    // A floating header covers the top of its section in a plain table.
    const double covered =
        style_ == TableViewStyle::Plain ? sections_[static_cast<std::size_t>(ip.section)].headerHeight : 0;
    double y = b.origin.y;
    switch (position) {
        case TableViewScrollPosition::Top:
            // Puts the row right under the bar inset and the floating header: a row at 500 with an
            // inset of 64 and a header of 22 gives offset 500 - 64 - 22 = 414.
            y = row.minY() - in.top - covered;
            break;
        case TableViewScrollPosition::Middle:
            // Centers the row in the part the insets leave free. In a view 480 high with a top
            // inset of 64, a row with its middle at 522 gives 522 - 64 - 208 = 250.
            y = row.midY() - in.top - (b.size.height - in.top - in.bottom) / 2;
            break;
        case TableViewScrollPosition::Bottom:
            y = row.maxY() - b.size.height + in.bottom;
            break;
        case TableViewScrollPosition::None:
            // Without a wished position the table moves only as far as needed, and not at all for
            // a row in full view. The upper edge is tested first, so it decides for a row cut off
            // at both ends.
            if (row.minY() < b.origin.y + in.top + covered) {
                y = row.minY() - in.top - covered;
            } else if (row.maxY() > b.maxY() - in.bottom) {
                y = row.maxY() - b.size.height + in.bottom;
            }
            break;
    }
    // The ends of the content limit the move, so the last rows may not reach the position asked
    // for.
    Point target = clampedContentOffset({b.origin.x, y});
    if (!animated && target == contentOffset()) return;
    setContentOffset(target, animated);
}

// --- Layout --------------------------------------------------------------------------------------

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    ensureLoaded();
    // The width can change without a reload, for example when the screen turns. Only the content
    // width follows; row heights are not asked for again.
    if (contentSize().width != bounds().size.width)
        setContentSize({bounds().size.width, contentSize().height});
    layoutContent();
}

void TableView::contentOffsetDidChange() {
    // Scrolling only asks for a layout, and the layout pass does the tiling.
    setNeedsLayout();
}

void TableView::layoutContent() {
    const Rect b = bounds();
    // The origin of the bounds is the scroll offset, so giving the background the bounds on every
    // pass keeps it still while the rows move.
    if (backgroundView_) backgroundView_->setFrame(b);
    if (tableHeaderView_) {
        tableHeaderView_->setFrame(Rect(0, 0, b.size.width, tableHeaderView_->frame().size.height));
    }
    if (tableFooterView_) {
        tableFooterView_->setFrame(Rect(0, footerTop_, b.size.width, tableFooterView_->frame().size.height));
    }
    // Cells go first and decorations second, because each decoration is brought to the front as it
    // is placed. The index strip is raised after both, or a header would cover it.
    tileCells();
    tileDecorations();
    if (indexStrip_) {
        const EdgeInsets& in = contentInset();
        indexStrip_->setFrame(Rect(b.maxX() - kIndexStripWidth, b.minY() + in.top, kIndexStripWidth,
                                   std::max(0.0, b.size.height - in.top - in.bottom)));
        bringSubviewToFront(indexStrip_.get());
    }
}

void TableView::insertCellView(const std::shared_ptr<TableViewCell>& cell) {
    // Cells stay under everything else the table holds: decorations, the
    // table header and footer, and views screens add (pull-to-refresh views).
    const bool background = backgroundView_ && backgroundView_->superview() == this;
    // With a background view in place, index 0 would put the cell behind it.
    insertSubview(cell, background ? 1 : 0);
}

// A reused cell still carries the state of its last row, so selection, highlight, editing, delete
// button and separator are all set again, without animation. Setting tableView_ connects the
// cell's own controls to this table.
void TableView::configureCell(TableViewCell& cell, const IndexPath& ip) {
    cell.tableView_ = this;
    cell.setFrame(rectForRow(ip));
    cell.setSelected(selected_.count(ip) > 0, false);
    cell.setHighlighted(touchedRow_ == ip, false);
    if (cell.isEditing() != editing_) cell.setEditing(editing_, false);
    if (editing_) cell.setEditingStyle(editingStyleFor(ip));
    cell.setShowingDeleteConfirmation(deleteConfirmation_ == ip);
    cell.setSeparator(separatorStyle_ == TableViewSeparatorStyle::SingleLine, separatorColor_,
                      separatorInset_);
}

void TableView::tileCells() {
    // The data source and delegate are called from inside this method and may force a layout.
    // Without the flag, that would run the method again and change visibleCells_ in the middle of
    // the loops.
    if (tiling_) return;
    tiling_ = true;
    const Rect b = bounds();
    std::vector<IndexPath> wanted = indexPathsForRowsInRect(b);
    // Rows that left give their cells back first, so the new rows reuse them.
    for (auto it = visibleCells_.begin(); it != visibleCells_.end();) {
        if (!std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            // A pressed row that scrolls off screen stops being pressed, so the lift selects
            // nothing.
            if (touchedRow_ == it->first) touchedRow_.reset();
            enqueueCell(it->second);
            it = visibleCells_.erase(it);
        } else {
            ++it;
        }
    }
    for (const IndexPath& ip : wanted) {
        auto it = visibleCells_.find(ip);
        if (it != visibleCells_.end()) {
            // A cell that stays keeps its contents and is only moved; the data source is not asked
            // again.
            it->second->setFrame(rectForRow(ip));
            continue;
        }
        // Lets dequeueReusableCell know which row is being filled, and only for the length of this
        // call.
        dequeuingFor_ = ip;
        std::shared_ptr<TableViewCell> cell = dataSource_ ? dataSource_->cellForRow(*this, ip) : nullptr;
        dequeuingFor_.reset();
        if (!cell) {
            logError("TableView: the data source gave no cell; showing an empty row");
            cell = std::make_shared<TableViewCell>();
        }
        if (!validIndexPath(ip)) break;  // the data source reloaded the table under us
        configureCell(*cell, ip);
        if (std::string item = dataSource_ ? dataSource_->itemForRow(*this, ip) : std::string();
            !item.empty())
            cell->setItem(std::move(item));
        // Entered in the map before the delegate is told, so that indexPathForCell already finds
        // the cell from inside willDisplayCell.
        visibleCells_[ip] = cell;
        insertCellView(cell);
        if (tableDelegate_) tableDelegate_->willDisplayCell(*this, *cell, ip);
    }
    // A held row that is gone or off screen lets its cell go, as does one
    // given another cell; a row shown again gets its fingers.
    std::map<IndexPath, HeldRow> released;
    // The held rows are moved to a local map first, so the calls made while letting them go work
    // with an empty heldRows_.
    released.swap(heldRows_);
    for (auto& [ip, held] : released) {
        auto shownRow = visibleCells_.find(ip);
        if (shownRow == visibleCells_.end()) {
            if (touchedRow_ == ip) touchedRow_.reset();
        } else {
            handOverFingers(held, *shownRow->second);
        }
        if (!held.cell) continue;  // taken back by its row
        // The data source may return the held cell from a reference of its own, without dequeuing
        // it. Pooling a cell that is on screen could hand it to a second row.
        const bool shown = std::any_of(visibleCells_.begin(), visibleCells_.end(),
                                       [&](const auto& row) { return row.second == held.cell; });
        if (!shown) enqueueCell(held.cell);
    }
    tiling_ = false;
}

// A fill that replaced the control under a finger with a new one of the same
// kind in the same place hands the finger to the new one, so its lift acts
// there; the new one runs no touch-down action, as the finger came down once.
void TableView::handOverFingers(const HeldRow& held, TableViewCell& cell) {
    auto* shown = dynamic_cast<Window*>(window());
    if (!shown) return;
    // The new cell's subviews need their final frames before their places can be compared.
    cell.layoutIfNeeded();
    for (const auto& [view, at] : held.touched) {
        if (!dynamic_cast<Control*>(view.get())) continue;
        // The control survived the refill and stands where it was, so the finger is already on the
        // right one.
        if (view->isDescendantOf(&cell) && view->convertRectTo(view->bounds(), &cell) == at) continue;
        const std::string& kind = view->className();
        std::shared_ptr<Control> standIn;
        // Searches the cell's whole view tree with a stack instead of recursion. A match has the
        // same class name and exactly the same rect in the cell, and has to be a control. If there
        // is none, the finger stays with the old view.
        std::vector<std::shared_ptr<View>> pending{cell.shared_from_this()};
        while (!pending.empty() && !standIn) {
            std::shared_ptr<View> v = pending.back();
            pending.pop_back();
            if (v != view && v->className() == kind && v->convertRectTo(v->bounds(), &cell) == at) {
                standIn = std::dynamic_pointer_cast<Control>(v);
                if (standIn) break;
            }
            for (const auto& sub : v->subviews()) pending.push_back(sub);
        }
        if (standIn) shown->handOverFingers(*view, standIn);
    }
}

// Works out where a plain header stops while its section scrolls by. Take a section from 0 with a
// header of 22 and rows ending at 462: at offset 200 the header sits at 200. At offset 450 it is
// held at 462 - 22 = 440, so the end of its rows pushes it out. Grouped headers stay at the top of
// their section.
Rect TableView::floatingHeaderRect(long section) const {
    const SectionGeometry& g = sections_[static_cast<std::size_t>(section)];
    const Rect b = bounds();
    double y = g.top;
    if (style_ == TableViewStyle::Plain) {
        y = std::max(g.top, b.origin.y + contentInset().top);
        y = std::max(g.top, std::min(y, g.rowsEnd() - g.headerHeight));
    }
    return Rect(0, y, b.size.width, g.headerHeight);
}

// The mirror of the header: with rows ending at 1000 and a visible bottom of 600, a plain footer
// of 22 sits at 578. It never rises over its own header: if that ends at 122 and the visible
// bottom is 110, the footer stays at 122, not 88.
Rect TableView::floatingFooterRect(long section) const {
    const SectionGeometry& g = sections_[static_cast<std::size_t>(section)];
    const Rect b = bounds();
    double y = g.rowsEnd();
    if (style_ == TableViewStyle::Plain) {
        y = std::min(g.rowsEnd(), b.maxY() - contentInset().bottom - g.footerHeight);
        y = std::max(y, g.top + g.headerHeight);
    }
    return Rect(0, y, b.size.width, g.footerHeight);
}

// A view from the delegate comes first, then a title view. Null means the section shows nothing
// there, though its height still takes up room.
std::shared_ptr<View> TableView::makeDecoration(long section, bool header) {
    std::shared_ptr<View> view;
    if (tableDelegate_) {
        view = header ? tableDelegate_->viewForHeader(*this, section)
                      : tableDelegate_->viewForFooter(*this, section);
    }
    if (view) return view;
    const SectionGeometry& g = sections_[static_cast<std::size_t>(section)];
    const std::string& title = header ? g.headerTitle : g.footerTitle;
    if (title.empty()) return nullptr;
    return std::make_shared<TableSectionTitleView>(title, style_ == TableViewStyle::Plain, header);
}

void TableView::tileDecorations() {
    const Rect b = bounds();
    const double top = b.minY(), bottom = b.maxY();
    auto tile = [&](std::map<long, std::shared_ptr<View>>& views, bool header) {
        std::set<long> shown;
        for (std::size_t i = 0; i < sections_.size(); ++i) {
            const long s = static_cast<long>(i);
            const Rect r = header ? floatingHeaderRect(s) : floatingFooterRect(s);
            if (!intersectsVertically(r, top, bottom)) continue;
            shown.insert(s);
            auto it = views.find(s);
            // A null result is stored as well, so a section without a view is not asked about
            // again on each layout pass while it stays in sight.
            if (it == views.end()) it = views.emplace(s, makeDecoration(s, header)).first;
            if (!it->second) continue;
            it->second->setFrame(r);
            addSubview(it->second);  // above the cells (and moved to the front)
        }
        for (auto it = views.begin(); it != views.end();) {
            if (shown.count(it->first)) {
                ++it;
                continue;
            }
            // Removed only while it is still in this table, as the delegate may have put its view
            // somewhere else by now. The entry goes either way, so the view is asked for again
            // when the section comes back.
            if (it->second && it->second->superview() == this) it->second->removeFromSuperview();
            it = views.erase(it);
        }
    };
    tile(headers_, true);
    tile(footers_, false);
}

void TableView::dropDecorations() {
    for (auto* views : {&headers_, &footers_}) {
        for (auto& [s, view] : *views) {
            if (view && view->superview() == this) view->removeFromSuperview();
        }
        views->clear();
    }
}

// --- Selection -----------------------------------------------------------------------------------

void TableView::setAllowsSelection(bool on) {
    allowsSelection_ = on;
    if (!on) {
        // Works on a copy because deselectRow erases from selected_, which would break a loop over
        // the set itself.
        for (IndexPath ip : std::vector<IndexPath>(selected_.begin(), selected_.end()))
            deselectRow(ip, false);
    }
}

// Turning this off leaves the rows selected so far alone; the next selection then clears the
// others.
void TableView::setAllowsMultipleSelection(bool on) {
    allowsMultipleSelection_ = on;
}

// With several rows selected this is the first in table order, not the one chosen last.
std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    if (selected_.empty()) return std::nullopt;
    return *selected_.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const {
    return {selected_.begin(), selected_.end()};
}

// Selection by code: neither the delegate nor the notification center hears of it, unlike in
// userSelect. A row off screen is only recorded, and configureCell shows it as selected when it
// gets a cell.
void TableView::selectRow(const IndexPath& ip, bool animated, TableViewScrollPosition position) {
    ensureLoaded();
    if (!validIndexPath(ip)) return;
    if (!allowsMultipleSelection_) {
        for (IndexPath other : std::vector<IndexPath>(selected_.begin(), selected_.end())) {
            if (other != ip) deselectRow(other, animated);
        }
    }
    selected_.insert(ip);
    auto it = visibleCells_.find(ip);
    if (it != visibleCells_.end()) it->second->setSelected(true, animated);
    if (position != TableViewScrollPosition::None) scrollToRow(ip, position, animated);
}

void TableView::deselectRow(const IndexPath& ip, bool animated) {
    selected_.erase(ip);
    auto it = visibleCells_.find(ip);
    if (it != visibleCells_.end()) it->second->setSelected(false, animated);
}

void TableView::userSelect(const IndexPath& ip) {
    // The delegate can refuse with nullopt or name another row. The answer is checked again,
    // because it may point to a row that does not exist.
    std::optional<IndexPath> target = tableDelegate_ ? tableDelegate_->willSelectRow(*this, ip) : ip;
    if (!target || !validIndexPath(*target)) return;
    // The delegate may close the screen and let the table go.
    const std::shared_ptr<View> keep = weak_from_this().lock();
    // With multiple selection a tap on a selected row takes it out again. With single selection
    // such a tap goes on below and tells the delegate once more.
    if (allowsMultipleSelection_ && selected_.count(*target)) {
        deselectRow(*target, false);
        if (tableDelegate_) tableDelegate_->didDeselectRow(*this, *target);
        NotificationCenter::defaultCenter().post(kTableViewSelectionDidChangeNotification, this);
        return;
    }
    if (!allowsMultipleSelection_) {
        for (IndexPath other : std::vector<IndexPath>(selected_.begin(), selected_.end())) {
            if (other == *target) continue;
            deselectRow(other, false);
            if (tableDelegate_) tableDelegate_->didDeselectRow(*this, other);
        }
    }
    // The selection is in place before the delegate and the notification are told, so both can
    // read the new state from the table.
    selectRow(*target, false, TableViewScrollPosition::None);
    if (tableDelegate_) tableDelegate_->didSelectRow(*this, *target);
    NotificationCenter::defaultCenter().post(kTableViewSelectionDidChangeNotification, this);
}

// --- Touches -------------------------------------------------------------------------------------

// Like every scroll view, a table first lets the screen behind it see its
// touches (a tap beside a list may close the keyboard), then handles them.
void TableView::touchesBegan(const std::vector<Touch>& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesBegan(touches, event);
    touchedRow_.reset();
    // A touch with several fingers presses no row.
    if (touches.size() != 1) return;
    // A touch that puts the delete button away or stops the scrolling does nothing else.
    if (deleteConfirmation_) {
        hideDeleteConfirmation();
        return;
    }
    if (touchStoppedScrolling()) return;
    if (!allowsSelection_ || (editing_ && !allowsSelectionDuringEditing_)) return;
    std::optional<IndexPath> ip = indexPathForRowAtPoint(touches.front().locationInView(this));
    if (!ip) return;
    // Only the press is noted here. The row is selected on the lift, so a drag can still take over
    // and cancel it.
    touchedRow_ = ip;
    if (auto cell = cellForRow(*ip)) cell->setHighlighted(true, false);
}

void TableView::touchesMoved(const std::vector<Touch>& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesMoved(touches, event);
}

void TableView::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesEnded(touches, event);
    if (!touchedRow_) return;
    const IndexPath ip = *touchedRow_;
    // Cleared before userSelect, because the delegate may reload the table or start other work
    // from there.
    touchedRow_.reset();
    if (auto cell = cellForRow(ip)) cell->setHighlighted(false, false);
    // The finger has to lift inside the row it came down on. The row's place is taken from the
    // current geometry, so this holds if the rows moved in the meantime.
    if (touches.empty() || !rectForRow(ip).contains(touches.front().locationInView(this))) return;
    userSelect(ip);
}

void TableView::touchesCancelled(const std::vector<Touch>&, const Event&) {
    if (!touchedRow_) return;
    const IndexPath ip = *touchedRow_;
    touchedRow_.reset();
    if (auto cell = cellForRow(ip)) cell->setHighlighted(false, false);
}

// A drag that starts on the visible index strip belongs to the strip, where sliding picks
// sections; the table must not scroll with it.
bool TableView::dragShouldBegin(Point location) const {
    return !(indexStrip_ && !indexStrip_->isHidden() && indexStrip_->frame().contains(location));
}

void TableView::dragWillBegin() {
    hideDeleteConfirmation();
}

// --- Editing -------------------------------------------------------------------------------------

TableViewCellEditingStyle TableView::editingStyleFor(const IndexPath& ip) {
    // The data source decides first whether a row can be edited at all. Only then is the delegate
    // asked how, and without a delegate the answer is Delete.
    if (!dataSource_ || !dataSource_->canEditRow(*this, ip)) return TableViewCellEditingStyle::None;
    return tableDelegate_ ? tableDelegate_->editingStyleForRow(*this, ip) : TableViewCellEditingStyle::Delete;
}

bool TableView::canSwipeToDelete(const IndexPath& ip) {
    return editingStyleFor(ip) == TableViewCellEditingStyle::Delete;
}

void TableView::setEditing(bool editing, bool animated) {
    if (editing_ == editing) return;
    editing_ = editing;
    hideDeleteConfirmation();
    // Only cells on screen change here. Rows that scroll in later get the mode and style from
    // configureCell.
    for (auto& [ip, cell] : visibleCells_) {
        cell->setEditing(editing, animated);
        if (editing) cell->setEditingStyle(editingStyleFor(ip));
    }
}

void TableView::showDeleteConfirmation(const IndexPath& ip) {
    // A pending layout could still move rows or replace cells, so it runs before the row is looked
    // up.
    layoutIfNeeded();
    if (!validIndexPath(ip) || !canSwipeToDelete(ip)) return;
    auto it = visibleCells_.find(ip);
    if (it == visibleCells_.end()) return;
    // One delete button shows at a time. This comes after the checks, so a row that cannot be
    // deleted leaves the open button alone, and before the assignment below, because hiding clears
    // deleteConfirmation_.
    hideDeleteConfirmation();
    it->second->setShowingDeleteConfirmation(true);
    deleteConfirmation_ = ip;
}

void TableView::hideDeleteConfirmation() {
    if (!deleteConfirmation_) return;
    auto it = visibleCells_.find(*deleteConfirmation_);
    // The row may have scrolled away with its cell already recycled; then only the record has to
    // be cleared.
    if (it != visibleCells_.end()) it->second->setShowingDeleteConfirmation(false);
    deleteConfirmation_.reset();
}

void TableView::cellAccessoryTapped(TableViewCell& cell) {
    std::optional<IndexPath> ip = indexPathForCell(cell);
    if (ip && tableDelegate_) tableDelegate_->accessoryButtonTapped(*this, *ip);
}

void TableView::cellEditingControlTapped(TableViewCell& cell) {
    std::optional<IndexPath> ip = indexPathForCell(cell);
    if (!ip) return;
    const TableViewCellEditingStyle style = editingStyleFor(*ip);
    // Insert is carried out at once. Delete first shows the button, and a second tap on the same
    // control puts it away again.
    if (style == TableViewCellEditingStyle::Insert) {
        if (dataSource_) dataSource_->commitEditingStyle(*this, style, *ip);
    } else if (style == TableViewCellEditingStyle::Delete) {
        if (deleteConfirmation_ == ip) {
            hideDeleteConfirmation();
        } else {
            showDeleteConfirmation(*ip);
        }
    }
}

void TableView::cellDeleteTapped(TableViewCell& cell) {
    std::optional<IndexPath> ip = indexPathForCell(cell);
    if (!ip) return;
    // The button goes before the data source acts, because the commit will usually delete the row
    // and move the index paths after it.
    hideDeleteConfirmation();
    if (dataSource_) dataSource_->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, *ip);
}

// --- Section index -------------------------------------------------------------------------------

void TableView::scrollToSectionIndex(long index) {
    if (index < 0 || index >= static_cast<long>(indexTitles_.size()) || !dataSource_) return;
    const long section =
        dataSource_->sectionForSectionIndexTitle(*this, indexTitles_[static_cast<std::size_t>(index)], index);
    ensureLoaded();
    if (section < 0 || section >= static_cast<long>(sections_.size())) return;
    // A section starting at 900 under a top inset of 64 scrolls to 836. The move is not animated,
    // so the list keeps up with a finger sliding over the strip.
    const double y = sections_[static_cast<std::size_t>(section)].top - contentInset().top;
    setContentOffset(clampedContentOffset({contentOffset().x, y}), false);
}

// --- Row changes ---------------------------------------------------------------------------------

bool TableView::countsMatch(const std::map<long, long>& deltas) {
    // Compares the data source, already changed, with the geometry from before the change. A
    // section of 5 rows with a delta of 2 must now report 7, a section without a delta must report
    // its old count, and the number of sections must be the same.
    if (!dataSource_) return false;
    if (dataSource_->numberOfSections(*this) != static_cast<long>(sections_.size())) return false;
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        auto d = deltas.find(static_cast<long>(s));
        const long expected = sections_[s].rows() + (d == deltas.end() ? 0 : d->second);
        if (dataSource_->numberOfRows(*this, static_cast<long>(s)) != expected) return false;
    }
    return true;
}

// Carries all state kept by index path over to the new numbering. newRowOfOld holds the new row
// for each old one, or -1 for a row that is gone: deleting row 1 of 4 gives 0, -1, 1, 2. Other
// sections are left as they are.
void TableView::remapRows(long section, const std::vector<long>& newRowOfOld) {
    auto move = [&](const IndexPath& ip) -> std::optional<IndexPath> {
        if (ip.section != section) return ip;
        if (ip.row < 0 || ip.row >= static_cast<long>(newRowOfOld.size())) return std::nullopt;
        const long row = newRowOfOld[static_cast<std::size_t>(ip.row)];
        if (row < 0) return std::nullopt;
        return IndexPath{section, row};
    };
    // The cells go into a fresh map, because moving them in place could overwrite one that has not
    // moved yet.
    std::map<IndexPath, std::shared_ptr<TableViewCell>> cells;
    for (auto& [ip, cell] : visibleCells_) {
        if (auto to = move(ip)) {
            cells[*to] = cell;
        } else {
            enqueueCell(cell);
        }
    }
    visibleCells_.swap(cells);
    std::set<IndexPath> selected;
    for (const IndexPath& ip : selected_) {
        if (auto to = move(ip)) selected.insert(*to);
    }
    selected_.swap(selected);
    if (touchedRow_) touchedRow_ = move(*touchedRow_);
    if (deleteConfirmation_) deleteConfirmation_ = move(*deleteConfirmation_);
}

// The index paths are positions after the insertion. Before the first load there is nothing to
// animate, since that load reads the new rows anyway. If the numbers do not add up, the whole
// table is reloaded.
void TableView::insertRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation) {
    if (!loaded_ || indexPaths.empty()) {
        setNeedsLayout();
        return;
    }
    std::map<long, std::set<long>> bySection;
    std::map<long, long> deltas;
    bool valid = true;
    for (const IndexPath& ip : indexPaths) {
        if (ip.section < 0 || ip.section >= static_cast<long>(sections_.size()) || ip.row < 0) valid = false;
        // A row listed twice counts once, so repeats do not upset the count.
        if (bySection[ip.section].insert(ip.row).second) ++deltas[ip.section];
    }
    for (const auto& [s, rows] : bySection) {
        // Stops before sections_ is indexed with a section that may not exist.
        if (!valid) break;
        const long newCount = sections_[static_cast<std::size_t>(s)].rows() + static_cast<long>(rows.size());
        // Adding 2 rows to 3 gives 5, so the highest new position allowed is 4.
        if (*rows.rbegin() >= newCount) valid = false;
    }
    if (!valid || !countsMatch(deltas)) {
        logError("TableView: inserted rows do not add up with the data source; reloading the table");
        reloadData();
        return;
    }
    std::set<IndexPath> appearing(indexPaths.begin(), indexPaths.end());
    for (const auto& [s, rows] : bySection) {
        const long oldCount = sections_[static_cast<std::size_t>(s)].rows();
        std::vector<long> newRowOfOld(static_cast<std::size_t>(oldCount));
        long old = 0;
        // Old rows fill the places that the new ones leave free, in order. With 3 old rows and new
        // ones at 1 and 2, the old rows land at 0, 3 and 4.
        for (long n = 0; old < oldCount; ++n) {
            if (!rows.count(n)) newRowOfOld[static_cast<std::size_t>(old++)] = n;
        }
        remapRows(s, newRowOfOld);
    }
    // The old row counts were needed up to this point, so the geometry is replaced only now.
    loadGeometry();
    animateRowChanges(appearing, animation);
}

// Here the index paths are positions before the deletion, while the data source must already be
// without the rows.
void TableView::deleteRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation) {
    if (!loaded_ || indexPaths.empty()) {
        setNeedsLayout();
        return;
    }
    std::map<long, std::set<long>> bySection;
    std::map<long, long> deltas;
    bool valid = true;
    for (const IndexPath& ip : indexPaths) {
        if (!validIndexPath(ip)) valid = false;
        if (bySection[ip.section].insert(ip.row).second) --deltas[ip.section];
    }
    if (!valid || !countsMatch(deltas)) {
        logError("TableView: deleted rows do not add up with the data source; reloading the table");
        reloadData();
        return;
    }
    for (const auto& [s, rows] : bySection) {
        for (long r : rows) {
            auto it = visibleCells_.find({s, r});
            if (it == visibleCells_.end()) continue;
            // This copy keeps the cell alive once its map entry is erased. The cell is taken out
            // before remapRows runs, which would send it straight to the pool without a fade.
            std::shared_ptr<TableViewCell> cell = it->second;
            visibleCells_.erase(it);
            disappear(cell, animation);
        }
        const long oldCount = sections_[static_cast<std::size_t>(s)].rows();
        std::vector<long> newRowOfOld(static_cast<std::size_t>(oldCount));
        long removed = 0;
        for (long r = 0; r < oldCount; ++r) {
            if (rows.count(r)) {
                newRowOfOld[static_cast<std::size_t>(r)] = -1;
                ++removed;
            } else {
                // Each row that stays moves up by the number of rows deleted above it.
                newRowOfOld[static_cast<std::size_t>(r)] = r - removed;
            }
        }
        remapRows(s, newRowOfOld);
    }
    loadGeometry();
    animateRowChanges({}, animation);
}

// Counts must not have changed, so the same index paths hold before and after, and selected rows
// stay selected. Rows off screen need no work beyond their new height.
void TableView::reloadRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation) {
    if (!loaded_ || indexPaths.empty()) {
        setNeedsLayout();
        return;
    }
    bool valid = std::all_of(indexPaths.begin(), indexPaths.end(),
                             [this](const IndexPath& ip) { return validIndexPath(ip); });
    if (!valid || !countsMatch({})) {
        logError("TableView: reloaded rows do not add up with the data source; reloading the table");
        reloadData();
        return;
    }
    for (const IndexPath& ip : indexPaths) {
        auto it = visibleCells_.find(ip);
        if (it == visibleCells_.end()) continue;
        std::shared_ptr<TableViewCell> cell = it->second;
        visibleCells_.erase(it);
        if (touchedRow_ == ip) touchedRow_.reset();
        if (deleteConfirmation_ == ip) deleteConfirmation_.reset();
        disappear(cell, animation);
    }
    loadGeometry();
    animateRowChanges({indexPaths.begin(), indexPaths.end()}, animation);
}

// Forgets everything kept for one section: cells, header and footer, selection, press and delete
// button. The next tiling then asks for all its views anew.
void TableView::dropSection(long section) {
    for (auto it = visibleCells_.begin(); it != visibleCells_.end();) {
        if (it->first.section != section) {
            ++it;
            continue;
        }
        enqueueCell(it->second);
        it = visibleCells_.erase(it);
    }
    for (auto* views : {&headers_, &footers_}) {
        auto it = views->find(section);
        if (it == views->end()) continue;
        if (it->second && it->second->superview() == this) it->second->removeFromSuperview();
        views->erase(it);
    }
    std::erase_if(selected_, [section](const IndexPath& ip) { return ip.section == section; });
    if (touchedRow_ && touchedRow_->section == section) touchedRow_.reset();
    if (deleteConfirmation_ && deleteConfirmation_->section == section) deleteConfirmation_.reset();
}

void TableView::reloadSections(const std::vector<long>& sections, TableViewRowAnimation animation) {
    if (!loaded_ || sections.empty()) {
        setNeedsLayout();
        return;
    }
    const bool valid = std::all_of(sections.begin(), sections.end(), [this](long s) {
        return s >= 0 && s < static_cast<long>(sections_.size());
    });
    // Only the number of sections has to match; the row counts inside them may change freely.
    if (!valid || !dataSource_ ||
        dataSource_->numberOfSections(*this) != static_cast<long>(sections_.size())) {
        logError("TableView: reloaded sections do not add up with the data source; reloading the table");
        reloadData();
        return;
    }
    std::set<long> reloaded(sections.begin(), sections.end());
    for (long s : reloaded) {
        // Cells of these sections fade out; their rows come back new.
        for (auto it = visibleCells_.begin(); it != visibleCells_.end();) {
            if (it->first.section != s) {
                ++it;
                continue;
            }
            std::shared_ptr<TableViewCell> cell = it->second;
            it = visibleCells_.erase(it);
            disappear(cell, animation);
        }
        dropSection(s);
    }
    loadGeometry();
    std::set<IndexPath> appearing;
    for (long s : reloaded) {
        // Read after the geometry is loaded, so it covers the new rows. Rows off screen are listed
        // too and do no harm, as only those that get a cell fade in.
        for (long r = 0; r < sections_[static_cast<std::size_t>(s)].rows(); ++r) appearing.insert({s, r});
    }
    animateRowChanges(appearing, animation);
}

void TableView::disappear(const std::shared_ptr<TableViewCell>& cell, TableViewRowAnimation animation) {
    if (animation == TableViewRowAnimation::None) {
        enqueueCell(cell);
        return;
    }
    // The cell fades where it is and is recycled when the fade ends; it no
    // longer answers for a row meanwhile.
    cell->tableView_ = nullptr;
    // The list keeps track of fading cells that visibleCells_ no longer has, so finishDisappearing
    // can recycle them.
    disappearing_.push_back(cell);
    // A weak reference, so a running fade does not keep the table alive. If the table is gone when
    // the fade ends, nothing is left to do.
    std::weak_ptr<View> weak = weak_from_this();
    View::animate(
        kTableViewRowAnimationDuration, 0, AnimationOptions::AllowUserInteraction, [&] { cell->setAlpha(0); },
        [weak, cell](bool) {
            if (auto self = std::static_pointer_cast<TableView>(weak.lock())) self->finishDisappearing(cell);
        });
}

void TableView::finishDisappearing(const std::shared_ptr<TableViewCell>& cell) {
    auto it = std::find(disappearing_.begin(), disappearing_.end(), cell);
    if (it == disappearing_.end()) return;
    disappearing_.erase(it);
    // Made opaque again before it is pooled, or the next row to use this cell would be invisible.
    cell->setAlpha(1);
    enqueueCell(cell);
}

void TableView::animateRowChanges(const std::set<IndexPath>& appearing, TableViewRowAnimation animation) {
    if (animation == TableViewRowAnimation::None) {
        setNeedsLayout();
        return;
    }
    // Cells that stay slide to their new rows; cells for rows that came into
    // sight are made now, and new rows fade in.
    // The list stays touchable while rows move, as on the platform.
    View::animate(kTableViewRowAnimationDuration, 0, AnimationOptions::AllowUserInteraction, [&] {
        for (auto& [ip, cell] : visibleCells_) cell->setFrame(rectForRow(ip));
    });
    // Remembers which cells were there before tiling. A cell that only moved slides and must not
    // fade, even if its row is among the appearing ones.
    std::set<TableViewCell*> before;
    for (auto& [ip, cell] : visibleCells_) before.insert(cell.get());
    tileCells();
    tileDecorations();
    for (auto& [ip, cell] : visibleCells_) {
        if (!appearing.count(ip) || before.count(cell.get())) continue;
        std::shared_ptr<TableViewCell> shown = cell;
        // The fade needs its starting value set outside the animation; inside it there would be no
        // change to show.
        shown->setAlpha(0);
        View::animate(kTableViewRowAnimationDuration, 0, AnimationOptions::AllowUserInteraction,
                      [shown] { shown->setAlpha(1); });
    }
}

}  // namespace kv
