/*
 * Shows a ready-made list of cities as a plain table, marks the chosen ones and turns a tap into
 * one name for a delegate. The selected text has to be set before the view loads, because
 * viewDidLoad splits it into the tags that cellForRow then compares with each city's name. A tap
 * replaces those tags, tells the weakly held screen and dismisses the whole filter, while the back
 * button pops one level.
 */
#include "Addresses/DonationCityViewController.h"

#include <algorithm>

#include "Addresses/AddressModel.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/WeakCall.h"
#include "foundation/Format.h"
#include "foundation/Text.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/TableViewCell.h"

namespace kv {

std::shared_ptr<DonationCityViewController> DonationCityViewController::init() {
    return std::make_shared<DonationCityViewController>();
}

// The condition is assembled as text, so the province code goes through sqlQuote first. Asking for
// level 2 as well as the parent leaves out rows under the same parent at another level.
std::vector<std::shared_ptr<AddressModel>> DonationCityViewController::citiesOfProvince(
    const std::string& provinceId) {
    return AddressModel::getAddressModelsWithCondition(
        kv::format("where parent_code == %@ and addr_level='2'", sqlQuote(Value(provinceId))));
}

// The table gets this screen as a bare pointer for both roles and is itself shared, so it may
// outlive the screen. Clearing both stops it from calling a destroyed object; it is null if the
// view never loaded.
DonationCityViewController::~DonationCityViewController() {
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

void DonationCityViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("选择城市");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    navigationItem()->setLeftBarButtonItems(UIViewDraw::lineBarButtonsWithTarget(
        weakCall(*this, &DonationCityViewController::leftBarButtonItemAction), "nav_icon_back_btn", "nav_fliter_line",
        false));
    tableView = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    tableView->setAutoresizingMask(Autoresizing::FlexibleSize);
    tableView->setBackgroundColor(Color::clear());
    tableView->setRowHeight(44);
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    view()->addSubview(tableView);
    initSelectedTagsCityWithSelectedText(selectedTagText);
}

void DonationCityViewController::initSelectedTagsCityWithSelectedText(const std::string& text) {
    selectedCityTags.clear();
    // An empty text gives no tags at all, whatever split returns for it. "A,B" gives two tags, and
    // the rows named exactly A and B get a checkmark.
    if (!text.empty()) selectedCityTags = split(text, ",");
}

bool DonationCityViewController::isSelectedTagsCityContainsText(const std::string& name) const {
    return std::find(selectedCityTags.begin(), selectedCityTags.end(), name) != selectedCityTags.end();
}

// Replaces the tags instead of adding one, so a single city stays marked. A receiver that is gone,
// or is no DonationCityDelegate, is skipped, and the mark is set all the same.
void DonationCityViewController::initSelectedTagsCityWithSelectedCellText(const std::string& name) {
    selectedCityTags = {name};
    if (auto receiver = std::dynamic_pointer_cast<DonationCityDelegate>(donationCitySuperVC.lock()))
        receiver->DonationCityName(name);
}

void DonationCityViewController::leftBarButtonItemAction() {
    if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

long DonationCityViewController::numberOfRows(TableView&, long) { return static_cast<long>(cityArr.size()); }

std::shared_ptr<TableViewCell> DonationCityViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell("cityCell");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "cityCell");
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(cityArr.size())) return cell;
    const std::string name = AddressModel::text(cityArr[indexPath.row]->addrName);
    cell->textLabel()->setText(name);
    cell->textLabel()->setFont(Font::system(16));
    // A reused cell still carries the mark of its former row, so None has to be written too.
    cell->setAccessoryType(isSelectedTagsCityContainsText(name) ? TableViewCellAccessoryType::Checkmark
                                                               : TableViewCellAccessoryType::None);
    return cell;
}

std::string DonationCityViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(cityArr.size())) return {};
    return "region:" + AddressModel::text(cityArr[static_cast<std::size_t>(indexPath.row)]->addrCode);
}

void DonationCityViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(cityArr.size())) return;
    // The name is reported before the dismissal below, while the filter is still up.
    initSelectedTagsCityWithSelectedCellText(AddressModel::text(cityArr[indexPath.row]->addrName));
    table.reloadData();
    // The whole filter goes, province list included.
    if (auto* navigation = navigationController()) navigation->dismissViewControllerAnimated(true);
}

}  // namespace kv
