/*
 * Shows one sale share above its comments. viewDidLoad builds the header once with empty views,
 * reloadData fills them after the request has finished, and layoutView fits the overlay to the
 * story and hands the header to the comment table. Gallery scrolling arrives through a small
 * delegate object and folds the overlay, using the top and height that layoutView stored. The
 * platform list read in reloadData decides both the bar button and the popover entries, so it has
 * to be refreshed before either is worked out.
 */
#include "ItemDetail/SellShareVC.h"

#include <cmath>

#include "Foundation/CUserInfoDTO.h"
#include "Foundation/LumenImageViewer.h"
#include "Foundation/NetController.h"
#include "Foundation/ShareDate.h"
#include "Foundation/SizeImageModel.h"
#include "ItemDetail/DetailViews.h"
#include "Items/DonationModel.h"
#include "Items/ItemReadings.h"
#include "Personal/OtherUsersHomeVC.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"
#include "foundation/Text.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"

namespace kv {

namespace {

// Hands back a reference, so use the result only while the optional passed in is still alive.
const std::string& field(const std::optional<std::string>& text) { return items::orEmpty(text); }
using detail_views::addLabel;

// Forwards scroll offsets to the screen. The screen owns this object, so it holds the screen
// weakly; a strong pointer would keep both alive forever.
class GalleryWatcher : public ScrollViewDelegate {
  public:
    explicit GalleryWatcher(std::weak_ptr<SellShareVC> screen) : screen_(std::move(screen)) {}
    void scrollViewDidScroll(ScrollView& scroll) override {
        if (auto screen = screen_.lock()) screen->galleryScrolled(scroll.contentOffset().x);
    }

