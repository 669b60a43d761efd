#include "Friends/VerifyAddFriendRequestsViewController.h"

#include "Community/XMPPDelegate.h"
#include "Foundation/NetController.h"
#include "Foundation/Tool.h"
#include "Friends/FriendNewsFeedModel.h"
#include "Friends/FriendRows.h"
#include "Personal/OtherUsersHomeVC.h"
#include "Shell/UserModel.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"

namespace kv {

namespace {
constexpr const char kRowIdentifier[] = "VerifyFriendRequestsCell";
}

std::shared_ptr<VerifyAddFriendRequestsViewController> VerifyAddFriendRequestsViewController::init() {
    return std::make_shared<VerifyAddFriendRequestsViewController>();
}

VerifyAddFriendRequestsViewController::VerifyAddFriendRequestsViewController() : ItemTableViewController(0) {
    setTitle("新的朋友");
}

const std::shared_ptr<FriendListUserModel>& VerifyAddFriendRequestsViewController::fetchVerifyRequestsController() {
    if (!loader_) loader_ = std::make_shared<FriendListUserModel>();
    return loader_;
}

void VerifyAddFriendRequestsViewController::viewDidLoad() {
    ItemTableViewController::viewDidLoad();
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    tableView()->setRowHeight(kFriendRowHeight);
    load(true);
}

void VerifyAddFriendRequestsViewController::viewWillDisappear(bool animated) {
    ItemTableViewController::viewWillDisappear(animated);
    NotificationCenter::defaultCenter().post("refreshCathDataNotification", this);
}

void VerifyAddFriendRequestsViewController::refreshData() { load(true); }
void VerifyAddFriendRequestsViewController::loadMoreData() { load(false); }

void VerifyAddFriendRequestsViewController::load(bool refresh) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    fetchVerifyRequestsController()->loadAddFriendRequestsFromNewWithResult(
        [weak, refresh](bool ok, const FriendListUserModel::List& records, const std::optional<Error>&) {
            auto self = std::static_pointer_cast<VerifyAddFriendRequestsViewController>(weak.lock());
            if (!self) return;
            if (ok) {
                if (refresh) self->verifyRequests.clear();
                self->verifyRequests.insert(self->verifyRequests.end(), records.begin(), records.end());
            }
            self->reloadData();
        },
        refresh);
}

long VerifyAddFriendRequestsViewController::numberOfRows(TableView&, long) {
    return static_cast<long>(verifyRequests.size());
}

std::shared_ptr<TableViewCell> VerifyAddFriendRequestsViewController::cellForRow(TableView& table,
                                                                                 const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<VerifyFriendRequestsCell>(table.dequeueReusableCell(kRowIdentifier));
    if (!cell) cell = std::make_shared<VerifyFriendRequestsCell>(TableViewCellStyle::Default, kRowIdentifier);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->parentViewController = std::dynamic_pointer_cast<VerifyAddFriendRequestsViewController>(shared_from_this());
    cell->setBuddy(verifyRequests[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

std::shared_ptr<FriendListUserModel> VerifyAddFriendRequestsViewController::requestOf(
    VerifyFriendRequestsCell& cell) const {
    return std::dynamic_pointer_cast<FriendListUserModel>(cell.buddy());
}

void VerifyAddFriendRequestsViewController::gotoUserCenterWithCell(VerifyFriendRequestsCell& cell) {
    // The requester's page (the row's own member, never the current one).
    auto request = requestOf(cell);
    if (!request || !navigationController()) return;
    navigationController()->pushViewController(OtherUsersHomeVC::initWithUserModel(request), true);
}

void VerifyAddFriendRequestsViewController::verificationPassedWithCell(VerifyFriendRequestsCell& cell) {
    auto request = requestOf(cell);
    if (!request) return;
    auto overlay = ProgressOverlay::showAddedTo(*view(), true);
    overlay->setDimBackground(true);
    auto me = UserModel::sharedUser();
    const Value parameters = Value::dictionary({{"ticket", me->ticket().value_or("")},
                                                {"userId", me->userId().value_or("")},
                                                {"friendUserId", request->userId().value_or("")}});
    std::weak_ptr<ViewController> weak = weak_from_this();
    FriendNewsFeedModel::sharedInstance()->passFriendCheckDict(parameters, [weak](const Value& answer, bool) {
        auto self = std::static_pointer_cast<VerifyAddFriendRequestsViewController>(weak.lock());
        if (!self) return;
        ProgressOverlay::hideAllFor(*self->view(), true);
        if (answer.isNilOrNull()) {
            Tool::showTipsOnViewWithText("验证失败！");
            return;
        }
        if (answer["flg"].stringValue() == "1") {
            (void)UserDefaults::standard()->setObject(Value("NOTI_NEWFRIENDS_INFO_SUCCESS"),
                                                      "NOTI_NEWFRIENDS_INFO_SUCCESS");
            Tool::showTipsOnViewWithText("验证通过成功");
            self->load(true);
        }
    });
}

void VerifyAddFriendRequestsViewController::verificationRejectWithCell(VerifyFriendRequestsCell& cell) {
    auto request = requestOf(cell);
    if (!request) return;
    std::weak_ptr<ViewController> weak = weak_from_this();
    XMPPDelegate::shared()->deleteFriendWithUser(*request, [weak](std::optional<Error> error, Value) {
        auto self = std::static_pointer_cast<VerifyAddFriendRequestsViewController>(weak.lock());
        if (!self) return;
        // Only an ignore the service took is reported as done.
        if (error) {
            NetController::showAlertForError(*error);
            return;
        }
        Tool::alertWithTitle("", "忽略成功", "确认", std::nullopt);
        self->load(true);
    });
}

}  // namespace kv
