// Giving a share of several items to a public-welfare organisation: the
// organisations (API type 109) as rows with a give button, a confirmation
// the member may switch off for good ("不在提醒"), the reason panel, then the
// sender form of the addresses: by courier on to DonOrganizationSenderInfoVC,
// face to face straight to the hand-over (API type 23).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/InFlightGuard.h"
#include "foundation/Value.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class DonationModel;
class ImageView;
class Label;
class OrderDateViewController;
class OrganizeModel;
class PlaceHolderTextView;
class PublicWelfareListVC;

class PublicOrganiCell : public TableViewCell {
  public:
    static constexpr double kHeight = 76;
    PublicOrganiCell();
    void setOrganisation(const OrganizeModel& org);
    void publicShareToSbTaped();
    void gotoOrganizationTaped();

    std::shared_ptr<ImageView> publicHeadImgView;
    std::shared_ptr<Label> publicNameLbl;
    std::shared_ptr<Label> publicAddressLbl;
    std::shared_ptr<Button> shareToSBtn;
    bool hasShared = false;
    std::weak_ptr<PublicWelfareListVC> superVC;
};

class PublicWelfareListVC : public ViewController,
                            protected TableViewDataSource,
                            protected TableViewDelegate,
                            protected TextViewDelegate {
  public:
    static constexpr const char* kNoReminderKey = "sendPublicShare";
    static constexpr const char* kShareIdsKey = "itemLocalIDStr";
    static constexpr std::size_t kReasonLimit = 200;
    static std::shared_ptr<PublicWelfareListVC> initWithNibName(const std::string& /*nib*/) {
        return std::make_shared<PublicWelfareListVC>();
    }
    ~PublicWelfareListVC() override;

    void viewDidLoad() override;
    void setDonationModel(std::shared_ptr<DonationModel> share) { donationModel = std::move(share); }

    void publicShareToSbWithCell(const PublicOrganiCell& cell);
    void publicGoToOrganizetionCenterWithCell(const PublicOrganiCell& cell);
    void showReasonPanel();
    void dismissShareReasonView();
    // The sender form's completion: face to face hands over, courier goes on.
    void senderConfirmed();
    void pushToSuccessVC();

    const std::shared_ptr<View>& welfareshareReasonView();

    std::shared_ptr<DonationModel> donationModel;
    std::vector<std::shared_ptr<OrganizeModel>> orgDataArray;
    std::vector<std::shared_ptr<DonationModel>> welfareDataSourceModelAll;
    std::shared_ptr<TableView> publicTableView;
    std::shared_ptr<PlaceHolderTextView> shareReasonTextView;
    std::shared_ptr<Button> confirmShareButton;
    long chosenRow = -1;

  protected:
    long numberOfRows(TableView&, long) override { return static_cast<long>(orgDataArray.size()); }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override;
    // An organisation by its member id.
    std::string itemForRow(TableView& table, const IndexPath& indexPath) override;
    double heightForRow(TableView&, const IndexPath&) override { return PublicOrganiCell::kHeight; }
    void didSelectRow(TableView& table, const IndexPath& indexPath) override;
    void textViewDidChange(TextView& textView) override;

  private:
    long rowOf(const PublicOrganiCell& cell) const;
    std::shared_ptr<View> reasonView_;
    InFlightGuard handOverGuard_;
};

// The courier gift's last step ("收件信息"): the share, the organisation's
// name, phone, address and payer rule, and the send button. A service that
// asks for a pick-up time gets the time picker, as often as it asks.
class DonOrganizationSenderInfoVC : public ViewController {
  public:
    static std::shared_ptr<DonOrganizationSenderInfoVC> init() { return std::make_shared<DonOrganizationSenderInfoVC>(); }
    void viewDidLoad() override;
    void reloadData();

    void sendButtonDidPressed();
    void moreApproveRequestWithBookTime();
    void approveRequestWithBookTime(const std::optional<Date>& bookTime);
    // Back to the share detail the gift started from (reloaded), else the screen above the root.
    void pushToSuccessVC();

    std::shared_ptr<DonationModel> donation;
    std::shared_ptr<OrganizeModel> organizeModel;
    std::string shareReason;
    std::vector<std::shared_ptr<DonationModel>> requestModelArr;
    std::string donationLocalIDStr;
    std::function<void()> confirmBlock;

    std::shared_ptr<Label> titleLabel, recevicerNameLabel, phoneNumberLabel, addressLabel, paymentStyleLabel;
    std::shared_ptr<Button> sendButton;
    // The pick-up time picker while the service asks for a time.
    std::shared_ptr<OrderDateViewController> orderPicker;

  private:
    void submit(const std::optional<Date>& bookTime);
    InFlightGuard sendGuard_;
};

}  // namespace kv
