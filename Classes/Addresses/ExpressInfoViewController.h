// The sender's step of handing a share over ("发件信息"): the share's picture
// and title, the embedded sender form, the carrier (courier or face to face)
// and who pays. With an applicant row or a shipping task, "下单收件" goes on
// to the shipping confirmation and the face-to-face screen's confirmation
// hands the item over itself; without either, both run the opener's
// `confirmBlock` (face to face with the share's `isFaceToFaceShare` set).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Foundation/InFlightGuard.h"
#include "foundation/NotificationCenter.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class DeliverGoodsModel;
class DonationModel;
class ImageView;
class Label;
class MoreDonationUserListModle;
class SenderInfoViewController;

class ExpressInfoViewController : public ViewController {
  public:
    static std::shared_ptr<ExpressInfoViewController> init();
    ExpressInfoViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didMoveToParentViewController(ViewController* parent) override;

    // Each hands the share to the sender form again and refills it.
    void setDonationModel(std::shared_ptr<DonationModel> share);
    void setModel(std::shared_ptr<MoreDonationUserListModle> row);
    void setDeliverModle(std::shared_ptr<DeliverGoodsModel> record);
    const std::shared_ptr<DonationModel>& donationModel() const { return donationModel_; }
    const std::shared_ptr<MoreDonationUserListModle>& model() const { return model_; }
    const std::shared_ptr<DeliverGoodsModel>& deliverModle() const { return deliverModle_; }
    // The opener's own hand-over, for openers without an applicant row and
    // without a shipping task.
    std::function<void()> confirmBlock;
    void setConfirmBlock(std::function<void()> block) { confirmBlock = std::move(block); }

    std::shared_ptr<ImageView> pictureView;
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<View> addressView;
    std::shared_ptr<SenderInfoViewController> addressViewController;
    std::shared_ptr<Button> expressButton;
    std::shared_ptr<Button> faceShareButton;
    std::shared_ptr<Button> receiverPayButton;
    std::shared_ptr<Button> senderPayButton;
    std::shared_ptr<Button> confirmButton;

    // The payer is set, the phone is a phone, city and detail are there.
    bool verfiy() const;
    // What the sender form asks after each edit.
    void updateConfirmState();
    void reloadData();

    void carrierSegmentValueChanged(Button& sender);
    void payerSegmentValueChanged(Button& sender);
    void faceShareButtonDidPressed();
    void confirmButtonDidPressed();
    void keyboardShown(const Notification& notification);
    void keyboardDismiss(const Notification& notification);

    // The view's frame when it was placed, to undo the keyboard shift.
    Rect originalFrame;

  private:
    void handOverFaceToFace();
    void refill();

    std::shared_ptr<DonationModel> donationModel_;
    std::shared_ptr<MoreDonationUserListModle> model_;
    std::shared_ptr<DeliverGoodsModel> deliverModle_;
    // One face-to-face hand-over at a time; after one succeeded, further
    // confirmations are ignored too.
    InFlightGuard handOverGuard_;
    ObserverSet observers_;
};

}  // namespace kv
