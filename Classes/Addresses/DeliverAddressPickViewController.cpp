/*
 * Walks the user down the region table with a chain of up to three pickers, where currentStyle 0
 * lists provinces, 1 cities and 2 districts. Each picker loads its own rows once, but all of them
 * write into the same address record and carry the same result callback. A tap stores the row's
 * code and name, then either pushes the next level or ends the walk through report(). The walk
 * ends early when the table has nothing below the chosen row, or at the city when the share marker
 * is set.
 */
#include "Addresses/DeliverAddressPickViewController.h"

#include "Foundation/ShareDatabaseManager.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/WeakCall.h"
#include "Shell/CustomedNavigationBarViewController.h"
#include "foundation/Format.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/TableViewCell.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
constexpr const char kCellIdentifier[] = "AddressPickCell";

// Codes are placed inside the condition text of a query, so they go through the SQL quoting first.
std::string quoted(const std::string& code) { return sqlQuote(Value(code)); }

}  // namespace

std::shared_ptr<DeliverAddressPickViewController> DeliverAddressPickViewController::initWithPickStyle(
    int style, PickResult pickResult) {
    return initWithPickStyle(style, "", std::move(pickResult));
}

std::shared_ptr<DeliverAddressPickViewController> DeliverAddressPickViewController::initWithPickStyle(
    int style, std::string shareDon, PickResult pickResult) {
    auto picker = std::make_shared<DeliverAddressPickViewController>();
    picker->currentStyle = style;
    picker->pickResult = std::move(pickResult);
    picker->shareDonationStr = std::move(shareDon);
    // Only the first level makes a record. A picker made with style 1 or 2 has none until its
    // creator sets addressModel, which must happen before its view loads, as viewDidLoad and the
    // queries dereference it.
    if (style == 0) picker->addressModel = std::make_shared<ItemAddressModel>();
    return picker;
}

std::shared_ptr<ViewController> DeliverAddressPickViewController::wrappedForPresenting() {
    // shared_from_this needs a picker that a shared_ptr already owns, which is how
    // initWithPickStyle makes it.
    return CustomedNavigationBarViewController::initWithRootViewController(
        std::static_pointer_cast<ViewController>(shared_from_this()));
}

void DeliverAddressPickViewController::pickFor(
    ViewController& host, std::function<void(const ItemAddressModel& address, bool typedByHand)> chosen,
    std::string shareDon) {
    std::weak_ptr<ViewController> weak = host.weak_from_this();
    auto picker = initWithPickStyle(0, std::move(shareDon),
                                    [weak, chosen = std::move(chosen)](const std::shared_ptr<ItemAddressModel>& result) {
                                        // A choice that arrives after the host is gone is dropped,
                                        // as is a null result or an empty callback.
                                        if (!weak.lock() || !result || !chosen) return;
                                        // Works on a copy, so emptying the manual district leaves
                                        // the reported value as it was.
                                        ItemAddressModel address = *result;
                                        const bool typedByHand = clearManualDistrict(address);
                                        chosen(address, typedByHand);
                                    });
    host.presentViewController(picker->wrappedForPresenting(), true);
}

bool DeliverAddressPickViewController::clearManualDistrict(ItemAddressModel& address) {
    // Both fields must hold the marker. A listed district whose code is 404 but which has a real
    // name is left alone and gives false.
    if (address.districtId != kManualDistrict || address.districtName != kManualDistrict) return false;
    address.districtId.clear();
    address.districtName.clear();
    return true;
}

DeliverAddressPickViewController::~DeliverAddressPickViewController() {
    // The table holds this picker as its data source and delegate and is itself shared, so it
    // could outlive the picker; both links are cut here.
    if (mainTableView_) {
        mainTableView_->setDataSource(nullptr);
        mainTableView_->setDelegate(nullptr);
    }
}

void DeliverAddressPickViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    const ItemAddressModel& a = *addressModel;
    // The titles below the first level show the path so far, read from the shared record: with
    // province A and city B chosen, the city list is titled "A" and the district list "A -> B".
    if (currentStyle == 0) {
        setTitle("选择区域");
    } else if (currentStyle == 1) {
        setTitle(a.provinceName);
    } else {
        setTitle(a.provinceName + kv::format(" -> %@", a.cityName));
    }
    navigationItem()->setLeftBarButtonItems(UIViewDraw::lineBarButtonsWithTarget(
        weakCall(*this, &DeliverAddressPickViewController::leftBarButtonItemAction),
        currentStyle == 0 ? "nav_bar_btn_cancel" : "nav_icon_back_btn", "nav_fliter_line", false));
    view()->addSubview(mainTableView());
}

const std::vector<std::shared_ptr<AddressModel>>& DeliverAddressPickViewController::dataSource() {
    // The flag, not the size of the list, marks the query as done, so an empty result is not
    // queried again. The parent code is read at the first call only; another province needs a new
    // picker, which pushNextLevel makes.
    if (!loaded_) {
        loaded_ = true;
        std::string condition;
        if (currentStyle == 0) {
            condition = "where ADDR_LEVEL = '1'";
        } else if (currentStyle == 1) {
            condition = kv::format("where parent_code == %@ and addr_level='2'", quoted(addressModel->provinceId));
        } else {
            condition = kv::format("where parent_code == %@ and addr_level='3'", quoted(addressModel->cityId));
        }
        dataSource_ = AddressModel::getAddressModelsWithCondition(condition);
    }
    return dataSource_;
}

const std::shared_ptr<TableView>& DeliverAddressPickViewController::mainTableView() {
    if (!mainTableView_) {
        // The view starts below the navigation bar here, so the list takes all of it.
        mainTableView_ = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
        mainTableView_->setAutoresizingMask(Autoresizing::FlexibleSize);
        mainTableView_->setBackgroundColor(Color::clear());
        mainTableView_->setDataSource(this);
        mainTableView_->setDelegate(this);
        mainTableView_->setRowHeight(44);
        // Only the district list offers typing by hand. The style is read once, when the table is
        // made, so it must be set before the first call.
        if (currentStyle == 2) mainTableView_->setTableFooterView(addAddressButton());
    }
    return mainTableView_;
}

const std::shared_ptr<Button>& DeliverAddressPickViewController::addAddressButton() {
    if (!addAddressButton_) {
        addAddressButton_ = std::make_shared<Button>(Rect{0, 0, view()->bounds().width(), 44});
        addAddressButton_->setBackgroundColor(Color::white());
        addAddressButton_->setTitle("没有您想找的区域？快去手动填写吧");
        addAddressButton_->setTitleColor(Color::red());
        addAddressButton_->titleLabel()->setFont(Font::named(kFontName, 14));
        addAddressButton_->addTarget(weakCall(*this, &DeliverAddressPickViewController::selectOtherDistrictButtonAction),
                                     ControlEvents::TouchUpInside);
    }
    return addAddressButton_;
}

bool DeliverAddressPickViewController::isNextLevelAddressEmpty() const {
    // Looks one level below the current one: style 0 asks for cities of the chosen province, any
    // other style for districts of the chosen city. didSelectRow must therefore store the new code
    // in the record before calling this.
    const std::string condition =
        currentStyle == 0
            ? kv::format("where parent_code = %@  and addr_level='2'", quoted(addressModel->provinceId))
            : kv::format("where parent_code = %@  and addr_level='3'", quoted(addressModel->cityId));
    return AddressModel::getAddressModelsWithCondition(condition).empty();
}

long DeliverAddressPickViewController::numberOfRows(TableView&, long) {
    return static_cast<long>(dataSource().size());
}

