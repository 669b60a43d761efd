// The activity detail screen, as far as other subsystems open it: a titled screen keeping
// the record it shows.
#pragma once

#include <memory>

#include "Foundation/TitledViewController.h"

namespace kv {

class ItemModel;

class CalendarDetailViewController : public TitledViewController {
  public:
    static std::shared_ptr<CalendarDetailViewController> initWithItemModel(
        std::shared_ptr<ItemModel> itemModel);
    explicit CalendarDetailViewController(std::shared_ptr<ItemModel> itemModel);

    const std::shared_ptr<ItemModel>& itemModel() const { return itemModel_; }
    // Reloads the activity, its comments and its users; until the activity
    // pages are built it only counts how often it was asked to.
    void refreshData() { ++refreshRequests; }
    int refreshRequests = 0;

  private:
    std::shared_ptr<ItemModel> itemModel_;
};

}  // namespace kv
