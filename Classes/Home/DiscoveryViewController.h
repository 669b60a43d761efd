// The discovery page "爱在当下": information articles and activities, newest
// first, 20 a page by the time of the last row, under a carousel of "INFO"
// templates. A row opens the activity detail (type "2") or the article page
// after the login gate; a carousel page goes through the template router.
// A failed load ends the overlay and the pull views, keeps the rows and
// still builds the table, so a pull retries.
#pragma once

#include <memory>
#include <vector>

#include "ui/ViewController.h"
#include "Home/DiscoveryModel.h"
#include "Home/TablePullViews.h"
#include "ui/TableView.h"

namespace kv {

class TemplateModel;
class View;

class DiscoveryViewController : public ViewController,
                                public TableViewDataSource,
                                public TableViewDelegate,
                                public QuvoRefreshTableHeaderDelegate,
                                public LoadMoreTableFooterDelegate {
  public:
    static std::shared_ptr<DiscoveryViewController> init() { return std::make_shared<DiscoveryViewController>(); }
    DiscoveryViewController();
    ~DiscoveryViewController() override;

    void viewDidLoad() override;
    void drawTableView();
    // The footer's place after the first page (room for the carousel) and after later ones.
    double setFrameAboutFooterView() const;
    double setFrameAboutFooterViewMore() const;
    void doneLoadingTableViewData();
    void refrashWishList();
    void loadMoreWishList();
    void loadTemplateDataFromNet();
    std::shared_ptr<View> tableViewHeaderViewWithTemplateArray(const std::vector<std::shared_ptr<TemplateModel>>& list);
    void handelTemplateTapActionWithTamplateModel(const std::shared_ptr<TemplateModel>& templateModel);

    long numberOfRows(TableView&, long) override { return static_cast<long>(discoveryArray.size()); }
    // The activity or article by its kind and id.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override;
    double heightForRow(TableView&, const IndexPath& indexPath) override;
    void didSelectRow(TableView& table, const IndexPath& indexPath) override;
    void scrollViewDidScroll(ScrollView& scrollView) override { pulls_.didScroll(scrollView); }
    void scrollViewDidEndDragging(ScrollView& scrollView, bool) override { pulls_.didEndDragging(scrollView); }
    void quvoRefreshTableHeaderDidTriggerRefresh(CPullHeaderViewController&) override { refrashWishList(); }
    void loadMoreTableFooterDidTriggerLoadMore(CPullFooterViewController&) override { loadMoreWishList(); }

    std::vector<std::shared_ptr<DiscoveryModel>> discoveryArray;
    std::shared_ptr<TableView> discoveryTable;
    std::shared_ptr<View> tableViewHeaderView;
    std::shared_ptr<ScrollView> bannerPanelView;
    bool loading = false;
    // The failure last shown to the member.
    std::string shownError;
    TablePullViews& pulls() { return pulls_; }

  private:
    std::shared_ptr<DiscoveryViewController> self();
    void placeFooter(bool firstPage);
    // Shows the failure and ends every loading state; the rows stay.
    void loadFailed(const Error& error);
    TablePullViews pulls_{this, this};
};

}  // namespace kv
