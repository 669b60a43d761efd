// The region and city picker of the area filter on the seed region table:
// the marks of the current choice, no restriction, a hot city, the walk to
// the city list and its report, stop-at-city, a province without cities, the
// manual district, and the search by exact name rebuilt on each change.
#include <gtest/gtest.h>

#include "Addresses/AddressModel.h"
#include "Addresses/DonationAddressViewController.h"
#include "Addresses/DonationCityViewController.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Addresses/ItemAddressModel.h"
#include "addresses_support.h"
#include "ui/Button.h"
#include "ui/SearchBar.h"
#include "ui/TableViewCell.h"

namespace kv {
namespace {

// The screen that asks for the filter, hearing the city list.
class FilterHost : public ViewController, public DonationCityDelegate {
  public:
    // Keeps each report in order, so a test can check both the text and how many times the city
    // list called back.
    void DonationCityName(const std::string& names) override { heard.push_back(names); }
    std::vector<std::string> heard;
};

// Puts a host screen on the navigation stack for the pickers to be presented from. The finish
// block appends to finished and the delegate call to host->heard, which keeps the two ways of
// reporting a choice apart.
class CityPicker : public test::AddressScreensTest {
  protected:
    void SetUp() override {
        AddressScreensTest::SetUp();
        // An instance that already exists is reused and dto then stays null, so the tests read the
        // user info through instance() and not through dto.
        if (!CUserInfoDTO::instance()) dto = CUserInfoDTO::init();
        // A starting value that no test expects, so a check for "" or a region code can pass only
        // if the picker really wrote the name.
        CUserInfoDTO::instance()->setCityName(Value("old"));
        host = std::make_shared<FilterHost>();
        navigation->pushViewController(host, false);
        driver->settle();
    }
    // Replaces the fixture's picker but not the contents of finished, so a test that presents
    // twice finds the second result at the back. The selected text and the finish block are set
    // before presenting, so they are in place once the view is shown.
    std::shared_ptr<DonationAddressViewController> present(const std::string& selected,
                                                           DonationAddressViewController::PickResult result = nullptr,
                                                           int style = 0, std::string marker = "") {
        picker = DonationAddressViewController::initWithPickStyle(style, std::move(marker), std::move(result));
        // Choices made in the city list reach host->heard by way of this link, not through the
        // result callback.
        picker->superVC = host;
        picker->setSelectedTagText(selected);
        picker->finishBlock = [this](const std::string& names) { finished.push_back(names); };
        host->presentViewController(picker->wrappedForPresenting(), false);
        driver->settle();
        return picker;
    }
    // Asks the picker for the cell of each row instead of reading the cells on screen, so marks
    // scrolled out of view count too. Texts come in section then row order and duplicates are
    // kept: a hot city that is also a province appears twice. It needs a picker that has been
    // presented.
    std::vector<std::string> checkedTexts(TableView& table) {
        std::vector<std::string> texts;
        for (long s = 0; s < table.numberOfSections(); ++s)
            for (long r = 0; r < table.numberOfRows(s); ++r) {
                auto cell = picker->cellForRow(table, IndexPath::forRow(r, s));
                if (cell->accessoryType() == TableViewCellAccessoryType::Checkmark)
                    texts.push_back(cell->textLabel()->text());
            }
        return texts;
    }
    // A row of the region list, wherever the list has scrolled.
    void chooseRegion(const std::string& name) {
        // The index in dataSource is also the row in section 2; section 0 holds the no-restriction
        // row and section 1 the hot cities.
        const auto& rows = picker->dataSource();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (AddressModel::text(rows[i]->addrName) == name) {
                picker->didSelectRow(*picker->mainTableView(), IndexPath::forRow(static_cast<long>(i), 2));
                driver->settle();
                return;
            }
        // This failure does not stop the test, so the checks after a missing name still run and
        // may fail as well.
        ADD_FAILURE() << name << " is not listed";
    }
    bool presented() const { return host->presentedViewController() != nullptr; }

