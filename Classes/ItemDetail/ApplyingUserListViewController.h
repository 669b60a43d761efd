// The offers to one of the member's requests ("意向帮助"): the shares other
// members offered, each row with the offerer's page, a letter about the share
// and the accept button. A face-to-face offer is accepted after a
// confirmation; any other goes through the apply-address form first. A
// refused or failed acceptance says so and gives the button back.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Foundation/InFlightGuard.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class DonationModel;
class ItemModel;
class RequestModel;

class ApplyingUserListViewController : public ViewController,
                                       protected TableViewDataSource,
                                       protected TableViewDelegate {
  public:
    static std::shared_ptr<ApplyingUserListViewController> initWithItemModel(std::shared_ptr<ItemModel> request);
    ~ApplyingUserListViewController() override;

    void viewDidLoad() override;
    void loadOffers();
    // The row's actions; a row outside the list does nothing.
    void acceptOffer(long row);
    void openOfferer(long row);
    void writeToOfferer(long row);
    // Accepts the offer (API type 32); `form` is the apply-address form, when
    // one was shown, whose button waits meanwhile.
    void confirmOffer(const std::shared_ptr<DonationModel>& offer, const std::shared_ptr<ViewController>& form);

    std::shared_ptr<RequestModel> itemModel;
    const std::shared_ptr<TableView>& tableView() const { return table_; }

  protected:
    long numberOfRows(TableView&, long) override;
    // The offered share by its id.
    std::string itemForRow(TableView&, const IndexPath& path) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;

  private:
    std::shared_ptr<DonationModel> offerAt(long row) const;
    std::shared_ptr<TableView> table_;
    std::shared_ptr<class ApplyingUserListTableCell> measuring_;  // a row built only to measure heights
    // One offer accepted: the screen leaves after it.
    InFlightGuard confirmGuard_;
};

}  // namespace kv
