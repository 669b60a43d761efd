// "我的心愿列表": the member's fulfilled wishes (state "2"), the first page
// asked again every time the screen appears; a row opens the wish detail.
// Pulling down redraws the rows held; pulling up has nothing more to load.
#pragma once

#include <memory>
#include <string>

#include "Foundation/ItemTableViewController.h"
#include "Wishes/WishTableListModel.h"

namespace kv {

class myWishListViewController : public ItemTableViewController {
  public:
    static std::shared_ptr<myWishListViewController> initWithModel(std::shared_ptr<WishTableListModel> model);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void requestDataWithTime(const std::string& minTm, const std::string& state);
    void refreshData() override { reloadData(); }
    // Nothing follows the first page: the pull ends at once.
    void loadMoreData() override { reloadData(); }

    long numberOfRows(TableView&, long) override { return static_cast<long>(dataScourse.size()); }
    // The wish by its id.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override;
    double heightForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView& table, const IndexPath& indexPath) override;

    std::shared_ptr<WishTableListModel> dataModel;
    WishTableListModel::Records dataScourse;

  private:
    bool pending_ = false;
};

}  // namespace kv
