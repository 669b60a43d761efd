/*
 * Lets the user pick an area from one table with three sections (any area, hot cities and the
 * region list of the base class) or from a search by city name. A tapped row goes through
 * choose(), which replaces the marks and stores the region's code in the user cache. The any-area
 * row, hot cities and search results then end the pick through finish(), while a region row is
 * handed to the base class to walk on. Levels of that walk share one address record and pass on
 * the callbacks, so the last level can report the whole pick.
 */
#include "Addresses/DonationAddressViewController.h"

#include <algorithm>

#include "Addresses/AddressModel.h"
#include "Addresses/DonationCityViewController.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/ShareDatabaseManager.h"
#include "foundation/Format.h"
#include "foundation/Text.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/TableViewCell.h"
#include "ui/TypingEnd.h"

namespace kv {

namespace {

constexpr const char kCellIdentifier[] = "AddressPickCell";
constexpr long kRegionSection = 2;

}  // namespace

const std::vector<std::string>& DonationAddressViewController::hotCities() {
    static const std::vector<std::string> cities{"北京", "上海", "深圳", "广州", "南京", "成都", "天津"};
    return cities;
}

std::shared_ptr<DonationAddressViewController> DonationAddressViewController::init() {
    return initWithPickStyle(0, nullptr);
}

std::shared_ptr<DonationAddressViewController> DonationAddressViewController::initWithPickStyle(int style,
                                                                                             PickResult pickResult) {
    return initWithPickStyle(style, "", std::move(pickResult));
}

// Style 0 starts a pick and gets a fresh address record. Higher styles are left without one here,
// because pushNextLevel() hands them the record of the level before.
std::shared_ptr<DonationAddressViewController> DonationAddressViewController::initWithPickStyle(
    int style, std::string shareDon, PickResult pickResult) {
    auto picker = std::make_shared<DonationAddressViewController>();
    picker->currentStyle = style;
    picker->pickResult = std::move(pickResult);
    picker->shareDonationStr = std::move(shareDon);
    if (style == 0) picker->addressModel = std::make_shared<ItemAddressModel>();
    return picker;
}

// The search bar and the display controller hold this object as a raw pointer, so it is taken back
// before the object goes. Both are null if the view never loaded.
DonationAddressViewController::~DonationAddressViewController() {
    if (contactSearchBar) contactSearchBar->setDelegate(nullptr);
    if (searchResultDisplayVC) {
        searchResultDisplayVC->setDelegate(nullptr);
        searchResultDisplayVC->setSearchResultsDataSource(nullptr);
        searchResultDisplayVC->setSearchResultsDelegate(nullptr);
    }
}

void DonationAddressViewController::viewDidLoad() {
    // Covers a picker created directly with a higher style, which nobody has given a record.
    if (!addressModel) addressModel = std::make_shared<ItemAddressModel>();
    DeliverAddressPickViewController::viewDidLoad();
    if (currentStyle == 0) setTitle("选择城市");
    mainTableView()->setTag(kMainTableTag);
    contactSearchBar = std::make_shared<SearchBar>(Rect{0, 0, view()->bounds().width(), SearchBar::kHeight});
    contactSearchBar->setPlaceholder("输入搜索关键词");
    contactSearchBar->setDelegate(this);
    mainTableView()->setTableHeaderView(contactSearchBar);
    // Takes the search bar, so it has to be created after it.
    searchResultDisplayVC = std::make_unique<SearchDisplayController>(contactSearchBar, *this);
    searchResultDisplayVC->setDelegate(this);
    searchResultDisplayVC->setSearchResultsDataSource(this);
    searchResultDisplayVC->setSearchResultsDelegate(this);
    // A touch on the list, the dim or the results beside the bar puts the
    // keyboard away; the search and its results stay for the finger.
    endTypingOnTouch(*view());
    // The names are read once when the view loads; each search then compares in memory without a
    // query.
    for (const auto& city : AddressModel::getAddressModelsWithCondition("where addr_level='2'"))
        dataSearchSource.push_back(AddressModel::text(city->addrName));
    // A text set before the view existed could not redraw the table, so it is applied again here.
    // The parameter is a copy, so moving it back into the same field loses nothing.
    setSelectedTagText(selectedTagText_);
}

void DonationAddressViewController::setSelectedTagText(std::string text) {
    selectedTagText_ = std::move(text);
    selectedTags.clear();
    // "北京,上海" becomes two tags and marks two names. Empty text is not split, so that no empty tag
    // can arise.
    if (!selectedTagText_.empty()) selectedTags = split(selectedTagText_, ",");
    if (isViewLoaded()) mainTableView()->reloadData();
}

// The same callbacks serve both tables, told apart by address. The null check matters because the
// main table can ask for its rows before viewDidLoad() has created the search display.
bool DonationAddressViewController::isResults(const TableView& tableView) const {
    return searchResultDisplayVC && searchResultDisplayVC->searchResultsTableView().get() == &tableView;
}

// --- Lists -----------------------------------------------------------------------------------

long DonationAddressViewController::numberOfSections(TableView& tableView) { return isResults(tableView) ? 1 : 3; }

long DonationAddressViewController::numberOfRows(TableView& tableView, long section) {
    if (isResults(tableView)) return static_cast<long>(searchCityResults.size());
    if (section == 0) return 1;
    if (section == 1) return static_cast<long>(hotCities().size());
    return DeliverAddressPickViewController::numberOfRows(tableView, section);
}

std::string DonationAddressViewController::titleForHeader(TableView& tableView, long section) {
    if (isResults(tableView) || section == 0) return {};
    return section == 1 ? "热门城市" : "选择区域";
}

std::shared_ptr<TableViewCell> DonationAddressViewController::cellForRow(TableView& tableView,
                                                                         const IndexPath& indexPath) {
    std::shared_ptr<TableViewCell> cell;
    if (!isResults(tableView) && indexPath.section == kRegionSection) {
        // The base class is asked for its list as section 0, so row 5 of section 2 here becomes
        // row 5 of section 0 there.
        cell = DeliverAddressPickViewController::cellForRow(tableView, IndexPath::forRow(indexPath.row, 0));
    } else {
        cell = tableView.dequeueReusableCell(kCellIdentifier);
        if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kCellIdentifier);
        // The choice between the lists yields a temporary copy, which the const reference keeps
        // alive to the end of the block.
        const std::vector<std::string>& rows = isResults(tableView)  ? searchCityResults
                                               : indexPath.section == 1 ? hotCities()
                                                                        : std::vector<std::string>{kAnyArea};
        if (indexPath.row >= 0 && indexPath.row < static_cast<long>(rows.size()))
            cell->textLabel()->setText(rows[indexPath.row]);
    }
    cell->textLabel()->setFont(Font::system(16));
    const std::string text = cell->textLabel()->text();
    // Marks go by the displayed text, so a city that is both a hot city and a region row is
    // checked in both places. The accessory is also set when there is no mark, since a reused cell
    // may still show one.
    const bool marked = std::find(selectedTags.begin(), selectedTags.end(), text) != selectedTags.end();
    cell->setAccessoryType(marked ? TableViewCellAccessoryType::Checkmark : TableViewCellAccessoryType::None);
    return cell;
}

