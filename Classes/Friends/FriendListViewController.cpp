/*
 * Shows the stored friends below a fixed first row and keeps them current from three sides: the
 * database on each appearance, the service when nothing is stored or an acceptance was flagged,
 * and a notification while the page is visible. userList is the shared state: the loading methods
 * replace it, and the table methods read it with an offset of one for the first row.
 * viewWillAppear sets the owner on the model before any query, since the model's reads depend on
 * it.
 */
#include "Friends/FriendListViewController.h"

#include "Community/FriendListTableCell.h"
#include "Community/ChatViewController.h"
#include "Foundation/ShareDate.h"
#include "Foundation/UIViewDraw.h"
#include "Friends/AddNewFriendViewController.h"
#include "Friends/FriendRows.h"
#include "Friends/VerifyAddFriendRequestsViewController.h"
#include "Shell/AppDelegate.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "ui/Image.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

namespace kv {

namespace {

constexpr const char kAcceptedKey[] = "NOTI_NEWFRIENDS_INFO_SUCCESS";

// The row shows the time as a member reads it; the row keeps the raw time.
std::shared_ptr<FriendListUserModel> displayCopy(const FriendListUserModel& f) {
    // Works on a copy because the rows in userList can be written back to the database, and a
    // formatted time must not end up in the column.
    auto shown = std::make_shared<FriendListUserModel>(f);
    // A time shorter than 17 characters is not formatted and is shown as it stands.
    if (f.lastestMessageTimeStamp && f.lastestMessageTimeStamp->size() >= 17)
        shown->lastestMessageTimeStamp =
            ShareDate::getApplyUserListTimeDescriptionByCreateTimeString(Value(*f.lastestMessageTimeStamp));
    return shown;
}

}  // namespace

std::shared_ptr<FriendListViewController> FriendListViewController::init() {
    return std::make_shared<FriendListViewController>();
}

FriendListViewController::FriendListViewController() : ItemTableViewController(1) { setTitle("好友"); }

FriendListViewController::~FriendListViewController() { NotificationCenter::defaultCenter().removeObserver(this); }

const std::shared_ptr<FriendListUserModel>& FriendListViewController::fetchFriendsControllerModel() {
    if (!model_) model_ = std::make_shared<FriendListUserModel>();
    return model_;
}

void FriendListViewController::willMoveToParentViewController(ViewController* parent) {
    ItemTableViewController::willMoveToParentViewController(parent);
    // A null parent means the page is being taken out of its container, so there is no bar to
    // fill.
    if (!parent) return;
    // The container's bar keeps the button handler, so it holds the page weakly; a strong pointer
    // would let the bar keep a removed page alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    parent->navigationItem()->setRightBarButtonItems(UIViewDraw::lineBarButtonsWithTarget(
        [weak](Control&) {
            if (auto self = std::static_pointer_cast<FriendListViewController>(weak.lock()))
                self->rightBarButtonAction();
        },
        "nav_bar_btn_add_plain", "nav_fliter_line", true));
}

void FriendListViewController::viewDidLoad() {
    ItemTableViewController::viewDidLoad();
    tableView()->setAutoresizingMask(Autoresizing::FlexibleSize);
    tableView()->setRowHeight(kFriendRowHeight);
    pushCount = 0;
    // shared_from_this() needs the page to be owned by a shared_ptr already, which init()
    // provides.
    XMPPDelegate::shared()->setPresenceDelegate(
        std::static_pointer_cast<FriendListViewController>(shared_from_this()));
    UserModel::sharedUser()->getXmppServerConnected();
    tableView()->setFrame(view()->bounds());
}

void FriendListViewController::viewWillAppear(bool animated) {
    ItemTableViewController::viewWillAppear(animated);
    // Set on every appearance, so the list follows a change of member. The call also creates
    // model_, which is why it can be used directly further down.
    fetchFriendsControllerModel()->masterUserId = UserModel::sharedUser()->userId().value_or("");
    auto defaults = UserDefaults::standard();
    // A stored acceptance means the local rows lack the new friend, so this path asks for the
    // newest items instead of showing the stored list. The key is then removed, so the next
    // appearance takes the ordinary path again.
    if (!defaults->stringForKey(kAcceptedKey).empty()) {
        fetchNewestItemsFromNet();
        (void)defaults->removeObjectForKey(kAcceptedKey);
    } else {
        AppDelegate::shared()->changeTabBarItemBadgeValueAs(Value(""), 2);
        userList = model_->fetchFriendsWhenViewAppears();
        if (!userList.empty()) {
            // Must run before the reload, since it changes the times the cells are about to show.
            prepareForLastestMessageDate();
            tableView()->reloadData();
        } else {
            refreshData();
        }
        checkNewFriendRequest();
    }
    auto self = std::static_pointer_cast<FriendListViewController>(shared_from_this());
    auto& center = NotificationCenter::defaultCenter();
    // Removed before it is added, so that two appearances without a disappearance between them
    // leave one registration and one reload per notification.
    center.removeObserver(this, kRefreshFriendListViewNotification);
    center.addObserver<FriendListViewController>(
        self, kRefreshFriendListViewNotification,
        [](FriendListViewController& page, const Notification&) { page.reloadTableViewDataFromDatabase(); },
        XMPPDelegate::shared().get());
}

void FriendListViewController::viewWillDisappear(bool animated) {
    ItemTableViewController::viewWillDisappear(animated);
    // Ends the registration made in viewWillAppear; while hidden the page does not follow changes,
    // and the next appearance reads the rows again.
    NotificationCenter::defaultCenter().removeObserver(this, kRefreshFriendListViewNotification);
}

