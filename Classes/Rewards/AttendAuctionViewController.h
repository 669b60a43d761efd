// The bid screen of an auction share, as far as the share detail opens it: a
// titled screen keeping the share.
#pragma once

#include <memory>

#include "Foundation/TitledViewController.h"

namespace kv {

class ItemModel;

class AttendAuctionViewController : public TitledViewController {
  public:
    static std::shared_ptr<AttendAuctionViewController> initWithItemModel(std::shared_ptr<ItemModel> share) {
        auto screen = std::make_shared<AttendAuctionViewController>();
        screen->itemModel = std::move(share);
        return screen;
    }
    AttendAuctionViewController() : TitledViewController("竞拍") {}
    std::shared_ptr<ItemModel> itemModel;
};

}  // namespace kv
