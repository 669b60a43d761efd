// The "频道收藏" screen: the shares of one collected channel, 20 a page by
// the last row's update time, with pull-down refresh and pull-up paging; a
// row opens the share's detail. A failed load ends the overlay and the pull
// views and keeps the rows; a pull-up on an empty list ends at once.
#pragma once

#include <memory>
#include <vector>

#include "Home/TablePullViews.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class ChannelPlateListModel;
class HomePlateModel;
class PlateChannelModel;

class ChannelCollectionViewController : public ViewController,
                                        public TableViewDataSource,
                                        public TableViewDelegate,
                                        public QuvoRefreshTableHeaderDelegate,
                                        public LoadMoreTableFooterDelegate {
  public:
    static std::shared_ptr<ChannelCollectionViewController> init() {
        return std::make_shared<ChannelCollectionViewController>();
    }
    ChannelCollectionViewController() { setTitle("频道收藏"); }
    ~ChannelCollectionViewController() override;

    std::shared_ptr<PlateChannelModel> plateModel;
    std::shared_ptr<HomePlateModel> homeModel;

    void viewDidLoad() override;
    void refrashWishList();
    void loadMoreWishList();
    void doneLoadingTableViewData();

    long numberOfRows(TableView&, long) override { return static_cast<long>(rows.size()); }
    // The share by its id.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override;
    double heightForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView& table, const IndexPath& indexPath) override;
    void scrollViewDidScroll(ScrollView& scrollView) override { pulls_.didScroll(scrollView); }
    void scrollViewDidEndDragging(ScrollView& scrollView, bool) override { pulls_.didEndDragging(scrollView); }
    void quvoRefreshTableHeaderDidTriggerRefresh(CPullHeaderViewController&) override { refrashWishList(); }
    void loadMoreTableFooterDidTriggerLoadMore(CPullFooterViewController&) override { loadMoreWishList(); }

    std::shared_ptr<TableView> tableView;
    std::vector<std::shared_ptr<ChannelPlateListModel>> rows;
    bool loading = false;
    TablePullViews& pulls() { return pulls_; }

  private:
    // One page: the first (replacing) or the next (appending).
    void request(bool next);
    void placeFooter();
    TablePullViews pulls_{this, this};
};

}  // namespace kv
