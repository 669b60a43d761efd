// What the lists of my shares and my applications share: a plain table fed
// ten rows a page by one of the member's list requests, pulled down for page
// 1 and up for the next page, an empty-list picture, a 1-second message on a
// failed page, and the row actions that open the deal detail, the applicant
// list, the ship screen and the evaluation form.
//
// A page counts only once it arrived: a failed page is asked again by the
// next pull-up, and coming back on screen keeps the page. A refresh makes
// every answer still on its way stale, so an old page never lands on new rows.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/PullingDelegate.h"
#include "Personal/MyshareAndSupplyModel.h"
#include "Personal/ShareListTableViewCell.h"
#include "ui/TableViewController.h"

namespace kv {

class ImageView;

class PersonalPagedList : public TableViewController,
                          public PullingDelegateProtocol,
                          public ShareListCellDelegate {
  public:
    explicit PersonalPagedList(TableViewStyle style = TableViewStyle::Plain);
    ~PersonalPagedList() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Page 1 again, replacing the rows once it arrives.
    void refreshData();
    // The page after the last one that arrived.
    void loadMoreData();
    // Asks for `page` (the list's first request shows the progress overlay).
    void uploadDataFromNet(long page);
    bool reloadWithPullingType(int type) override;
    const std::shared_ptr<PullingDelegate>& pullingDelegate();

    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;
    long numberOfRows(TableView&, long) override;
    // The share by its id, and the application when the row is one.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override;
    void didSelectRow(TableView&, const IndexPath& indexPath) override;

    // Row actions.
    void pickWhichOneOfSupplyPeople(const std::shared_ptr<MyshareAndSupplyModel>& record) override;
    void pushWaitForSendAddressList(const std::shared_ptr<MyshareAndSupplyModel>& record) override;
    void pushWaitForCommentDetail(const std::shared_ptr<MyshareAndSupplyModel>& record) override;

    std::vector<std::shared_ptr<MyshareAndSupplyModel>> dataArr;
    // The last page that arrived (0 before any).
    long sPage = 0;
    bool isFirstLoad = true;
    std::shared_ptr<ImageView> noDataImageView;
    // True while a page is on its way.
    bool isLoading() const { return pending_ > 0; }

  protected:
    // The list request of this list for a page (as decimal text).
    virtual void requestPage(const std::string& page, MyshareAndSupplyModel::ListBlock finish) = 0;
    virtual std::string pageName() const = 0;
    // After a page 1 arrived and the rows are in.
    virtual void firstPageArrived() {}
    // "0" from the sharer's lists, "1" from the applicant's list.
    virtual bool evaluatesAsSharer() const { return true; }
    // The centre of the empty-list picture above the view's centre.
    virtual double noDataLift() const { return 44; }

  private:
    void takePage(long page, const MyshareAndSupplyModel::Records& records, const std::optional<Error>& error);
    void showNoData(bool shown);
    std::shared_ptr<PullingDelegate> pullingDelegate_;
    long generation_ = 0;
    int pending_ = 0;
};

}  // namespace kv
