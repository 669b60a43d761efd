// A member's shares or applications by state ("我的分享" / "TA的分享",
// "我的申请" / "TA的申请"): a strip of state tabs, ten shares (API type 161)
// or twenty applications (API type 11) a page, pull down for page 1 and up
// for the next one. On the own lists ended, cancelled and refused shares and
// decided applications can be deleted (swipe, edit mode, or the row sheet);
// every other tap opens the share's detail. An answer for a tab the member
// has left is dropped, and a deletion removes the record it was asked for.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/InFlightGuard.h"
#include "Foundation/PullingDelegate.h"
#include "foundation/Error.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class ApplyingModel;
class BasicUserModel;
class Button;
class ChannelPlateListModel;
class ImageView;
class Label;
class ScrollView;

// One share of the lists by state: the channel row it is drawn as, and its
// state code ("shareInfo"."state"), which the channel rows do not keep.
struct MemberShare {
    std::shared_ptr<ChannelPlateListModel> row;
    std::string state;
};

// API type 161: a page ("sPage", "pageSize" 10) of a member's shares in one
// state ("state"; "userId" the member, the current user when none is given).
// `finish` runs once: the rows, or the request's error.
using MemberSharesBlock = std::function<void(const std::optional<std::vector<std::shared_ptr<MemberShare>>>& rows,
                                             const std::optional<Error>& error)>;
void requesMyAllShareListInfo(long page, const std::optional<std::string>& userId, long state, MemberSharesBlock finish);

class MyHomeListViewController : public ViewController,
                                 public TableViewDataSource,
                                 public TableViewDelegate,
                                 public PullingDelegateProtocol {
  public:
    static constexpr long kShares = 0;
    static constexpr long kApplications = 2;
    static constexpr double kTabWidth = 80;

    MyHomeListViewController() = default;
    ~MyHomeListViewController() override;
    void setCurrentViewType(long type) { currentViewType = type; }
    void setUserModel(std::shared_ptr<BasicUserModel> user) { userModel = std::move(user); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The tabs of a list type: titles in order, each with its state code.
    struct Tab {
        const char* title;
        long state;
    };
    static std::vector<Tab> tabsOfType(long type);
    bool isOwnList() const { return userModel == nullptr; }

    void showTypeTitle();
    void loadButtonToScrollView(const std::vector<Tab>& tabs);
    void allowImgViewAnimation();
    void pageCount();
    // Selects the tab of that state code and asks its first page.
    void allButtonClicked(long state);
    void editButtonClicked();
    void loadDefaultEditButton();
    void rightEditButtonShowOrHideState(bool hidden);
    void fetchDataFromNetWork();
    void showAlertForError(const Error& error);
    void refreshData();
    void loadMoreData();
    void reloadData();
    bool reloadWithPullingType(int type) override;

    // Row actions, on the record itself.
    bool canDeleteRow(long row) const;
    void deleteRow(long row);
    void selectRow(long row);
    void pushController(long row);

    long numberOfRows(TableView&, long) override;
    // A share by its id; an application by its share and applicant.
    std::string itemForRow(TableView&, const IndexPath&) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;
    bool canEditRow(TableView&, const IndexPath&) override;
    void commitEditingStyle(TableView&, TableViewCellEditingStyle, const IndexPath&) override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ScrollView&) override;

    long currentViewType = kShares;
    std::shared_ptr<BasicUserModel> userModel;
    std::vector<std::shared_ptr<MemberShare>> shares;
    std::vector<std::shared_ptr<ApplyingModel>> applications;
    std::vector<std::string> mStateArray;
    long buttonIndex = 0;
    std::array<long, 9> pageCounter{1, 1, 1, 1, 1, 1, 1, 1, 1};
    bool isButtonItemClick = false;
    bool isEdit = false;

    std::shared_ptr<TableView> myHomeListTableView;
    std::shared_ptr<Button> editButton;
    std::shared_ptr<ScrollView> stateScrollView;
    std::shared_ptr<Label> isDataLbl;
    std::shared_ptr<ImageView> leftAllowImgView;
    std::shared_ptr<ImageView> rightAllowImgView;
    const std::shared_ptr<PullingDelegate>& pullingDelegate();
    bool isLoading() const { return pending_ > 0; }

  private:
    long rowCount() const;
    void deleteRecord(const std::string& type, const std::string& id, std::function<void()> removeIt);
    std::shared_ptr<PullingDelegate> pullingDelegate_;
    // A new tab or a refresh makes every answer still on its way stale.
    long generation_ = 0;
    int pending_ = 0;
    InFlightGuard deleteGuard_;
};

}  // namespace kv
