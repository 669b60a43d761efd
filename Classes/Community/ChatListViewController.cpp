/*
 * Turns stored messages and friend records into a table of conversations and opens the one tapped.
 * getReportList is the path from database to screen: it fills in missing row times, replaces
 * userList, refreshes the times and asks for a reload. It runs when the view loads, when it is
 * about to appear and on the releflashTDataNotification notice. The table callbacks then read
 * userList by index, and a cell fetches its own preview line as it is filled. The table, the
 * pulling delegate and the friend model are made on first use, so code that needs them goes
 * through their accessors.
 */
#include "Community/ChatListViewController.h"

#include "Community/ChatMessageModel.h"
#include "Community/ChatViewController.h"
#include "Community/CommunityViews.h"
#include "Community/MessageDetailPublicViewController.h"
#include "Community/MessagePublicModel.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Foundation/ShareDate.h"
#include "Shell/AppDelegate.h"
#include "chat/Jid.h"
#include "foundation/Dispatch.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "ui/BadgeView.h"
#include "ui/Font.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

#include <map>

namespace kv {

namespace {

constexpr char kCellIdentifier[] = "FriendsList";

}  // namespace

// --- The row ---------------------------------------------------------------------------------------------

ChatListTableCell::ChatListTableCell(TableViewCellStyle style, std::string reuseIdentifier)
    : FriendListTableCell(style, std::move(reuseIdentifier)) {
    buddySignature->setText("");
    lastestMessageTimeStamp->setText("");
    // A 9 by 9 square with a corner radius of 4.5, half its side, is drawn as a circle.
    unreadIndicatorLabel->setFrame({47, 13, 9, 9});
    unreadIndicatorLabel->layer()->setCornerRadius(4.5);
    // Made here but attached to no view: it has no superview until callBack adds it to the holder.
    newMessageBadge = std::make_shared<BadgeView>();
    newMessageBadge->setBadgeAlignment(BadgeAlignment::Center);
    newMessageBadge->setFrame({0, 0, 45, 20});
}

std::string ChatListTableCell::cellNewCounts(long count) { return community::newCounts(count); }

// An empty text stands for no pending notices. The superview check keeps repeated calls from
// adding the badge to the holder again.
void ChatListTableCell::callBack() {
    const long pending = MessagePublicModel::pendingPushCount();
    newMessageBadge->setBadgeText(pending > 0 ? cellNewCounts(pending) : "");
    if (!newMessageBadge->superview()) kvteamBadgesView->addSubview(newMessageBadge);
}

// Fills the row from the friend record, with a database query for the newest message. A null buddy
// is remembered but leaves the views as they were. A cell may be filled again for another friend,
// so the team's badge is taken off when the new friend is not the team.
void ChatListTableCell::setChatMessageBuddy(const std::shared_ptr<FriendListUserModel>& buddy) {
    chatMessageBuddy = buddy;
    if (!buddy) return;
    const auto newest = ChatMessageModel::newestMessageWith(buddy->jidStr.value_or(""), buddy->masterUserId.value_or(""));
    setImageWithURL(buddyAvatar, buddy->userImage.value_or(""), Image::named("default_avatar"),
                    ImageLoadOptions::RefreshCached);
    std::string line = newest ? newest->messageBody.value_or("") : "";
    std::string time = newest ? newest->timeStamp.value_or("") : "";
    // The team writes through pushes, not chat: its row shows the team's
    // newest message.
    if (!newest && buddy->symbol == "1") {
        // With neither a chat message nor a push the time stays empty, which leaves the time label
        // blank.
        if (const auto team = MessagePublicModel::newestMessage()) {
            line = team->messageContent;
            time = team->timeStamp;
        }
    }
    buddySignature->setText(community::shortPreview(line));
    if (buddy->symbol == "1") {
        callBack();
    } else if (newMessageBadge->superview()) {
        newMessageBadge->removeFromSuperview();
    }
    buddyName->setText(buddy->true_name.value_or(""));
    buddyName->sizeToFit();
    lastestMessageTimeStamp->setText(
        time.empty() ? "" : ShareDate::getSmartDateFormatterTextByTimeString(Value(time)).value_or(""));
    // The count is stored as text; an absent one is read as "0" and gives an empty badge.
    const long unread = Value(buddy->unreadMessageCount.value_or("0")).integerValue();
    kvteamBadges->setBadgeText(unread != 0 ? cellNewCounts(unread) : "");
    // On a new cell this comes after callBack has added newMessageBadge, and a later subview is
    // drawn over an earlier one.
    if (!kvteamBadges->superview()) kvteamBadgesView->addSubview(kvteamBadges);
    // On the team's row both badges share the holder, centred: the unread
    // count lies over the waiting notices, so the member reads one count.
    newMessageBadge->setHidden(buddy->symbol == "1" && unread != 0);
}

// --- The list ------------------------------------------------------------------------------------------

std::shared_ptr<ChatListViewController> ChatListViewController::init() {
    return std::make_shared<ChatListViewController>();
}

// The fields are passed as they are, even if still null: going through the accessors here would
// build a table only to drop it.
ChatListViewController::~ChatListViewController() {
    NotificationCenter::defaultCenter().removeObserver(this);
    community::detach(tableView_, pullingDelegate_);
}

const std::shared_ptr<TableView>& ChatListViewController::tableView() {
    if (!tableView_) {
        tableView_ = community::plainTable(
            {0, 0, view()->bounds().size.width, Screen::bounds().size.height - 20}, this, this);
        tableView_->setRowHeight(70);
        tableView_->setSectionIndexBackgroundColor(Color::clear());
    }
    return tableView_;
}

const std::shared_ptr<PullingDelegate>& ChatListViewController::pullingDelegate() {
    // Asking for the delegate also makes the table, through tableView(), if there is none yet.
    if (!pullingDelegate_) pullingDelegate_ = community::pullingFor(tableView(), currentPullingDelegateDirection, this);
    return pullingDelegate_;
}

const std::shared_ptr<FriendListUserModel>& ChatListViewController::fetchFriendsControllerModel() {
    if (!model_) {
        model_ = std::make_shared<FriendListUserModel>();
        model_->applicationCount = "0";
    }
    return model_;
}

void ChatListViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::white());
    userList.clear();
    // This may run before the table exists, because reloadData reaches the table through the
    // accessor that makes it.
    getReportList();
    setTitle("聊天");
    view()->addSubview(tableView());
    auto self = std::static_pointer_cast<ChatListViewController>(shared_from_this());
    NotificationCenter::defaultCenter().addObserver<ChatListViewController>(
        self, "releflashTDataNotification", [](ChatListViewController& page, const Notification&) { page.releflash(); });
}

void ChatListViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    NotificationCenter::defaultCenter().post("refreshCathDataNotification", this);
    getReportList();
}

namespace {

// The newest stored time of each of the member's conversations, by the
// partner's lower-cased bare address.
std::map<std::string, std::string> newestTimes(const std::string& owner) {
    std::map<std::string, std::string> times;
    const Array rows = ShareDatabaseManager::sharedDBManager()->executeQuerySQLString(
        "select chatWithUserJidStr as jid, max(timeStamp) as newest from MessageHistory where masterUserId=" +
        sqlQuote(Value(owner)) + " group by chatWithUserJidStr");
    // Whoever looks up a time must fold the address the same way: a stored "User@host/phone" is
    // found only under "user@host".
    for (const Value& row : rows) times[toLower(bareJidString(row["jid"].stringValue()))] = row["newest"].stringValue();
    return times;
}

}  // namespace

void ChatListViewController::getReportList() {
    auto model = fetchFriendsControllerModel();
    const std::string owner = MyFriendsRecord::currentOwner();
    model->masterUserId = owner;
    if (auto app = AppDelegate::shared()) app->changeTabBarItemBadgeValueAs(Value(""), 2);
    // A friend who wrote (or was written to) is a conversation even before
    // anything gave the row its time.
    for (const auto& [jid, time] : newestTimes(owner)) {
        // A partner without a friend record yields no row and is passed over. The time has to be
        // saved before chatListFriendsWhenViewAppears runs below, since that query picks friends
        // by their having one.
        auto row = FriendListUserModel::allocFromDatabaseWithJidStr(jid, owner);
        if (row && !row->lastestMessageTimeStamp) {
            row->lastestMessageTimeStamp = time;
            row->insertOrUpdateInDatabase();
        }
    }
    userList = model->chatListFriendsWhenViewAppears();
    if (!userList.empty()) prepareForLastestMessageDate();
    reloadData();
}

