// The detail of a share given in answer to a request, as far as a member's
// lists by state open it: the share detail of the share's id.
#pragma once

#include <memory>

#include "ItemDetail/moreShareDetailViewController.h"

namespace kv {

class RequestDonationSDetailVC : public moreShareDetailViewController {
  public:
    static std::shared_ptr<RequestDonationSDetailVC> initWithItemModel(std::shared_ptr<ItemModel> itemModel) {
        return std::make_shared<RequestDonationSDetailVC>(std::move(itemModel));
    }
    using moreShareDetailViewController::moreShareDetailViewController;
};

}  // namespace kv
