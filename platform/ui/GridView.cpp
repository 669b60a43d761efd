/*
 * Feeds two grids, one of equal tiles and one a waterfall of columns, from data sources simpler
 * than the collection view's own. A grid owns an adapter and installs it on its base class as both
 * data source and delegate, so questions and events pass through the adapter to the grid's source
 * or delegate. The adapter looks those pointers up on the grid at each call: they can be set or
 * cleared later, and a null source means an empty grid.
 */
#include "ui/GridView.h"

#include <algorithm>

namespace kv {

// --- Tiles -----------------------------------------------------------------------------------

class GridView::Adapter : public CollectionViewDataSource, public CollectionViewDelegate {
  public:
    explicit Adapter(GridView& grid) : grid_(grid) {}

    long numberOfItems(CollectionView&, long) override {
        return grid_.gridSource_ ? grid_.gridSource_->numberOfItemsInGridView(grid_) : 0;
    }
    std::shared_ptr<CollectionViewCell> cellForItem(CollectionView&, const IndexPath& indexPath) override {
        std::shared_ptr<GridViewCell> cell =
            grid_.gridSource_ ? grid_.gridSource_->cellForItemAtIndex(grid_, indexPath.row) : nullptr;
        // A source that returns null still yields a blank cell, so the collection view is handed a
        // real cell for an index the source cannot fill.
        return cell ? cell : std::make_shared<GridViewCell>();
    }
    std::string itemForItem(CollectionView&, const IndexPath& indexPath) override {
        return grid_.gridSource_ ? grid_.gridSource_->itemForIndex(grid_, indexPath.row) : std::string();
    }
    // The tapped tile is left selected here; the owner can clear that with deselectItemAtIndex.
    void didSelectItem(CollectionView&, const IndexPath& indexPath) override {
        if (grid_.actionDelegate_) grid_.actionDelegate_->didTapOnItemAtIndex(grid_, indexPath.row);
    }
    void scrollViewDidScroll(ScrollView& s) override {
        if (grid_.scrollDelegate_) grid_.scrollDelegate_->scrollViewDidScroll(s);
    }
    void scrollViewDidEndDragging(ScrollView& s, bool decelerate) override {
        if (grid_.scrollDelegate_) grid_.scrollDelegate_->scrollViewDidEndDragging(s, decelerate);
    }

  private:
    GridView& grid_;
};

namespace {

// In a grid 320 wide the insets leave 310: four tiles with three gaps need 250 and a fifth would
// bring that to 315, so at most four fit in a row.
CollectionViewFlowLayout gridLayout() {
    CollectionViewFlowLayout layout;
    layout.itemSize = {55, 55};
    layout.minimumInteritemSpacing = 10;
    layout.minimumLineSpacing = 10;
    layout.sectionInset = EdgeInsets{5, 5, 5, 5};
    return layout;
}

}  // namespace

GridView::GridView(const Rect& frame)
    : CollectionView(frame, gridLayout()), adapter_(std::make_unique<Adapter>(*this)) {
    setDataSource(adapter_.get());
    setDelegate(adapter_.get());
}

// adapter_ is destroyed before the base class is, so the base would be left pointing at a dead
// adapter if it were not detached here first.
GridView::~GridView() {
    setDataSource(nullptr);
    setDelegate(nullptr);
}

void GridView::setItemSize(Size size) {
    // Works on a copy that is set back whole, so the spacing and insets chosen earlier survive a
    // change of size.
    CollectionViewFlowLayout l = layout();
    l.itemSize = size;
    setLayout(l);
}

// Gaps within a row and between rows are kept equal; itemSpacing() reads just the first, so a
// change to the second alone would go unseen there.
void GridView::setItemSpacing(double spacing) {
    CollectionViewFlowLayout l = layout();
    l.minimumInteritemSpacing = spacing;
    l.minimumLineSpacing = spacing;
    setLayout(l);
}

void GridView::setMinEdgeInsets(const EdgeInsets& insets) {
    CollectionViewFlowLayout l = layout();
    l.sectionInset = insets;
    setLayout(l);
}

std::shared_ptr<GridViewCell> GridView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    return dequeuePooledCell(identifier);
}

std::shared_ptr<GridViewCell> GridView::cellForItemAtIndex(long index) {
    return cellForItem({0, index});
}

// --- Waterfall -------------------------------------------------------------------------------------

