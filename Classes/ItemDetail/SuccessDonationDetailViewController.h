// The detail screen of a finished share, as far as other subsystems open it:
// a titled screen keeping the record and the share it was handed.
#pragma once

#include <memory>

#include "Foundation/TitledViewController.h"

namespace kv {

class ItemModel;
class SuccessfulSharedItemModel;

class SuccessDonationDetailViewController : public TitledViewController {
  public:
    static std::shared_ptr<SuccessDonationDetailViewController> initWithSuccessfulSharedItemModel(
        std::shared_ptr<SuccessfulSharedItemModel> model);
    explicit SuccessDonationDetailViewController(std::shared_ptr<SuccessfulSharedItemModel> model);

    const std::shared_ptr<SuccessfulSharedItemModel>& successfulSharedItemModel() const { return model_; }
    // The record's donatedItem, with which the screen starts.
    const std::shared_ptr<ItemModel>& itemModel() const { return itemModel_; }

  private:
    std::shared_ptr<SuccessfulSharedItemModel> model_;
    std::shared_ptr<ItemModel> itemModel_;
};

}  // namespace kv
