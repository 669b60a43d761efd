// The classic share details on the item-detail base. `DonationDetailViewController`
// shows a share of one piece: the photo strip with its dots and full-screen
// viewer, the action button by viewer and state (cancel, confirm the order,
// complete the details on the web page, apply within the apply rules through
// the card and the reason), the applicants button, the share sheet with follow
// and report, picture reports, and the small red flower.
// `MoreDonationDetailViewController` is the same screen for a share of several
// pieces (and a DIY activity's share): it adds the piece count and ship-from
// city, the gift to a public-welfare organisation and the receivers' cards.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ItemDetail/ItemDetailViewController.h"
#include "ItemDetail/ShareDetailParts.h"
#include "ItemDetail/ShareDetailRules.h"

namespace kv {

class DonationModel;
class MarkupLabel;
class MoreShareModel;
class SuccessfulSharedItemModel;
class systemArgumentModel;

class DonationDetailViewController : public ItemDetailViewController {
  public:
    static std::shared_ptr<DonationDetailViewController> initWithItemModel(std::shared_ptr<ItemModel> itemModel);
    DonationDetailViewController() = default;
    explicit DonationDetailViewController(std::shared_ptr<ItemModel> item) { itemModel = std::move(item); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Loads the share again (screens further on ask after their work).
    void refreshData() override;
    // The reloads other screens asked for (an appearance's own is not counted).
    int refreshCount() const { return refreshCount_; }
    void reloadData() override;
    void keyboardWillHide(const Notification& notification) override;

    // The share record (null when the screen holds another kind).
    std::shared_ptr<DonationModel> donation() const;
    // The apply rules ("RP"), asked for once when the view loads.
    void requestSystemData();
    std::shared_ptr<systemArgumentModel> systemModel() const;
    bool isrequestFinist() const;

    // The main button: its text and flag, and a tap on it.
    void updateActivityButtonStatus() override;
    void applyButtonAction();
    // The confirmation card before applying, made once; its button goes on.
    const std::shared_ptr<View>& confirmView();
    virtual void countinueApplying();
    // Owner's actions.
    void cancelDonation();
    void confirmDonation();
    void gotoActivitysHtmlButtonAction(const std::string& address);
    // The applicant list.
    void reviewUserListButtonAction();
    void gotoPersonalCenterButtonAction() override;
    // Reports: the share (`index` 8001 from the sheet, else the control's tag)
    // and the picture shown in the full-screen viewer.
    void complaintClicked(long index = 8001);
    void reportPicture(long index, View* viewerView);

    // A share target chosen: the share is recorded for the reward first.
    void DidTapOnItemAtIndex(long index) override;

    // The photo strip.
    void reloadImages();
    const std::shared_ptr<DetailPhotoStrip>& photoStrip() const { return photoStrip_; }

    // The small red flower.
    void shareSendFlowerOnClick() override;
    void helpSendflowsRequest();
    void disSendFlower();
    const std::shared_ptr<View>& sendFlowersView() const { return sendFlowersView_; }

    std::shared_ptr<Button> rightBarButton;

  protected:
    void refreshUsers() override;
    bool showsOwnerLevel() const override { return true; }
    bool buildsCommentBar() const override { return true; }
    std::string shareBeansType() const override { return "SHA"; }
    std::vector<ShareSheetAction> shareSheetActions(bool help) override;
    std::string shareSheetCaption() const override { return "分享给"; }

    // What the multi-piece screen decides differently.
    virtual share_detail::ButtonLook visitorButtonLook(const DonationModel& share) const;
    virtual share_detail::FlowerLook flowerLook(const DonationModel& share) const;
    // The cancel alert's message.
    virtual std::string cancelMessage() const;
    // A visitor's tap: `appState` 4 opens the web page before waiting for the rules.
    virtual bool opensDataPageBeforeRules() const { return true; }
    // Whether a visitor's application passes the apply rules (asked for at
    // load); without them the card comes at once.
    virtual bool appliesRules() const { return true; }
    // After a flower went out.
    virtual void flowerSent() {}
    void applyFlowerLook();

  private:
    void applyWithRules();
    void showTip(const std::string& text);

    int refreshCount_ = 0;
    bool appearing_ = false;
    std::shared_ptr<ShareApplyRules> applyRules_;
    std::shared_ptr<DetailPhotoStrip> photoStrip_;
    std::shared_ptr<View> confirmView_;
    std::shared_ptr<View> sendFlowersView_;
};

class MoreDonationDetailViewController : public DonationDetailViewController {
  public:
    static std::shared_ptr<MoreDonationDetailViewController> initWithItemModel(std::shared_ptr<ItemModel> item);
    // Starts from a finished share's record: its share, keeping the record.
    static std::shared_ptr<MoreDonationDetailViewController> initWithSuccessfulSharedItemModel(
        std::shared_ptr<SuccessfulSharedItemModel> model);
    using DonationDetailViewController::DonationDetailViewController;

    void setIsDIY(bool diy) { isDIY = diy; }
    void viewDidLoad() override;
    void layoutView() override;
    void countinueApplying() override;
    // Rebuilds the receivers' cards from the share's "applicationInfos".
    void successRequstMessage();
    void removeSubView();
    void foundationDidBut();
    void gotoReceiverUserCenter(const Value& receiver);
    void reviewDetailAddressForSuccessfulApprovedUser(long number);
    void informForSuccessfulApprovedUser(long number);

    bool isDIY = false;
    std::shared_ptr<SuccessfulSharedItemModel> sharedItemModel;
    bool alreadySendOFF = true;
    // Below the base's header: the piece count and city, the public-welfare
    // button, then the box of receivers' cards (hidden without receivers).
    std::shared_ptr<View> commentCountView;
    std::shared_ptr<View> donationAddressAndDonationCountView;
    std::shared_ptr<Label> donationCountf;
    std::shared_ptr<Label> donationDressf;
    std::shared_ptr<Button> foundationBtn;
    std::shared_ptr<View> moreReceiverInfoView;

  protected:
    share_detail::ButtonLook visitorButtonLook(const DonationModel& share) const override;
    share_detail::FlowerLook flowerLook(const DonationModel& share) const override;
    std::string cancelMessage() const override;
    bool opensDataPageBeforeRules() const override { return false; }
    void flowerSent() override { alreadySendOFF = false; }
    std::string shareSheetCaption() const override { return ShareOutSheet::kCaption; }

  private:
    std::shared_ptr<View> receiverCard(const MoreShareModel& receiver, long number, double top);
    std::vector<std::shared_ptr<MoreShareModel>> receivers() const;
};

}  // namespace kv
