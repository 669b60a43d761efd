/*
 * Shows courier stores near the user and hands the picked one to the screens that opened the list.
 * On appearing it shows the cached stores if there are some, and otherwise starts locating. A
 * position is first turned into an address for the item being created, then used to request a page
 * of stores, which storesArrived merges into dataSourceArray, archives and displays. Three pieces
 * of state steer this: pageCount is the next page to ask for, isCurrentCachedStore makes the next
 * stores replace the list, and restartAfterLocating_ sends the next position back to page 0.
 */
#include "Addresses/StoreListViewController.h"

#include "Addresses/HandOverLook.h"

#include <cstdio>

#include "Addresses/AddressForApplyingViewController.h"
#include "Addresses/AddressModel.h"
#include "Addresses/ItemAddressModel.h"
#include "Addresses/StoreInfoModel.h"
#include "Foundation/ErrorText.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/WeakCall.h"
#include "Items/ItemModel.h"
#include "Shell/CustomedNavigationBarViewController.h"
#include "foundation/Dispatch.h"
#include "ui/BarButtonItem.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/TextLayout.h"

namespace kv {

namespace {

// Accepts ids and other fields sent either as text or as a number; other kinds of value, such as
// null or a dictionary, become empty text.
std::string text(const Value& v) { return v.isString() ? v.asString() : v.isNumber() ? v.stringValue() : ""; }
std::string escaped(const Value& v) { return MarkupLabel::escape(text(v)); }
// Coordinates may arrive as text, so a string is converted to a number too.
double degrees(const Value& v) { return v.isString() ? Value(v.asString()).doubleValue() : v.doubleValue(); }

}  // namespace

// --- Row ----------------------------------------------------------------------------------

StoreListTableViewCell::StoreListTableViewCell() : TableViewCell(TableViewCellStyle::Default, kIdentifier) {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    auto background = std::make_shared<ImageView>(Rect{0, 0, 320, StoreListViewController::kRowHeight});
    background->setImage(Image::named("item_cell_bk"));
    setBackgroundView(background);
    logoView = std::make_shared<ImageView>(Rect{10, 24, 57, 57});
    logoView->setContentMode(ContentMode::ScaleAspectFit);
    logoView->setClipsToBounds(true);
    logoView->layer()->setCornerRadius(2);
    contentView()->addSubview(logoView);
    infoLabel = std::make_shared<MarkupLabel>(Rect{72, 10, 230, 85});
    contentView()->addSubview(infoLabel);
}

void StoreListTableViewCell::setStore(const Value& store) {
    setImageWithURL(logoView, text(store["store_imageUrl"]));
    // Store names and addresses are the service's text: escaped.
    // Each line stays one line, so the block keeps to its row: a long name or
    // address ends in "…".
    const double width = infoLabel->frame().width() - 4;
    // The text is shortened before it is escaped. Escaping makes it longer ("&" becomes "&amp;"),
    // so the reverse order would measure the wrong width and could cut through an entity.
    const auto fitted = [&](const Value& v, const Font& font, double room) {
        return MarkupLabel::escape(handover::fitOnOneLine(text(v), font, room));
    };
    // The caption shares its line with the value, so its width is taken off the room left. The
    // label is 230 wide and 4 are kept spare, which gives 226; a caption measuring 60 would leave
    // 166 for the address.
    const double caption = measureText("门店地址：", Font::boldSystem(12)).width;
    infoLabel->setText("<font size=15 color=black><b>" + fitted(store["store_name"], Font::boldSystem(15), width) +
                       "\n</b></font><font size=12 color=black><b>门店地址：</b>" +
                       fitted(store.valueForKeyPath("detailAddress.address"), Font::system(12), width - caption) +
                       "\n</font><font size=12 color=black><b>服务时间：</b>" +
                       fitted(store["service_time"], Font::system(12),
                              width - measureText("服务时间：", Font::boldSystem(12)).width) +
                       "\n</font><font size=11 color=gray>距离我：" + escaped(store["distanceFromStore"]) + "</font>");
    // Centres the text block on the logo, whose frame runs from 24 to 81 and so has its middle at
    // 52.5. A block 80 high therefore starts at 12.5. The width is set back to 230 each time, so a
    // reused cell measures the same room again.
    const Size fits = infoLabel->optimumSize();
    const Rect logo = logoView->frame();
    infoLabel->setFrame(Rect{logo.maxX() + 5, logo.midY() - fits.height / 2, 230, fits.height});
}

// --- Building -----------------------------------------------------------------------------

std::shared_ptr<StoreListViewController> StoreListViewController::initWithCreatingModel(std::shared_ptr<ItemModel> model) {
    auto list = std::make_shared<StoreListViewController>();
    list->creatingModel = std::move(model);
    return list;
}

std::shared_ptr<ViewController> StoreListViewController::wrappedForPresenting() {
    // Uses shared_from_this, so the list must already be owned by a shared_ptr, as one from
    // initWithCreatingModel is.
    return CustomedNavigationBarViewController::initWithRootViewController(
        std::static_pointer_cast<ViewController>(shared_from_this()));
}

StoreListViewController::~StoreListViewController() {
    // Reads the member directly instead of calling locationManager(), which could create a manager
    // here and would need shared_from_this, no longer usable during destruction.
    if (locationManager_) locationManager_->stopUpdatingLocation();
    // The table and the pulling helper were given bare pointers to this screen and are held by
    // shared pointers, so they might outlive it. Both are null if viewDidLoad never ran.
    if (mainTableView) {
        mainTableView->setDataSource(nullptr);
        mainTableView->setDelegate(nullptr);
    }
    if (pullingDelegate) pullingDelegate->setDelegate(nullptr);
}

std::shared_ptr<LocationManager> StoreListViewController::locationManager() {
    // Created on first use, so a visit that only shows cached stores needs no manager. It cannot
    // move into the constructor, because the delegate is taken from shared_from_this. The filter
    // of 1000 metres holds back updates for smaller moves.
    if (!locationManager_) {
        locationManager_ = LocationManager::make();
        locationManager_->desiredAccuracy = kLocationAccuracyBest;
        locationManager_->distanceFilter = 1000;
        locationManager_->purpose = "将根据您的位置获取地址信息";
        locationManager_->setDelegate(std::dynamic_pointer_cast<StoreListViewController>(shared_from_this()));
    }
    return locationManager_;
}

void StoreListViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("附近服务店");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    navigationItem()->setLeftBarButtonItems(UIViewDraw::lineBarButtonsWithTarget(
        weakCall(*this, &StoreListViewController::cancel), "nav_bar_btn_cancel", "nav_fliter_line", false));
    navigationItem()->setRightBarButtonItems(UIViewDraw::lineBarButtonsWithTarget(
        weakCall(*this, &StoreListViewController::reloadUserLocation), "nav_bar_store_refresh", "nav_fliter_line",
        true));
    headerView = std::make_shared<View>(Rect{0, 0, 320, kHeaderHeight});
    auto hint = std::make_shared<MarkupLabel>(Rect{10, 12, 300, 20});
    hint->setText("<font size=14 color='#666666'>从以下门店中选择一个作为收件地址吧</font>");
    headerView->addSubview(hint);
    mainTableView = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    mainTableView->setAutoresizingMask(Autoresizing::FlexibleSize);
    mainTableView->setBackgroundColor(Color::clear());
    mainTableView->setDataSource(this);
    mainTableView->setDelegate(this);
    mainTableView->setTableHeaderView(headerView);
    view()->addSubview(mainTableView);
    pullingDelegate = PullingDelegate::initWithTableView(mainTableView, 0);
    pullingDelegate->setDelegate(this);
}

void StoreListViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Replaces the rows with the cached ones on every appearance, including a return to a list
    // that is already filled.
    dataSourceArray = StoreInfoModel::deArchiveStoreList();
    headerView->setHidden(dataSourceArray.empty());
    mainTableView->reloadData();
    if (!dataSourceArray.empty()) {
        // Marks the rows as cached, so that the next stores to arrive replace them whatever their
        // page number. Locating is left to the refresh button or a pull.
        isCurrentCachedStore = true;
        return;
    }
    if (!LocationManager::locationServicesEnabled()) return;
    // A permission not yet decided is treated like a granted one and locating is tried; only a
    // restricted or denied one leads to a message.
    switch (LocationManager::authorizationStatus()) {
        case AuthorizationStatus::NotDetermined:
        case AuthorizationStatus::AuthorizedAlways:
        case AuthorizationStatus::AuthorizedWhenInUse:
            locationManager()->startUpdatingLocation();
            break;
        case AuthorizationStatus::Restricted:
            Tool::alertWithTitle("定位服务不可用", "由于某些限制，如家长控制、活跃限制等，暂不能获取您的位置。", "确认",
                                 std::nullopt);
            break;
        case AuthorizationStatus::Denied:
            Tool::alertWithTitle("定位服务不可用", "请在系统设置中允许Kovanto获取您的位置，以便获取距离您最近的服务门店。",
                                 "确认", std::nullopt);
            break;
    }
}

