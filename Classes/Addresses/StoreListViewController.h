// The nearby service stores ("附近服务店") an applicant picks a store from,
// presented inside a navigation controller. The stores of the last answer
// show at once from the StoreInfo table; otherwise the screen locates the
// phone, writes the address found there into the record being filled, and
// asks for the stores around that position page by page. A picked store goes
// to the form that opened the list and the list closes; cancelling reports
// nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Foundation/PullingDelegate.h"
#include "device/Location.h"
#include "foundation/Value.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/ViewController.h"

namespace kv {

class ImageView;
class ItemModel;
class MarkupLabel;

// What a screen that opens the store list offers it.
class StorePickReceiver {
  public:
    virtual ~StorePickReceiver() = default;
    virtual void storeDidPicked(const Value& store) = 0;
};

// One store: logo, then name, address, hours and distance.
class StoreListTableViewCell : public TableViewCell {
  public:
    static constexpr const char* kIdentifier = "StoreListCell";
    StoreListTableViewCell();
    void setStore(const Value& store);

    std::shared_ptr<ImageView> logoView;
    std::shared_ptr<MarkupLabel> infoLabel;
};

class StoreListViewController : public ViewController,
                                public TableViewDataSource,
                                public TableViewDelegate,
                                public PullingDelegateProtocol,
                                public LocationManagerDelegate {
  public:
    static constexpr double kRowHeight = 105;
    static constexpr double kHeaderHeight = 40;

    static std::shared_ptr<StoreListViewController> initWithCreatingModel(std::shared_ptr<ItemModel> model);
    // The list inside its own navigation controller, as the openers present it.
    std::shared_ptr<ViewController> wrappedForPresenting();
    ~StoreListViewController() override;

    void viewDidLoad() override;
    // Each opening shows the stored stores, or locates when there are none.
    void viewWillAppear(bool animated) override;

    std::shared_ptr<ItemModel> creatingModel;
    // The opener; each sets the one of its own kind. Only `parentVC` (the
    // apply-address form) is asked which store it picked before.
    std::weak_ptr<ViewController> parentVC;
    std::weak_ptr<ViewController> parentRVC;
    std::weak_ptr<ViewController> superVC;

    Array dataSourceArray;
    long long pageCount = 0;
    bool isCurrentCachedStore = false;
    LocationCoordinate2D userCurrentCoordinate;
    std::shared_ptr<LocationManager> locationManager();

    std::shared_ptr<View> headerView;
    std::shared_ptr<TableView> mainTableView;
    std::shared_ptr<PullingDelegate> pullingDelegate;

    void cancel();
    // The refresh button: locate again, then start again at page 0.
    void reloadUserLocation();
    void loadStoreInfoWithPageCount(long long page);
    // "%.1f公里" above 1000 m, else "%.f米".
    static std::string distanceText(double metres);
    // The store the opener picked before carries this id (or "").
    std::string lastPickedStoreId() const;

    bool reloadWithPullingType(int type) override;
    void locationManagerDidUpdateToLocation(LocationManager& manager, const Location& newLocation,
                                            const Location& oldLocation) override;
    void locationManagerDidFailWithError(LocationManager& manager, const Error& error) override;

    long numberOfRows(TableView& tableView, long section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    // A store by its id.
    std::string itemForRow(TableView& tableView, const IndexPath& indexPath) override;
    double heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;

  private:
    void startLocating();
    void storesArrived(long long page, bool answered, const Value& answer);

    std::shared_ptr<LocationManager> locationManager_;
    // Something was located during this visit.
    bool locatedThisVisit_ = false;
    // The next position starts the list again at page 0 (refresh, pull-down).
    bool restartAfterLocating_ = false;
};

}  // namespace kv