  private:
    std::weak_ptr<SellShareVC> screen_;
};

// One gallery page: the placeholder and a spinner until the photo comes; a
// failed photo is asked once more before the page gives up.
void loadPage(const std::shared_ptr<ImageView>& page, const std::shared_ptr<SizeImageModel>& photo, bool retry) {
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    spinner->setCenter({page->bounds().midX(), page->bounds().midY()});
    spinner->startAnimating();
    page->addSubview(spinner);
    // The load callback can run after the page has been rebuilt or the screen closed, so it holds
    // the page and spinner weakly and does nothing to a page that is gone.
    std::weak_ptr<ImageView> weakPage = page;
    std::weak_ptr<ActivityIndicatorView> weakSpinner = spinner;
    setImageWithURL(page, photo ? photo->imageUrl : std::string(), Image::named("LoadImageView_Small"),
                    ImageLoadOptions::None, {},
                    [weakPage, weakSpinner, photo, retry](ImagePtr image, const std::optional<Error>& error, ImageCacheType,
                                                          bool) {
                        // The spinner goes first, whatever the outcome, because a second attempt
                        // adds its own.
                        if (auto spinning = weakSpinner.lock()) spinning->removeFromSuperview();
                        auto shown = weakPage.lock();
                        if (!shown) return;
                        // Passing false for retry ends the chain: the first failure starts one
                        // more load, and a second failure falls through to the lines below.
                        if ((error || !image) && retry) {
                            loadPage(shown, photo, false);
                            return;
                        }
                        // After the last attempt the placeholder is cleared as well, which leaves
                        // an empty page.
                        if (!image) shown->setImage(nullptr);
                        // Keeps the loaded picture on the photo record, which outlives this page
                        // view.
                        if (image && photo) photo->localImage = image;
                    });
}

}  // namespace

// The screen must be owned by a shared_ptr before its view loads, since viewDidLoad and
// buildHeader call shared_from_this. That is also why no callbacks are set up in the constructor.
std::shared_ptr<SellShareVC> SellShareVC::initWithItemModel(std::shared_ptr<ItemModel> share) {
    return std::make_shared<SellShareVC>(std::move(share));
}

SellShareVC::SellShareVC(std::shared_ptr<ItemModel> share) : BaseCommentViewController(std::move(share)) {
    isSellView = true;
    detailItem = "分享详情";
}

SellShareVC::~SellShareVC() {
    // Both views hold plain pointers: the gallery to the watcher, the popover to this screen.
    // Either view may be kept alive by someone else, so the links are cut before the screen's
    // members go.
    if (gallery_) gallery_->setDelegate(nullptr);
    if (popover_) popover_->setDelegate(nullptr);
}

// Null when the base model is missing or is not a DonationModel; each caller here checks for that
// before using it.
std::shared_ptr<DonationModel> SellShareVC::share() const { return std::dynamic_pointer_cast<DonationModel>(baseComentModel); }

bool SellShareVC::viewerOwns() const {
    auto shown = share();
    return shown && shown->isBelongsToCurrentUser();
}

// Builds views only; texts and photos come later through reloadData. The header needs the base
// view setup to have run, so the base call stays first.
void SellShareVC::viewDidLoad() {
    BaseCommentViewController::viewDidLoad();
    if (chatInputView) chatInputView->textView->setPlaceholder("评论");
    setTitle("分享详情");
    // The screen owns the bar button and the button owns its handler, so the handler keeps only a
    // weak link back.
    std::weak_ptr<SellShareVC> weak = std::static_pointer_cast<SellShareVC>(shared_from_this());
    rightBarButtonItem_ = BarButtonItem::initWithImage(Image::named("shareDonationMoreFunction"), BarButtonItemStyle::Plain,
                                                       [weak](BarButtonItem&) {
                                                           if (auto self = weak.lock()) self->creatRightPopView();
                                                       });
    navigationItem()->setRightBarButtonItem(rightBarButtonItem_);
    // Needed before any gallery page is made, because each page is given this source for the
    // full-screen viewer.
    photoSource_ = detail_views::photoSource(baseComentModel);
    buildHeader();
    // A short screen gives the whole view to the list.
    if (view()->bounds().size.height < 500 && sellBaseCommentTableView)
        sellBaseCommentTableView->setFrame(view()->bounds());
}

// Creates every header view once, at provisional sizes. reloadData and layoutView then change
// these same views, so they must not run their main work before this has finished; both test
// header_ for that.
void SellShareVC::buildHeader() {
    std::weak_ptr<SellShareVC> weak = std::static_pointer_cast<SellShareVC>(shared_from_this());
    header_ = std::make_shared<View>(Rect{0, 0, kGallerySide, kGallerySide + 70});
    header_->setBackgroundColor(Color::white());
    gallery_ = std::make_shared<ScrollView>(Rect{0, 0, kGallerySide, kGallerySide});
    gallery_->setPagingEnabled(true);
    gallery_->setShowsHorizontalScrollIndicator(false);
    gallery_->setClipsToBounds(true);
    galleryWatcher_ = std::make_shared<GalleryWatcher>(weak);
    // The delegate is a plain pointer, so galleryWatcher_ has to stay a member to keep the watcher
    // alive.
    gallery_->setDelegate(galleryWatcher_.get());
    header_->addSubview(gallery_);

    // Clipping matters here: as galleryScrolled shrinks this view, the title, story and praise
    // button are cut off instead of spilling over the seller band. The height of 80 lasts until
    // layoutView measures the story.
    overlay_ = std::make_shared<View>(Rect{0, kGallerySide - 80, kGallerySide, 80});
    overlay_->setBackgroundColor(Color::white(1, 0.9));
    overlay_->setClipsToBounds(true);
    header_->addSubview(overlay_);
    titleLabel_ = addLabel(*overlay_, {10, 0, 300, 25}, 14, Color::rgb(51, 51, 51));
    titleLabel_->setFont(Font::boldSystem(14));
    auto line = std::make_shared<View>(Rect{10, 25, 300, 0.5});
    line->setBackgroundColor(Color::rgb(220, 220, 220));
    overlay_->addSubview(line);
    storyLabel_ = addLabel(*overlay_, {10, 28, 300, 20}, 12, Color::rgb(85, 85, 85));
    storyLabel_->setNumberOfLines(0);
    praiseButton_ = std::make_shared<Button>(Rect{280, 50, 30, 26});
    praiseButton_->setImage(Image::named("support"));
    praiseButton_->setAccessibilityLabel("赞");
    praiseButton_->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->refreshPariseBtn();
        },
        ControlEvents::TouchUpInside);
    overlay_->addSubview(praiseButton_);
    // Added after the overlay so that it is drawn on top of it. layoutView moves it by its centre,
    // not its frame, because a rotated view's frame no longer matches its own size.
    stamp_ = std::make_shared<ImageView>(Rect{kGallerySide - 40 - 70, 15, 70, 70});
    stamp_->setTransform(AffineTransform::rotation(M_PI / 6));
    stamp_->setHidden(true);
    header_->addSubview(stamp_);

    sellerBand_ = std::make_shared<View>(Rect{0, kGallerySide, kGallerySide, 68});
    header_->addSubview(sellerBand_);
    avatar_ = std::make_shared<ImageView>(Rect{10, 12, 40, 40});
    avatar_->setImage(Image::named("img_master_small"));
    avatar_->layer()->setCornerRadius(20);
    avatar_->setClipsToBounds(true);
    sellerBand_->addSubview(avatar_);
    // An invisible button with the avatar's exact frame takes the tap, as the image view has no
    // handler.
    auto ownerTap = std::make_shared<Button>(Rect{10, 12, 40, 40});
    ownerTap->setAccessibilityLabel("卖家");
    ownerTap->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->cheakUserHome();
        },
        ControlEvents::TouchUpInside);
    sellerBand_->addSubview(ownerTap);
    nickLabel_ = addLabel(*sellerBand_, {58, 10, 110, 18}, 14, Color::rgb(51, 51, 51));
    auto seller = std::make_shared<ImageView>(Rect{0, 11, 16, 16});
    seller->setImage(Image::named("sellerIcon"));
    // layoutView finds this icon again by tag 1 to place it behind the nickname, so the tag must
    // stay unique within the band.
    seller->setTag(1);
    sellerBand_->addSubview(seller);
    cityLabel_ = addLabel(*sellerBand_, {58, 32, 110, 14}, 11, Color::rgb(136, 136, 136));
    countLabel_ = addLabel(*sellerBand_, {58, 47, 110, 14}, 11, Color::rgb(136, 136, 136));
    timeLabel_ = addLabel(*sellerBand_, {230, 12, 82, 14}, 11, Color::rgb(153, 153, 153));
    timeLabel_->setTextAlignment(TextAlignment::Right);
    // The reference capture is fine because the lambda is called only within this method. The
    // buttons are disabled: they pair an icon with a number and take no taps.
    auto counter = [&](const char* icon, double x) {
        auto button = std::make_shared<Button>(Rect{x, 36, 50, 20});
        button->setImage(Image::named(icon));
        button->setTitleColor(Color::rgb(136, 136, 136));
        button->titleLabel()->setFont(Font::system(11));
        button->setEnabled(false);
        sellerBand_->addSubview(button);
        return button;
    };
    praiseCount_ = counter("img_Detail_support", 206);
    commentCount_ = counter("img_Detail_comment", 262);
    auto bottom = std::make_shared<View>(Rect{0, 67, kGallerySide, 0.5});
    bottom->setBackgroundColor(Color::rgb(220, 220, 220));
    sellerBand_->addSubview(bottom);
}