void StoreListViewController::cancel() { dismissViewControllerAnimated(true); }

// --- Locating -----------------------------------------------------------------------------

void StoreListViewController::startLocating() { locationManager()->startUpdatingLocation(); }

void StoreListViewController::reloadUserLocation() {
    // Stays up while locating. It is removed when the position has been handled or locating fails;
    // the store request then puts up its own.
    ProgressOverlay::showAddedTo(*view(), true)->setDimBackground(true);
    // The stores of the new position replace the list from its first page.
    restartAfterLocating_ = true;
    startLocating();
}

void StoreListViewController::locationManagerDidUpdateToLocation(LocationManager&, const Location& newLocation,
                                                                 const Location&) {
    // The callback captures this object as well, which keeps it alive until the answer is in. The
    // screen is captured weakly, so closing the list is not held up by a pending lookup.
    auto geocoder = std::make_shared<AddressModel>();
    std::weak_ptr<ViewController> weak = weak_from_this();
    const LocationCoordinate2D at = newLocation.coordinate;
    geocoder->getLocationFromNetWithCoordinate(
        at.latitude, at.longitude, Value("0"), [weak, geocoder, at](bool success, const Value& answer) {
            auto self = std::dynamic_pointer_cast<StoreListViewController>(weak.lock());
            if (!self) return;
            // Without an address or an item to fill, only this block is skipped: the stores are
            // still requested, since they depend on the coordinate alone.
            if (success && self->creatingModel) {
                const Value& parts = answer.valueForKeyPath("res.result.addressComponent");
                const auto& address = self->creatingModel->address();
                address->provinceName = text(parts["province"]);
                address->cityName = text(parts["city"]);
                address->districtName = text(parts["district"]);
                address->address = text(parts["street"]) + " " + text(parts["street_number"]);
            }
            // Must be stored before the load below, which reads its coordinates from this member.
            self->userCurrentCoordinate = at;
            self->locatedThisVisit_ = true;
            ProgressOverlay::hideAllFor(*self->view(), true);
            // The flag is used up by one position. Without it the load goes on with the page that
            // pageCount already points to.
            if (self->restartAfterLocating_) {
                self->restartAfterLocating_ = false;
                self->pageCount = 0;
            }
            self->loadStoreInfoWithPageCount(self->pageCount);
        });
}

void StoreListViewController::locationManagerDidFailWithError(LocationManager& manager, const Error& error) {
    manager.stopUpdatingLocation();
    // No store request follows a failure, so everything a successful run would have finished is
    // ended here: the pending restart, the overlay and the pulling state.
    restartAfterLocating_ = false;
    Tool::alertWithTitle("定位失败", error.localizedDescription, "好", std::nullopt);
    ProgressOverlay::hideAllFor(*view(), true);
    if (pullingDelegate) pullingDelegate->dataSourceDidFinishedLoading();
    dismissViewControllerAnimated(true);
}

// --- Pages of stores ----------------------------------------------------------------------

