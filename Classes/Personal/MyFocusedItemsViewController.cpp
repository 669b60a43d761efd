/*
 * Loads the records a member has collected and shows them in one table, where the dynamic type of
 * a record decides its row id, height, cell and detail screen. The data controller posts the
 * request and turns the answer into shares, wishes or discovery entries. The screen replaces its
 * rows on the first load and on a refresh, and appends them on loading more, with the collect time
 * of the last row as the key for the next page. Answers reach the screen through weak pointers, so
 * one that comes after the screen is gone is dropped. A notification about a removed record
 * changes the stored collection but not the rows.
 */
#include "Personal/MyFocusedItemsViewController.h"

#include "Foundation/ApiTypes.h"
#include "Foundation/ItemTableViewCell.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Home/DiscoveryModel.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Items/DonationModel.h"
#include "Items/FocusedItemModel.h"
#include "Personal/PersonalLook.h"
#include "Shell/UserModel.h"
#include "Wishes/WishTableListTableViewCell.h"
#include "Wishes/detailWishViewController.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"

namespace kv {

namespace {

// The first load, the refresh and loading more all ask for this many entries.
constexpr long kPageSize = 20;
// The white card behind a discovery row.
constexpr long kCardTag = 7101;

// Anything but a dictionary gives an empty string, so callers can pass a nested value that may be
// absent without testing it first.
std::string text(const Value& dictionary, std::string_view path) {
    if (!dictionary.isDictionary()) return {};
    return getRealString(dictionary.valueForKeyPath(path)).stringValue();
}

// The collect time every kind of record carries: the paging key.
std::optional<std::string> collectTime(const std::shared_ptr<Record>& record) {
    // The cast that fits picks the field. A record of another kind gives nullopt, and loadMoreData
    // then sends no minTm at all, just as refreshData does.
    if (auto share = std::dynamic_pointer_cast<DonationModel>(record)) return share->focuseCreateTm;
    if (auto wish = std::dynamic_pointer_cast<WishTableListModel>(record)) return wish->focuseCreateTm;
    if (auto entry = std::dynamic_pointer_cast<DiscoveryModel>(record)) return entry->focuseCreateTm;
    return std::nullopt;
}

}  // namespace

// --- The data controller ---------------------------------------------------------------------

void MyFocusedItemsDataController::setFocusedWishItemModel(WishTableListModel& wish, const Value& d) {
    // Pairs each string field with the key path it is filled from, so a new text field needs just
    // one more pair. The pairs hold plain std::string pointers, so a field of another type has to
    // be set apart from the loop, as the next ones are.
    for (auto [field, key] : std::initializer_list<std::pair<std::string*, const char*>>{
             {&wish.fromCity, "extWisherInfo.fromCity"}, {&wish.isAvoidAudit, "extWisherInfo.isAvoidAudit"},
             {&wish.points, "extWisherInfo.points"}, {&wish.reputation, "extWisherInfo.reputation"},
             {&wish.declaration, "extWisherInfo.declaration"}, {&wish.flowers, "extWisherInfo.flowers"},
             {&wish.userType, "extWisherInfo.userType"}, {&wish.userLevel, "extWisherInfo.userLevelDetail.level"},
             {&wish.commentNum, "relateToWish.commentNum"}, {&wish.newrequestNum, "relateToWish.newRequestNum"},
             {&wish.praiseNum, "relateToWish.praiseNum"}, {&wish.true_name, "userInfo.true_name"},
             {&wish.userid, "userInfo.userid"}, {&wish.username, "userInfo.username"},
             {&wish.usr_img, "userInfo.usr_img"}, {&wish.icon, "wishSimpleInfo.icon"},
             {&wish.requestId, "wishSimpleInfo.requestId"}, {&wish.state, "wishSimpleInfo.state"},
             {&wish.rewardBean, "wishSimpleInfo.rewardBean"}, {&wish.story, "wishSimpleInfo.story"},
             {&wish.title, "wishSimpleInfo.title"}, {&wish.updateTm, "wishSimpleInfo.updateTm"}})
        *field = text(d, key);
    // The level detail and the pictures are kept as raw values, not flattened to text. The level
    // itself was also read out of this same dictionary into userLevel above.
    wish.userLevelDetail = d.valueForKeyPath("extWisherInfo.userLevelDetail");
    wish.imgs = d.valueForKeyPath("wishSimpleInfo.imgs");
    // Without a helperInfo dictionary help_img is not written and keeps what the model was created
    // with.
    if (d["helperInfo"].isDictionary()) wish.help_img = text(d, "helperInfo.usr_img");
}

// Takes the whole entry, unlike the wish variant, which gets only the inner dictionary. The reason
// is that _type and createTm occur at two levels: the outer pair goes to Celltype and
// focuseCreateTm, the pair inside detailInfo to type and createTm. Mixing them up would break
// paging, which relies on the outer time.
void MyFocusedItemsDataController::setFocusedDiscoverItemModel(DiscoveryModel& entry, const Value& d) {
    entry.payFocuseUserId = UserModel::sharedUser()->userId().value_or("");
    entry.Celltype = text(d, "_type");
    entry.focuseCreateTm = text(d, "createTm");
    const Value& info = d["information"];
    entry.content = text(info, "detailInfo.content");
    entry.type = text(info, "detailInfo._type");
    entry.createTm = text(info, "detailInfo.createTm");
    const Value& extra = info.valueForKeyPath("detailInfo.extraInfoInACT");
    // An entry without this dictionary leaves the four activity fields as the model was
    // constructed.
    if (extra.isDictionary()) {
        entry.activityHost = text(extra, "activityHost");
        entry.activityLocation = text(extra, "activityLocation");
        entry.activityTime = text(extra, "activityTime");
        entry.activityType = text(extra, "activityType");
    }
    entry.activityId = text(info, "detailInfo.id");
    entry.imgs = info.valueForKeyPath("detailInfo.imgs");
    for (auto [field, key] : std::initializer_list<std::pair<std::string*, const char*>>{
             {&entry.isRedirect, "detailInfo.isRedirect"}, {&entry.redirectUrl, "detailInfo.redirectUrl"},
             {&entry.source, "detailInfo.source"}, {&entry.state, "detailInfo.state"},
             {&entry.title, "detailInfo.title"}})
        *field = text(info, key);
    // The dictionary test has to come first, because contains is asked of the value only once it
    // is known to be one. Without relateToInfo both counters stay untouched.
    if (info.isDictionary() && info.contains("relateToInfo")) {
        entry.relationNum = text(info, "relateToInfo.relationNum");
        entry.commentNum = text(info, "relateToInfo.commentNum");
    }
}

// Keeps the order of the answer, which the paging needs, since the last record supplies the next
// key. An answer whose res is not an array gives an empty list and no error, so callers see it as
// an empty page.
MyFocusedItemsDataController::Records MyFocusedItemsDataController::initFocusedItemsWithNetData(
    const Value& answer) const {
    Records records;
    const Value& res = answer["res"];
    if (!res.isArray()) return records;
    for (const Value& entry : res.asArray()) {
        const std::string type = text(entry, "_type");
        if (type == "WISH") {
            auto wish = WishTableListModel::init();
            setFocusedWishItemModel(*wish, entry["wish"]);
            // The collect time sits on the outer entry, not in the wish dictionary, so it is set
            // here after the fill. Without it collectTime would have no key to give when a wish is
            // the last row.
            wish->focuseCreateTm = text(entry, "createTm");
            records.push_back(wish);
        } else if (type == "INFO") {
            auto discovery = std::make_shared<DiscoveryModel>();
            setFocusedDiscoverItemModel(*discovery, entry);
            records.push_back(discovery);
        } else {
            // Every type other than WISH and INFO ends up here as a share, and the type is kept in
            // focusType so that the kinds can still be told apart.
            auto share = ItemModel::allocWithNetDict<DonationModel>(entry["donation"]);
            share->focusType = type;
            share->focuseCreateTm = text(entry, "createTm");
            records.push_back(share);
        }
    }
    return records;
}

void MyFocusedItemsDataController::fetchItemsFromNetWithMaxTm(const std::string&, const std::optional<std::string>& minTm,
                                                              long pageSize, ResultBlock finish) {
    Value parameters = Value::dictionary();
    // A missing time and an empty one mean the same. The first load passes an empty string and the
    // refresh nullopt, and both send only userId and pageSize, which asks for the first page.
    if (minTm && !minTm->empty()) parameters.set("minTm", *minTm);
    parameters.set("userId", UserModel::sharedUser()->userId().value_or(""));
    parameters.set("pageSize", pageSize);
    NetController::sharedNetController()->postType(
        ApiType::CollectedChannelShares, std::move(parameters),
        [this, finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            // The block gets either an error with an empty list or no error with the parsed
            // records. A caller that assigns the list without looking at the error therefore
            // clears its rows.
            if (auto error = operation->error()) {
                finish(error, {});
                return;
            }
            finish(std::nullopt, initFocusedItemsWithNetData(result.value()));
        });
}

// With firstLoad false nothing is sent and finish is not called, so a caller that waits for the
// block, for example to take down an overlay, has to pass true.
void MyFocusedItemsDataController::fetchItemsForFirstViewLoaded(bool firstLoad, ResultBlock finish) {
    if (!firstLoad) return;
    fetchItemsFromNetWithMaxTm("", std::string(), kPageSize, std::move(finish));
}

void MyFocusedItemsDataController::loadMoreItemsWithTime(const std::optional<std::string>& minTm, ResultBlock finish) {
    fetchItemsFromNetWithMaxTm("", minTm, kPageSize, std::move(finish));
}

// --- The screen -------------------------------------------------------------------------------

MyFocusedItemsViewController::~MyFocusedItemsViewController() {
    // The token is 0 until viewDidLoad registers the observer, so a screen whose view was never
    // loaded has nothing to remove.
    if (removeObserver_) NotificationCenter::defaultCenter().removeObserver(removeObserver_);
}

void MyFocusedItemsViewController::viewDidLoad() {
    ItemTableViewController::viewDidLoad();
    setTitle("我的收藏");
    view()->setBackgroundColor(personal::pageBackground());
    // The three identifiers must be registered before rows arrive: cellForRow uses the dequeued
    // cell without a null test, so an identifier changed in only one place would end in a null
    // pointer there.
    tableView()->registerCellClass<ItemTableViewCell>("DonationCell");
    tableView()->registerCellClass<WishTableListTableViewCell>("WishCell");
    tableView()->registerCell("DiscoveryTableViewCell", [](const std::string& identifier) {
        auto cell = std::make_shared<DiscoveryTableViewCell>(TableViewCellStyle::Default, identifier);
        // A white card behind the row's content (the list clears the cell's own background).
        auto back = std::make_shared<View>(Rect{0, 0, 320, DiscoveryTableViewCell::kCellHeight - 5});
        back->setTag(kCardTag);
        back->setBackgroundColor(Color::white());
        // The card takes no touches, so it does not catch a tap meant for the row.
        back->setUserInteractionEnabled(false);
        // Index 0 puts the card beneath the other subviews of the content view; added on top it
        // would cover them.
        cell->contentView()->insertSubview(back, 0);
        cell->contentView()->setBackgroundColor(Color::clear());
        return cell;
    });
    auto self = std::static_pointer_cast<MyFocusedItemsViewController>(shared_from_this());
    removeObserver_ = NotificationCenter::defaultCenter().addObserver<MyFocusedItemsViewController>(
        self, kRemoveFocuseOnItemNotification,
        [](MyFocusedItemsViewController& screen, const Notification& n) { screen.updateMyFocusedItemFromDatabase(n); });
    // Shown before the request is made, so that the block, whenever it runs, finds the overlay and
    // can hide it.
    ProgressOverlay::showAddedTo(*view(), true)->setDimBackground(true);
    loading_ = true;
    std::weak_ptr<MyFocusedItemsViewController> weak = self;
    dataController_.fetchItemsForFirstViewLoaded(true, [weak](const std::optional<Error>& error, const auto& records) {
        auto screen = weak.lock();
        if (!screen) return;
        screen->loading_ = false;
        if (error) NetController::showAlertForError(*error);
        // Assigned on failure too: the list is then empty, as it was before the first load. The
        // refresh below differs and keeps its rows on an error.
        screen->dataSource = records;
        screen->reloadData();
        ProgressOverlay::hideAllFor(*screen->view(), true);
    });
}

void MyFocusedItemsViewController::refreshData() {
    // A pull-down asks for the first page again and replaces the rows once it arrives.
    std::weak_ptr<MyFocusedItemsViewController> weak =
        std::static_pointer_cast<MyFocusedItemsViewController>(shared_from_this());
    // Passing nullopt drops the paging key. The rows on screen are not cleared here, so they stay
    // visible until the answer is in.
    dataController_.fetchItemsFromNetWithMaxTm("", std::nullopt, kPageSize,
                                               [weak](const std::optional<Error>& error, const auto& records) {
                                                   auto screen = weak.lock();
                                                   if (!screen) return;
                                                   // A failed refresh keeps the old rows, but
                                                   // reloadData still runs in both cases.
                                                   if (!error) screen->dataSource = records;
                                                   screen->reloadData();
                                               });
}

// Continues from the last row. With 20 rows loaded and the last one collected at time T, minTm is
// T and the records that come back follow as rows 21 and on. With no rows there is no key, and the
// first page is asked for.
void MyFocusedItemsViewController::loadMoreData() {
    std::optional<std::string> minTm;
    if (!dataSource.empty()) minTm = collectTime(dataSource.back());
    std::weak_ptr<MyFocusedItemsViewController> weak =
        std::static_pointer_cast<MyFocusedItemsViewController>(shared_from_this());
    dataController_.loadMoreItemsWithTime(minTm, [weak](const std::optional<Error>& error, const auto& records) {
        auto screen = weak.lock();
        if (!screen) return;
        // Appending at the end keeps the last element the right source for the next key. On an
        // error nothing is added, so the next attempt sends the same key again.
        if (!error) screen->dataSource.insert(screen->dataSource.end(), records.begin(), records.end());
        screen->reloadData();
    });
}

void MyFocusedItemsViewController::updateMyFocusedItemFromDatabase(const Notification& notification) {
    // The record travels as the notification's object, as the item notifications carry theirs;
    // the rows on screen stay until the list opens anew.
    const auto* record = static_cast<const ItemModel*>(notification.object);
    // The object was cast without any check, so whoever posts this notification must pass an
    // ItemModel. That model must also be owned by a shared_ptr, because the next step calls
    // shared_from_this on it.
    if (!record) return;
    auto item = std::const_pointer_cast<ItemModel>(record->shared_from_this());
    FocusedItemModel::removeFocusedItem(item, UserModel::sharedUser()->userId());
}

// The id carries the kind as a prefix, so a wish and an entry with equal numbers stay distinct:
// request 12 becomes "wish:12", while an entry of type X with activityId 12 becomes
// "discovery:X:12". Shares get the id of the base class, and a row outside the list gets an empty
// one.
std::string MyFocusedItemsViewController::itemForRow(TableView& table, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataSource.size())) return {};
    const auto& record = dataSource[static_cast<std::size_t>(indexPath.row)];
    if (auto wish = std::dynamic_pointer_cast<WishTableListModel>(record)) return "wish:" + wish->requestId;
    // Activities and articles share one list; the kind keeps their ids apart.
    if (auto entry = std::dynamic_pointer_cast<DiscoveryModel>(record))
        return "discovery:" + entry->type + ":" + entry->activityId;
    return ItemTableViewController::itemForRow(table, indexPath);
}