// Copies the model into the header views and rebuilds the gallery. It sets no frames; sizes that
// depend on the new texts are left to layoutView.
void SellShareVC::reloadData() {
    auto shown = share();
    // Does nothing until the header exists and the request has finished, so a half-filled model
    // never shows.
    if (!shown || !header_ || !isrequestFinist) return;
    // Read before showsMoreButton is called below, which depends on it; creatRightPopView uses the
    // same value later.
    APPArr = CUserInfoDTO::instance() ? CUserInfoDTO::instance()->isInstallShareAPP() : Value();
    titleLabel_->setText(shown->title);
    // The story may carry a line break as two characters, a backslash and an n. They become a real
    // newline here, which the label can show because its line count is unlimited.
    storyLabel_->setText(replaceAll(field(shown->story), "\\n", "\n"));
    praiseButton_->setImage(Image::named(shown->praise ? "haveSupport" : "support"));
    const auto& owner = shown->owner();
    setImageWithURL(avatar_, field(owner->userImage), Image::named("img_master_small"));
    nickLabel_->setText(field(owner->nickName));
    cityLabel_->setText("来自:" + (items::hasText(shown->cityName) ? *shown->cityName : std::string("保密")));
    countLabel_->setText("数量:" + field(shown->donationCount));
    timeLabel_->setText(ShareDate::messageListFormattedFromTimeString(Value(field(shown->updateTime))).value_or(""));
    praiseCount_->setTitle(format("%ld", shown->praiseNum));
    commentCount_->setTitle(format("%ld", shown->commentCounts));
    // The stamp text is both the flag and the image name: empty means no stamp, anything else
    // names the picture to load.
    const std::string stamp = share_detail::saleStamp(*shown);
    stamp_->setHidden(stamp.empty());
    if (!stamp.empty()) stamp_->setImage(Image::named(stamp));
    navigationItem()->setRightBarButtonItem(showsMoreButton() ? rightBarButtonItem_ : nullptr);
    reloadShareDonationImage();
}

