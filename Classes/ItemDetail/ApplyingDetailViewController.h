// The request-detail screen, as far as other subsystems open it: a titled screen keeping
// the record it shows.
#pragma once

#include <memory>

#include "Foundation/TitledViewController.h"

namespace kv {

class ItemModel;

class ApplyingDetailViewController : public TitledViewController {
  public:
    static std::shared_ptr<ApplyingDetailViewController> initWithItemModel(
        std::shared_ptr<ItemModel> itemModel);
    explicit ApplyingDetailViewController(std::shared_ptr<ItemModel> itemModel);

    const std::shared_ptr<ItemModel>& itemModel() const { return itemModel_; }

  private:
    std::shared_ptr<ItemModel> itemModel_;
};

}  // namespace kv