std::shared_ptr<TableViewCell> MyFocusedItemsViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    if (indexPath.row >= static_cast<long>(dataSource.size())) return nullptr;
    const auto& record = dataSource[static_cast<std::size_t>(indexPath.row)];
    // The order of the tests matters only for the end: whatever is neither a share nor a wish
    // falls through to the discovery cell. The same choice has to be made in heightForRow, or
    // cells and row heights no longer match.
    if (auto item = std::dynamic_pointer_cast<ItemModel>(record)) {
        auto cell = std::dynamic_pointer_cast<ItemTableViewCell>(table.dequeueReusableCell("DonationCell"));
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setItem(item);
        return cell;
    }
    if (auto wish = std::dynamic_pointer_cast<WishTableListModel>(record)) {
        auto cell = std::dynamic_pointer_cast<WishTableListTableViewCell>(table.dequeueReusableCell("WishCell"));
        cell->setItem(wish);
        return cell;
    }
    // A reused cell may come from a row of another height, so the card is sized anew each time and
    // not only when the cell is created. For a row 100 high the card gets 95.
    auto cell = std::dynamic_pointer_cast<DiscoveryTableViewCell>(table.dequeueReusableCell("DiscoveryTableViewCell"));
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->setItem(std::dynamic_pointer_cast<DiscoveryModel>(record));
    // The card is 5 points less high than its own row, whatever the kind.
    if (auto card = cell->contentView()->viewWithTag(kCardTag))
        card->setFrame({0, 0, 320, heightForRow(table, indexPath) - 5});
    return cell;
}

