// The share-detail screen, as far as other subsystems open it: a titled screen keeping
// the record it shows.
#pragma once

#include <memory>

#include "Foundation/TitledViewController.h"

namespace kv {

class ItemModel;

class DonationDetailViewController : public TitledViewController {
  public:
    static std::shared_ptr<DonationDetailViewController> initWithItemModel(
        std::shared_ptr<ItemModel> itemModel);
    explicit DonationDetailViewController(std::shared_ptr<ItemModel> itemModel);

    const std::shared_ptr<ItemModel>& itemModel() const { return itemModel_; }
    // Loads the share again (the hand-over screens ask after a success).
    void refreshData();
    int refreshCount() const { return refreshCount_; }

  private:
    std::shared_ptr<ItemModel> itemModel_;
    int refreshCount_ = 0;
};

}  // namespace kv
