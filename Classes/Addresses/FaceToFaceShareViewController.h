// The last step before a share is handed to its receiver in person ("当面送出"):
// the share's title and the receiver (avatar, name, phone, signature); the
// confirm button runs the opener's hand-over, and a "faceTofaceSuccess"
// notification shows its reward text and, for two seconds, the beans won.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Addresses/FaceToFaceSuccess.h"
#include "foundation/NotificationCenter.h"
#include "ui/ViewController.h"

namespace kv {

class DeliverGoodsModel;
class DonationModel;
class ImageView;
class Label;
class MoreDonationUserListModle;

class FaceToFaceShareViewController : public ViewController {
  public:
    static constexpr const char* kSuccessNotification = handover::kFaceToFaceSuccessNotification;
    static constexpr double kBeanViewTime = 2.0;

    static std::shared_ptr<FaceToFaceShareViewController> init();
    FaceToFaceShareViewController();
    ~FaceToFaceShareViewController() override;

    void viewDidLoad() override;
    // Starts listening for the success notification (once).
    void viewWillAppear(bool animated) override;

    // Each refreshes the screen.
    void setDonation(std::shared_ptr<DonationModel> share);
    void setModel(std::shared_ptr<MoreDonationUserListModle> row);
    void setDeliverModle(std::shared_ptr<DeliverGoodsModel> record);
    std::function<void()> confirmBlock;

    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<Label> nameLabel;
    std::shared_ptr<Label> phoneLabel;
    std::shared_ptr<Label> signatureLabel;
    std::shared_ptr<ImageView> avatarView;
    // Made on first use, then kept.
    std::shared_ptr<View> beanView;
    std::shared_ptr<Label> beanLabel;

    void reloadData();
    void confirmButtonDidPressed();
    void showSuccessMessageNotification(const Notification& notification);
    // The bean panel with "+count" (made once), shown.
    std::shared_ptr<View> showAddBeanView(const std::string& count);
    void hideBeanView();

  private:
    std::shared_ptr<DonationModel> donation_;
    std::shared_ptr<MoreDonationUserListModle> model_;
    std::shared_ptr<DeliverGoodsModel> deliverModle_;
    ObserverSet observers_;
};

}  // namespace kv
