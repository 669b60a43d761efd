// The owner's detail of one of his shares given through an activity, as his
// list of shares opens it: the share detail (photos, the action button with
// the owner's actions, the applicants button, the share sheet and reports,
// the flower) over the collection records of the share. A visitor's tap goes
// to the confirmation card without the apply rules; the flower always shows
// in the bar; sharing records the share with the bean type "REQ".
#pragma once

#include <memory>

#include "ItemDetail/DonationDetailViewController.h"
#include "ItemDetail/RequestDonationSBaseVC.h"

namespace kv {

class RequestDonationSDetailVC : public RequestDonationSBaseVC<DonationDetailViewController> {
  public:
    static std::shared_ptr<RequestDonationSDetailVC> initWithItemModel(std::shared_ptr<ItemModel> itemModel);

    void viewDidLoad() override;
    // The share sheet of the share detail (the owner's base has none).
    void shareButtonDidBut() override { DonationDetailViewController::shareButtonDidBut(); }
    void DidTapOnItemAtIndex(long index) override;

    // Copied into the share's praise kind when the screen is made; nothing sets it.
    bool praiseType = false;

  protected:
    bool appliesRules() const override { return false; }
    std::string shareBeansType() const override { return "REQ"; }
    std::string cancelMessage() const override { return "确定取消本次分享吗？\n取消后不能恢复"; }
    std::string shareSheetCaption() const override { return ShareOutSheet::kCaption; }
    share_detail::FlowerLook flowerLook(const DonationModel& share) const override;
};

}  // namespace kv
