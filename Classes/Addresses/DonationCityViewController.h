// The city list of the area filter: the cities of the province picked in the
// region and city picker. A tap reports the city's name to the screen that
// asked for the filter and closes the whole filter.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class AddressModel;

// What the screen that asks for the area filter hears.
class DonationCityDelegate {
  public:
    virtual ~DonationCityDelegate() = default;
    virtual void DonationCityName(const std::string& names) = 0;
};

class DonationCityViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    static std::shared_ptr<DonationCityViewController> init();
    // The cities of a province, from the region table, for its list.
    static std::vector<std::shared_ptr<AddressModel>> citiesOfProvince(const std::string& provinceId);
    ~DonationCityViewController() override;

    void viewDidLoad() override;

    void setDonationCitySuperVC(std::weak_ptr<ViewController> screen) { donationCitySuperVC = std::move(screen); }
    void setCityArr(std::vector<std::shared_ptr<AddressModel>> cities) { cityArr = std::move(cities); }

    std::weak_ptr<ViewController> donationCitySuperVC;
    std::vector<std::shared_ptr<AddressModel>> cityArr;
    std::string selectedTagText;
    std::vector<std::string> selectedCityTags;
    std::shared_ptr<TableView> tableView;

    void initSelectedTagsCityWithSelectedText(const std::string& text);
    bool isSelectedTagsCityContainsText(const std::string& name) const;
    void initSelectedTagsCityWithSelectedCellText(const std::string& name);
    void leftBarButtonItemAction();

    long numberOfRows(TableView& tableView, long section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    // A city by its code.
    std::string itemForRow(TableView& tableView, const IndexPath& indexPath) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;
};

}  // namespace kv
