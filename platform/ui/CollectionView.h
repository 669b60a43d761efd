// A grid of items in sections laid out by a flow layout: items fill lines
// across the scroll direction, full lines spread their items evenly, and
// lines stack along it. Like the table view, only the cells of visible items
// exist and scrolling reuses them by identifier.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/IndexPath.h"
#include "ui/ReusePool.h"
#include "ui/ScrollView.h"

namespace kv {

class CollectionView;

enum class CollectionViewScrollDirection { Vertical, Horizontal };

// One item's view: subclasses fill the content view.
class CollectionViewCell : public View {
  public:
    explicit CollectionViewCell(std::string reuseIdentifier = {});

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    // Behind the content, filling the cell; null removes it.
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    // Shown over the background while selected or highlighted; none by default.
    const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);

    bool isSelected() const { return selected_; }
    bool isHighlighted() const { return highlighted_; }
    // Override to restyle; call the base.
    virtual void setSelected(bool selected);
    virtual void setHighlighted(bool highlighted);
    // Called when the collection view hands the cell out again; call the base.
    virtual void prepareForReuse();

    void layoutSubviews() override;

  private:
    void applyLook();

    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

// The flow layout's settings; the delegate may override them per item or section.
struct CollectionViewFlowLayout {
    Size itemSize{50, 50};
    // Between lines, and between items of a line (full lines spread wider).
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    EdgeInsets sectionInset;
    CollectionViewScrollDirection scrollDirection = CollectionViewScrollDirection::Vertical;
    // Above 0 (vertical scrolling only): a waterfall of that many equal
    // columns. Each item takes the column width and its own height and goes
    // to the shortest column so far (the leftmost of equals), so the columns
    // stay balanced; the interitem spacing separates columns, the line
    // spacing items within one.
    long waterfallColumns = 0;
};

// Held without ownership: the owner clears it before it goes.
class CollectionViewDataSource {
  public:
    virtual ~CollectionViewDataSource() = default;
    virtual long numberOfSections(CollectionView&) { return 1; }
    virtual long numberOfItems(CollectionView&, long section) = 0;
    // Usually dequeueReusableCell(identifier, indexPath), filled for the item.
    virtual std::shared_ptr<CollectionViewCell> cellForItem(CollectionView&, const IndexPath&) = 0;
    // The item a cell shows, as TableViewDataSource::itemForRow names a row's.
    virtual std::string itemForItem(CollectionView&, const IndexPath&) { return {}; }
};

// Held without ownership. The sizes answer nullopt to use the layout's.
class CollectionViewDelegate : public ScrollViewDelegate {
  public:
    virtual std::optional<Size> sizeForItem(CollectionView&, const IndexPath&) { return std::nullopt; }
    virtual std::optional<EdgeInsets> insetForSection(CollectionView&, long /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<double> minimumLineSpacing(CollectionView&, long /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<double> minimumInteritemSpacing(CollectionView&, long /*section*/) {
        return std::nullopt;
    }
    virtual bool shouldSelectItem(CollectionView&, const IndexPath&) { return true; }
    virtual void didSelectItem(CollectionView&, const IndexPath&) {}
    // An item lost its selection to a tap (never for deselectItem calls).
    virtual void didDeselectItem(CollectionView&, const IndexPath&) {}
};

class CollectionView : public ScrollView {
  public:
    using CellBuilder = ReusePool<CollectionViewCell>::Builder;

    CollectionView(const Rect& frame, CollectionViewFlowLayout layout);
    ~CollectionView() override;

    const CollectionViewFlowLayout& layout() const { return layout_; }
    // Lays the items out again (and so the content size).
    void setLayout(CollectionViewFlowLayout layout);
    CollectionViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(CollectionViewDataSource* dataSource);
    CollectionViewDelegate* delegate() const { return delegate_; }
    // Also the scroll view's delegate.
    void setDelegate(CollectionViewDelegate* delegate);

    // --- Reuse -----------------------------------------------------------------------------------
    void registerCell(const std::string& identifier, CellBuilder builder);
    template <class Cell>
    void registerCellClass(const std::string& identifier) {
        registerCell(identifier, [](const std::string& id) { return std::make_shared<Cell>(id); });
    }
    // A pooled or newly built cell. With nothing registered for the identifier
    // (the platform throws) it logs the fault and gives a plain cell.
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier,
                                                            const IndexPath& indexPath);

    // --- Data and geometry -----------------------------------------------------------------------
    // Reads counts and sizes now; cells are made again in the next layout.
    void reloadData();
    long numberOfSections();
    long numberOfItems(long section);
    // The item's frame in content coordinates; empty when it does not exist.
    Rect frameForItem(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForItemAtPoint(Point point);
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) const;
    // Null unless the item is visible.
    std::shared_ptr<CollectionViewCell> cellForItem(const IndexPath& indexPath);
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();

    // --- Selection -------------------------------------------------------------------------------
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool on) { allowsSelection_ = on; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool on) { allowsMultipleSelection_ = on; }
    std::vector<IndexPath> indexPathsForSelectedItems() const { return {selected_.begin(), selected_.end()}; }
    // Without delegate calls; takes the selection off other items unless multiple selection is on.
    void selectItem(const IndexPath& indexPath);
    void deselectItem(const IndexPath& indexPath);

    void layoutSubviews() override;
    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<Touch>& touches, const Event& event) override;

  protected:
    void contentOffsetDidChange() override;
    // A cell waiting in the pool under that identifier (or a registered
    // builder's new one); null otherwise, without complaint.
    std::shared_ptr<CollectionViewCell> dequeuePooledCell(const std::string& identifier) {
        return reusePool_.dequeue(identifier);
    }

  private:
    void ensureLoaded();
    void unload();
    void computeLayout();
    void tileCells();
    void enqueueCell(const std::shared_ptr<CollectionViewCell>& cell);
    bool validIndexPath(const IndexPath& indexPath) const;
    void userSelect(const IndexPath& indexPath);

    CollectionViewFlowLayout layout_;
    CollectionViewDataSource* dataSource_ = nullptr;
    CollectionViewDelegate* delegate_ = nullptr;
    ReusePool<CollectionViewCell> reusePool_;

    bool loaded_ = false;
    double laidOutWidth_ = -1;  // the bounds size across the scroll direction the frames were made for
    std::vector<std::vector<Rect>> frames_;  // per section, per item
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visibleCells_;
    std::set<IndexPath> selected_;
    std::optional<IndexPath> touchedItem_;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    bool tiling_ = false;
};

}  // namespace kv
