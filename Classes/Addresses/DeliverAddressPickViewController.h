// The step-by-step region picker over the region table: provinces, then the
// cities of the chosen province, then its districts, each level a picker of
// its own pushed on the navigation controller it is presented in. The final
// choice is reported once, as one address value, and the presentation goes;
// cancelling at the first level reports nothing. At the district level a
// footer button reports district id and name "404" (typed by hand).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Addresses/AddressModel.h"
#include "Addresses/ItemAddressModel.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;

class DeliverAddressPickViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    using PickResult = std::function<void(const std::shared_ptr<ItemAddressModel>& address)>;
    // The manual district's id and name.
    static constexpr const char* kManualDistrict = "404";

    // Style 0 starts at the provinces with a new empty address value.
    static std::shared_ptr<DeliverAddressPickViewController> initWithPickStyle(int style, PickResult pickResult);
    // A non-empty marker ends the pick at the city ("sdf" by its callers).
    static std::shared_ptr<DeliverAddressPickViewController> initWithPickStyle(int style, std::string shareDon,
                                                                               PickResult pickResult);
    // The picker in the navigation controller it is presented in.
    std::shared_ptr<ViewController> wrappedForPresenting();
    // What every address form does: presents a style-0 picker over `host`
    // and hands on a choice, a district typed by hand ("404") as an empty
    // district, while `host` lives. `chosen` is told whether that happened,
    // so the form can put the cursor into its detail field.
    // A non-empty `shareDon` ends the pick at the city, as above.
    static void pickFor(ViewController& host,
                        std::function<void(const ItemAddressModel& address, bool typedByHand)> chosen,
                        std::string shareDon = {});
    // Empties a district typed by hand ("404"); true when it was one.
    static bool clearManualDistrict(ItemAddressModel& address);
    ~DeliverAddressPickViewController() override;

    void viewDidLoad() override;

    int currentStyle = 0;
    std::shared_ptr<ItemAddressModel> addressModel;
    PickResult pickResult;
    std::string shareDonationStr;

    const std::vector<std::shared_ptr<AddressModel>>& dataSource();
    const std::shared_ptr<TableView>& mainTableView();
    const std::shared_ptr<Button>& addAddressButton();
    bool isNextLevelAddressEmpty() const;

    virtual void leftBarButtonItemAction();
    virtual void selectOtherDistrictButtonAction();

    long numberOfRows(TableView& tableView, long section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    // A region by its code.
    std::string itemForRow(TableView& tableView, const IndexPath& indexPath) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;

  protected:
    // Hands the address value on and closes the picker.
    virtual void report();
    // The next level's list, the province's cities or the city's districts.
    virtual void pushNextLevel();

  private:

    std::vector<std::shared_ptr<AddressModel>> dataSource_;
    bool loaded_ = false;
    bool reported_ = false;
    std::shared_ptr<TableView> mainTableView_;
    std::shared_ptr<Button> addAddressButton_;
};

}  // namespace kv