class QuiltView::Adapter : public CollectionViewDataSource, public CollectionViewDelegate {
  public:
    explicit Adapter(QuiltView& quilt) : quilt_(quilt) {}

    long numberOfItems(CollectionView&, long) override {
        return quilt_.quiltSource_ ? quilt_.quiltSource_->numberOfCellsInQuiltView(quilt_) : 0;
    }
    std::shared_ptr<CollectionViewCell> cellForItem(CollectionView&, const IndexPath& indexPath) override {
        std::shared_ptr<QuiltViewCell> cell =
            quilt_.quiltSource_ ? quilt_.quiltSource_->cellAtIndexPath(quilt_, indexPath) : nullptr;
        return cell ? cell : std::make_shared<QuiltViewCell>();
    }
    std::string itemForItem(CollectionView&, const IndexPath& indexPath) override {
        return quilt_.quiltSource_ ? quilt_.quiltSource_->itemForCell(quilt_, indexPath) : std::string();
    }
    // Without a source the height is 0, while a source that does not override
    // heightForCellAtIndexPath gives 100.
    std::optional<Size> sizeForItem(CollectionView&, const IndexPath& indexPath) override {
        // Only the height counts: the waterfall gives every cell the column width.
        return Size{
            0, quilt_.quiltSource_ ? quilt_.quiltSource_->heightForCellAtIndexPath(quilt_, indexPath) : 0};
    }
    void didSelectItem(CollectionView&, const IndexPath& indexPath) override {
        // Deselected before the delegate hears of the tap, so a selection the delegate makes in
        // its callback is not undone.
        quilt_.deselectItem(indexPath);
        if (quilt_.quiltDelegate_) quilt_.quiltDelegate_->didSelectCellAtIndexPath(quilt_, indexPath);
    }
    void scrollViewDidScroll(ScrollView& s) override {
        if (quilt_.quiltDelegate_) quilt_.quiltDelegate_->scrollViewDidScroll(s);
    }
    void scrollViewWillBeginDragging(ScrollView& s) override {
        if (quilt_.quiltDelegate_) quilt_.quiltDelegate_->scrollViewWillBeginDragging(s);
    }
    void scrollViewDidEndDragging(ScrollView& s, bool decelerate) override {
        if (quilt_.quiltDelegate_) quilt_.quiltDelegate_->scrollViewDidEndDragging(s, decelerate);
    }
    void scrollViewDidEndDecelerating(ScrollView& s) override {
        if (quilt_.quiltDelegate_) quilt_.quiltDelegate_->scrollViewDidEndDecelerating(s);
    }

  private:
    QuiltView& quilt_;
};

namespace {

CollectionViewFlowLayout quiltLayout(long columns) {
    CollectionViewFlowLayout layout;
    // A source that answers 0 or a negative count gets one column.
    layout.waterfallColumns = std::max(1L, columns);
    layout.minimumInteritemSpacing = QuiltView::kMargin;
    layout.minimumLineSpacing = QuiltView::kMargin;
    layout.sectionInset =
        EdgeInsets{QuiltView::kMargin, QuiltView::kMargin, QuiltView::kMargin, QuiltView::kMargin};
    return layout;
}

}  // namespace

// Two columns stand until reloadData asks the source for its count.
QuiltView::QuiltView(const Rect& frame)
    : CollectionView(frame, quiltLayout(2)), adapter_(std::make_unique<Adapter>(*this)) {
    setDataSource(adapter_.get());
    setDelegate(adapter_.get());
    setAlwaysBounceVertical(true);
}

QuiltView::~QuiltView() {
    setDataSource(nullptr);
    setDelegate(nullptr);
}

std::shared_ptr<QuiltViewCell> QuiltView::dequeueReusableCellWithReuseIdentifier(
    const std::string& identifier) {
    return dequeuePooledCell(identifier);
}

void QuiltView::reloadData() {
    const long columns = quiltSource_ ? quiltSource_->numberOfColumns(*this) : 2;
    // If the source answers 3 while the layout has 2, a fresh layout replaces the old one, other
    // changes made to it included; an unchanged count leaves it alone. This comes before the base
    // class reloads, so that the reload already works with the new columns.
    if (columns != layout().waterfallColumns) setLayout(quiltLayout(columns));
    CollectionView::reloadData();
}

}  // namespace kv
