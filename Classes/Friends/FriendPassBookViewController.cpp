/*
 * Shows the stored friends as a table grouped by letter and brings them up to date from the
 * service. readStoredFriends fills userList, secLabelArray and sections_ together, and the table
 * methods take their letters and friends from the last two, so new data shows only after that read
 * and a table reload. Table section 0 is the fixed entry row, which shifts each letter group up by
 * one. refreshData asks the service and on success reads the store again, and the notifications
 * lead back into the same load steps.
 */
#include "Friends/FriendPassBookViewController.h"

#include <algorithm>
#include <set>

#include "Community/MessagePublicModel.h"
#include "Foundation/LabelFit.h"
#include "Friends/FriendListUserModel.h"
#include "Friends/FriendListViewController.h"
#include "Friends/FriendRows.h"
#include "Friends/VerifyAddFriendRequestsViewController.h"
#include "Friends/AddNewFriendViewController.h"
#include "Friends/firstLetterOfHanzi.h"
#include "Personal/OtherUsersHomeVC.h"
#include "Shell/AppDelegate.h"
#include "Shell/UserModel.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "ui/BadgeView.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"

namespace kv {

namespace {

// A non-empty string stored under this key marks an acceptance still to be fetched;
// loadFromStoreOrService acts on it once and then removes it.
constexpr const char kAcceptedKey[] = "NOTI_NEWFRIENDS_INFO_SUCCESS";

std::string letterOf(const MyFriendsRecord& f) { return std::string(1, firstLetterOfName(f.true_name.value_or(""))); }

}  // namespace

// --- The friend row ----------------------------------------------------------------------------------

FriendPassBookCell::FriendPassBookCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    avatar = std::make_shared<ImageView>(Rect{7, 12, 45, 45});
    avatar->layer()->setCornerRadius(22.5);
    avatar->setClipsToBounds(true);
    contentView()->addSubview(avatar);
    nameLabel = std::make_shared<Label>(Rect{avatar->frame().maxX() + 10, 25, 280, 25});
    nameLabel->setFont(Font::boldSystem(16));
    nameLabel->setTextColor(Color::black());
    nameLabel->setBackgroundColor(Color::clear());
    contentView()->addSubview(nameLabel);
    addFriendRowSeparator(*this);
}

// Compares pointers, not contents, so a record whose fields changed in place is not drawn again by
// setting it once more. A null record empties the name and passes no picture address, only the
// placeholder.
void FriendPassBookCell::setBuddy(std::shared_ptr<MyFriendsRecord> buddy) {
    if (buddy == buddy_) return;
    buddy_ = std::move(buddy);
    setImageWithURL(avatar, buddy_ ? buddy_->userImage.value_or("") : "", Image::named("img_master_small"));
    nameLabel->setText(buddy_ ? buddy_->true_name.value_or("") : "");
    nameLabel->sizeToFit();
}

void FriendPassBookCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // A long name ends in "…" clear of the row's edge and the index strip there.
    constexpr double kRightRoom = 30;
    // The label starts at x 62 (7 + 45 + 10), so a content width of 320 leaves 320 - 62 - 30 = 228
    // for the name. Doing this at layout lets the limit follow the row's current width.
    sizeLabelToFitWithin(*nameLabel, contentView()->bounds().width() - nameLabel->frame().minX() - kRightRoom);
}

// --- The page ------------------------------------------------------------------------------------------

std::shared_ptr<FriendPassBookViewController> FriendPassBookViewController::init() {
    return std::make_shared<FriendPassBookViewController>();
}

FriendPassBookViewController::FriendPassBookViewController() : ItemTableViewController(1) {}

FriendPassBookViewController::~FriendPassBookViewController() {
    NotificationCenter::defaultCenter().removeObserver(this);
}

const std::shared_ptr<FriendBookUserModel>& FriendPassBookViewController::fetchFriendsControllerModel() {
    if (!model_) model_ = std::make_shared<FriendBookUserModel>();
    return model_;
}

const std::shared_ptr<BadgeView>& FriendPassBookViewController::badges() {
    if (!badges_) {
        badges_ = std::make_shared<BadgeView>();
        badges_->setFrame({100, 5, 30, 30});
        badges_->setBadgeAlignment(BadgeAlignment::Center);
    }
    return badges_;
}

