// The base of the simple list screens: a full-size plain table of items with
// pull-down refresh and pull-up paging, one section, one cell per element of
// dataSource. Subclasses fill dataSource, override refreshData and
// loadMoreData, and call reloadData when their answer has arrived (on
// success and on failure alike, so loading always ends).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Foundation/PullingDelegate.h"
#include "Foundation/Record.h"
#include "foundation/Value.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class ImageView;
class ItemModel;
class Label;

class ItemTableViewController : public ViewController,
                                public TableViewDataSource,
                                public TableViewDelegate,
                                public PullingDelegateProtocol {
  public:
    // Direction 0: header and footer.
    static std::shared_ptr<ItemTableViewController> init();
    static std::shared_ptr<ItemTableViewController> initWithPullingDirection(int direction);
    explicit ItemTableViewController(int direction = 0);
    ~ItemTableViewController() override;

    void viewDidLoad() override;

    const std::shared_ptr<TableView>& tableView();
    const std::shared_ptr<PullingDelegate>& pullingDelegate();
    int currentPullingDelegateDirection = 0;
    // The rows; the base cell shows the elements that are item records.
    std::vector<std::shared_ptr<Record>> dataSource;
    const std::shared_ptr<Label>& searchEmptyTipsLabel();
    const std::shared_ptr<Label>& searchTableHeaderView();
    std::shared_ptr<ImageView> barView;

    virtual void refreshData() {}
    virtual void loadMoreData() {}
    bool reloadWithPullingType(int type) override;
    // On the main queue: reloads the table and ends the pull's loading state.
    void reloadData();
    // Starts a refresh as if the list had been pulled down.
    void fetchNewestItemsFromNet();
    // The banner announcing new shares, slid in 2 seconds later (updateUI).
    void displayImage(const Value& count);
    void updateUI();

    // Table callbacks.
    long numberOfRows(TableView& tableView, long section) override;
    // The row's record by its kind and id (ItemModel::listItem); a list of
    // other records names them itself.
    std::string itemForRow(TableView& tableView, const IndexPath& indexPath) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    void willDisplayCell(TableView& tableView, TableViewCell& cell, const IndexPath& indexPath) override;
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;

  private:
    std::shared_ptr<TableView> tableView_;
    std::shared_ptr<PullingDelegate> pullingDelegate_;
    std::shared_ptr<Label> searchEmptyTipsLabel_;
    std::shared_ptr<Label> searchTableHeaderView_;
};

}  // namespace kv
