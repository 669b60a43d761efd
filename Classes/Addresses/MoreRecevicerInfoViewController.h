// The shipping confirmation ("收件信息", "寄件信息" for a wish help): who
// receives the item, with phone and address, one card per receiver; who pays
// the carriage; the city's service window with the pick-up time line; and the
// confirm button, which runs the opener's block. That block starts one of the
// hand-over operations; when the service wants a booked pick-up (code 10) the
// pick-up time picker opens and the same operation goes again with the time.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Addresses/HandOverScreen.h"

namespace kv {

class Button;
class DeliverGoodsModel;
class DonationModel;
class ItemAddressModel;
class ItemModel;
class Label;
class MoreDonationUserListModle;
class OrderDateViewController;
class ScrollView;

// One receiver card.
class MoreRecevicerInfoViewCell : public View {
  public:
    static constexpr double kHeight = 106;
    static std::shared_ptr<MoreRecevicerInfoViewCell> MoreRecevicerInfoViewCellNib();
    MoreRecevicerInfoViewCell();

    std::shared_ptr<Label> showReceiveOrSendPeople;
    std::shared_ptr<Label> _recevicerNameLabel;
    std::shared_ptr<Label> _phoneNumLabelTitle;
    std::shared_ptr<Label> _phoneNumLabel;
    std::shared_ptr<Label> _addressLabel;
};

class MoreRecevicerInfoViewController : public HandOverScreen {
  public:
    static constexpr double kCardTop = 65;
    static constexpr double kCardStep = 111;
    // How far below the screen's centre the bean view's top edge sits.
    static constexpr double kBeanViewDrop = 40;

    static std::shared_ptr<MoreRecevicerInfoViewController> init();
    MoreRecevicerInfoViewController();
    ~MoreRecevicerInfoViewController() override;

    // The payer as the share record reads it: "2" the giver pays ("寄付"),
    // anything else the receiver ("到付").
    static std::string paymentStyleText(const std::optional<std::string>& whoPays);
    // begin <= current <= finish at minute precision; a text without ":" is "00:00".
    static bool compareTimeResultFrom(const std::string& current, const std::string& begin, const std::string& finish);

    void viewDidLoad() override;
    void didMoveToParentViewController(ViewController* parent) override;

    // --- Inputs ----------------------------------------------------------------------
    std::shared_ptr<DonationModel> donation;
    std::string donationLocalIDStr;
    std::vector<std::shared_ptr<ItemModel>> requestModelArr;
    std::shared_ptr<MoreDonationUserListModle> modle;
    std::shared_ptr<DeliverGoodsModel> deliverModle;
    std::string helpType;
    std::function<void()> confirmBlock;

    // --- State and views -------------------------------------------------------------
    bool isBetweenServerTime = false;
    Value responSring;
    int countPost = 1;
    std::shared_ptr<View> beanView;
    std::shared_ptr<ScrollView> scrollView;
    std::shared_ptr<View> titleView;
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<Label> paymentStyleLabel;
    std::shared_ptr<View> jihuiView;
    std::shared_ptr<View> sendStyleView;
    std::shared_ptr<View> sendTimeView;
    std::shared_ptr<Label> sendTimeLaber;
    std::shared_ptr<Button> sendButton;
    std::vector<std::shared_ptr<MoreRecevicerInfoViewCell>> cards;

    void sendButtonDidPressed();
    void pressSendTimeLaber();

    // --- Hand-over operations (a time of nothing books no pick-up) -------------------
    void approveRequestWithBookTime(const Booking& time);
    void moreApproveRequestWithBookTime(const Booking& time);
    void approveRequestWithBookTime(const Booking& time, const std::shared_ptr<MoreDonationUserListModle>& row);
    void moreApproveRequestWithBookTime(const Booking& time, const std::shared_ptr<MoreDonationUserListModle>& row);
    void deliverGoodsRequestWithBookTime(const Booking& time, const std::shared_ptr<DeliverGoodsModel>& record);
    void moreApproveDeliverGoodsRequestWithBookTime(const Booking& time,
                                                    const std::shared_ptr<DeliverGoodsModel>& record);
    void moreWishHelpWithBookTime(const Booking& time);
    // confirmDonationWithBookDate (the courier order) comes with the screen's kind.

  protected:
    std::shared_ptr<DonationModel> orderedShare() const override { return donation; }

  private:

    void requestCityTime();
    void showOrderTimeOrNO();
    void scrollViewSetup();
    std::shared_ptr<MoreRecevicerInfoViewCell> addCard(double top);
    void fillCard(MoreRecevicerInfoViewCell& card, const std::string& title, const std::string& name,
                  const std::string& phone, const ItemAddressModel& address, const ItemAddressModel& storeTest);
    // The operation the configured confirm runs, with a time.
    Retry bookingOperation();
    // Runs one hand-over of the approval family or the wish help: its
    // success steps, the picker for code 10, or the service's error.
    void handOverWith(const std::string& headline, bool wish, Operation operation, Retry retry);
    void approveShare(const std::string& headline, const Booking& time);
    void approveRow(const std::string& headline, const Booking& time,
                    const std::shared_ptr<MoreDonationUserListModle>& row);
    void deliverRecord(const std::string& headline, const Booking& time,
                       const std::shared_ptr<DeliverGoodsModel>& record);
    void approvalSucceeded(const std::string& headline, const Value& answer);
    void wishHelpSucceeded(const Value& answer);
    std::shared_ptr<View> showAddBeanView(const std::string& bean);
    // Moves the bean view where it covers neither `message` (the reward
    // toast, if any) nor the confirm button.
    void placeBeanView(const View* message);
    void showSuccessView(const Value& bcInfo);
    void refreshDetailBelow();
};

}  // namespace kv
