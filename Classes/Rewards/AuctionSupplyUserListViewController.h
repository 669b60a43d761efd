// The owner's bidders screen of an auctioned share ("参与竞拍者"): the bids
// ten a page with their rank; after the auction's end the result of each bid
// and, on the winning row, the button that ships the item to that bidder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/PullingDelegate.h"
#include "Rewards/AuctionSupplyCells.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

// Forward declarations are enough here because the header holds these types through shared_ptr
// alone. A source file that reads their members has to include their full headers.
class AuctionModel;
class DonationModel;
class Label;
class MarkupLabel;

// One object is the table's data source and delegate, the pulling delegate's listener and the
// listener of both kinds of bid cell. The cells report taps through the overridden methods below;
// the methods without override belong to the screen itself.
class AuctionSupplyUserListViewController : public ViewController,
                                            public TableViewDataSource,
                                            public TableViewDelegate,
                                            public PullingDelegateProtocol,
                                            public AuctionSupplyCellDelegate,
                                            public AuctionSupplyWaitCellDelagate {
  public:
    static std::shared_ptr<AuctionSupplyUserListViewController> init();
    ~AuctionSupplyUserListViewController() override;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void needRefreshData();
    void creatView();
    void refreshData();
    void loadMoreData();
    void upLoadData();
    bool reloadWithPullingType(int type) override;
    // Returns a reference to the member, not a copy, so a caller that may outlive the screen must
    // copy the pointer.
    const std::shared_ptr<PullingDelegate>& pullingDelegate();

    // One row per bid and no extra row, so an empty dataArr gives an empty table. The section
    // argument is ignored.
    long numberOfRows(TableView&, long) override { return static_cast<long>(dataArr.size()); }
    // The bid by its application's id.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override;
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;

    void shareToPerson(const std::shared_ptr<AuctionModel>& bid) override;
    void shareAuctionDonationToApproachPerson(const std::shared_ptr<AuctionModel>& winner);
    void cheakOtherUserHomeWithUserID(const std::string& userId, const std::string& nickName) override;
    void cheakUserHome(const std::string& userId, const std::string& nickName) override;
    void pushToCellUserHome(const std::string& userId, const std::string& nickName);

    std::shared_ptr<DonationModel> itemModel;
    std::shared_ptr<TableView> supplyTableView;
    // numberOfRows reads its size directly. After adding or removing entries, reload the table, or
    // its row count and this list disagree.
    std::vector<std::shared_ptr<AuctionModel>> dataArr;
    std::shared_ptr<DonationModel> passModel;
    bool isFinishState = false;
    std::shared_ptr<View> headView;
    std::shared_ptr<MarkupLabel> headTitle;
    std::shared_ptr<Label> tapLaber;
    std::int64_t pageCount = 1;
    bool isCurrentUser = false;

  private:
    // Takes the page number along with the bids, and the error as an optional that can be empty.
    void pageArrived(std::int64_t page, const std::optional<Error>& error,
                     const std::vector<std::shared_ptr<AuctionModel>>& bids, const Value& expected);
    std::shared_ptr<PullingDelegate> pullingDelegate_;
    bool loading_ = false;
};

}  // namespace kv
