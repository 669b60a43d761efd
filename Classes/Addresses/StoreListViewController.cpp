#include "Addresses/StoreListViewController.h"

#include "Addresses/AddressModel.h"
#include "Addresses/StoreInfoModel.h"
#include "Foundation/GlobalDataManager.h"
#include "Foundation/WeakCall.h"
#include "Shell/CustomedNavigationBarViewController.h"
#include "ui/BarButtonItem.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationItem.h"
#include "ui/TableViewCell.h"

namespace kv {

namespace {
constexpr const char kCellIdentifier[] = "StoreCell";
}

std::shared_ptr<StoreListViewController> StoreListViewController::initWithCreatingModel(std::shared_ptr<ItemModel> model) {
    auto list = std::make_shared<StoreListViewController>();
    list->creatingModel = std::move(model);
    return list;
}

std::shared_ptr<ViewController> StoreListViewController::wrappedForPresenting() {
    return CustomedNavigationBarViewController::initWithRootViewController(
        std::static_pointer_cast<ViewController>(shared_from_this()));
}

StoreListViewController::~StoreListViewController() {
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

void StoreListViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("选择门店");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    navigationItem()->setLeftBarButtonItem(BarButtonItem::initWithTitle(
        "取消", BarButtonItemStyle::Plain, [weak = weak_from_this()](BarButtonItem&) {
            if (auto self = std::dynamic_pointer_cast<StoreListViewController>(weak.lock())) self->cancel();
        }));
    tableView = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    tableView->setAutoresizingMask(Autoresizing::FlexibleSize);
    tableView->setRowHeight(76);
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    view()->addSubview(tableView);
    // What the last fetch found, at once.
    stores = StoreInfoModel::deArchiveStoreList();
    showingCache_ = !stores.empty();
    fetchFirstPage();
}

void StoreListViewController::fetchFirstPage() {
    const auto where = GlobalDataManager::shared()->userCoordinate();
    request_ = std::make_shared<AddressModel>();
    std::weak_ptr<ViewController> weak = weak_from_this();
    request_->getStoreListWithPageCount(1, where.latitude, where.longitude, [weak](bool ok, const Value& answer) {
        auto self = std::dynamic_pointer_cast<StoreListViewController>(weak.lock());
        if (!self) return;
        self->request_.reset();
        const Value& found = answer.valueForKeyPath("res.stores");
        if (!ok || !found.isArray()) return;
        if (self->showingCache_ && !found.empty()) {
            self->stores.clear();
            StoreInfoModel::deleteStoreInfoTable();
            self->showingCache_ = false;
        }
        for (const Value& store : found.asArray()) self->stores.push_back(store);
        StoreInfoModel::archiveStoreList(Value(self->stores));
        self->tableView->reloadData();
    });
}

void StoreListViewController::cancel() { dismissViewControllerAnimated(true); }

long StoreListViewController::numberOfRows(TableView&, long) { return static_cast<long>(stores.size()); }

std::shared_ptr<TableViewCell> StoreListViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, kCellIdentifier);
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(stores.size())) return cell;
    const Value& store = stores[static_cast<std::size_t>(indexPath.row)];
    cell->textLabel()->setText(store["store_name"].stringValue());
    cell->textLabel()->setFont(Font::named("FZLTXHJW--GB1-0", 16));
    cell->detailTextLabel()->setText(store["service_time"].stringValue() + "  " + store["virtualAddr"].stringValue());
    cell->detailTextLabel()->setNumberOfLines(2);
    return cell;
}

void StoreListViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(stores.size())) return;
    const Value store = stores[static_cast<std::size_t>(indexPath.row)];
    for (const auto& target : {parentRVC.lock(), superVC.lock()}) {
        if (auto receiver = std::dynamic_pointer_cast<StorePickReceiver>(target)) receiver->storeDidPicked(store);
    }
    dismissViewControllerAnimated(true);
}

}  // namespace kv
