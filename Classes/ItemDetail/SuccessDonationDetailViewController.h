// The detail of a share whose owner has chosen its receivers. Below the share
// detail's header come the receivers, each from the share's approved
// applications ("applicationInfos" of its detail answer), with the city and
// reason of the application, the bask post about the received item and, for
// the owner, where and how it goes. `SuccessDonationDetailViewController`
// shows the first receiver in an applicant card (its address line opens the
// single-receiver page); `MoreSuccessDonationDetailViewController` every
// receiver in a block of its own, with the owner's reason for that receiver,
// and the item's count and origin (its address lines open that receiver's
// page).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ItemDetail/DonationDetailViewController.h"

namespace kv {

class Button;
class DonationUserListTableHeaderCell;
class MarkupLabel;
class RequestModel;
class SuccessfulSharedItemModel;
class UserModel;

namespace success_detail {

// One receiver of the share, as one approved application describes it.
struct Receiver {
    std::shared_ptr<UserModel> member;
    std::string createTm;
    std::string city;
    std::string reason;     // why the receiver applied
    std::string shaReason;  // why the owner gave it to this receiver
    std::string baskContent;
    bool faceToFace = false;
    std::string whoPays;
    // The application as the receiver pages and the applicant card read it.
    std::shared_ptr<RequestModel> application;
};

std::vector<Receiver> receivers(const Value& applicationInfos);
// The receiver texts, alike on these details and the multi-piece detail's
// receiver cards (member text escaped). The grey city ("地址保密" without one)
// over "申请理由：" and the reason.
std::string reasonMarkup(const std::string& city, const std::string& reason);
std::string shareReasonMarkup(const std::string& ownerName, const std::string& shaReason);
// "当面分享", else "收件地址（寄付）" when the sender pays, "收件地址（到付）" otherwise.
std::string addressLineText(bool faceToFace, const std::string& whoPays);

}  // namespace success_detail

class SuccessDonationDetailViewController : public DonationDetailViewController {
  public:
    static constexpr long kReceiverSection = 0;
    static constexpr long kCommentSection = 1;

    static std::shared_ptr<SuccessDonationDetailViewController> initWithSuccessfulSharedItemModel(
        std::shared_ptr<SuccessfulSharedItemModel> model);

    void viewDidLoad() override;
    void reloadData() override;
    void keyboardWillHide(const Notification& notification) override;

    // The receivers of the last detail answer, in its order.
    const std::vector<success_detail::Receiver>& receivers() const { return receivers_; }
    // The receiver part's views, one table row each, rebuilt on every rendering.
    const std::vector<std::shared_ptr<View>>& receiverRows() const { return rows_; }
    // The bask line and, for the owner, the address line of the rows.
    const std::shared_ptr<Button>& baskButton() const { return baskButton_; }
    const std::vector<std::shared_ptr<Button>>& addressButtons() const { return addressButtons_; }

    std::shared_ptr<SuccessfulSharedItemModel> sharedItemModel;

  protected:
    // The flower stays in the bar: grey and disabled when it may not go.
    share_detail::FlowerLook flowerLook(const DonationModel& share) const override;
    // Builds the rows of the receiver part.
    virtual void buildReceiverRows();
    // The bask line (when there is a text) and, for the owner, the address
    // line, stacked in `container` from `top`; returns the bottom.
    double fitBaskDisplayView(View& container, double top, const std::string& bask, bool faceToFace,
                              const std::string& whoPays, std::function<void()> openAddress);
    void gotoReceiverUserCenter(const std::shared_ptr<UserModel>& member);
    bool viewerOwnsShare() const;

    long numberOfSections(TableView&) override { return 2; }
    long numberOfRows(TableView&, long section) override;
    // A receiver's row by the receiver's member id, the facts row by name;
    // the rest are the base's.
    std::string itemForRow(TableView& table, const IndexPath& path) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;

    std::vector<success_detail::Receiver> receivers_;
    std::vector<std::shared_ptr<View>> rows_;
    std::shared_ptr<Button> baskButton_;
    std::vector<std::shared_ptr<Button>> addressButtons_;
    // The finished share's own load (its receivers and bask posts) answered.
    bool successLoaded_ = false;

  private:
    std::shared_ptr<DonationUserListTableHeaderCell> receiverInfoCell_;
};

class MoreSuccessDonationDetailViewController : public SuccessDonationDetailViewController {
  public:
    static std::shared_ptr<MoreSuccessDonationDetailViewController> initWithSuccessfulSharedItemModel(
        std::shared_ptr<SuccessfulSharedItemModel> model);

    // Until a flower goes from here: a reload never offers it again after that.
    bool alreadySendOFF = true;

  protected:
    share_detail::FlowerLook flowerLook(const DonationModel& share) const override;
    void flowerSent() override { alreadySendOFF = false; }
    void buildReceiverRows() override;
    // The block of receiver `num` (from 1).
    std::shared_ptr<View> moreSuccessDonatationDetailView(const success_detail::Receiver& receiver, long num);
};

}  // namespace kv
