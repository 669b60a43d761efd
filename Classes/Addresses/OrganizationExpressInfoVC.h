// The organisation courier form ("发件信息"): how a share given to a
// public-welfare organisation travels (courier or face to face), who pays as
// the organisation decides, and the embedded sender form. Confirming checks
// payer, phone, city and detail address, caches the sender and runs the
// opener's block; the face-to-face button goes to the face-to-face screen.
#pragma once

#include <functional>
#include <memory>

#include "foundation/NotificationCenter.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class DonationModel;
class OrganizeModel;
class SenderInfoViewController;

class OrganizationExpressInfoVC : public ViewController {
  public:
    static std::shared_ptr<OrganizationExpressInfoVC> init();
    OrganizationExpressInfoVC();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didMoveToParentViewController(ViewController* parent) override;

    // Hands the share to the sender form and refills it.
    void setDonationModel(std::shared_ptr<DonationModel> share);
    const std::shared_ptr<DonationModel>& donationModel() const { return donationModel_; }
    std::shared_ptr<OrganizeModel> organizeModel;
    std::function<void()> confirmBlock;

    std::shared_ptr<SenderInfoViewController> addressViewController;
    std::shared_ptr<View> addressView;
    std::shared_ptr<View> carrierSegment;
    std::shared_ptr<View> payerSegment;
    std::shared_ptr<Button> KVExpressButton;
    std::shared_ptr<Button> receiverPayButton;
    std::shared_ptr<Button> faceShareButton;
    Rect originalFrame;

    void reloadData();
    void setSegmentView(View& segment);
    // The first failed check's alert, or the confirm block.
    void verfiys();
    void confirmButtonDidPressed();
    void faceShareButtonDidPressed();
    void carrierSegmentValueChanged(Button& sender);
    void payerSegmentValueChanged(Button& sender);
    void keyboardShown(const Notification& notification);
    void keyboardDismiss(const Notification& notification);

  private:
    std::shared_ptr<DonationModel> donationModel_;
    ObserverSet observers_;
};

}  // namespace kv