void FriendPassBookViewController::viewDidLoad() {
    ItemTableViewController::viewDidLoad();
    // The list fills the page and follows its height: the message centre
    // sizes the page to what shows of its pager, so no band stays empty.
    tableView()->setAutoresizingMask(Autoresizing::FlexibleSize);
    tableView()->setFrame(view()->bounds());
    tableView()->setRowHeight(kFriendRowHeight);
    // shared_from_this needs the page to be owned by a shared_ptr already, so this step and the
    // observer registrations cannot move into the constructor.
    XMPPDelegate::shared()->setPresenceDelegate(
        std::static_pointer_cast<FriendPassBookViewController>(shared_from_this()));
    UserModel::sharedUser()->getXmppServerConnected();
    newFriendCount = 0;
    reloadFriendList();
    registNotification();
}

void FriendPassBookViewController::registNotification() {
    auto self = std::static_pointer_cast<FriendPassBookViewController>(shared_from_this());
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver<FriendPassBookViewController>(
        self, "refreshCathDataNotification", [](FriendPassBookViewController& page, const Notification&) {
            page.refreshCathData();
        });
    center.addObserver<FriendPassBookViewController>(
        self, "newBadgeViewNotification",
        [](FriendPassBookViewController& page, const Notification&) { page.newBadgeView(); });
    center.addObserver<FriendPassBookViewController>(
        self, "UserLoginingOutKey",
        [](FriendPassBookViewController& page, const Notification&) { page.refreshAllData(); });
}

void FriendPassBookViewController::observeFriendListChanges() {
    auto self = std::static_pointer_cast<FriendPassBookViewController>(shared_from_this());
    auto& center = NotificationCenter::defaultCenter();
    // Removing first keeps a single registration, because reloadFriendList and refreshCathData
    // both end here each time they run. The last argument limits the observer to posts sent by the
    // shared XMPPDelegate.
    center.removeObserver(this, kRefreshFriendListViewNotification);
    center.addObserver<FriendPassBookViewController>(
        self, kRefreshFriendListViewNotification,
        [](FriendPassBookViewController& page, const Notification&) { page.reloadTableViewDataFromDatabase(); },
        XMPPDelegate::shared().get());
}

void FriendPassBookViewController::viewWillDisappear(bool animated) {
    ItemTableViewController::viewWillDisappear(animated);
    NotificationCenter::defaultCenter().removeObserver(this, kRefreshFriendListViewNotification);
}

void FriendPassBookViewController::refreshAllData() {
    refreshData();
    reloadFriendList();
}

// --- Sections ------------------------------------------------------------------------------------------

std::vector<std::string> FriendPassBookViewController::getFirstWord(
    const std::vector<std::shared_ptr<FriendBookUserModel>>& friends) {
    // The set both drops duplicates and sorts: initials L, #, A, L come out as #, A, L, since '#'
    // precedes the letters in ASCII.
    std::set<std::string> letters;
    for (const auto& f : friends) letters.insert(letterOf(*f));
    return {letters.begin(), letters.end()};
}

std::vector<std::shared_ptr<FriendBookUserModel>> FriendPassBookViewController::getArrayFrom(
    const std::vector<std::shared_ptr<FriendBookUserModel>>& friends, const std::string& key) {
    std::vector<std::shared_ptr<FriendBookUserModel>> matching;
    for (const auto& f : friends)
        if (letterOf(*f) == key) matching.push_back(f);
    return matching;
}

void FriendPassBookViewController::readStoredFriends() {
    // Set on every read, before the fetch, so the model carries the id of the member signed in at
    // that moment and not an earlier one.
    fetchFriendsControllerModel()->masterUserId = UserModel::sharedUser()->userId().value_or("");
    userList = model_->fetchFriendsWhenViewAppears();
    // The letters follow the list on every read, so a new initial shows at once.
    secLabelArray = getFirstWord(userList);
    // sections_[i] must stay the friends of secLabelArray[i]; the table shows both as section i +
    // 1. The groups share their records with userList, so a field written through one is seen
    // through the other.
    sections_.clear();
    for (const auto& letter : secLabelArray) sections_.push_back(getArrayFrom(userList, letter));
}

// --- Loading -------------------------------------------------------------------------------------------

