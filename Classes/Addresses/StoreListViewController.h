// The nearby-store list an applicant picks a courier store from ("选择门店"),
// presented inside a navigation controller: the stores cached from the last
// fetch at once, then the first page around the member's position. A picked
// row is reported to the screens that asked (storeDidPicked) and the list goes;
// cancelling reports nothing.
#pragma once

#include <memory>
#include <vector>

#include "foundation/Value.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class AddressModel;
class ItemModel;

// What a screen that opens the store list offers it.
class StorePickReceiver {
  public:
    virtual ~StorePickReceiver() = default;
    virtual void storeDidPicked(const Value& store) = 0;
};

class StoreListViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    static std::shared_ptr<StoreListViewController> initWithCreatingModel(std::shared_ptr<ItemModel> model);
    std::shared_ptr<ViewController> wrappedForPresenting();
    ~StoreListViewController() override;

    void viewDidLoad() override;

    std::shared_ptr<ItemModel> creatingModel;
    // The receiver form and the template receiver form; held weakly.
    std::weak_ptr<ViewController> parentRVC;
    std::weak_ptr<ViewController> superVC;
    Array stores;
    std::shared_ptr<TableView> tableView;

    void cancel();
    long numberOfRows(TableView& tableView, long section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;

  private:
    void fetchFirstPage();
    bool showingCache_ = false;
    std::shared_ptr<AddressModel> request_;
};

}  // namespace kv
