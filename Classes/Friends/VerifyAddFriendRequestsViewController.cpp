/*
 * Lists the pending friend requests and turns taps on a row into an accept, an ignore or a visit
 * to the requester's page. A row gets the screen as its weak handler in cellForRow and hands
 * itself back on a tap, and the request is then read from the row's buddy, so no row number is
 * needed to find it. Accept and ignore share one guard. Ignore also stores its row number in
 * index, which the chat-stream callbacks use to tell whether a sent presence belongs to that
 * request. The asynchronous answers hold the screen weakly and leave it alone once it is gone.
 */
#include "Friends/VerifyAddFriendRequestsViewController.h"

#include "Foundation/ErrorText.h"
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
#include "chat/Jid.h"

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

// Made at first use and kept for later loads. loadMoreData passes it just a refresh flag and no
// page number, so a new loader per call would have nothing to continue from.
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

void VerifyAddFriendRequestsViewController::viewWillAppear(bool animated) {
    ItemTableViewController::viewWillAppear(animated);
    // Paired with removeDelegate in viewWillDisappear, so presences are handled while the screen
    // is shown. shared_from_this needs a shared owner, which init provides; without a stream
    // nothing is registered.
    if (auto& stream = XMPPDelegate::shared()->xmppStream())
        stream->addDelegate(std::dynamic_pointer_cast<XMPPStreamDelegate>(shared_from_this()));
}

void VerifyAddFriendRequestsViewController::viewWillDisappear(bool animated) {
    ItemTableViewController::viewWillDisappear(animated);
    if (auto& stream = XMPPDelegate::shared()->xmppStream()) stream->removeDelegate(this);
    // Posted whenever the screen goes away, whether or not a request was answered.
    NotificationCenter::defaultCenter().post("refreshCathDataNotification", this);
}

void VerifyAddFriendRequestsViewController::refreshData() { load(true); }
void VerifyAddFriendRequestsViewController::loadMoreData() { load(false); }

void VerifyAddFriendRequestsViewController::load(bool refresh) {
    // Only a refresh dims the screen. The answer below tests the same captured flag before it
    // hides the overlay, so the two conditions must stay alike.
    if (refresh) ProgressOverlay::showAddedTo(*view(), true)->setDimBackground(true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    fetchVerifyRequestsController()->loadAddFriendRequestsFromNewWithResult(
        [weak, refresh](bool ok, const FriendListUserModel::List& records, const std::optional<Error>& error) {
            auto self = std::static_pointer_cast<VerifyAddFriendRequestsViewController>(weak.lock());
            if (!self) return;
            ++self->listAnswers;
            if (ok) {
                // Cleared only once the new records are here, so a failed refresh leaves the old
                // rows. With 20 rows shown, loading 5 more gives 25, while a refresh that brings
                // 20 gives 20.
                if (refresh) self->verifyRequests.clear();
                self->verifyRequests.insert(self->verifyRequests.end(), records.begin(), records.end());
            } else {
                // The rows stay; the member learns why nothing changed.
                Tool::alertWithTitle("", errorText(error), "确认", std::nullopt);
            }
            if (refresh) ProgressOverlay::hideFor(*self->view(), true);
            self->reloadData();
        },
        refresh);
}

long VerifyAddFriendRequestsViewController::numberOfRows(TableView&, long) {
    return static_cast<long>(verifyRequests.size());
}

// A member with id "42" gives "request:42"; a row outside the list gives an empty string instead
// of reading past the end.
std::string VerifyAddFriendRequestsViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(verifyRequests.size())) return {};
    return "request:" + verifyRequests[static_cast<std::size_t>(indexPath.row)]->userId().value_or("");
}