std::shared_ptr<TableViewCell> DeliverAddressPickViewController::cellForRow(TableView& tableView,
                                                                           const IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kCellIdentifier);
    const auto& rows = dataSource();
    // A row outside the list gets the cell back without new text instead of reading past the end.
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(rows.size())) return cell;
    cell->textLabel()->setText(AddressModel::text(rows[indexPath.row]->addrName));
    cell->textLabel()->setFont(Font::named(kFontName, 16));
    // The arrow promises a further level, so district rows, the last ones, go without it.
    cell->setAccessoryType(currentStyle < 2 ? TableViewCellAccessoryType::DisclosureIndicator
                                            : TableViewCellAccessoryType::None);
    return cell;
}

std::string DeliverAddressPickViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    const auto& rows = dataSource();
    // An index outside the list gives an empty text; otherwise a row with code 12 gives
    // "region:12".
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(rows.size())) return {};
    return "region:" + AddressModel::text(rows[static_cast<std::size_t>(indexPath.row)]->addrCode);
}

void DeliverAddressPickViewController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    const auto& rows = dataSource();
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(rows.size())) return;
    const AddressModel& row = *rows[indexPath.row];
    // This is the record shared by all levels, so a choice made here is also what the pickers
    // below and above see.
    ItemAddressModel& a = *addressModel;
    if (currentStyle == 0) {
        a.provinceId = AddressModel::text(row.addrCode);
        a.provinceName = AddressModel::text(row.addrName);
        // A new province: what an earlier walk chose below it no longer holds.
        a.cityId.clear();
        a.cityName.clear();
        a.districtId.clear();
        a.districtName.clear();
        // A province with no cities in the table is a complete choice and is reported with city
        // and district empty.
        if (isNextLevelAddressEmpty()) return report();
        return pushNextLevel();
    }
    if (currentStyle == 1) {
        a.cityId = AddressModel::text(row.addrCode);
        a.cityName = AddressModel::text(row.addrName);
        // After stepping back from the district list the record may still hold a district of
        // another city, so it is emptied before the new city is used.
        a.districtId.clear();
        a.districtName.clear();
        // The marker given to the first picker reaches this one through pushNextLevel. When it is
        // set the city is final, whether or not it has districts, and the table is not asked.
        if (!shareDonationStr.empty()) {
            shareDonationStr.clear();
            return report();
        }
        if (isNextLevelAddressEmpty()) return report();
        return pushNextLevel();
    }
    // Any style other than 0 and 1 is handled as the district level, which has nothing below it
    // and always reports.
    a.districtId = AddressModel::text(row.addrCode);
    a.districtName = AddressModel::text(row.addrName);
    report();
}

void DeliverAddressPickViewController::selectOtherDistrictButtonAction() {
    // Province and city stay as chosen on the earlier levels; only the district is replaced by the
    // marker, which clearManualDistrict later recognises by both fields.
    addressModel->districtId = kManualDistrict;
    addressModel->districtName = kManualDistrict;
    report();
}

void DeliverAddressPickViewController::leftBarButtonItemAction() {
    // The first level closes the whole presentation without calling pickResult. The deeper ones go
    // back one list, and the record keeps its values until another row is chosen.
    if (currentStyle == 0) {
        dismissViewControllerAnimated(true);
    } else if (auto* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}

void DeliverAddressPickViewController::pushNextLevel() {
    // The new picker gets the same record, not a copy, so its choice completes this one. Marker
    // and callback are copied along because any level may be the one that reports. The record must
    // be set before the push, since the next view reads it while loading.
    auto next = initWithPickStyle(currentStyle + 1, shareDonationStr, pickResult);
    next->addressModel = addressModel;
    if (auto* navigation = navigationController()) navigation->pushViewController(next, true);
}

void DeliverAddressPickViewController::report() {
    if (reported_) return;
    // Set before the callback runs, so a second tap while the picker is closing, or a call back
    // into report() from pickResult, does nothing.
    reported_ = true;
    // The report is a copy: the picker's record is not the caller's to keep.
    auto result = std::make_shared<ItemAddressModel>(*addressModel);
    if (pickResult) pickResult(result);
    dismissViewControllerAnimated(true);
}

}  // namespace kv
