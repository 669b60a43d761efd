// The detail of a share released inside a DIY activity ("分享详情"): the
// item detail with the share's pictures on top, its count and sending city,
// the applicants' count (opening their list), small red flowers, sharing out
// to the installed platforms (with follow and report), the report forms, and
// the action button by owner and state: the owner cancels, confirms the
// order or completes the activity's data; a visitor applies through a
// confirmation card, the login gate and the reason step, or completes the
// activity's data on its web page.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "ItemDetail/ItemDetailViewController.h"

namespace kv {

class ActivityPicturePager;
class DonationModel;
class ImageView;
class WishMoreSheet;

class DIYActivitysShareDetailVC : public ItemDetailViewController {
  public:
    static constexpr double kPicturesHeight = 180;
    static constexpr long kComplainTag = 8001;

    static std::shared_ptr<DIYActivitysShareDetailVC> initWithItemModel(std::shared_ptr<DonationModel> share);

    // The action button's title and whether it can be tapped, for the share
    // as loaded: by state for its owner; for a visitor by an application of
    // their own (`applied`), the room left, the data still to complete, the state.
    static std::pair<std::string, bool> actionButtonState(const DonationModel& share, bool applied);

    void viewDidLoad() override;
    std::shared_ptr<Button> emotionBtn() override { return nullptr; }
    void updateActivityButtonStatus() override;
    void reloadData() override;
    void layoutView() override;

    void applyButtonAction();
    const std::shared_ptr<View>& confirmView();
    void countinueApplying();
    void cancelDonation();
    void confirmDonation();
    void gotoActivitysHtmlButtonAction(const std::string& pageAddress);
    void reviewUserListButtonAction();
    void complaintClicked();
    void reportPicture(const std::string& url);
    // Sharing out: the installed platforms, "关注" and "举报", in the
    // sheet of the phone's system version.
    void shareButtonDidBut();
    void DidTapOnItemAtIndex(long index);
    void shareSendFlowerOnClick();
    void disSendFlower();

    std::shared_ptr<DonationModel> share() const;
    // Whether the member's own application is among the loaded applicants.
    bool hasApplied() const;

    std::shared_ptr<ActivityPicturePager> titleView;
    std::shared_ptr<Button> rightBarButton;
    std::shared_ptr<Button> complainButton;
    std::shared_ptr<Button> shareButton;
    std::shared_ptr<Label> goodsNumLbl;
    std::shared_ptr<Label> sendPlaceLbl;
    std::shared_ptr<Button> sendFlowersButton;
    std::shared_ptr<ImageView> sendFlowersImg;
    std::shared_ptr<Label> sendFlowersLabel;
    // The "flower sent" card, made once.
    std::shared_ptr<View> sendFlowersView;
    std::shared_ptr<WishMoreSheet> moreSheet;
    std::shared_ptr<View> shareV;

  protected:
    void refreshUsers() override;
    bool showsOwnerLevel() const override { return true; }
    // The comment bar in its parts: the field and share-to at rest, close,
    // the field and send while typing.
    bool buildsCommentBar() const override { return true; }
    bool writesInTheField() const override { return true; }

  private:
    void helpSendflowsRequest();
    void shareOut();
    void updateFlowerControl();
    std::shared_ptr<View> top_;
    std::shared_ptr<View> confirmView_;
};

}  // namespace kv
