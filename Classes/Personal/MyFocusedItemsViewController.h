// "我的收藏": what the member collected (shares, wishes, activities and
// articles) in the service's order, 20 a page, each page after the collect
// time of the last row shown. The data controller asks the service (API
// 141) and turns each entry into the record of its kind.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/ItemTableViewController.h"
#include "foundation/Error.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"

namespace kv {

class DiscoveryModel;
class WishTableListModel;

// Posted with the share or request record as object after it was un-collected.
inline constexpr const char kRemoveFocuseOnItemNotification[] = "kRemoveFocuseOnItemNotification";

class MyFocusedItemsDataController {
  public:
    using Records = std::vector<std::shared_ptr<Record>>;
    using ResultBlock = std::function<void(const std::optional<Error>& error, const Records& records)>;

    void fetchItemsFromNetWithMaxTm(const std::string& maxTm, const std::optional<std::string>& minTm, long pageSize,
                                    ResultBlock finish);
    Records initFocusedItemsWithNetData(const Value& answer) const;
    void fetchItemsForFirstViewLoaded(bool firstLoad, ResultBlock finish);
    // The page after the collect time; on failure the block gets the error and no records.
    void loadMoreItemsWithTime(const std::optional<std::string>& minTm, ResultBlock finish);
    static void setFocusedWishItemModel(WishTableListModel& wish, const Value& dictionary);
    static void setFocusedDiscoverItemModel(DiscoveryModel& entry, const Value& dictionary);
};

class MyFocusedItemsViewController : public ItemTableViewController {
  public:
    static std::shared_ptr<MyFocusedItemsViewController> init() {
        return std::make_shared<MyFocusedItemsViewController>();
    }
    ~MyFocusedItemsViewController() override;

    MyFocusedItemsDataController& dataController() { return dataController_; }
    void viewDidLoad() override;
    void updateMyFocusedItemFromDatabase(const Notification& notification);
    // Page 1 again, replacing the rows once it arrived.
    void refreshData() override;
    void loadMoreData() override;

    // A share by its id, a wish by its request, an entry by its kind and id.
    std::string itemForRow(TableView&, const IndexPath&) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;

  private:
    MyFocusedItemsDataController dataController_;
    ObserverToken removeObserver_ = 0;
    bool loading_ = false;
};

}  // namespace kv