void StoreListViewController::loadStoreInfoWithPageCount(long long page) {
    // Removed again at the end of storesArrived, on success and failure alike.
    ProgressOverlay::showAddedTo(*view(), true)->setDimBackground(true);
    auto request = std::make_shared<AddressModel>();
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The page number travels with the request, so the answer is judged by the page it was asked
    // for, even if pageCount has changed in the meantime.
    request->getStoreListWithPageCount(static_cast<long>(page), userCurrentCoordinate.latitude,
                                       userCurrentCoordinate.longitude,
                                       [weak, request, page](bool answered, const Value& answer) {
                                           if (auto self = std::dynamic_pointer_cast<StoreListViewController>(weak.lock()))
                                               self->storesArrived(page, answered, answer);
                                       });
}

void StoreListViewController::storesArrived(long long page, bool answered, const Value& answer) {
    // A failure brings no stores and keeps those shown; it is said, so that an
    // empty page is never taken for "no store near you".
    if (!answered) Tool::showTipsOnViewWithText(kGeneralErrorText);
    const Value& stores = answer.valueForKeyPath("res.stores");
    // A missing or empty list leaves rows, flags and pageCount as they are, so the next pull asks
    // for the same page again.
    if (stores.isArray() && !stores.empty()) {
        // The first page, or any page that arrives over cached rows, starts the list afresh; later
        // pages are appended.
        if (page == 0 || isCurrentCachedStore) dataSourceArray.clear();
        // Has to run while the flag is still set. The archiving below then fills the emptied table
        // with the new rows.
        if (isCurrentCachedStore) StoreInfoModel::deleteStoreInfoTable();
        isCurrentCachedStore = false;
        // Also when every store of the page is skipped below.
        ++pageCount;
        // Distances are measured from the position returned in the answer, not from
        // userCurrentCoordinate.
        const LocationCoordinate2D from{degrees(answer.valueForKeyPath("res.latitude")),
                                        degrees(answer.valueForKeyPath("res.longitude"))};
        for (const Value& store : stores.asArray()) {
            if (!store.isDictionary()) continue;
            Value copy = store;
            const LocationCoordinate2D to{degrees(store["latitude"]), degrees(store["longitude"])};
            copy.set("distanceFromStore", distanceText(distanceBetween(from, to)));
            const Value& where = store["detailAddress"];
            // Only an id sent as empty text rules a store out. One that is missing or sent as a
            // number passes this test, and the same goes for the city.
            const bool noProvince = where["provinceid"].isString() && where["provinceid"].asString().empty();
            const bool noCity = where["cityid"].isString() && where["cityid"].asString().empty();
            if (noProvince || noCity) continue;
            dataSourceArray.push_back(copy);
        }
    }
    // Saves the whole list, not just the new page; stores already in the table are updated by id.
    // The distance text is saved with them, so cached rows later show the distance as it was when
    // fetched.
    StoreInfoModel::archiveStoreList(Value(dataSourceArray));
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The reload is queued, so for a moment the table can still ask for rows of the previous,
    // longer list. The row methods check their index for that reason.
    dispatch::main([weak] {
        auto self = std::dynamic_pointer_cast<StoreListViewController>(weak.lock());
        if (!self) return;
        self->headerView->setHidden(self->dataSourceArray.empty());
        self->mainTableView->reloadData();
        self->pullingDelegate->dataSourceDidFinishedLoading();
    });
    // Tests the member because the accessor would create a manager merely to stop it.
    if (locationManager_) locationManager_->stopUpdatingLocation();
    ProgressOverlay::hideAllFor(*view(), true);
}

std::string StoreListViewController::distanceText(double metres) {
    char buffer[48];
    // Exactly 1000 still counts as metres: 1000 gives "1000米", while 1500 gives "1.5公里" with one
    // decimal. Metres are rounded to whole numbers, so 349.6 reads "350米".
    if (metres > 1000)
        std::snprintf(buffer, sizeof buffer, "%.1f公里", metres / 1000);
    else
        std::snprintf(buffer, sizeof buffer, "%.f米", metres);
    return buffer;
}

