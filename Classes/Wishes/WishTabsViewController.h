// What the tabbed wish lists share (all wishes, a member's wishes, the
// wishes the member helps): tab titles with a sliding underline over a
// horizontally paged view holding one table of wish cells per tab, each with
// a pull-down header and a pull-up footer. A tab loads its first page when
// first shown; a refresh replaces its rows, a further page appends.
//
// Each tab has at most one first-page request and one further page in
// flight; a failed refresh or page keeps the rows and ends the loading state.
// A subclass gives its tabs, its request and what a tapped row opens.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/CPullFooterViewController.h"
#include "Foundation/CPullHeaderViewController.h"
#include "Wishes/WishTableListModel.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;

class WishTabsViewController : public ViewController,
                               public TableViewDataSource,
                               public TableViewDelegate,
                               public QuvoRefreshTableHeaderDelegate,
                               public LoadMoreTableFooterDelegate {
  public:
    static constexpr double kTabBarHeight = 35;
    static constexpr long kFirstTableTag = 10001;

    struct TabSpec {
        std::string title;
        std::string state;  // the list's state filter
        Rect button;        // the title's frame
        double underlineX = 0, underlineWidth = 0;
    };
    // What an answer completes.
    enum class Load { First, Refresh, More };

    ~WishTabsViewController() override;
    void viewDidLoad() override;

    // Tab taps; also reached by swiping.
    void selectTab(long tab, bool scroll);
    void refrashWishList(long tab);
    void loadMoreWishList(long tab);
    void doneLoadingTableViewData(long tab);

    long currentTab() const { return currentTab_; }
    const WishTableListModel::Records& rows(long tab) const { return rows_.at(static_cast<std::size_t>(tab)); }
    const std::shared_ptr<TableView>& table(long tab) const { return tables_.at(static_cast<std::size_t>(tab)); }
    const std::shared_ptr<CPullHeaderViewController>& header(long tab) const { return headers_.at(static_cast<std::size_t>(tab)); }
    const std::shared_ptr<CPullFooterViewController>& footer(long tab) const { return footers_.at(static_cast<std::size_t>(tab)); }
    const std::shared_ptr<ScrollView>& pagingView() const { return pagingView_; }
    const std::shared_ptr<View>& underline() const { return underline_; }
    const std::vector<std::shared_ptr<Button>>& tabButtons() const { return tabButtons_; }
    bool tablesBuilt() const { return !tables_.empty() && tables_.front() != nullptr; }

    // --- Table, header, footer ----------------------------------------------------------------
    long numberOfRows(TableView& table, long section) override;
    // The wish by its id.
    std::string itemForRow(TableView& table, const IndexPath& indexPath) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override;
    double heightForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView& table, const IndexPath& indexPath) override;
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;
    void quvoRefreshTableHeaderDidTriggerRefresh(CPullHeaderViewController& header) override;
    void loadMoreTableFooterDidTriggerLoadMore(CPullFooterViewController& footer) override;

  protected:
    using Finish = std::function<void(const WishTableListModel::Records& records, bool success)>;

    virtual std::vector<TabSpec> tabSpecs() const = 0;
    // One page of the tab; `cacheFirst` for a first load.
    virtual void requestPage(long tab, const std::string& minTm, bool cacheFirst, Finish finish) = 0;
    virtual void openRecord(const std::shared_ptr<WishTableListModel>& record) = 0;
    // The paging view's height (from y 35) and a table's: down to the
    // bottom of the view, which here starts below the navigation bar.
    virtual double pagingHeight() { return view()->bounds().size.height - kTabBarHeight; }
    virtual double tableHeight() { return pagingHeight(); }
    // The tab a horizontal offset of the paging view selects.
    virtual long tabForOffset(double x) const;
    virtual bool showsOverlay() const { return true; }
    // What the member sees when a refresh failed (the list queries that alert by themselves show nothing more).
    virtual void refreshFailed() {}

    void loadFirstPage(long tab);

  private:
    void buildTabs();
    void buildTables();
    void setUpHeaderAndFooter(long tab);
    void placeFooter(long tab);
    void request(long tab, Load load, const std::string& minTm);
    void answered(long tab, Load load, const WishTableListModel::Records& records, bool ok);
    long tabOf(const ScrollView& table) const;

    long currentTab_ = 0;
    std::vector<WishTableListModel::Records> rows_;
    std::vector<std::shared_ptr<TableView>> tables_;
    std::vector<std::shared_ptr<CPullHeaderViewController>> headers_;
    std::vector<std::shared_ptr<CPullFooterViewController>> footers_;
    std::vector<bool> firstPending_, morePending_;
    std::vector<std::shared_ptr<Button>> tabButtons_;
    std::shared_ptr<View> underline_;
    std::shared_ptr<ScrollView> pagingView_;
};

}  // namespace kv
