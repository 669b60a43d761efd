// The applicant list of a share, from which the sharer chooses the receiver,
// as far as the personal pages open it: a titled screen keeping its share
// until the detail subsystem builds its content.
#pragma once

#include <memory>

#include "Foundation/TitledViewController.h"
#include "Items/ItemModel.h"

#include "ItemDetail/SellShareVC.h"

namespace kv {

class MoreDonationUserListVC : public TitledViewController {
  public:
    static std::shared_ptr<MoreDonationUserListVC> initWithItemModel(std::shared_ptr<ItemModel> share) {
        auto screen = std::make_shared<MoreDonationUserListVC>();
        screen->itemModel = std::move(share);
        return screen;
    }
    MoreDonationUserListVC() : TitledViewController("申请人") {}
    // Every applicant row offers "分享给ta".
    void setIsHindenShareWithHim(bool on) { isHindenShareWithHim = on; }

    std::shared_ptr<ItemModel> itemModel;
    bool isHindenShareWithHim = false;
};

}  // namespace kv