// Type 0 starts over from the first page, and any other type fetches the next one. Both locate
// first when no position is known from this visit. The result is true in every case.
bool StoreListViewController::reloadWithPullingType(int type) {
    if (type == 0) {
        pageCount = 0;
        // Cached rows may belong to another place, so they call for a new position even if one is
        // known. Otherwise the known position is used again without locating.
        if (isCurrentCachedStore || !locatedThisVisit_) {
            restartAfterLocating_ = true;
            startLocating();
        } else {
            loadStoreInfoWithPageCount(0);
        }
        return true;
    }
    // Nothing located yet this visit: the position comes first.
    if (!locatedThisVisit_) {
        startLocating();
        return true;
    }
    // After a restart, pages 0 and 1 leave pageCount at 2, so this asks for page 2.
    loadStoreInfoWithPageCount(pageCount);
    return true;
}

// --- Rows ---------------------------------------------------------------------------------

std::string StoreListViewController::lastPickedStoreId() const {
    // Only an application form knows an earlier pick. With another parent, or one that is gone,
    // the result is empty and no row gets a checkmark.
    auto form = std::dynamic_pointer_cast<AddressForApplyingViewController>(parentVC.lock());
    return form ? text(form->lastPickedStoreDict["store_id"]) : std::string();
}

long StoreListViewController::numberOfRows(TableView&, long) { return static_cast<long>(dataSourceArray.size()); }

double StoreListViewController::heightForRow(TableView&, const IndexPath&) { return kRowHeight; }

std::shared_ptr<TableViewCell> StoreListViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<StoreListTableViewCell>(table.dequeueReusableCell(StoreListTableViewCell::kIdentifier));
    if (!cell) cell = std::make_shared<StoreListTableViewCell>();
    // An index beyond the list, possible until a queued reload has run, gets the cell without a
    // store being set.
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataSourceArray.size())) return cell;
    const Value& store = dataSourceArray[static_cast<std::size_t>(indexPath.row)];
    cell->setStore(store);
    const std::string picked = lastPickedStoreId();
    // The check for an empty pick matters: a store without an id also yields empty text and would
    // otherwise be marked when nothing has been picked. The accessory is set in both cases,
    // because a reused cell keeps its old one.
    cell->setAccessoryType(!picked.empty() && picked == text(store["store_id"]) ? TableViewCellAccessoryType::Checkmark
                                                                                 : TableViewCellAccessoryType::None);
    return cell;
}

std::string StoreListViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataSourceArray.size())) return {};
    // Identifies a row by its store instead of its position, for example "store:12".
    return "store:" + text(dataSourceArray[static_cast<std::size_t>(indexPath.row)]["store_id"]);
}

void StoreListViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataSourceArray.size())) return;
    // Changes the look of the row only. Tapping a marked row removes its checkmark but still
    // reports that store as picked.
    if (auto cell = table.cellForRow(indexPath)) {
        const bool marked = cell->accessoryType() == TableViewCellAccessoryType::Checkmark;
        cell->setAccessoryType(marked ? TableViewCellAccessoryType::None : TableViewCellAccessoryType::Checkmark);
    }
    // A copy, so the pick stays valid for each receiver even if the list is refilled while they
    // handle it.
    const Value store = dataSourceArray[static_cast<std::size_t>(indexPath.row)];
    // All three are told in this order, not just the first that fits. A screen that is gone or
    // does not take picks is passed over, and one set in two of these places is told twice.
    for (const auto& target : {parentVC.lock(), parentRVC.lock(), superVC.lock()})
        if (auto receiver = std::dynamic_pointer_cast<StorePickReceiver>(target)) receiver->storeDidPicked(store);
    dismissViewControllerAnimated(true);
}

void StoreListViewController::scrollViewDidScroll(ScrollView& scrollView) {
    // The table reports scrolling to this screen, so both scroll events must be passed on for
    // pulling to work. The test covers the time in viewDidLoad when the table already has its
    // delegate but the helper does not exist yet.
    if (pullingDelegate) pullingDelegate->scrollViewDidScroll(scrollView);
}

void StoreListViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    if (pullingDelegate) pullingDelegate->scrollViewDidEndDragging(scrollView, willDecelerate);
}

}  // namespace kv