std::shared_ptr<TableViewCell> VerifyAddFriendRequestsViewController::cellForRow(TableView& table,
                                                                                 const IndexPath& indexPath) {
    // The cast yields null both when there is no row to reuse and when the reused one has another
    // type; either way a new row is made.
    auto cell = std::dynamic_pointer_cast<VerifyFriendRequestsCell>(table.dequeueReusableCell(kRowIdentifier));
    if (!cell) cell = std::make_shared<VerifyFriendRequestsCell>(TableViewCellStyle::Default, kRowIdentifier);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    // Set on reused rows as well. The row stores it as a weak pointer, so screen and rows do not
    // keep each other alive.
    cell->parentViewController = std::dynamic_pointer_cast<VerifyAddFriendRequestsViewController>(shared_from_this());
    // Not bounds-checked: the table must ask only for rows below numberOfRows, so verifyRequests
    // and the table have to be brought in step by reloadData after a change.
    cell->setBuddy(verifyRequests[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

// Null when the row has no buddy or one of another type; the three tap handlers test for that
// before they do anything.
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
    // Taken before the overlay goes up, so a tap refused by the guard leaves no trace on the
    // screen.
    auto ticket = answerGuard_.begin();
    if (!ticket) return;
    auto overlay = ProgressOverlay::showAddedTo(*view(), true);
    overlay->setDimBackground(true);
    auto me = UserModel::sharedUser();
    const Value parameters = Value::dictionary({{"ticket", me->ticket().value_or("")},
                                                {"userId", me->userId().value_or("")},
                                                {"friendUserId", request->userId().value_or("")}});
    std::weak_ptr<ViewController> weak = weak_from_this();
    FriendNewsFeedModel::sharedInstance()->passFriendCheckDict(parameters, [weak, ticket = *ticket](const Value& answer, bool) {
        // Settled before the screen is looked up, so the ticket is finished even if the screen is
        // gone by now. Only an answer whose "flg" is "1" counts as done.
        ticket.finish(!answer.isNilOrNull() && answer["flg"].stringValue() == "1");
        auto self = std::static_pointer_cast<VerifyAddFriendRequestsViewController>(weak.lock());
        if (!self) return;
        // Must come before load(true) below, which puts up an overlay of its own; in the other
        // order this call would take that one down too.
        ProgressOverlay::hideAllFor(*self->view(), true);
        if (answer.isNilOrNull()) {
            Tool::alertWithTitle("验证失败！", "", "确认", std::nullopt);
            return;
        }
        if (answer["flg"].stringValue() == "1") {
            (void)UserDefaults::standard()->setObject(Value("NOTI_NEWFRIENDS_INFO_SUCCESS"),
                                                      "NOTI_NEWFRIENDS_INFO_SUCCESS");
            Tool::alertWithTitle("验证通过成功", "", "确认", std::nullopt);
            self->load(true);
            // The list is loaded anew: the next request can be answered.
            self->answerGuard_.rearm();
        }
    });
}

void VerifyAddFriendRequestsViewController::verificationRejectWithCell(VerifyFriendRequestsCell& cell) {
    auto request = requestOf(cell);
    if (!request) return;
    auto ticket = answerGuard_.begin();
    if (!ticket) return;
    // Stored before the call goes out, because the presence callbacks compare against
    // verifyRequests[index] and do not wait for this answer.
    if (auto path = tableView()->indexPathForCell(cell)) index = path->row;
    std::weak_ptr<ViewController> weak = weak_from_this();
    XMPPDelegate::shared()->deleteFriendWithUser(*request, [weak, ticket = *ticket](std::optional<Error> error, Value) {
        ticket.finish(!error);
        auto self = std::static_pointer_cast<VerifyAddFriendRequestsViewController>(weak.lock());
        if (!self) return;
        // Only an ignore the service took is reported as done; otherwise the screen stays.
        if (error) {
            NetController::showAlertForError(*error);
            return;
        }
        // Success closes the screen, so the guard is not rearmed here as it is after an accept.
        self->reportAndClose("忽略成功");
    });
}

// Shared by the ignore answer and the sent presence. The reload starts before the pop but holds
// the screen weakly, so its answer is dropped if the pop releases the screen. Without a navigation
// controller the screen stays and shows the new list.
void VerifyAddFriendRequestsViewController::reportAndClose(const std::string& title) {
    Tool::alertWithTitle(title, "", "确认", std::nullopt);
    load(true);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// The presence goes to a full address, so the resource is cut off before comparing:
// "ann@host/phone" matches a request whose jidStr is "ann@host". An index outside the list, an
// unreadable address or another member gives nullopt.
std::optional<std::string> VerifyAddFriendRequestsViewController::presenceToIndexedRequest(
    const XMLElement& presence) const {
    if (index < 0 || index >= static_cast<long>(verifyRequests.size())) return std::nullopt;
    const auto to = XMPPJID::jidWithString(presence.attributeStringValue("to"));
    const auto& request = verifyRequests[static_cast<std::size_t>(index)];
    if (!to || to->bare() != request->jidStr.value_or("")) return std::nullopt;
    return presence.attributeStringValue("type");
}

void VerifyAddFriendRequestsViewController::xmppStreamDidSendPresence(XMPPStream&, const XMLElement& presence) {
    ProgressOverlay::hideAllFor(*view(), true);
    // An empty optional equals no string, so a presence to someone else passes both tests below
    // without an alert.
    const auto type = presenceToIndexedRequest(presence);
    if (type == "subscribed") reportAndClose("验证通过成功");
    else if (type == "unsubscribed") reportAndClose("忽略成功");
}

void VerifyAddFriendRequestsViewController::xmppStreamDidFailToSendPresence(XMPPStream&, const XMLElement& presence,
                                                                            const Error&) {
    ProgressOverlay::hideAllFor(*view(), true);
    const auto type = presenceToIndexedRequest(presence);
    // A failed send only reports: the screen stays open and the list is not loaded again.
    if (type == "subscribed") Tool::alertWithTitle("验证失败！", "", "确认", std::nullopt);
    else if (type == "unsubscribed") Tool::alertWithTitle("忽略失败！", "", "确认", std::nullopt);
}

}  // namespace kv