std::string DonationAddressViewController::itemForRow(TableView& tableView, const IndexPath& indexPath) {
    if (!isResults(tableView) && indexPath.section == kRegionSection)
        return DeliverAddressPickViewController::itemForRow(tableView, IndexPath::forRow(indexPath.row, 0));
    const std::vector<std::string>& rows = isResults(tableView)     ? searchCityResults
                                           : indexPath.section == 1 ? hotCities()
                                                                    : std::vector<std::string>{kAnyArea};
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(rows.size())) return {};
    // The prefix keeps the same name apart between lists: "北京" is "hot:北京" among the hot cities
    // and "result:北京" in the search.
    const char* kind = isResults(tableView) ? "result:" : indexPath.section == 1 ? "hot:" : "any:";
    return kind + rows[static_cast<std::size_t>(indexPath.row)];
}

void DonationAddressViewController::choose(const std::string& name) {
    // A single tag is left: with "北京,上海" marked, choosing "广州" leaves just "广州". That is also the
    // text finish() hands out.
    selectedTags = {name};
    // The lists filter by the region's code; a name without a region clears it.
    const auto found =
        AddressModel::getAddressModelsWithCondition(kv::format("where ADDR_NAME == %@", sqlQuote(Value(name))));
    // If several regions share the name, the code of the first one found is stored. Without a
    // cache instance this step is skipped and the choice still counts.
    if (auto cache = CUserInfoDTO::instance())
        cache->setCityName(Value(found.empty() ? std::string() : AddressModel::text(found.front()->addrCode)));
    mainTableView()->reloadData();
}

