// Screens of the rewards subsystem that the navigation conventions
// recognise by class.
#pragma once

#include "Foundation/TitledViewController.h"

namespace kv {

class AuctionDonationViewController : public TitledViewController {
  public:
    AuctionDonationViewController() : TitledViewController("竞拍") {}
};

class CarbonOrFlowerOrScoreViewController : public TitledViewController {
  public:
    CarbonOrFlowerOrScoreViewController() : TitledViewController("积分") {}
};

}  // namespace kv
