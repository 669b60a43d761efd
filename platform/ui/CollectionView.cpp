/*
 * Turns item counts and sizes into frames in content coordinates and keeps cells just for the
 * items whose frames meet the bounds. Data flows from the data source and delegate through
 * computeLayout into frames_, which hit testing, item queries and tileCells read. Scrolling merely
 * asks for a layout pass; that pass rebuilds the frames if needed, then moves cells between
 * visibleCells_ and the reuse pool. Selection is kept by index path in selected_, so it outlasts
 * the cells that show it, and a touch reaches it by way of touchedItem_.
 */
#include "ui/CollectionView.h"

#include <algorithm>

#include "foundation/Log.h"

namespace kv {

// --- Cell ----------------------------------------------------------------------------------------

CollectionViewCell::CollectionViewCell(std::string reuseIdentifier)
    : reuseIdentifier_(std::move(reuseIdentifier)) {
    setFrame(Rect(0, 0, 50, 50));
    // Made once and not replaced afterwards, so layoutSubviews uses it without a null check.
    contentView_ = std::make_shared<View>();
    addSubview(contentView_);
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_ == view) return;
    // The superview check leaves the old view alone if it has meanwhile been moved to another
    // parent.
    if (backgroundView_ && backgroundView_->superview() == this) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    if (selectedBackgroundView_ == view) return;
    if (selectedBackgroundView_ && selectedBackgroundView_->superview() == this) {
        selectedBackgroundView_->removeFromSuperview();
    }
    selectedBackgroundView_ = std::move(view);
    // The new view enters the cell at once if the cell is already selected or highlighted;
    // otherwise it waits detached.
    applyLook();
}

void CollectionViewCell::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    applyLook();
}

void CollectionViewCell::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    applyLook();
}

void CollectionViewCell::prepareForReuse() {
    // Both resets go through the virtual setters, so a subclass that restyles in its overrides is
    // reset as well.
    setSelected(false);
    setHighlighted(false);
}

// Keeps the selected background in the view tree just while either flag is set. The superview
// checks make repeated calls harmless, as when a highlighted cell also becomes selected.
void CollectionViewCell::applyLook() {
    if (!selectedBackgroundView_) return;
    const bool on = selected_ || highlighted_;
    if (on && selectedBackgroundView_->superview() != this) {
        // Index 1 is right above the background view and index 0 is the back when there is none,
        // so the content view stays on top either way.
        insertSubview(selectedBackgroundView_,
                      backgroundView_ && backgroundView_->superview() == this ? 1 : 0);
        setNeedsLayout();
    } else if (!on && selectedBackgroundView_->superview() == this) {
        selectedBackgroundView_->removeFromSuperview();
    }
}

void CollectionViewCell::layoutSubviews() {
    const Rect whole(0, 0, bounds().size.width, bounds().size.height);
    contentView_->setFrame(whole);
    if (backgroundView_) backgroundView_->setFrame(whole);
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(whole);
}

// --- Construction --------------------------------------------------------------------------------

CollectionView::CollectionView(const Rect& frame, CollectionViewFlowLayout layout)
    : ScrollView(frame), layout_(layout) {
    setBackgroundColor(Color::black());  // the platform's default
}

CollectionView::~CollectionView() = default;

void CollectionView::setLayout(CollectionViewFlowLayout layout) {
    layout_ = layout;
    // Before the first load nothing is computed here, so the data source is not asked until a
    // query or a layout pass needs the frames.
    if (loaded_) computeLayout();
}

void CollectionView::setDataSource(CollectionViewDataSource* dataSource) {
    if (dataSource_ == dataSource) return;
    dataSource_ = dataSource;
    unload();
}

void CollectionView::setDelegate(CollectionViewDelegate* delegate) {
    if (delegate_ == delegate) return;
    delegate_ = delegate;
    ScrollView::setDelegate(delegate);
    // The delegate supplies sizes and spacings, so frames made with the former one no longer hold.
    unload();
}

// --- Reuse ---------------------------------------------------------------------------------------

