// A finished share: the share that was handed over.
#pragma once

#include <memory>

#include "Items/ItemModel.h"

namespace kv {

class SuccessfulSharedItemModel : public Record {
  public:
    static std::shared_ptr<SuccessfulSharedItemModel> init() {
        return std::make_shared<SuccessfulSharedItemModel>();
    }

    void setDonatedItem(std::shared_ptr<DonationModel> item) { donatedItem = std::move(item); }

    std::shared_ptr<DonationModel> donatedItem;
};

}  // namespace kv
