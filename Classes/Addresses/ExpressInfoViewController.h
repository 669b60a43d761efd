// The owner's courier form for a share, as far as the auction's bidders
// screen opens it: the share, the face-to-face button (which hands the
// confirmation hook on) and the send button, which goes on to the receiver
// confirmation of the share. The courier booking itself is not built here.
#pragma once

#include <functional>
#include <memory>

#include "Foundation/TitledViewController.h"

namespace kv {

class Button;
class DonationModel;

class ExpressInfoViewController : public TitledViewController {
  public:
    static std::shared_ptr<ExpressInfoViewController> init();
    ExpressInfoViewController() : TitledViewController("快递信息") {}
    void viewDidLoad() override;

    void setDonationModel(std::shared_ptr<DonationModel> share) { donationModel = std::move(share); }
    void setConfirmBlock(std::function<void()> block) { confirmBlock = std::move(block); }
    // Runs the opener's hook, or without one pushes the receiver
    // confirmation for the form's share.
    void confirmButtonDidPressed();
    void faceShareButtonDidPressed();

    std::shared_ptr<DonationModel> donationModel;
    std::shared_ptr<Button> faceShareButton;
    std::shared_ptr<Button> confirmButton;
    std::function<void()> confirmBlock;
};

}  // namespace kv
