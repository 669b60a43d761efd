// The charity campaign's page skeleton: it loads the campaign (API type 88)
// and the first donors (89) each time it comes into view, shows the header
// (title, organiser, date, place, participants, story), one row of donor
// avatars that grows on pull-up, praise, the members' pages, and the comment
// bar at the bottom (at most 200 characters, a civility warning once per app
// version) with the share-out sheet. Campaigns offer no follow request, so
// there is no follow control.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Foundation/InFlightGuard.h"
#include "Comments/SendMessageBaseViewController.h"
#include "Foundation/PullingDelegate.h"
#include "Rewards/RunGameTableViewCell.h"
#include "ui/TableView.h"

namespace kv {

class ActivityIndicatorView;
class BasicUserModel;
class Button;
class DonationModel;
class HomePageTemplateModel;
class ImageView;
class Label;
class ShareOutSheet;

// The donor row: five avatars a line, a tap opening the donor's page
// through the campaign screen.
class CampaignDSTableViewCell : public RunGameTableViewCell {
  public:
    CampaignDSTableViewCell() : RunGameTableViewCell("DonationCell") {}
};

class CampaignDonationSBaseVC : public SendMessageBaseViewController,
                                public CommentPersonalCenterOpening,
                                protected TableViewDataSource,
                                protected TableViewDelegate,
                                protected PullingDelegateProtocol {
  public:
    static constexpr std::size_t kCommentLimit = 200;
    // The words over the share sheet's tiles.
    static constexpr const char* kShareSheetCaption = "分享给";
    // The donor row's height for n donors: whole lines of 53 and 10.
    static double donorRowHeight(std::size_t donors);
    // "来自 <position city>", else the city alone, else "地址保密".
    static std::string placeText(const HomePageTemplateModel& campaign);

    CampaignDonationSBaseVC();
    ~CampaignDonationSBaseVC() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // The campaign, then its first donors; also after a donation.
    void refreshData();
    void refreshItemInfo();
    // Despite the name: the first page of donors.
    void refreshComments();
    void loadMoreComment();
    void refreshView();
    virtual void reloadData();
    void layoutView();
    virtual void updateActivityButtonStatus() {}

    void praiseButtonDidPressed();
    void gotoPersonalCenterButtonAction();
    void gotoCommentPersonalCenter(const Value& member) override;

    // The comment bar.
    bool sendMessageBtnDidTapped() override;
    void sendMessageBtnDidPressed();
    void textViewDidBeginEditing() override;
    void keyboardWillShow(const Notification& notification) override;
    void keyboardWillHide(const Notification& notification) override;
    void shareButtonDidBut();
    void DidTapOnItemAtIndex(long index);

    std::shared_ptr<HomePageTemplateModel> itemModel;
    std::vector<std::shared_ptr<DonationModel>> donDataSourceArray;
    std::shared_ptr<PullingDelegate> pullingDelegate;

    std::shared_ptr<TableView> activityTableView;
    std::shared_ptr<View> headerView;
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<ImageView> avatarImageView;
    std::shared_ptr<Label> nickNameLabel;
    std::shared_ptr<Label> postDateLabel;
    std::shared_ptr<Label> locationLabel;
    std::shared_ptr<Label> commentCountLabel;
    std::shared_ptr<Label> storyLabel;
    std::shared_ptr<Button> actionButton;
    std::shared_ptr<Button> praiseButton;
    std::shared_ptr<Label> praiseCountLabel;
    std::shared_ptr<Button> rightBarButton;
    std::shared_ptr<ActivityIndicatorView> commentLoadingView;
    std::shared_ptr<View> placeHolderView;
    std::shared_ptr<View> messageBarRightView;
    std::shared_ptr<Button> shareBt;
    std::shared_ptr<ShareOutSheet> shareSheet;

  protected:
    // The height of what the subclass puts above the header (its pictures).
    virtual double headerTop() const { return 0; }
    virtual void buildTop(View& header) { (void)header; }
    // The header's heights from the story it holds.
    void layOutHeader();
    void growingTextViewDidChange(GrowingTextView& view) override;
    long numberOfRows(TableView&, long) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    // The one row: the campaign's donors.
    std::string itemForRow(TableView&, const IndexPath&) override { return "donors"; }
    double heightForRow(TableView&, const IndexPath&) override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override;
    bool reloadWithPullingType(int type) override;

  private:
    void buildHeader();
    void openMember(std::shared_ptr<BasicUserModel> member);
    // One comment on its way at a time; its text stays in the field until answered.
    InFlightGuard commentGuard_;
    InFlightGuard praiseGuard_;
    bool donorsPending_ = false;
    std::shared_ptr<View> shareHolder_;
};

}  // namespace kv
