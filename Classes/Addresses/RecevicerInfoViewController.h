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

#include "foundation/Calendar.h"
#include "foundation/Error.h"
#include "foundation/Value.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class DonationModel;
class ItemModel;
class Label;
class OrderDateViewController;

class RecevicerInfoViewController : public ViewController {
  public:
    using Booking = std::optional<Date>;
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
    // The picker while one is laid over the screen.
    std::shared_ptr<OrderDateViewController> orderPicker;

    void sendButtonDidPressed();
    void reloadData();

    // The courier order for the chosen receiver (API 33).
    void confirmDonationWithBookDate(const Booking& date);
    // The approval of the share's request (API 23), and of the share's ids.
    void approveRequestWithBookTime(const Booking& time);
    void moreApproveRequestWithBookTime(const Booking& time);
    void pushToSuccessVC();

  private:
    using Finish = std::function<void(bool success, const Value& answer, const std::optional<Error>& error)>;
    using Operation = std::function<void(Finish)>;
    using Retry = std::function<void(const Booking&)>;
    using Success = std::function<void(const Value& answer)>;

    // Overlay, the operation, then success, the picker for code 10, or the
    // error through `failed`.
    void handOver(const std::string& label, Operation operation, Retry retry, Success succeeded,
                  std::function<void(const std::optional<Error>&)> failed);
    void approve(Operation operation, Retry retry);
    void showPicker(const Value& answer, Retry retry);
    void returnToDetail();

    std::shared_ptr<DonationModel> donation_;
    std::vector<std::shared_ptr<ItemModel>> requestModelArr_;
    std::string donationLocalIDStr_;
    bool busy_ = false;
};

}  // namespace kv
