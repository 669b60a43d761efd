// The applicant list of a live share ("申请列表"): pages of 10 applicants, each
// row an information page (avatar with credit, nickname, city, time, reason)
// and an action page swiped or arrowed in from the right (letter, credit
// evaluations, and for the owner "分享给ta", which asks a share reason and
// goes on to confirm the receiver). Another member can apply from here.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Foundation/PullingDelegate.h"
#include "Items/ItemModel.h"
#include "ui/TableView.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

#include "ItemDetail/SellShareVC.h"

namespace kv {

class BarButtonItem;
class Button;
class DonationModel;
class Label;
class MoreDonationUserListModle;
class TextView;
class MoreDonationUserListCell;

class MoreDonationUserListVC : public ViewController,
                               protected TableViewDataSource,
                               protected TableViewDelegate,
                               protected PullingDelegateProtocol,
                               protected TextViewDelegate {
  public:
    static constexpr long kPageSize = 10;
    static constexpr std::size_t kReasonLimit = 500;

    static std::shared_ptr<MoreDonationUserListVC> initWithItemModel(std::shared_ptr<ItemModel> share);
    ~MoreDonationUserListVC() override;

    void viewDidLoad() override;
    // Opened from a personal list: "分享给ta" is offered whatever the counts say.
    void setIsHindenShareWithHim(bool on) { isHindenShareWithHim = on; }

    void refreshView();
    void getNextPageView();
    // A page's answer: `wanted` the page asked for, `replace` for a refresh.
    void pageArrived(long wanted, bool replace, const std::vector<std::shared_ptr<MoreDonationUserListModle>>& rows,
                     bool success);
    void supplyDonationShare();
    void countinueApplying();
    void sendMessageStation(long row);
    void checkEvaluateAction(long row);
    void shareWithHimAction(long row);
    void succeedForShareViewControllerAction();
    void gotoRightView(long row);
    void gotoLeftView(long row);

    std::shared_ptr<ItemModel> itemModel;
    std::shared_ptr<DonationModel> model;
    std::vector<std::shared_ptr<MoreDonationUserListModle>> dataSource;
    bool isHindenShareWithHim = false;
    long page = 1;
    bool reloading = false;
    long shareWithHimIndex = -1;

    // What the screen shows, for the tests and the tour.
    const std::shared_ptr<TableView>& tableView() const { return table_; }
    const std::shared_ptr<Label>& emptyLabel() const { return emptyLabel_; }
    const std::shared_ptr<View>& shareReasonView() const { return reasonView_; }
    const std::shared_ptr<TextView>& shareReasonTextView() const { return reasonText_; }
    const std::shared_ptr<Button>& shareReasonConfirm() const { return reasonConfirm_; }
    bool showsApplyButton() const;
    // The row's cell as shown, if it is on screen.
    std::shared_ptr<MoreDonationUserListCell> cellAt(long row) const;
    // Whether the owner may hand the share to this row's applicant.
    bool offersShareWithHim(const MoreDonationUserListModle& row) const;

  protected:
    long numberOfRows(TableView&, long) override;
    // The application by its id (the applicant's when it has none).
    std::string itemForRow(TableView&, const IndexPath&) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override;
    bool reloadWithPullingType(int type) override;
    void textViewDidChange(TextView&) override;
    void textViewDidBeginEditing(TextView&) override;
    void textViewDidEndEditing(TextView&) override;

  private:
    friend class MoreDonationUserListCell;
    void loadPage(long wanted, bool replace);
    void buildTable();
    void finishLoading();
    void rowScrolled(long row, double offset);
    void buildReasonView();
    void updateReasonButton();
    bool viewerOwns() const;

    std::shared_ptr<TableView> table_;
    std::shared_ptr<Label> emptyLabel_;
    // Whether a page has answered: until one has, an empty list is not known
    // to be empty and does not say so.
    bool answered_ = false;
    std::shared_ptr<PullingDelegate> pulling_;
    std::shared_ptr<BarButtonItem> applyButtonItem_;
    std::shared_ptr<View> confirmView_;
    std::shared_ptr<View> reasonView_;
    std::shared_ptr<TextView> reasonText_;
    std::shared_ptr<Button> reasonConfirm_;
};

// One applicant row: two pages side by side in a horizontal pager.
class MoreDonationUserListCell : public TableViewCell, protected ScrollViewDelegate {
  public:
    static constexpr const char* kIdentifier = "MoreDonationUserListCell";
    static constexpr double kPageWidth = 320;
    MoreDonationUserListCell(TableViewCellStyle style, const std::string& identifier);
    ~MoreDonationUserListCell() override;

    // Everything is built again for the row.
    void fill(MoreDonationUserListVC& list, long row, const MoreDonationUserListModle& applicant);
    // The reason's height at the row's sizes; the row is 94 points more.
    static double reasonHeight(const std::string& reason);
    static double heightFor(const MoreDonationUserListModle& applicant);

    const std::shared_ptr<ScrollView>& pager() const { return pager_; }
    const std::shared_ptr<Button>& rightArrow() const { return rightArrow_; }
    const std::shared_ptr<Button>& leftArrow() const { return leftArrow_; }
    std::vector<std::shared_ptr<Button>> actionButtons() const { return actions_; }
    long row() const { return row_; }
    // Scrolled back by the list because another row opened.
    bool closingByList = false;

  protected:
    void scrollViewDidScroll(ScrollView&) override;

  private:
    std::weak_ptr<MoreDonationUserListVC> list_;
    std::shared_ptr<ScrollView> pager_;
    std::shared_ptr<Button> rightArrow_;
    std::shared_ptr<Button> leftArrow_;
    std::vector<std::shared_ptr<Button>> actions_;
    long row_ = -1;
};

}  // namespace kv
