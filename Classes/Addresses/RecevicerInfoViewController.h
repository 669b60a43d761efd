// The receiver confirmation of a share whose request has confirmed it
// ("收件信息"): the share's title, the receiver the request chose (name,
// phone, address or store) and who pays the carriage. Confirming runs the
// opener's block, which places the courier order; when the service wants a
// booked pick-up (code 10) the pick-up time picker opens and the order goes
// again with the time. Success returns to the share detail.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Addresses/HandOverScreen.h"

namespace kv {

class Button;
class DonationModel;
class ItemModel;
class Label;
class OrderDateViewController;

class RecevicerInfoViewController : public HandOverScreen {
  public:
    static constexpr double kSuccessDelay = 2.0;

    static std::shared_ptr<RecevicerInfoViewController> init();
    RecevicerInfoViewController();
    ~RecevicerInfoViewController() override;

    void viewDidLoad() override;
    void didMoveToParentViewController(ViewController* parent) override;

    // Setting the share or the ids refills the texts.
    void setDonation(std::shared_ptr<DonationModel> share);
    void setRequestModelArr(std::vector<std::shared_ptr<ItemModel>> records);
    void setDonationLocalIDStr(std::string ids);
    const std::shared_ptr<DonationModel>& donation() const { return donation_; }

    std::function<void()> confirmBlock;

    std::shared_ptr<View> titleView;
    std::shared_ptr<View> recevicerInfoView;
    std::shared_ptr<View> sendStyleView;
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<Label> recevicerNameLabel;
    std::shared_ptr<Label> phoneNumberLabel;
    std::shared_ptr<Label> addressLabel;
    std::shared_ptr<Label> paymentStyleLabel;
    std::shared_ptr<Button> sendButton;

    void sendButtonDidPressed();
    void reloadData();

    // The approval of the share's request (API 23), and of the share's ids.
    void approveRequestWithBookTime(const Booking& time);
    void moreApproveRequestWithBookTime(const Booking& time);
    void pushToSuccessVC();

  protected:
    std::shared_ptr<DonationModel> orderedShare() const override { return donation_; }

  private:
    void approve(Operation operation, Retry retry);
    void returnToDetail();

    std::shared_ptr<DonationModel> donation_;
    std::vector<std::shared_ptr<ItemModel>> requestModelArr_;
    std::string donationLocalIDStr_;
};

}  // namespace kv
