// The receiver step of a hand-over, as far as the share detail opens it: a
// titled screen keeping the share and the confirm block; confirming asks the
// share record to confirm the hand-over.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Foundation/TitledViewController.h"
#include "foundation/Value.h"

namespace kv {

class DonationModel;

class RecevicerInfoViewController : public TitledViewController {
  public:
    static std::shared_ptr<RecevicerInfoViewController> init() {
        return std::make_shared<RecevicerInfoViewController>();
    }
    RecevicerInfoViewController() : TitledViewController("收货信息") {}

    void confirmDonationWithBookDate(const std::optional<Date>& bookDate);

    std::shared_ptr<DonationModel> donation;
    std::function<void()> confirmBlock;
    int confirmCount = 0;
};

}  // namespace kv