// Replaces the time of the listed friends with that of their newest stored message and saves it. A
// friend without stored messages has the time cleared, the team excepted. The order of userList is
// not changed here.
void ChatListViewController::prepareForLastestMessageDate() {
    const auto times = newestTimes(MyFriendsRecord::currentOwner());
    for (const auto& f : userList) {
        const auto it = times.find(toLower(bareJidString(f->jidStr.value_or(""))));
        // The team's row has its time from the pushes, not from chat rows.
        if (it == times.end() && f->symbol == "1") continue;
        f->lastestMessageTimeStamp = it != times.end() ? std::optional<std::string>(it->second) : std::nullopt;
        f->insertOrUpdateInDatabase();
    }
}

void ChatListViewController::reloadData() {
    // The queued block holds only a weak pointer, so it does not keep a closed screen alive and
    // does nothing once the screen is gone. shared_from_this needs the screen to be owned by a
    // shared_ptr, as init makes it.
    std::weak_ptr<ChatListViewController> weak = std::static_pointer_cast<ChatListViewController>(shared_from_this());
    dispatch::main([weak] {
        auto self = weak.lock();
        if (!self) return;
        self->tableView()->reloadData();
        // Told after the table has reloaded, so a pull in progress ends with the new rows in
        // place.
        self->pullingDelegate()->dataSourceDidFinishedLoading();
    });
}

// A friend with id 42 gives "friend:42", one without an id gives "friend:", and an index outside
// the list gives an empty string.
std::string ChatListViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(userList.size())) return {};
    return "friend:" + userList[static_cast<std::size_t>(indexPath.row)]->userId().value_or("");
}

std::shared_ptr<TableViewCell> ChatListViewController::cellForRow(TableView&, const IndexPath& indexPath) {
    // A new cell is built for each request instead of reusing one, so nothing shown for another
    // row carries over.
    auto cell = std::make_shared<ChatListTableCell>(TableViewCellStyle::Value1, kCellIdentifier);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->setChatMessageBuddy(userList[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

void ChatListViewController::willDisplayCell(TableView&, TableViewCell& cell, const IndexPath&) {
    cell.setBackgroundColor(Color::clear());
}

void ChatListViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, false);
    // userList can be replaced before the queued reload reaches the table, so a tap may bring an
    // index the list no longer has.
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(userList.size())) return;
    const auto f = userList[static_cast<std::size_t>(indexPath.row)];
    // Cleared and saved before the next screen opens, so the list read on return finds a count of
    // 0. This stays so even if there is no navigation controller to push on.
    f->unreadMessageCount = "0";
    f->insertOrUpdateInDatabase();
    std::shared_ptr<ViewController> next;
    if (f->symbol == "1") {
        // The title and id go in through setters and the avatar address through the user defaults,
        // all before the push, so they are in place when the screen opens.
        auto team = MessageDetailPublicViewController::init();
        team->setMessagePublicVCTitle(f->true_name.value_or(""));
        team->setMessagePublicID(f->userId().value_or(""));
        (void)UserDefaults::standard()->setObject(Value(f->userImage.value_or("")), "friendModeluserImage");
        next = team;
    } else {
        next = ChatViewController::initWithChatUserModel(f);
    }
    if (auto* nav = navigationController()) nav->pushViewController(next, true);
}

void ChatListViewController::scrollViewDidScroll(ScrollView& scrollView) {
    pullingDelegate()->scrollViewDidScroll(scrollView);
}

void ChatListViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    pullingDelegate()->scrollViewDidEndDragging(scrollView, willDecelerate);
}

// A pull redraws the rows already in userList; it does not read the database again.
bool ChatListViewController::reloadWithPullingType(int) {
    reloadData();
    return true;
}

}  // namespace kv