void DonationAddressViewController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    if (isResults(tableView)) {
        // The results are rebuilt as the text changes, so the row is checked against the current
        // list before it is used.
        if (indexPath.row < 0 || indexPath.row >= static_cast<long>(searchCityResults.size())) return;
        choose(searchCityResults[indexPath.row]);
        return finish();
    }
    if (indexPath.section == 0) {
        choose(kAnyArea);
        return finish();
    }
    if (indexPath.section == 1) {
        if (indexPath.row < 0 || indexPath.row >= static_cast<long>(hotCities().size())) return;
        choose(hotCities()[indexPath.row]);
        return finish();
    }
    const auto& rows = dataSource();
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(rows.size())) return;
    // Runs before the base class takes over, because that step may end the pick, and finish()
    // joins the tags as they stand then.
    choose(AddressModel::text(rows[indexPath.row]->addrName));
    // The walk of the region list: the next level or the end of the pick.
    DeliverAddressPickViewController::didSelectRow(tableView, IndexPath::forRow(indexPath.row, 0));
}

// --- Walk and finish -------------------------------------------------------------------------

void DonationAddressViewController::pushNextLevel() {
    auto* navigation = navigationController();
    if (!navigation) return;
    // The first style moves on to the separate city screen, filled with the cities of the chosen
    // province. Other styles open this class again one style higher, so 1 leads to 2.
    if (currentStyle == 0) {
        auto cities = DonationCityViewController::init();
        cities->setDonationCitySuperVC(superVC);
        cities->setCityArr(DonationCityViewController::citiesOfProvince(addressModel->provinceId));
        cities->selectedTagText = selectedTagText_;
        navigation->pushViewController(cities, true);
        return;
    }
    auto next = initWithPickStyle(currentStyle + 1, shareDonationStr, pickResult);
    // The record is shared, not copied, so choices on the next screen land in the same object. It
    // must be set before the push, or viewDidLoad() would create an empty one and the levels
    // already chosen would be missing.
    next->addressModel = addressModel;
    next->superVC = superVC;
    next->finishBlock = finishBlock;
    next->setSelectedTagText(selectedTagText_);
    navigation->pushViewController(next, true);
}

void DonationAddressViewController::report() {
    // The receiver gets a copy, so later changes to the record shared by the levels do not alter
    // what was reported.
    if (pickResult) pickResult(std::make_shared<ItemAddressModel>(*addressModel));
    finish();
}

void DonationAddressViewController::finish() {
    dismissViewControllerAnimated(true);
    if (!finishBlock) return;
    // At most once.
    auto block = std::move(finishBlock);
    // Reset explicitly because a moved-from callable may still test as set. Doing it before the
    // call also means that a finish() made from inside the block finds nothing to run.
    finishBlock = nullptr;
    block(join(selectedTags, ","));
}

void DonationAddressViewController::selectOtherDistrictButtonAction() {
    // Both id and name take the same marker value, so either field tells the receiver that the
    // district was not picked from the list.
    addressModel->districtId = kManualDistrict;
    addressModel->districtName = kManualDistrict;
    if (pickResult) pickResult(std::make_shared<ItemAddressModel>(*addressModel));
    dismissViewControllerAnimated(true);
}

void DonationAddressViewController::leftBarButtonItemAction() {
    DeliverAddressPickViewController::leftBarButtonItemAction();
    if (currentStyle == 0) shareDonationStr.clear();
}

// --- Search ----------------------------------------------------------------------------------

void DonationAddressViewController::searchBarTextDidBeginEditing(SearchBar&) { searchCityResults.clear(); }

bool DonationAddressViewController::searchDisplayControllerShouldReloadTableForSearchString(
    SearchDisplayController& controller, const std::string& searchString) {
    // Set on every search, since the results table belongs to the search display and is not
    // created here.
    controller.searchResultsTableView()->setTag(kResultTableTag);
    // The results of this text alone: a name, once, when it is a city's exact name.
    searchCityResults.clear();
    // The whole name must match: "北" finds nothing, "北京" finds one row even if the source holds
    // that name twice.
    for (const auto& name : dataSearchSource)
        if (name == searchString &&
            std::find(searchCityResults.begin(), searchCityResults.end(), name) == searchCityResults.end())
            searchCityResults.push_back(name);
    return true;
}

}  // namespace kv
