/*
 * Shows one list of the member's wishes and opens the detail of a tapped one. Each appearance asks
 * for the first page; a successful answer replaces dataScourse and reloads the table, whose row
 * methods all read from that vector. pending_ keeps requests from overlapping.
 */
#include "Wishes/myWishListViewController.h"

#include "Items/ItemReadings.h"
#include "Shell/UserModel.h"
#include "Wishes/WishTableListTableViewCell.h"
#include "Wishes/detailWishViewController.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"

namespace kv {

std::shared_ptr<myWishListViewController> myWishListViewController::initWithModel(
    std::shared_ptr<WishTableListModel> model) {
    auto screen = std::make_shared<myWishListViewController>();
    screen->dataModel = std::move(model);
    return screen;
}

void myWishListViewController::viewDidLoad() {
    ItemTableViewController::viewDidLoad();
    setTitle("我的心愿列表");
}

void myWishListViewController::viewWillAppear(bool animated) {
    ItemTableViewController::viewWillAppear(animated);
    requestDataWithTime("", "2");
}

void myWishListViewController::requestDataWithTime(const std::string& minTm, const std::string& state) {
    // A call made while one is pending is dropped, not queued, even if its minTm or state differ.
    if (pending_) return;
    pending_ = true;
    ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    WishTableListModel::requestPersonWishDetailWithUserID(
        items::orEmpty(UserModel::sharedUser()->userId()), minTm, state,
        [weak](const WishTableListModel::Records& records, bool ok) {
            // The weak pointer lets the screen go away before the answer comes; the answer is then
            // ignored.
            auto self = std::dynamic_pointer_cast<myWishListViewController>(weak.lock());
            if (!self) return;
            // Cleared before the check of ok, so a failed request doesn't block the next one. On
            // failure the rows already held stay.
            self->pending_ = false;
            ProgressOverlay::hideAllFor(*self->view(), true);
            if (!ok) return;
            // Replaces the rows instead of appending, so a request with a later minTm would drop
            // the earlier page.
            self->dataScourse = records;
            self->reloadData();
        });
}

std::string myWishListViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataScourse.size())) return {};
    return "wish:" + dataScourse[static_cast<std::size_t>(indexPath.row)]->requestId;
}

std::shared_ptr<TableViewCell> myWishListViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<WishTableListTableViewCell>(
        table.dequeueReusableCell(WishTableListTableViewCell::kReuseIdentifier));
    if (!cell) cell = WishTableListTableViewCell::WishTableListTableViewCellNib();
    // A negative row becomes a huge unsigned value in the cast, so this one comparison rejects
    // both ends. The cell is then returned without a record set.
    if (static_cast<std::size_t>(indexPath.row) < dataScourse.size())
        cell->setItem(dataScourse[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

double myWishListViewController::heightForRow(TableView&, const IndexPath&) {
    return WishTableListTableViewCell::kCellHeight;
}

void myWishListViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (static_cast<std::size_t>(indexPath.row) >= dataScourse.size()) return;
    if (auto* navigation = navigationController())
        navigation->pushViewController(
            detailWishViewController::initWithItemModel(dataScourse[static_cast<std::size_t>(indexPath.row)]), true);
}

}  // namespace kv
