// Two grids over the collection view, in the shapes the screens ask for:
// `GridView`, tiles of one size by index (the comment photo panel), and
// `QuiltView`, a waterfall of columns whose cells differ in height (the
// trial-product channel). Both reuse cells that leave the screen and make
// only the visible ones; scrolling reaches the scroll delegate, so the kit's
// pull header and footer work on them as on a table.
#pragma once

#include <memory>
#include <string>

#include "ui/CollectionView.h"

namespace kv {

class GridView;
class QuiltView;

// Cells of both grids.
using GridViewCell = CollectionViewCell;
using QuiltViewCell = CollectionViewCell;

class GridViewDataSource {
  public:
    virtual ~GridViewDataSource() = default;
    virtual long numberOfItemsInGridView(GridView&) = 0;
    virtual std::shared_ptr<GridViewCell> cellForItemAtIndex(GridView&, long index) = 0;
    // The item a cell shows (see TableViewDataSource::itemForRow).
    virtual std::string itemForIndex(GridView&, long /*index*/) { return {}; }
};

class GridViewActionDelegate {
  public:
    virtual ~GridViewActionDelegate() = default;
    virtual void didTapOnItemAtIndex(GridView&, long /*index*/) {}
};

class GridView : public CollectionView {
  public:
    explicit GridView(const Rect& frame);
    ~GridView() override;

    // Held without ownership; the owner clears them before it goes.
    void setGridDataSource(GridViewDataSource* dataSource) { gridSource_ = dataSource; }
    void setActionDelegate(GridViewActionDelegate* delegate) { actionDelegate_ = delegate; }
    // Another scroll delegate (the pull views); optional.
    void setScrollDelegate(ScrollViewDelegate* delegate) { scrollDelegate_ = delegate; }

    Size itemSize() const { return layout().itemSize; }
    void setItemSize(Size size);
    double itemSpacing() const { return layout().minimumInteritemSpacing; }
    void setItemSpacing(double spacing);
    void setMinEdgeInsets(const EdgeInsets& insets);

    // A pooled cell of that identifier, or null (the source makes one then).
    std::shared_ptr<GridViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    std::shared_ptr<GridViewCell> cellForItemAtIndex(long index);
    void deselectItemAtIndex(long index) { deselectItem({0, index}); }

  private:
    class Adapter;
    GridViewDataSource* gridSource_ = nullptr;
    GridViewActionDelegate* actionDelegate_ = nullptr;
    ScrollViewDelegate* scrollDelegate_ = nullptr;
    std::unique_ptr<Adapter> adapter_;
    std::string dequeuing_;
};

class QuiltViewDataSource {
  public:
    virtual ~QuiltViewDataSource() = default;
    virtual long numberOfCellsInQuiltView(QuiltView&) = 0;
    virtual std::shared_ptr<QuiltViewCell> cellAtIndexPath(QuiltView&, const IndexPath& indexPath) = 0;
    // The item a cell shows (see TableViewDataSource::itemForRow).
    virtual std::string itemForCell(QuiltView&, const IndexPath&) { return {}; }
    virtual long numberOfColumns(QuiltView&) { return 2; }
    virtual double heightForCellAtIndexPath(QuiltView&, const IndexPath&) { return 100; }
};

// Also the scroll delegate of the quilt: the pull views hear its scrolling.
class QuiltViewDelegate : public ScrollViewDelegate {
  public:
    virtual void didSelectCellAtIndexPath(QuiltView&, const IndexPath&) {}
};

class QuiltView : public CollectionView {
  public:
    static constexpr double kMargin = 5;

    explicit QuiltView(const Rect& frame);
    ~QuiltView() override;

    // Held without ownership; the owner clears them before it goes.
    void setQuiltDataSource(QuiltViewDataSource* dataSource) { quiltSource_ = dataSource; }
    void setQuiltDelegate(QuiltViewDelegate* delegate) { quiltDelegate_ = delegate; }

    // A pooled cell of that identifier, or null (the source makes one then).
    std::shared_ptr<QuiltViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier);
    // Reads the column count and heights again.
    void reloadData();

  private:
    class Adapter;
    QuiltViewDataSource* quiltSource_ = nullptr;
    QuiltViewDelegate* quiltDelegate_ = nullptr;
    std::unique_ptr<Adapter> adapter_;
};

}  // namespace kv
