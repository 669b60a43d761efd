// The receiver chosen ("已挑选申请人"): records the owner's choice with the
// service once the screen loads, then offers calling a courier (the courier
// booking) or looking at the item again. A refused choice says so and leaves
// the screen empty; the way back is the back button.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/ViewController.h"

namespace kv {

class Button;
class DeliverGoodsModel;
class DonationModel;
class MoreDonationUserListModle;

inline constexpr const char kPickSupplyDonationPersonKey[] = "PickSupplyDonationPersonKey";

class succeedForShareViewController : public ViewController {
  public:
    static std::shared_ptr<succeedForShareViewController> init() {
        return std::make_shared<succeedForShareViewController>();
    }

    void viewDidLoad() override;
    void callExpressBtnAction();
    void shareBackBtnAction();

    std::optional<std::string> shareId;
    std::optional<std::string> applyId;
    std::optional<std::string> shareReason;
    std::shared_ptr<DonationModel> donationModel;
    std::shared_ptr<DeliverGoodsModel> deliverModle;
    std::shared_ptr<MoreDonationUserListModle> moreDonationModel;

    // The success panel; absent until the choice was recorded.
    const std::shared_ptr<View>& succeedForShareView() const { return panel_; }

  private:
    void showPanel();
    std::shared_ptr<View> panel_;
};

}  // namespace kv