void CollectionView::registerCell(const std::string& identifier, CellBuilder builder) {
    reusePool_.registerBuilder(identifier, std::move(builder));
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier,
                                                                        const IndexPath&) {
    if (std::shared_ptr<CollectionViewCell> cell = reusePool_.dequeue(identifier)) return cell;
    logError("CollectionView: no cell registered for the identifier \"" + identifier + "\"");
    return std::make_shared<CollectionViewCell>(identifier);
}

void CollectionView::enqueueCell(const std::shared_ptr<CollectionViewCell>& cell) {
    cell->removeFromSuperview();
    // A cell can scroll away while a finger still holds it. Selection needs no reset here, because
    // tileCells sets it for the item the cell shows next.
    cell->setHighlighted(false);
    reusePool_.enqueue(cell);
}

// --- Data and layout -----------------------------------------------------------------------------

void CollectionView::ensureLoaded() {
    // Lets counts, frames and hit tests answer before the first layout pass has run.
    if (!loaded_) computeLayout();
}

// Drops what is tied to the current index paths, selection included, since the same path may name
// another item once the data changes. The old frames_ stay until computeLayout clears them, which
// is why the item queries call ensureLoaded first.
void CollectionView::unload() {
    if (!loaded_) return;
    for (auto& [ip, cell] : visibleCells_) enqueueCell(cell);
    visibleCells_.clear();
    selected_.clear();
    touchedItem_.reset();
    loaded_ = false;
    setNeedsLayout();
}

void CollectionView::reloadData() {
    unload();
    computeLayout();
}

