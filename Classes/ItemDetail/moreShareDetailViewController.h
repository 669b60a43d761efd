// The live share detail: the share's title, story and photos, its owner with
// rating and record, counters and facts, the state stamp, the applicants
// button, praise, and an action list behind the "more" button (favourite,
// forward, report, the state entry). Below it the comment list of the base.
// In auction mode (detail type 2) an auction line counts down to the end and
// the state entry speaks of bidding.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Comments/BaseCommentViewController.h"
#include "ItemDetail/ShareDetailRules.h"
#include "ui/PopoverView.h"

namespace kv {

class ActivityIndicatorView;
class BarButtonItem;
class Button;
class DonationModel;
class ImageView;
class ItemModel;
class Label;
class MarkupLabel;
class Timer;

class moreShareDetailViewController : public BaseCommentViewController, protected PopoverViewDelegate {
  public:
    static constexpr int kPhotoSlots = 3;
    static constexpr double kPraiseDelay = 0.8;

    static std::shared_ptr<moreShareDetailViewController> initWithItemModel(
        std::shared_ptr<ItemModel> itemModel);
    explicit moreShareDetailViewController(std::shared_ptr<ItemModel> itemModel);
    ~moreShareDetailViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // YES: opened from templates, the feed and friends' circles; nothing depends on it.
    void setIsDonationShare(bool on) { isDonationShare = on; }
    bool isDonationShare = false;
    bool isMessageInputBarHidden() const;

    // The base's hooks, after each load of the share.
    void reloadData() override;
    void layoutView() override;
    // The state entry's text and enabled flag, once, synchronously.
    void updateActivityButtonStatus(const std::function<void(const std::string&, bool)>& block);
    share_detail::ActivityStatus activityStatus();

    // Actions.
    void creatRightPopView();
    void scrollToSupplyPerpeo();
    void cheakUserHome();
    void pariseBtnClick();
    void refreshPariseBtn();
    void startTimer();
    void stopTimer();
    void refreshAuctionTime();
    void reloadShareDonationImage();
    void presentBottomView() { presentCommentView(); }
    // Whether the content area holds more than two image views.
    bool isContainImageView() const;
    // Heard on "CommentKeyBoardHaveBackBottom" while the screen lives; it does nothing.
    void fullScreenBtnClick() {}
    // The first-visit hint over the whole window, shown at most once (after
    // the guide pages); a tap on it takes it away.
    void AddIntroduceAnimation();
    void imageViewDismiss();
    const std::shared_ptr<ImageView>& introduceView() const { return introduce_; }

    // What the screen shows, for the tests and the tour.
    std::shared_ptr<BarButtonItem> rightBarButtonItem();
    const std::shared_ptr<View>& headerView() const { return header_; }
    const std::shared_ptr<Button>& applicantsButton() const { return applicantsButton_; }
    const std::shared_ptr<Button>& praiseButton() const { return praiseButton_; }
    const std::shared_ptr<ImageView>& stampView() const { return stampView_; }
    const std::shared_ptr<MarkupLabel>& auctionLabel() const { return auctionLabel_; }
    const std::shared_ptr<PopoverView>& popover() const { return popover_; }
    const std::vector<share_detail::Entry>& popoverEntries() const { return entries_; }
    std::shared_ptr<ImageView> photoSlot(int index) const;
    const std::shared_ptr<Timer>& timer() const { return timer_; }
    bool praisePending() const { return praisePending_; }

  protected:
    void popoverViewDidSelectItemAtIndex(PopoverView& view, long index) override;
    void popoverViewDidDismiss(PopoverView& view) override;

  private:
    std::shared_ptr<DonationModel> share() const;
    bool viewerOwns() const;
    bool isAuction() const { return ShareDetailType == kAuctionDetailType; }
    void buildHeader();
    void showPraiseHeart();

    ObserverSet keyboardBackObserver_;
    std::shared_ptr<BarButtonItem> rightBarButtonItem_;
    std::shared_ptr<View> header_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> sectionTag_;
    std::shared_ptr<Label> timeLabel_;
    std::shared_ptr<Label> channelLabel_;
    std::shared_ptr<View> ownerBand_;
    std::shared_ptr<ImageView> avatar_;
    std::shared_ptr<Label> starsBadge_;
    std::shared_ptr<Label> nickLabel_;
    std::shared_ptr<MarkupLabel> participateLabel_;
    std::shared_ptr<MarkupLabel> rejectLabel_;
    std::shared_ptr<Button> applicantsButton_;
    std::shared_ptr<View> content_;
    std::shared_ptr<MarkupLabel> storyLabel_;
    std::vector<std::shared_ptr<ImageView>> photos_;
    std::vector<std::shared_ptr<ActivityIndicatorView>> spinners_;
    std::shared_ptr<View> facts_;
    std::shared_ptr<Label> countLabel_;
    std::shared_ptr<Label> cityLabel_;
    std::shared_ptr<Label> degreeLabel_;
    std::shared_ptr<Button> praiseButton_;
    std::shared_ptr<MarkupLabel> auctionLabel_;
    std::shared_ptr<ImageView> stampView_;
    std::shared_ptr<PopoverView> popover_;
    std::vector<share_detail::Entry> entries_;
    std::shared_ptr<Timer> timer_;
    std::shared_ptr<ImageView> introduce_;
    std::shared_ptr<LumenImageViewerDatasource> photoSource_;
    bool praisePending_ = false;
    std::string countdown_;
};

}  // namespace kv
