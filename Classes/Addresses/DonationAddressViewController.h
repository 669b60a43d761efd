// The region and city picker of the area filter ("选择城市"): no
// restriction, seven hot cities, a city found by its exact name, or a region
// walked down the region table. The chosen name goes to the finish block, the
// chosen region's code into the session's city, and a region walked to its
// end to the pick-result block as an address value.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Addresses/DeliverAddressPickViewController.h"
#include "Addresses/DonationCityViewController.h"
#include "ui/SearchBar.h"

namespace kv {

class DonationAddressViewController : public DeliverAddressPickViewController,
                                      public SearchBarDelegate,
                                      public SearchDisplayDelegate {
  public:
    static constexpr long kMainTableTag = 80808080;
    static constexpr long kResultTableTag = 90909090;
    static constexpr const char* kAnyArea = "区域不限";

    // Style 0 without a pick-result block (what the home list opens).
    static std::shared_ptr<DonationAddressViewController> init();
    static std::shared_ptr<DonationAddressViewController> initWithPickStyle(int style, PickResult pickResult);
    static std::shared_ptr<DonationAddressViewController> initWithPickStyle(int style, std::string shareDon,
                                                                            PickResult pickResult);
    ~DonationAddressViewController() override;

    void viewDidLoad() override;

    std::function<void(const std::string& names)> finishBlock;
    // Hears a city picked in the city list when it is a DonationCityDelegate.
    std::weak_ptr<ViewController> superVC;
    void setSuperVC(std::weak_ptr<ViewController> screen) { superVC = std::move(screen); }
    void setFinishBlock(std::function<void(const std::string& names)> block) { finishBlock = std::move(block); }
    // Setting it marks the names it holds (joined by ",").
    void setSelectedTagText(std::string text);
    const std::string& selectedTagText() const { return selectedTagText_; }
    std::vector<std::string> selectedTags;
    // The names of every city of the region table.
    std::vector<std::string> dataSearchSource;
    std::vector<std::string> searchCityResults;
    std::shared_ptr<SearchBar> contactSearchBar;
    std::unique_ptr<SearchDisplayController> searchResultDisplayVC;

    static const std::vector<std::string>& hotCities();

    void leftBarButtonItemAction() override;
    void selectOtherDistrictButtonAction() override;

    long numberOfSections(TableView& tableView) override;
    long numberOfRows(TableView& tableView, long section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    // 区域不限, a hot city and a search result by their names, a region by its code.
    std::string itemForRow(TableView& tableView, const IndexPath& indexPath) override;
    std::string titleForHeader(TableView& tableView, long section) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;

    void searchBarTextDidBeginEditing(SearchBar& searchBar) override;
    bool searchDisplayControllerShouldReloadTableForSearchString(SearchDisplayController& controller,
                                                                 const std::string& searchString) override;

  protected:
    void report() override;
    void pushNextLevel() override;

  private:
    bool isResults(const TableView& tableView) const;
    void choose(const std::string& name);
    void finish();
    std::string selectedTagText_;
};

}  // namespace kv