void FriendPassBookViewController::reloadFriendList() {
    // Stored friends show first, without waiting for the service. The load below calls refreshData
    // again when the store is empty; refreshing_ drops that second request while the first is
    // unanswered.
    readStoredFriends();
    refreshData();
    tableView()->reloadData();
    loadFromStoreOrService();
    tableView()->reloadData();
    observeFriendListChanges();
}

void FriendPassBookViewController::refreshCathData() {
    loadFromStoreOrService();
    // Read again after the load, because its pending-acceptance branch returns before reading the
    // store.
    readStoredFriends();
    tableView()->reloadData();
    observeFriendListChanges();
}

void FriendPassBookViewController::loadFromStoreOrService() {
    auto defaults = UserDefaults::standard();
    newBadgeView();
    // With an acceptance pending, the fetch replaces the rest of this load, and the key is removed
    // so that the next load takes the ordinary path. There, stored friends get their message times
    // renewed, while an empty store leads to a request to the service.
    if (!defaults->stringForKey(kAcceptedKey).empty()) {
        fetchNewestItemsFromNet();
        (void)defaults->removeObjectForKey(kAcceptedKey);
        return;
    }
    AppDelegate::shared()->changeTabBarItemBadgeValueAs(Value(""), 2);
    readStoredFriends();
    if (!userList.empty()) {
        prepareForLastestMessageDate();
        tableView()->reloadData();
    } else {
        refreshData();
    }
    checkNewFriendRequest();
}

// Only redraws the table; the count of friend requests is read in newBadgeView.
void FriendPassBookViewController::checkNewFriendRequest() { tableView()->reloadData(); }

void FriendPassBookViewController::reloadTableViewDataFromDatabase() {
    readStoredFriends();
    tableView()->reloadData();
}

// Sets each friend's lastestMessageTimeStamp from his messages and saves it. A friend with neither
// a usable public message nor a stamped chat message keeps his old value and is not written.
void FriendPassBookViewController::prepareForLastestMessageDate() {
    for (const auto& f : userList) {
        const Value team = MessagePublicModel::publicMessageForUser(f->userId().value_or(""));
        // A public message counts only with a masterUserId; it then wins outright, and the chat
        // messages are not compared. The chat-side copy is written only when saving the friend's
        // own record succeeded.
        if (team.isDictionary() && !team["masterUserId"].stringValue().empty()) {
            f->lastestMessageTimeStamp = team["timeStamp"].stringValue();
            if (f->insertOrUpdateInDatabase())
                ChatMessageModel::insertOrUpdateInDatabaseChatPublicMessage(
                    *FriendListUserModel::allocWithDatabaseDictionary(f->convertToDictionary()));
            continue;
        }
        // The newest message either way, as stored.
        if (auto newest = newestMessageTime(ChatMessageModel::fetchAllPassBookForUser(*f))) {
            f->lastestMessageTimeStamp = newest;
            f->insertOrUpdateInDatabase();
        }
    }
}

void FriendPassBookViewController::refreshData() {
    if (refreshing_) return;
    refreshing_ = true;
    // Held weakly so that a request in flight does not keep a closed page alive; an answer for a
    // page that is gone is ignored.
    std::weak_ptr<ViewController> weak = weak_from_this();
    fetchFriendsControllerModel()->refreshFriendsFromNetWithResult(
        [weak](bool ok, const FriendBookUserModel::List&, const std::optional<Error>&) {
            auto self = std::static_pointer_cast<FriendPassBookViewController>(weak.lock());
            if (!self) return;
            self->refreshing_ = false;
            // The friends in the answer itself are unused, as the rows come from the store. A
            // failure leaves the lists as they were, yet reloadData still runs.
            if (ok) self->readStoredFriends();
            self->reloadData();
        });
}

void FriendPassBookViewController::rightBarButtonAction() {
    if (auto* nav = navigationController()) nav->pushViewController(AddNewFriendViewController::init(), true);
}

void FriendPassBookViewController::newBadgeView() {
    newFriendCount = unviewedFriendRequestCount();
    badges()->setBadgeText(newFriendCount < 1 ? "" : newCounts(newFriendCount));
}

// --- Table ---------------------------------------------------------------------------------------------

long FriendPassBookViewController::numberOfSections(TableView&) {
    // One more for the entry row, which is there even without friends: labels #, A, L make four
    // sections.
    return static_cast<long>(secLabelArray.size()) + 1;
}