// Works in line coordinates: "across" the scroll direction (where items fill a
// line) and "along" it (where lines stack), so both directions share the code.
void CollectionView::computeLayout() {
    // Set before any callback runs: a data source or delegate that queries the view from here
    // would otherwise start this method again without end. Such a query sees the sections finished
    // so far.
    loaded_ = true;
    frames_.clear();
    const bool vertical = layout_.scrollDirection == CollectionViewScrollDirection::Vertical;
    const Size b = bounds().size;
    const double across = vertical ? b.width : b.height;
    laidOutWidth_ = across;
    double along = 0;
    // Without a data source there are no sections, so the loop can use dataSource_ unchecked.
    // Negative counts are taken as 0.
    const long sections = dataSource_ ? std::max(0L, dataSource_->numberOfSections(*this)) : 0;
    for (long s = 0; s < sections; ++s) {
        const EdgeInsets in =
            (delegate_ ? delegate_->insetForSection(*this, s) : std::nullopt).value_or(layout_.sectionInset);
        const double lineGap = (delegate_ ? delegate_->minimumLineSpacing(*this, s) : std::nullopt)
                                   .value_or(layout_.minimumLineSpacing);
        const double itemGap = (delegate_ ? delegate_->minimumInteritemSpacing(*this, s) : std::nullopt)
                                   .value_or(layout_.minimumInteritemSpacing);
        // A stands for across and B for along: in horizontal scrolling the top inset leads a line
        // and the left inset comes before the first line.
        const double leadA = vertical ? in.left : in.top;
        const double trailA = vertical ? in.right : in.bottom;
        const double leadB = vertical ? in.top : in.left;
        const double trailB = vertical ? in.bottom : in.right;
        const double room = across - leadA - trailA;

        const long n = std::max(0L, dataSource_->numberOfItems(*this, s));
        std::vector<Size> sizes;  // (across, along)
        sizes.reserve(static_cast<std::size_t>(n));
        for (long i = 0; i < n; ++i) {
            Size sz =
                (delegate_ ? delegate_->sizeForItem(*this, {s, i}) : std::nullopt).value_or(layout_.itemSize);
            // Stored with width as the across size, so a 60 by 40 item in horizontal scrolling
            // becomes 40 by 60 here and is turned back when its frame is made.
            sizes.push_back(vertical ? sz : Size{sz.height, sz.width});
        }
        std::vector<Rect> frames(static_cast<std::size_t>(n));
        along += leadB;
        if (vertical && layout_.waterfallColumns > 0) {
            const auto columns = static_cast<std::size_t>(layout_.waterfallColumns);
            // With a room of 300, a gap of 10 and 2 columns, each column is (300 - 10) / 2 = 145
            // wide. The lower bound of 0 covers gaps that are larger than the room.
            const double width = std::max(
                0.0, (room - itemGap * static_cast<double>(columns - 1)) / static_cast<double>(columns));
            std::vector<double> bottoms(columns, along);
            std::vector<bool> used(columns, false);
            for (std::size_t k = 0; k < sizes.size(); ++k) {
                // With 2 columns from 0, a line gap of 10 and heights 100, 60 and 30, the first
                // two items start the columns; the third goes to the second column at 70, and both
                // columns then end at 100.
                const std::size_t c = static_cast<std::size_t>(
                    std::min_element(bottoms.begin(), bottoms.end()) - bottoms.begin());
                // The gap goes in front of an item when its column already holds one, so no column
                // starts or ends with a gap.
                if (used[c]) bottoms[c] += lineGap;
                used[c] = true;
                frames[k] = Rect(leadA + static_cast<double>(c) * (width + itemGap), bottoms[c], width,
                                 std::max(0.0, sizes[k].height));
                bottoms[c] += frames[k].height();
            }
            // The next section starts below the longest column. In an empty section the bottoms
            // still equal the start, so just the insets take up space.
            along = *std::max_element(bottoms.begin(), bottoms.end()) + trailB;
            frames_.push_back(std::move(frames));
            continue;
        }
        std::size_t i = 0;
        while (i < sizes.size()) {
            // A line takes items while they fit with the minimum spacing.
            std::size_t j = i + 1;
            // The line takes its first item without a fit test, so an item wider than the room
            // still gets a line and the outer loop always moves on.
            double used = sizes[i].width;
            double sum = sizes[i].width;
            double depth = sizes[i].height;
            // The small tolerance keeps rounding from wrapping items meant to fill the line
            // exactly, such as three of (300 - 20) / 3 with gaps of 10 in a room of 300.
            while (j < sizes.size() && used + itemGap + sizes[j].width <= room + 1e-9) {
                used += itemGap + sizes[j].width;
                sum += sizes[j].width;
                depth = std::max(depth, sizes[j].height);
                ++j;
            }
            const std::size_t count = j - i;
            const bool last = j == sizes.size();
            if (i > 0) along += lineGap;
            // Full lines spread their items to both edges; a lone item sits in
            // the middle; the last line keeps the minimum spacing from the start.
            double a = leadA;
            double gap = itemGap;
            // Items 70 wide with a minimum gap of 10 in a room of 300 fit three to a line (230; a
            // fourth would need 310). Their widths sum to 210, so each gap grows to (300 - 210) /
            // 2 = 45.
            if (!last && count > 1) gap = (room - sum) / static_cast<double>(count - 1);
            // An item wider than the room gets a negative offset and overhangs both sides equally:
            // 340 in a room of 300 starts 20 before the inset.
            if (!last && count == 1) a = leadA + (room - sizes[i].width) / 2;
            for (std::size_t k = i; k < j; ++k) {
                // Items shorter than the line are centred in its depth: one of 30 in a line of 50
                // starts 10 further along.
                const double bPos = along + (depth - sizes[k].height) / 2;
                frames[k] = vertical ? Rect(a, bPos, sizes[k].width, sizes[k].height)
                                     : Rect(bPos, a, sizes[k].height, sizes[k].width);
                a += sizes[k].width + gap;
            }
            along += depth;
            i = j;
        }
        along += trailB;
        frames_.push_back(std::move(frames));
    }
    // Across the scroll direction the content is as large as the bounds, so it can outgrow them
    // just along it.
    setContentSize(vertical ? Size{b.width, along} : Size{along, b.height});
    setNeedsLayout();
}

long CollectionView::numberOfSections() {
    ensureLoaded();
    return static_cast<long>(frames_.size());
}

long CollectionView::numberOfItems(long section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<long>(frames_.size())) return 0;
    return static_cast<long>(frames_[static_cast<std::size_t>(section)].size());
}

// Checks against frames_ as they stand and does not load them, so callers must have done that.
bool CollectionView::validIndexPath(const IndexPath& ip) const {
    return ip.section >= 0 && ip.section < static_cast<long>(frames_.size()) && ip.row >= 0 &&
           ip.row < static_cast<long>(frames_[static_cast<std::size_t>(ip.section)].size());
}

