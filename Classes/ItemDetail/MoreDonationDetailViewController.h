// The detail of a multi-piece share as far as the favourites open it: a
// titled screen keeping its share and the DIY flag, until the detail
// subsystem builds its content.
#pragma once

#include <memory>

#include "Foundation/TitledViewController.h"
#include "Items/ItemModel.h"

namespace kv {

class MoreDonationDetailViewController : public TitledViewController {
  public:
    static std::shared_ptr<MoreDonationDetailViewController> initWithItemModel(std::shared_ptr<ItemModel> share) {
        auto screen = std::make_shared<MoreDonationDetailViewController>();
        screen->itemModel = std::move(share);
        return screen;
    }
    MoreDonationDetailViewController() : TitledViewController("分享详情") {}
    // YES marks a DIY share.
    void setIsDIY(bool on) { isDIY = on; }

    std::shared_ptr<ItemModel> itemModel;
    bool isDIY = false;
};

}  // namespace kv