double MyFocusedItemsViewController::heightForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row >= static_cast<long>(dataSource.size())) return 0;
    const auto& record = dataSource[static_cast<std::size_t>(indexPath.row)];
    if (std::dynamic_pointer_cast<ItemModel>(record)) return ItemTableViewCell::kCellHeight;
    if (std::dynamic_pointer_cast<WishTableListModel>(record)) return WishTableListTableViewCell::kCellHeight;
    // The entry's own layout: an activity row is taller than an article row.
    if (auto entry = std::dynamic_pointer_cast<DiscoveryModel>(record))
        return DiscoveryTableViewCell::heightForType(entry->type);
    // Reached only by a record of none of the three kinds, which cellForRow would also give a
    // discovery cell.
    return DiscoveryTableViewCell::kCellHeight;
}

void MyFocusedItemsViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    // Done before any return below, so the highlight goes away even when no screen is opened.
    table.deselectRow(indexPath, true);
    if (indexPath.row >= static_cast<long>(dataSource.size())) return;
    // Copies the pointer instead of taking a reference, so the record stays alive even if the rows
    // are replaced in the meantime.
    const auto record = dataSource[static_cast<std::size_t>(indexPath.row)];
    auto* navigation = navigationController();
    if (!navigation) return;
    if (auto wish = std::dynamic_pointer_cast<WishTableListModel>(record)) {
        navigation->pushViewController(detailWishViewController::initWithItemModel(wish), true);
        return;
    }
    if (auto entry = std::dynamic_pointer_cast<DiscoveryModel>(record)) {
        auto activity = std::make_shared<ActivityDetailViewController>();
        activity->setDiscoveryModel(entry);
        navigation->pushViewController(activity, true);
        return;
    }
    auto share = std::dynamic_pointer_cast<ItemModel>(record);
    std::weak_ptr<MyFocusedItemsViewController> weak =
        std::static_pointer_cast<MyFocusedItemsViewController>(shared_from_this());
    // Only shares pass through this authorization; wishes and discovery entries were opened above
    // without it. The block may run after the screen has gone or left its navigation, so both are
    // looked up again inside it, while the share is held strongly.
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
        [weak, share](bool success) {
            auto screen = weak.lock();
            if (!success || !screen || !share || !screen->navigationController()) return;
            auto donation = std::dynamic_pointer_cast<DonationModel>(share);
            // The type is compared as a number, so "2" opens the DIY detail. An unset type is read
            // as an empty string, and a share that is not a DonationModel goes to the other
            // branch.
            if (donation && Value(donation->donationType.value_or("")).intValue() == 2) {
                auto detail = MoreDonationDetailViewController::initWithItemModel(share);
                detail->setIsDIY(true);
                screen->navigationController()->pushViewController(detail, true);
            } else {
                auto detail = moreShareDetailViewController::initWithItemModel(share);
                detail->setIsDonationShare(true);
                screen->navigationController()->pushViewController(detail, true);
            }
        },
        view());
}

}  // namespace kv