    std::shared_ptr<CUserInfoDTO> dto;
    std::shared_ptr<FilterHost> host;
    std::shared_ptr<DonationAddressViewController> picker;
    std::vector<std::string> finished;
};

TEST_F(CityPicker, MarksTheCurrentChoiceAndFinishesWithNoRestrictionOrAHotCity) {
    present("上海");
    auto table = picker->mainTableView();
    EXPECT_EQ(table->tag(), DonationAddressViewController::kMainTableTag);
    EXPECT_EQ(checkedTexts(*table), (std::vector<std::string>{"上海", "上海"})) << "the hot city and the province row";
    screenshot("city-picker-provinces");

    picker->didSelectRow(*table, IndexPath::forRow(0, 0));
    driver->settle();
    EXPECT_EQ(finished, (std::vector<std::string>{"区域不限"}));
    // The stored city name becomes empty, while the finish block receives the label text.
    EXPECT_EQ(CUserInfoDTO::instance()->getCityName(), Value(""));
    EXPECT_FALSE(presented());
    // The fixture still owns the dismissed picker, so a late selection can be sent to it; the
    // count must stay at one.
    picker->didSelectRow(*table, IndexPath::forRow(1, 1));
    EXPECT_EQ(finished.size(), 1u) << "the finish block runs at most once";

    // A new picker has its own finish state, so finished can grow again.
    present("");
    picker->didSelectRow(*picker->mainTableView(), IndexPath::forRow(6, 1));
    driver->settle();
    EXPECT_EQ(finished.back(), "天津");
    // What is stored is the region code, not the name passed to the finish block.
    EXPECT_EQ(CUserInfoDTO::instance()->getCityName(), Value("12"));
}

TEST_F(CityPicker, AProvinceLeadsToItsCitiesWhoseChoiceGoesToTheAskingScreen) {
    // Models are copied by value, so later changes to the picker's own model cannot alter what was
    // recorded.
    std::vector<ItemAddressModel> picked;
    present("杭州", [&picked](const std::shared_ptr<ItemAddressModel>& a) { picked.push_back(*a); });
    chooseRegion("浙江");
    // The dynamic cast gives null if another screen is on top, and the assertion below then stops
    // the test before cities is used.
    auto cities = std::dynamic_pointer_cast<DonationCityViewController>(
        std::static_pointer_cast<NavigationController>(host->presentedViewController())->topViewController());
    ASSERT_NE(cities, nullptr);
    EXPECT_FALSE(cities->cityArr.empty());
    EXPECT_TRUE(cities->isSelectedTagsCityContainsText("杭州"));
    screenshot("city-picker-cities");
    ASSERT_TRUE(driver->tap("宁波").ok());
    driver->settle();
    EXPECT_EQ(host->heard, (std::vector<std::string>{"宁波"}));
    EXPECT_FALSE(presented());
    EXPECT_TRUE(picked.empty()) << "the city list reports the name only";
    EXPECT_EQ(CUserInfoDTO::instance()->getCityName(), Value("33")) << "the province's code, as chosen in the picker";
}

TEST_F(CityPicker, TheCityListMarksEveryChosenNameAndReportsATapAlone) {
    // Built without a picker, so the delegate, the cities and the selected text are supplied by
    // hand.
    auto cities = DonationCityViewController::init();
    cities->setDonationCitySuperVC(host);
    cities->setCityArr(AddressModel::getAddressModelsWithCondition("where parent_code == '33' and addr_level='2'"));
    cities->selectedTagText = "杭州,宁波";
    // An empty root lies beneath the city list, so the list has a screen to go back to.
    auto filter = NavigationController::initWithRootViewController(std::make_shared<ViewController>());
    host->presentViewController(filter, false);
    filter->pushViewController(cities, false);
    driver->settle();
    std::vector<std::string> marked;
    for (long r = 0; r < cities->numberOfRows(*cities->tableView, 0); ++r) {
        auto cell = cities->cellForRow(*cities->tableView, IndexPath::forRow(r, 0));
        if (cell->accessoryType() == TableViewCellAccessoryType::Checkmark) marked.push_back(cell->textLabel()->text());
    }
    EXPECT_EQ(marked, (std::vector<std::string>{"杭州", "宁波"}));
    ASSERT_TRUE(driver->tap("温州").ok());
    driver->settle();
    EXPECT_EQ(host->heard, std::vector<std::string>{"温州"});
    // The tapped name replaces both earlier ones instead of joining them.
    EXPECT_EQ(cities->selectedCityTags, std::vector<std::string>{"温州"});
    EXPECT_FALSE(presented());

    // No cities: an empty list; only the back button leaves.
    auto none = DonationCityViewController::init();
    auto again = NavigationController::initWithRootViewController(std::make_shared<ViewController>());
    host->presentViewController(again, false);
    again->pushViewController(none, false);
    driver->settle();
    EXPECT_EQ(none->numberOfRows(*none->tableView, 0), 0);
    none->leftBarButtonItemAction();
    driver->settle();
    // Going back pops to the empty root, and heard still holds just the one report from the tap
    // above.
    EXPECT_NE(again->topViewController(), none);
    EXPECT_EQ(host->heard.size(), 1u);
}

TEST_F(CityPicker, StopAtCityAProvinceWithoutCitiesAndTheManualDistrict) {
    std::vector<ItemAddressModel> picked;
    const auto keep = [&picked](const std::shared_ptr<ItemAddressModel>& a) { picked.push_back(*a); };

    // Style 1 with the marker: the city ends the pick without a district.
    auto start = std::make_shared<ItemAddressModel>();
    // With the province already given, the list offers its cities, which is why chooseRegion can
    // find 杭州 directly.
    start->provinceId = "33";
    start->provinceName = "浙江";
    picker = DonationAddressViewController::initWithPickStyle(1, "sdf", keep);
    picker->addressModel = start;
    picker->finishBlock = [this](const std::string& names) { finished.push_back(names); };
    host->presentViewController(picker->wrappedForPresenting(), false);
    driver->settle();
    chooseRegion("杭州");
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].cityId, "3301");
    EXPECT_EQ(picked[0].districtId, "");
    EXPECT_EQ(finished, (std::vector<std::string>{"杭州"}));