// The button is hidden in one case only: the share carries a stamp and no platform is installed.
// With a stamp and one platform, or with no stamp and none, it stays.
bool SellShareVC::showsMoreButton() const {
    auto shown = share();
    const bool anyPlatform = APPArr.isArray() && !APPArr.asArray().empty();
    return !(shown && !share_detail::saleStamp(*shown).empty() && !anyPlatform);
}

// Throws away the old pages and starts a fresh load for each photo, so every call costs a full
// reload of the gallery.
void SellShareVC::reloadShareDonationImage() {
    auto shown = share();
    if (!shown || !gallery_) return;
    // This is a copy of the list, so removing pages inside the loop does not disturb the
    // iteration. Only image views are removed; other subviews of the scroll view are left alone.
    const auto shownPages = gallery_->subviews();
    for (const auto& page : shownPages)
        if (std::dynamic_pointer_cast<ImageView>(page)) page->removeFromSuperview();
    const auto count = shown->itemImagesModelArray.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Pages stand side by side, one gallery width each: photo 0 at x 0, photo 1 at 320, photo
        // 2 at 640. The index given to the viewer counts from 0, while the spoken label counts
        // from 1.
        auto page = std::make_shared<ImageView>(Rect{kGallerySide * static_cast<double>(i), 0, kGallerySide, kGallerySide});
        page->setContentMode(ContentMode::ScaleAspectFill);
        page->setClipsToBounds(true);
        page->setAccessibilityLabel(format("照片%d", static_cast<int>(i) + 1));
        gallery_->addSubview(page);
        setupImageViewerWithDatasource(page, photoSource_, static_cast<long>(i), {}, {});
        // A record of another type casts to null, which loadPage accepts; the page is still made,
        // so page and photo indexes stay in step.
        loadPage(page, std::dynamic_pointer_cast<SizeImageModel>(shown->itemImagesModelArray[i]), true);
    }
    // At least one page wide: three photos give 960, and none still give 320.
    gallery_->setContentSize({kGallerySide * static_cast<double>(std::max<std::size_t>(count, 1)), kGallerySide});
}

// Run after reloadData has set the texts, because the story label and nickname are measured here.
// It also stores the overlay's resting place, without which galleryScrolled does nothing.
void SellShareVC::layoutView() {
    if (!header_ || !share()) return;
    // Measured at the label's fixed width of 300 and capped at 1000, so a very long story cannot
    // grow the overlay without limit.
    const double storyHeight = std::min(1000.0, storyLabel_->sizeThatFits({300, 1000}).height);
    storyLabel_->setFrame({10, 28, 300, storyHeight});
    praiseButton_->setFrame({280, 28 + storyHeight + 2, 30, 26});
    // The overlay hangs from the gallery's bottom edge and grows upwards. A story 40 high gives 28
    // + 40 + 30 + 10 = 108, so the top lies at 320 - 108 = 212, with the praise button at 70
    // inside it.
    overlayHeight_ = 28 + storyHeight + 30 + 10;
    overlayTop_ = kGallerySide - overlayHeight_;
    overlay_->setFrame({0, overlayTop_, kGallerySide, overlayHeight_});
    stamp_->setCenter({kGallerySide - 40 - 35, overlayTop_ + 15 + 35});
    // The nickname must shrink to its text first, since the seller icon is placed 4 points after
    // its right edge.
    nickLabel_->sizeToFit();
    if (auto seller = sellerBand_->viewWithTag(1)) seller->setFrame({nickLabel_->frame().maxX() + 4, 11, 16, 16});
    Rect frame = header_->frame();
    frame.size.height = sellerBand_->frame().maxY() + 2;
    header_->setFrame(frame);
    if (auto table = commentTableView()) {
        // The header is handed over only after its final height is set, and the reload follows so
        // the list is drawn beneath it.
        table->setTableHeaderView(header_);
        table->reloadData();
    }
}