Rect CollectionView::frameForItem(const IndexPath& ip) {
    ensureLoaded();
    if (!validIndexPath(ip)) return Rect();
    return frames_[static_cast<std::size_t>(ip.section)][static_cast<std::size_t>(ip.row)];
}

// Searches in item order, so where frames overlap the earlier item wins.
std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point p) {
    ensureLoaded();
    for (std::size_t s = 0; s < frames_.size(); ++s) {
        for (std::size_t i = 0; i < frames_[s].size(); ++i) {
            if (frames_[s][i].contains(p)) return IndexPath{static_cast<long>(s), static_cast<long>(i)};
        }
    }
    return std::nullopt;
}

// Compares by identity among the cells in use; a cell waiting in the pool has no index path.
std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const {
    for (const auto& [ip, c] : visibleCells_) {
        if (c.get() == &cell) return ip;
    }
    return std::nullopt;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItem(const IndexPath& ip) {
    // Runs a pending layout pass first, so that an item just scrolled in or reloaded already has
    // its cell.
    layoutIfNeeded();
    auto it = visibleCells_.find(ip);
    return it == visibleCells_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
    layoutIfNeeded();
    std::vector<std::shared_ptr<CollectionViewCell>> out;
    // The map is ordered by index path, so the cells come out in item order.
    for (const auto& [ip, cell] : visibleCells_) out.push_back(cell);
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
    layoutIfNeeded();
    std::vector<IndexPath> out;
    for (const auto& [ip, cell] : visibleCells_) out.push_back(ip);
    return out;
}

void CollectionView::contentOffsetDidChange() {
    setNeedsLayout();
}

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    const bool vertical = layout_.scrollDirection == CollectionViewScrollDirection::Vertical;
    const double across = vertical ? bounds().size.width : bounds().size.height;
    // Line breaks depend on the size across, so a vertical grid whose height alone changes keeps
    // its frames and is just tiled again.
    if (!loaded_ || across != laidOutWidth_) computeLayout();
    tileCells();
}

void CollectionView::tileCells() {
    // Data source calls below may trigger another layout pass. The nested call returns here, so it
    // does not tile the same items twice, and a query made then finds the cells placed so far.
    if (tiling_) return;
    tiling_ = true;
    const Rect visible = bounds();
    std::vector<IndexPath> wanted;
    // Walking sections and items in ascending order leaves wanted sorted, which the binary search
    // below requires.
    for (std::size_t s = 0; s < frames_.size(); ++s) {
        for (std::size_t i = 0; i < frames_[s].size(); ++i) {
            const Rect& f = frames_[s][i];
            // Items with an empty frame get no cell.
            if (!f.isEmpty() && f.intersects(visible))
                wanted.push_back({static_cast<long>(s), static_cast<long>(i)});
        }
    }
    // Cells that left the view go to the pool before new ones are requested, so the next loop can
    // reuse them.
    for (auto it = visibleCells_.begin(); it != visibleCells_.end();) {
        if (std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            ++it;
            continue;
        }
        // Once the touched item has scrolled away, lifting the finger must not select it.
        if (touchedItem_ == it->first) touchedItem_.reset();
        enqueueCell(it->second);
        it = visibleCells_.erase(it);
    }
    for (const IndexPath& ip : wanted) {
        auto it = visibleCells_.find(ip);
        if (it != visibleCells_.end()) {
            // A kept cell may have a new place after a fresh layout.
            it->second->setFrame(frameForItem(ip));
            continue;
        }
        std::shared_ptr<CollectionViewCell> cell =
            dataSource_ ? dataSource_->cellForItem(*this, ip) : nullptr;
        if (!cell) {
            logError("CollectionView: the data source gave no cell; showing an empty item");
            cell = std::make_shared<CollectionViewCell>();
        }
        if (!validIndexPath(ip)) break;  // the data source reloaded under us
        if (std::string item = dataSource_ ? dataSource_->itemForItem(*this, ip) : std::string();
            !item.empty())
            cell->setItem(std::move(item));
        cell->setFrame(frameForItem(ip));
        // Set in both directions, since a reused cell may still carry the state of its former
        // item.
        cell->setSelected(selected_.count(ip) > 0);
        visibleCells_[ip] = cell;
        // Index 0 is the back, so a new cell does not cover subviews added earlier.
        insertSubview(cell, 0);
    }
    tiling_ = false;
}