long FriendPassBookViewController::numberOfRows(TableView&, long section) {
    if (section == 0) return 1;
    const auto index = static_cast<std::size_t>(section - 1);
    return index < sections_.size() ? static_cast<long>(sections_[index].size()) : 0;
}

std::string FriendPassBookViewController::titleForHeader(TableView&, long section) {
    if (section == 0 || static_cast<std::size_t>(section - 1) >= secLabelArray.size()) return {};
    return secLabelArray[static_cast<std::size_t>(section - 1)];
}

std::vector<std::string> FriendPassBookViewController::sectionIndexTitles(TableView&) { return secLabelArray; }

// The index strip lists letters only, so its position 0 is table section 1.
long FriendPassBookViewController::sectionForSectionIndexTitle(TableView&, const std::string&, long index) {
    return index + 1;
}

double FriendPassBookViewController::heightForRow(TableView&, const IndexPath&) { return kFriendRowHeight; }

void FriendPassBookViewController::willDisplayCell(TableView&, TableViewCell& cell, const IndexPath& indexPath) {
    styleFriendRowOnDisplay(cell, indexPath.section == 0);
}

std::string FriendPassBookViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.section == 0) return "entry:新的朋友";
    const auto section = static_cast<std::size_t>(indexPath.section - 1);
    // A negative section would have become a huge index in the cast, and a row may lie past its
    // group; both give an empty id.
    if (indexPath.section < 1 || section >= sections_.size() || indexPath.row < 0 ||
        indexPath.row >= static_cast<long>(sections_[section].size()))
        return {};
    return "contact:" + sections_[section][static_cast<std::size_t>(indexPath.row)]->userId().value_or("");
}

std::shared_ptr<TableViewCell> FriendPassBookViewController::cellForRow(TableView& table,
                                                                        const IndexPath& indexPath) {
    if (indexPath.section == 0) {
        auto cell = dequeueNewFriendsCell(table);
        // A reused entry cell already has the tagged holder, so the badge is added only once to a
        // cell.
        if (!cell->contentView()->viewWithTag(kNewFriendsMarkTag)) {
            auto holder = std::make_shared<View>(Rect{46, 2, 30, 30});
            holder->setTag(kNewFriendsMarkTag);
            holder->addSubview(badges());
            badges()->setBadgePositionAdjustment({89, 33});
            cell->contentView()->addSubview(holder);
        }
        return cell;
    }
    // Built fresh on each call and not dequeued, so no picture or name of another friend can be
    // left over.
    auto cell = std::make_shared<FriendPassBookCell>(TableViewCellStyle::Value1, kFriendRowIdentifier);
    cell->contentView()->setBackgroundColor(indexPath.row % 2 == 1 ? Color::white() : Color::clear());
    // The table may lay out rows of the last load while a new one has changed
    // the sections: a row past them stays empty until the reload.
    const auto sectionIndex = static_cast<std::size_t>(indexPath.section - 1);
    if (sectionIndex >= sections_.size()) return cell;
    const auto& section = sections_[sectionIndex];
    if (static_cast<std::size_t>(indexPath.row) < section.size())
        cell->setBuddy(section[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

void FriendPassBookViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    auto* nav = navigationController();
    if (indexPath.section == 0) {
        // The counters are cleared before newBadgeView reads them, so the badge follows the
        // cleared state and not the old count. This happens even when there is no navigation
        // controller to push on.
        clearFriendRequestCounters(newFriendCount);
        newBadgeView();
        if (nav) nav->pushViewController(VerifyAddFriendRequestsViewController::init(), true);
        return;
    }
    const auto& section = sections_[static_cast<std::size_t>(indexPath.section - 1)];
    if (static_cast<std::size_t>(indexPath.row) >= section.size()) return;
    const auto& buddy = section[static_cast<std::size_t>(indexPath.row)];
    // Comes before the home page for each friend, because it also resets and saves the unread
    // count. True means the record was a team, so no home page follows.
    if (openFriendOrTeam(*this, *buddy)) return;
    auto member = std::make_shared<UserModel>();
    member->signature = buddy->signature;
    member->userImage = buddy->userImage;
    member->nickName = buddy->nickName;
    member->setUserName(buddy->userName());
    member->setUserId(buddy->userId());
    member->true_name = buddy->true_name;
    if (nav) nav->pushViewController(OtherUsersHomeVC::initWithUserModel(member), true);
}

}  // namespace kv