    // A province whose cities are gone reports and finishes at once.
    ASSERT_TRUE(ShareDatabaseManager::sharedDBManager()->executeDeleteSQLString(
        "delete from TM_ADDRESS where parent_code = '11' and addr_level = '2'"));
    // Only the level 2 rows under 11 were deleted, so the province itself is still listed and can
    // be chosen.
    present("", keep);
    chooseRegion("北京");
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[1].provinceId, "11");
    EXPECT_FALSE(presented());

    // Style 2: the footer reports "404" and closes without the finish block.
    auto city = std::make_shared<ItemAddressModel>();
    city->provinceId = "33";
    city->cityId = "3301";
    city->provinceName = "浙江";
    city->cityName = "杭州";
    picker = DonationAddressViewController::initWithPickStyle(2, keep);
    picker->addressModel = city;
    // finished already holds entries from the earlier steps, so the size is noted here and
    // compared after the button is pressed.
    const auto before = finished.size();
    picker->finishBlock = [this](const std::string& names) { finished.push_back(names); };
    host->presentViewController(picker->wrappedForPresenting(), false);
    driver->settle();
    screenshot("city-picker-districts");
    picker->addAddressButton()->sendActionsForControlEvents(ControlEvents::TouchUpInside);
    driver->settle();
    ASSERT_EQ(picked.size(), 3u);
    EXPECT_EQ(picked[2].districtId, "404");
    EXPECT_EQ(picked[2].districtName, "404");
    EXPECT_EQ(finished.size(), before);
    EXPECT_FALSE(presented());
}

TEST_F(CityPicker, TheSearchListsExactNamesOnlyAndIsRebuiltOnEachChange) {
    present("");
    auto& display = *picker->searchResultDisplayVC;
    struct Case {
        const char* text;
        std::vector<std::string> results;
    };
    // The order matters: "杭" shows that a partial name finds nothing, and the empty text after
    // "宁波" shows that the previous result is dropped and not kept.
    const Case cases[] = {{"杭", {}}, {"杭州", {"杭州"}}, {"宁波", {"宁波"}}, {"", {}}};
    picker->searchBarTextDidBeginEditing(*picker->contactSearchBar);
    for (const Case& c : cases) {
        picker->searchDisplayControllerShouldReloadTableForSearchString(display, c.text);
        EXPECT_EQ(picker->searchCityResults, c.results) << c.text;
        EXPECT_EQ(display.searchResultsTableView()->tag(), DonationAddressViewController::kResultTableTag);
    }
    // The last case left the results empty, so the search is repeated to give row 0 something to
    // select.
    picker->searchDisplayControllerShouldReloadTableForSearchString(display, "宁波");
    picker->didSelectRow(*display.searchResultsTableView(), IndexPath::forRow(0, 0));
    driver->settle();
    EXPECT_EQ(finished, (std::vector<std::string>{"宁波"}));
    // A search hit stores the city's own code, 3302, whereas choosing the same city through the
    // city list leaves the province's code, 33.
    EXPECT_EQ(CUserInfoDTO::instance()->getCityName(), Value("3302"));
}

}  // namespace
}  // namespace kv