// --- Selection -----------------------------------------------------------------------------------

void CollectionView::selectItem(const IndexPath& ip) {
    ensureLoaded();
    if (!validIndexPath(ip)) return;
    if (!allowsMultipleSelection_) {
        // Loops over a copy because deselectItem erases from selected_, which would invalidate the
        // iterator in use.
        for (IndexPath other : std::vector<IndexPath>(selected_.begin(), selected_.end())) {
            if (other != ip) deselectItem(other);
        }
    }
    selected_.insert(ip);
    // An item without a cell is just recorded; tileCells passes the state on when its cell
    // appears.
    auto it = visibleCells_.find(ip);
    if (it != visibleCells_.end()) it->second->setSelected(true);
}

void CollectionView::deselectItem(const IndexPath& ip) {
    selected_.erase(ip);
    auto it = visibleCells_.find(ip);
    if (it != visibleCells_.end()) it->second->setSelected(false);
}

// The path for taps, with delegate calls. The delegate is asked first, so a refusal also blocks
// switching an item off. With multiple selection a tap toggles; without it, tapping the selected
// item keeps it selected and reports didSelectItem again.
void CollectionView::userSelect(const IndexPath& ip) {
    if (delegate_ && !delegate_->shouldSelectItem(*this, ip)) return;
    if (allowsMultipleSelection_ && selected_.count(ip)) {
        deselectItem(ip);
        if (delegate_) delegate_->didDeselectItem(*this, ip);
        return;
    }
    if (!allowsMultipleSelection_) {
        // Done before selectItem, which would drop the other items without telling the delegate.
        for (IndexPath other : std::vector<IndexPath>(selected_.begin(), selected_.end())) {
            if (other == ip) continue;
            deselectItem(other);
            if (delegate_) delegate_->didDeselectItem(*this, other);
        }
    }
    selectItem(ip);
    if (delegate_) delegate_->didSelectItem(*this, ip);
}

// Like every scroll view, a collection first lets the screen behind it see its
// touches (a tap beside the grid may close the keyboard), then handles them.
void CollectionView::touchesBegan(const std::vector<Touch>& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesBegan(touches, event);
    touchedItem_.reset();
    // More than one finger, or a touch that brought scrolling to a halt, does not count as a tap
    // on an item.
    if (touches.size() != 1 || touchStoppedScrolling() || !allowsSelection_) return;
    std::optional<IndexPath> ip = indexPathForItemAtPoint(touches.front().locationInView(this));
    if (!ip) return;
    touchedItem_ = ip;
    // The highlight goes away when the touch ends or is cancelled, or when the cell returns to the
    // pool.
    if (auto cell = cellForItem(*ip)) cell->setHighlighted(true);
}

// Movement leaves the highlight alone; touchesEnded judges by where the finger lifts.
void CollectionView::touchesMoved(const std::vector<Touch>& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesMoved(touches, event);
}

void CollectionView::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesEnded(touches, event);
    if (!touchedItem_) return;
    const IndexPath ip = *touchedItem_;
    // Cleared before userSelect, whose delegate calls may reload the view; the copy in ip stays
    // usable.
    touchedItem_.reset();
    if (auto cell = cellForItem(ip)) cell->setHighlighted(false);
    // A finger lifted outside the item it started on selects nothing.
    if (touches.empty() || !frameForItem(ip).contains(touches.front().locationInView(this))) return;
    userSelect(ip);
}

// Takes back the highlight from touchesBegan without selecting or telling the delegate.
void CollectionView::touchesCancelled(const std::vector<Touch>& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesCancelled(touches, event);
    if (!touchedItem_) return;
    if (auto cell = cellForItem(*touchedItem_)) cell->setHighlighted(false);
    touchedItem_.reset();
}

}  // namespace kv
