// The apply-reason screen, as far as the share detail opens it: a titled
// screen keeping the share applied for.
#pragma once

#include <memory>

#include "Foundation/TitledViewController.h"

namespace kv {

class ItemModel;

class ApplyReasonViewController : public TitledViewController {
  public:
    static std::shared_ptr<ApplyReasonViewController> initWithDonationItem(std::shared_ptr<ItemModel> share) {
        auto screen = std::make_shared<ApplyReasonViewController>();
        screen->donationItem = std::move(share);
        return screen;
    }
    ApplyReasonViewController() : TitledViewController("申请理由") {}
    std::shared_ptr<ItemModel> donationItem;
};

}  // namespace kv
