// "我的分享": a bar of four tabs over one child list each. Tab 0 is every share
// of the member (MyShareTableViewController), tabs 1 to 3 the shares waiting
// for the member to choose an applicant, to ship, to evaluate
// (MyAuctionTableViewController). Tabs 1 to 3 carry a red dot saying whether
// their list has anything waiting. Also the to-ship list the "WS" push opens.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "Foundation/InFlightGuard.h"
#include "Personal/MyShareListCell.h"
#include "Personal/PersonalPagedList.h"
#include "Rewards/AuctionFailTableViewCell.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "ui/ViewController.h"

namespace kv {

class Button;

// A state tab's list tells the container whether its tab waits (user info
// {"waitSupplyPeopleKey" | "waitSendAddressKey" | "waitCommentKey": empty}).
inline constexpr const char kAllMyShareWarnNotification[] = "AllMyShareWarnKey";
// A receiver was chosen for a share.
inline constexpr const char kPickSupplyDonationPersonNotification[] = "PickSupplyDonationPersonKey";

// The list of one deal step (type "1" choose, "2" ship, "3" evaluate).
class MyAuctionTableViewController : public PersonalPagedList {
  public:
    static std::shared_ptr<MyAuctionTableViewController> initWithStyle(TableViewStyle style) {
        return std::make_shared<MyAuctionTableViewController>(style);
    }
    using PersonalPagedList::PersonalPagedList;
    ~MyAuctionTableViewController() override;

    void setDataType(std::string type) { dataType = std::move(type); }
    void viewDidLoad() override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override { return ShareListTableViewCell::kHeight; }

    std::string dataType;

  protected:
    void requestPage(const std::string& page, MyshareAndSupplyModel::ListBlock finish) override;
    std::string pageName() const override { return "MyAuctionTableViewController"; }
    void firstPageArrived() override;

  private:
    ObserverToken pickObserver_ = 0;
};

// Every share of the member, each in the row kind of its state.
class MyShareTableViewController : public PersonalPagedList,
                                   public myShareListCellDelegate,
                                   public AuctionFailCellDelegate {
  public:
    static std::shared_ptr<MyShareTableViewController> initWithStyle(TableViewStyle style) {
        return std::make_shared<MyShareTableViewController>(style);
    }
    using PersonalPagedList::PersonalPagedList;

    void viewDidLoad() override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override;
    // The row's height for its record.
    static double heightForRecord(const MyshareAndSupplyModel& record);

    void reloadModelAtIndexPath(const IndexPath& indexPath) override;
    void deleteCellData(const IndexPath& indexPath) override;

  protected:
    void requestPage(const std::string& page, MyshareAndSupplyModel::ListBlock finish) override;
    std::string pageName() const override { return "MyShareTableViewController"; }

  private:
    InFlightGuard deleteGuard_;
};

class AllMyShareViewController : public ViewController {
  public:
    static constexpr double kBarHeight = 40;

    static std::shared_ptr<AllMyShareViewController> initWithSelectController(long selected) {
        auto screen = std::make_shared<AllMyShareViewController>();
        screen->shareType_ = selected;
        return screen;
    }
    ~AllMyShareViewController() override;

    // Takes effect when set before the view loads.
    void setRedTapDic(Value dictionary) { redTapDic = std::move(dictionary); }
    void viewDidLoad() override;
    void creatHeadView();
    // A tab button's action; nullptr places the indicator on the selected tab.
    void changeOtherVC(Button* sender);
    void loadSelectController();
    void hideOrDisplayWarn(const Notification& notification);

    // The list of a tab (null until its tab was first selected).
    std::shared_ptr<PersonalPagedList> listOfTab(long tab) const;
    // The red dot of tab 1 to 3.
    std::shared_ptr<View> dotOfTab(long tab) const;
    std::shared_ptr<Button> buttonOfTab(long tab) const;

    // The selected tab, 0 to 3.
    long shareType() const { return shareType_; }
    Value redTapDic;
    std::shared_ptr<MyShareTableViewController> myShareTableView;
    std::shared_ptr<MyAuctionTableViewController> mySupplyTableView;
    std::shared_ptr<MyAuctionTableViewController> waitSendVC;
    std::shared_ptr<MyAuctionTableViewController> waitForCommentVC;
    std::shared_ptr<View> headView;
    std::shared_ptr<View> indicatorLine;

  private:
    double gap() const;
    long shareType_ = 0;
    // The tab tapped last: a slide ending after another tab was tapped marks nothing.
    long tabTapped_ = -1;
    std::array<std::shared_ptr<Button>, 4> buttons_;
    std::array<std::shared_ptr<View>, 3> dots_;
    ObserverToken warnObserver_ = 0;
};

}  // namespace kv

// The "WS" push includes this header for both screens.
#include "Personal/WaitSendViewController.h"
