// One screen, three pages by ViewType: 0 "通知" (the notices "@我" and "与我相关的"),
// 1 "待发货" (shares given and wishes helped, to ship), 2 "待收货" (shares got and
// own wishes helped, to receive). Two pages side by side under a two-button
// bar; the right one loads when the member swipes or pulls to it. Opened
// notices are remembered as read in two small files.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/InFlightGuard.h"
#include "Foundation/PullingDelegate.h"
#include "Personal/RelativeTableViewCell.h"
#include "Personal/WaitForSendDonationCellTableViewCell.h"
#include "Personal/relativeMineModel.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class Label;
class View;

// The files of read notices: "@我" and "与我相关的".
inline constexpr const char kAtMeReadFile[] = "RelativeMeList.plist";
inline constexpr const char kRelatedReadFile[] = "AtMeMessageList.plist";
// Posted with {"receiveKey": YES} when the screen starts.
inline constexpr const char kReceiveRelativeMeNotification[] = "receiveRelativeMeNotificationKey";

namespace personal {
// The read keys after opening a notice: the key moves to the end, the list
// never holds it twice and keeps the newest 20.
std::vector<std::string> rememberReadKey(std::vector<std::string> keys, const std::string& key);
// Marks read the notices at index 20 or later and those whose key was opened; never clears a mark.
void markRead(relativeMineModel::Records& notices, const std::vector<std::string>& keys);
}  // namespace personal

class myShareAndRelatedControllerViewController : public ViewController,
                                                   public TableViewDataSource,
                                                   public TableViewDelegate,
                                                   public PullingDelegateProtocol,
                                                   public waitForSendDonationCellDelegate {
  public:
    static std::shared_ptr<myShareAndRelatedControllerViewController> init() {
        return std::make_shared<myShareAndRelatedControllerViewController>();
    }
    ~myShareAndRelatedControllerViewController() override;

    void setViewType(int type) { ViewType = type; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The page shown: 0 left, 1 right (a tap on the bar does not load).
    void selectPage(long page, bool animated);
    // What coming to rest on a page does: its list loads when still empty.
    void pageCameToRest();
    void uploadDataWithCreatTime(const std::optional<std::string>& time, bool mine);
    void uploadSendAppDataWithType(const std::string& type, long page, bool wish);
    void refreshData();
    void loadMoreComment();
    void clearAllData();
    void pushToDetailViewController(const std::shared_ptr<relativeMineModel>& notice);
    bool reloadWithPullingType(int type) override;

    // The hand-over rows.
    void confirmAcceptWithType(const std::string& type, const std::string& typeId, const std::string& wayBill,
                               bool storeOnly, const IndexPath& path, const Record& record) override;
    void photoBtnActionType(const std::string& type, const std::string& typeId, const IndexPath& path,
                            const Record& record) override;
    void textFieldBeginEdit(TextField& field, const IndexPath& path) override;
    // Asks, then confirms the shipment or receipt of the row.
    void confirmAcceptDonationWithID(const std::string& id, const std::string& type, const std::string& wayBill);

    long numberOfRows(TableView&, long) override;
    // A hand-over by its id; a notice, which the service sends without one,
    // by its kind, subject, author and time.
    std::string itemForRow(TableView&, const IndexPath&) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ScrollView& scrollView) override;

    // The list types of the two hand-over pages.
    std::string leftType() const;
    std::string rightType() const;
    relativeMineModel::Records& listOfPage(long page);

    int ViewType = 0;
    long _currentPage = 0;
    relativeMineModel::Records _NetMineDataArr, _NetRelativeDataArr, _sendDataArr, _wishDataArr;
    long _sendSpage = 1;
    long _withSpage = 1;
    std::shared_ptr<TableView> _mineTableView;
    std::shared_ptr<TableView> _relativeMineTableView;
    std::shared_ptr<PullingDelegate> minePullingDelegate;
    std::shared_ptr<PullingDelegate> RelativePullingDelegate;
    std::shared_ptr<View> _MineImageViewIcon;
    std::shared_ptr<View> _RelativeImageViewIcon;
    std::shared_ptr<ScrollView> ContentScrollView;
    std::shared_ptr<Button> leftButton;
    std::shared_ptr<Button> rightButton;

  private:
    void creatConentView();
    void setTitleColor();
    void markPage(bool mine);
    std::shared_ptr<View> marker_;
    std::shared_ptr<Button> fullScreenBtn_;
    TextField* editField_ = nullptr;
    InFlightGuard confirmGuard_;
    InFlightGuard clearGuard_;
};

}  // namespace kv