void SellShareVC::galleryScrolled(double offset) {
    // Bouncing left of the first photo or moving past the second leaves the overlay as it was. A
    // height of 0 means layoutView has not run yet.
    if (offset < 0 || offset > kGallerySide || overlayHeight_ <= 0) return;
    // Top and height change together, so the bottom edge stays at 320. With a top of 212 and a
    // height of 108, an offset of 160 folds half: the top becomes 266 and the height 54. At 320
    // the height is 0.
    const double folded = offset / kGallerySide;
    overlay_->setFrame({0, overlayTop_ + folded * overlayHeight_, kGallerySide, (1 - folded) * overlayHeight_});
}

// --- The action list ------------------------------------------------------------------------------

share_detail::ActivityStatus SellShareVC::activityStatus() {
    auto shown = share();
    // Without a share the status is a disabled one, so a tap on the state entry only closes the
    // list.
    if (!shown) return {"状态未知", false};
    return share_detail::activityStatus(*shown, viewerOwns(), false);
}

void SellShareVC::creatRightPopView() {
    auto shown = share();
    // A second tap on the bar button while the list is open is ignored, so entries_ cannot change
    // under a visible popover.
    if (!shown || (popover_ && popover_->isVisible())) return;
    const bool anyPlatform = APPArr.isArray() && !APPArr.asArray().empty();
    // Kept as a member because the popover reports only a row number; titles are pushed in the
    // same order, so row n is entries_[n].
    entries_ = share_detail::saleEntries(*shown, viewerOwns(), anyPlatform);
    std::vector<std::string> titles;
    for (const auto& entry : entries_) titles.push_back(entry.title);
    popover_ = PopoverView::showAtPoint({310, 0}, *view(), titles, this);
}

void SellShareVC::popoverViewDidSelectItemAtIndex(PopoverView& shown, long index) {
    const bool known = index >= 0 && index < static_cast<long>(entries_.size());
    // The action is copied out before the popover is dismissed. Report merely fills the variable
    // for an unknown row, which returns below before it is used.
    const auto action = known ? entries_[static_cast<std::size_t>(index)].action : share_detail::Action::Report;
    shown.dismiss(true);
    if (!known) return;
    // A disabled state entry (a state text, "申请成功", "超过人数上限"...) only closes the list.
    if (action == share_detail::Action::Apply && !activityStatus().enabled) return;
    // What is passed on is the action's enum value, not the tapped row, because rows shift with
    // the entries on offer.
    selectedItemAtIndex(static_cast<long>(action));
}

// --- Praise and owner --------------------------------------------------------------------------------

void SellShareVC::refreshPariseBtn() {
    auto shown = share();
    // An already praised share, or a request still on its way, ignores the tap.
    if (!shown || shown->praise || praisePending_) return;
    praisePending_ = true;
    detail_views::showPraiseHeart(*this, *praiseButton_);
    detail_views::sendPraise(*this, shown, praiseButton_, 1.5,
                             [](BaseCommentViewController& screen, const std::optional<Error>& error) {
                                 // Cleared on success and failure alike, so a failed praise can be
                                 // tried again. The cast relies on sendPraise handing back the
                                 // screen it was given.
                                 static_cast<SellShareVC&>(screen).praisePending_ = false;
                                 if (error) NetController::showAlertForError(*error);
                             });
}

void SellShareVC::cheakUserHome() {
    auto shown = share();
    auto* navigation = navigationController();
    // Owners tapping their own avatar go nowhere, and without a navigation controller there is
    // nothing to push onto.
    if (!shown || !navigation || viewerOwns()) return;
    const auto& owner = shown->owner();
    // The next screen takes a UserModel, so the owner's id, picture, nickname and user name are
    // copied into a new one.
    auto member = std::make_shared<UserModel>();
    member->setUserId(owner->userId());
    member->userImage = owner->userImage;
    member->nickName = owner->nickName;
    member->setUserName(owner->userName());
    navigation->pushViewController(OtherUsersHomeVC::initWithUserModel(member), true);
}

}  // namespace kv
