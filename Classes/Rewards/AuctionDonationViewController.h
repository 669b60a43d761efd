// Screens of the rewards subsystem that the navigation conventions
// recognise by class.
#pragma once

#include <memory>

#include "Foundation/TitledViewController.h"

namespace kv {

class ItemModel;

class AuctionDonationViewController : public TitledViewController {
  public:
    AuctionDonationViewController() : TitledViewController("竞拍") {}
    // The bid-placed page of an auctioned share.
    static std::shared_ptr<AuctionDonationViewController> initWithItemModel(std::shared_ptr<ItemModel> share) {
        auto page = std::make_shared<AuctionDonationViewController>();
        page->itemModel = std::move(share);
        page->setTitle("竞拍物品");
        return page;
    }
    std::shared_ptr<ItemModel> itemModel;
};

class CarbonOrFlowerOrScoreViewController : public TitledViewController {
  public:
    CarbonOrFlowerOrScoreViewController() : TitledViewController("积分") {}
};

}  // namespace kv
