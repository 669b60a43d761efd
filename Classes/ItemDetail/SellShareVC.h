// The sale share detail, the live share detail's twin for sale shares and
// trial posts: a paged gallery with the title and story laid over its
// bottom (folding away as the first photo slides out), the stamp, the seller
// band, praise, and a smaller action list (forward and the state entry).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Comments/BaseCommentViewController.h"
#include "ItemDetail/ShareDetailRules.h"
#include "ui/PopoverView.h"

namespace kv {

class BarButtonItem;
class Button;
class DonationModel;
class ImageView;
class Label;
class ScrollView;

class SellShareVC : public BaseCommentViewController, protected PopoverViewDelegate {
  public:
    static constexpr double kGallerySide = 320;

    static std::shared_ptr<SellShareVC> initWithItemModel(std::shared_ptr<ItemModel> share);
    explicit SellShareVC(std::shared_ptr<ItemModel> share);
    ~SellShareVC() override;

    void viewDidLoad() override;
    void reloadData() override;
    void layoutView() override;
    share_detail::ActivityStatus activityStatus();

    void creatRightPopView();
    void refreshPariseBtn();
    void cheakUserHome();
    void reloadShareDonationImage();
    // The overlay follows the gallery between its first two photos.
    void galleryScrolled(double offset);

    const std::shared_ptr<ScrollView>& gallery() const { return gallery_; }
    const std::shared_ptr<View>& overlay() const { return overlay_; }
    const std::shared_ptr<ImageView>& stampView() const { return stamp_; }
    const std::shared_ptr<Button>& praiseButton() const { return praiseButton_; }
    const std::shared_ptr<PopoverView>& popover() const { return popover_; }
    const std::vector<share_detail::Entry>& popoverEntries() const { return entries_; }
    bool showsMoreButton() const;

  protected:
    void popoverViewDidSelectItemAtIndex(PopoverView& view, long index) override;

  private:
    std::shared_ptr<DonationModel> share() const;
    bool viewerOwns() const;
    void buildHeader();

    std::shared_ptr<BarButtonItem> rightBarButtonItem_;
    std::shared_ptr<View> header_;
    std::shared_ptr<ScrollView> gallery_;
    std::shared_ptr<ScrollViewDelegate> galleryWatcher_;
    std::shared_ptr<View> overlay_;
    double overlayTop_ = 0;
    double overlayHeight_ = 0;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> storyLabel_;
    std::shared_ptr<Button> praiseButton_;
    std::shared_ptr<ImageView> stamp_;
    std::shared_ptr<View> sellerBand_;
    std::shared_ptr<ImageView> avatar_;
    std::shared_ptr<Label> nickLabel_;
    std::shared_ptr<Label> cityLabel_;
    std::shared_ptr<Label> countLabel_;
    std::shared_ptr<Label> timeLabel_;
    std::shared_ptr<Button> praiseCount_;
    std::shared_ptr<Button> commentCount_;
    std::shared_ptr<PopoverView> popover_;
    std::vector<share_detail::Entry> entries_;
    std::shared_ptr<LumenImageViewerDatasource> photoSource_;
    bool praisePending_ = false;
};

}  // namespace kv