void FriendListViewController::checkNewFriendRequest() {
    // Makes no request itself: the reload leads to cellForRow, which counts the unviewed requests
    // anew and updates the dot.
    ++pushCount;
    tableView()->reloadData();
}

void FriendListViewController::reloadTableViewDataFromDatabase() {
    userList = fetchFriendsControllerModel()->fetchFriendsWhenViewAppears();
    tableView()->reloadData();
}

void FriendListViewController::prepareForLastestMessageDate() {
    // Goes through the message history of each friend and writes a row only when a newest time was
    // found; a friend without one keeps the time he had. The cost grows with the number of friends
    // and their messages.
    for (const auto& f : userList) {
        // Stored raw, as every other reader of the column expects.
        if (auto newest = newestMessageTime(ChatMessageModel::fetchAllHistoryMessagesForUser(*f))) {
            f->lastestMessageTimeStamp = newest;
            f->insertOrUpdateInDatabase();
        }
    }
}

void FriendListViewController::refreshData() {
    // The answer may arrive after the page is gone; the weak pointer then makes it do nothing.
    std::weak_ptr<ViewController> weak = weak_from_this();
    fetchFriendsControllerModel()->refreshFriendsFromNetWithResult(
        [weak](bool ok, const FriendListUserModel::List& records, const std::optional<Error>&) {
            auto self = std::static_pointer_cast<FriendListViewController>(weak.lock());
            if (!self) return;
            // A failed answer leaves the previous list in place; the reload below runs in both
            // cases.
            if (ok) self->userList = records;
            self->reloadData();
        });
}

void FriendListViewController::rightBarButtonAction() {
    if (auto* nav = navigationController()) nav->pushViewController(AddNewFriendViewController::init(), true);
}

// The extra row is the new friends' entry, so table row r shows userList[r - 1]: three friends
// give four rows, and row 3 is userList[2].
long FriendListViewController::numberOfRows(TableView&, long) { return static_cast<long>(userList.size()) + 1; }

double FriendListViewController::heightForRow(TableView&, const IndexPath&) { return kFriendRowHeight; }

void FriendListViewController::willDisplayCell(TableView&, TableViewCell& cell, const IndexPath& indexPath) {
    styleFriendRowOnDisplay(cell, indexPath.row == 0);
}

std::string FriendListViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row == 0) return "entry:新的朋友";
    const long at = indexPath.row - 1;
    // A row outside the list gives an empty name instead of reading past the end.
    if (at < 0 || at >= static_cast<long>(userList.size())) return {};
    return "friend:" + userList[static_cast<std::size_t>(at)]->userId().value_or("");
}

std::shared_ptr<TableViewCell> FriendListViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    if (indexPath.row == 0) {
        auto cell = dequeueNewFriendsCell(table);
        // The dot counts the requests not yet viewed.
        const long requests = unviewedFriendRequestCount();
        // The cell may be a reused one that already carries a dot, so it is looked up by its tag
        // before another is made.
        auto dot = std::dynamic_pointer_cast<Label>(cell->contentView()->viewWithTag(kNewFriendsMarkTag));
        if (UserDefaults::standard()->stringForKey("NEW0") == "1" && requests > 0) {
            if (!dot) {

                dot = std::make_shared<Label>(Rect{135, 10, 13, 13});
                dot->setTag(kNewFriendsMarkTag);
                dot->setBackgroundColor(Color::pattern(Image::named("unread_message_indicator")));
                // Half of the 13-point side, which makes the square label a circle.
                dot->layer()->setCornerRadius(6.5);
                dot->setClipsToBounds(true);
                dot->setTextAlignment(TextAlignment::Center);
                dot->setTextColor(Color::white());
                dot->setFont(Font::system(9));
                // Keeps the horizontal centre of 141.5 and moves the vertical one from 16.5 to 25.
                dot->setCenter({dot->center().x, 25});
                cell->contentView()->addSubview(dot);
            }
            dot->setText(kv::format("%ld", requests));
        } else if (dot) {
            // A reused cell would otherwise go on showing a count that no longer applies.
            dot->removeFromSuperview();
        }
        return cell;
    }
    auto cell = std::make_shared<FriendListTableCell>(TableViewCellStyle::Value1, kFriendRowIdentifier);
    cell->setBuddy(displayCopy(*userList[static_cast<std::size_t>(indexPath.row - 1)]));
    // Stripes the friends: row 1, the first friend, is white, row 2 is clear, and so on.
    cell->contentView()->setBackgroundColor(indexPath.row % 2 == 1 ? Color::white() : Color::clear());
    return cell;
}

void FriendListViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    auto* nav = navigationController();
    if (indexPath.row == 0) {
        // The counters are cleared before the requests page opens, with the count taken at this
        // moment.
        clearFriendRequestCounters(unviewedFriendRequestCount());
        if (nav) nav->pushViewController(VerifyAddFriendRequestsViewController::init(), true);
        return;
    }
    const auto& buddy = userList[static_cast<std::size_t>(indexPath.row - 1)];
    // True means the tap has been dealt with; otherwise a chat opens with the list's own row,
    // which holds the raw time, not the display copy.
    if (openFriendOrTeam(*this, *buddy)) return;
    if (nav) nav->pushViewController(ChatViewController::initWithChatUserModel(buddy), true);
}

}  // namespace kv
