/*
 * Builds a header view once, fills and measures it from the share record after a load, and hands
 * it to the comment table. viewDidLoad creates the views, reloadData writes the record into them
 * and layoutView places them by the size of that content, so the three are needed in that order.
 * The record is read through share(), which gives null when the model is of another kind. Taps,
 * delayed calls and timer ticks hold the screen weakly, and the destructor cancels what is still
 * waiting. Two pieces of state span several calls: praisePending_ from a tap to its answer, and
 * timer_ while an auction is in view.
 */
#include "ItemDetail/moreShareDetailViewController.h"

#include <algorithm>

#include "Comments/QSMessageInputView.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/LumenImageViewer.h"
#include "Foundation/ShareDate.h"
#include "Foundation/SizeImageModel.h"
#include "ItemDetail/DetailViews.h"
#include "ItemDetail/MoreDonationUserListVC.h"
#include "Items/DonationModel.h"
#include "Items/ItemReadings.h"
#include "Personal/OtherCommuntiyViewController.h"
#include "Rewards/AuctionSupplyUserListViewController.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"
#include "ui/Toast.h"

namespace kv {

namespace {

// The header is laid out on a fixed 320 point width; nothing here reads the real width of the
// view.
constexpr double kWidth = 320;
// Set by the guide pages when the app starts for the first time.
constexpr const char* kNewUserFirstLoginKey = "newUserFirstLoginKey";
// The full width less a margin of 10 on both sides; the content area and the auction line use it
// too.
constexpr double kTitleWidth = 300;
const Color kChannelRed = Color::rgb(232, 58, 22);

// Hands on a reference and makes no copy, so the record it was read from must stay alive while the
// text is in use.
const std::string& field(const std::optional<std::string>& text) { return items::orEmpty(text); }

std::shared_ptr<Label> label(View& parent, const Rect& frame, double size, const Color& color) {
    return detail_views::addLabel(parent, frame, size, color);
}

// A record line: the first `grey` characters grey, the rest red.
std::string recordLine(const std::string& lead, const std::string& count) {
    // The count is escaped but the lead goes into the markup as it is, so callers must pass fixed
    // text there. "参与分享 " with "12" gives a grey lead and a red "12次"; an empty count leaves a
    // bare red "次".
    return "<font size=11 color='#9C9C9C'>" + lead + "</font><font size=11 color='#E83A16'>" +
           MarkupLabel::escape(count) + "次</font>";
}

// Measures within the full header width, whatever the label's present frame is.
double fitWidth(const Label& text, double height) { return text.sizeThatFits({kWidth, height}).width; }

}  // namespace

// The screen has to be owned by a shared_ptr: viewDidLoad, buildHeader and the timer call
// shared_from_this(), which throws on an object that no shared_ptr owns.
std::shared_ptr<moreShareDetailViewController> moreShareDetailViewController::initWithItemModel(
    std::shared_ptr<ItemModel> itemModel) {
    return std::make_shared<moreShareDetailViewController>(std::move(itemModel));
}

// Views are not built here, because shared_from_this() does not work until the constructor has
// returned; that waits for viewDidLoad.
moreShareDetailViewController::moreShareDetailViewController(std::shared_ptr<ItemModel> itemModel)
    : BaseCommentViewController(std::move(itemModel)) {
    detailItem = "分享详情";
}

moreShareDetailViewController::~moreShareDetailViewController() {
    stopTimer();
    // Drops a praise still waiting out its delay; pariseBtnClick registers it with this same
    // pointer as the key.
    RunLoop::main().cancelPerforms(this);
    // The popover was given a plain pointer to this screen as its delegate and may outlive it, so
    // the pointer is cleared here.
    if (popover_) popover_->setDelegate(nullptr);
    // The hint lives on the window: it leaves with the screen.
    if (introduce_) introduce_->removeFromSuperview();
}

// Reads the first-visit flag and clears it before any check, so the first call uses the flag up
// even when there is no key window to show the hint in. Later calls find it false and return
// early.
void moreShareDetailViewController::AddIntroduceAnimation() {
    auto defaults = UserDefaults::standard();
    const bool firstVisit = defaults->boolForKey(kNewUserFirstLoginKey);
    (void)defaults->setBool(false, kNewUserFirstLoginKey);
    auto app = Application::shared();
    auto window = app ? app->keyWindow() : nullptr;
    if (!firstVisit || !window || introduce_) return;
    introduce_ = std::make_shared<ImageView>(window->bounds());
    introduce_->setImage(Image::named("Share_Donation_Introduce_Page"));
    introduce_->setUserInteractionEnabled(true);
    introduce_->setAccessibilityLabel("新手引导");
    // The window holds the picture and the picture holds this handler, so a strong pointer here
    // would keep the screen alive until the hint is tapped away.
    std::weak_ptr<ViewController> weak = weak_from_this();
    introduce_->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto self = std::static_pointer_cast<moreShareDetailViewController>(weak.lock())) self->imageViewDismiss();
    }));
    window->addSubview(introduce_);
}

// Dropping the pointer as well makes a second call do nothing and lets introduceView() report that
// no hint is up.
void moreShareDetailViewController::imageViewDismiss() {
    if (!introduce_) return;
    introduce_->removeFromSuperview();
    introduce_.reset();
}

// Casts the base's model anew on each call, so a model replaced by a load is picked up at once.
// The result is null when the model is not a DonationModel, and callers must check for that.
std::shared_ptr<DonationModel> moreShareDetailViewController::share() const {
    return std::dynamic_pointer_cast<DonationModel>(baseComentModel);
}

// Without a share record the viewer counts as not the owner.
bool moreShareDetailViewController::viewerOwns() const {
    auto shown = share();
    return shown && shown->isBelongsToCurrentUser();
}

// Made on the first call and reused after that. The handler is weak because the screen owns the
// item and the item owns the handler; a strong pointer would close a ring and neither would be
// freed.
std::shared_ptr<BarButtonItem> moreShareDetailViewController::rightBarButtonItem() {
    if (!rightBarButtonItem_) {
        std::weak_ptr<moreShareDetailViewController> weak =
            std::static_pointer_cast<moreShareDetailViewController>(shared_from_this());
        rightBarButtonItem_ = BarButtonItem::initWithImage(Image::named("shareDonationMoreFunction"),
                                                           BarButtonItemStyle::Plain, [weak](BarButtonItem&) {
                                                               if (auto self = weak.lock()) self->creatRightPopView();
                                                           });
    }
    rightBarButtonItem_->setEnabled(true);
    return rightBarButtonItem_;
}

void moreShareDetailViewController::viewDidLoad() {
    BaseCommentViewController::viewDidLoad();
    // The comment bar waits at the bottom; its hint says what it is for.
    if (chatInputView) chatInputView->textView->setPlaceholder("评论");
    setTitle("分享详情");
    navigationItem()->setRightBarButtonItem(rightBarButtonItem());
    // Has to come before buildHeader, which passes this source to the image viewer of the photo
    // slots.
    photoSource_ = detail_views::photoSource(baseComentModel);
    std::weak_ptr<moreShareDetailViewController> weak =
        std::static_pointer_cast<moreShareDetailViewController>(shared_from_this());
    keyboardBackObserver_.observe("CommentKeyBoardHaveBackBottom", [weak](const Notification&) {
        if (auto self = weak.lock()) self->fullScreenBtnClick();
    });
    buildHeader();
}

// Counts direct children of the content area, hidden ones included, so slots without a picture
// count as well. Before the header is built the answer is false.
bool moreShareDetailViewController::isContainImageView() const {
    if (!content_) return false;
    long images = 0;
    for (const auto& part : content_->subviews())
        if (std::dynamic_pointer_cast<ImageView>(part)) ++images;
    return images > 2;
}

void moreShareDetailViewController::viewWillAppear(bool animated) {
    BaseCommentViewController::viewWillAppear(animated);
    setIsDisplayBottomView(true);
    // Auction mode alone needs the tick. It runs while the screen is in view and viewWillDisappear
    // ends it, so a covered screen does no work.
    if (isAuction()) startTimer();
}

void moreShareDetailViewController::viewWillDisappear(bool animated) {
    BaseCommentViewController::viewWillDisappear(animated);
    if (isAuction()) stopTimer();
}

// A missing input bar counts as hidden.
bool moreShareDetailViewController::isMessageInputBarHidden() const {
    return !chatInputView || chatInputView->isHidden();
}

// Gives null for an index outside the slots, and for any index before buildHeader has filled them.
std::shared_ptr<ImageView> moreShareDetailViewController::photoSlot(int index) const {
    return index >= 0 && index < static_cast<int>(photos_.size()) ? photos_[static_cast<std::size_t>(index)] : nullptr;
}

// --- The header ---------------------------------------------------------------------------------

void moreShareDetailViewController::buildHeader() {
    std::weak_ptr<moreShareDetailViewController> weak =
        std::static_pointer_cast<moreShareDetailViewController>(shared_from_this());
    // The frames set in this method are starting values; layoutView later replaces the height and
    // the positions that depend on the length of the text.
    header_ = std::make_shared<View>(Rect{0, 0, kWidth, 200});
    header_->setBackgroundColor(Color::white());

    titleLabel_ = label(*header_, {10, 10, kTitleWidth, 20}, 17, Color::rgb(51, 51, 51));
    titleLabel_->setFont(Font::boldSystem(17));
    titleLabel_->setNumberOfLines(0);
    sectionTag_ = label(*header_, {10, 34, 60, 16}, 11, Color::white());
    sectionTag_->setTextAlignment(TextAlignment::Center);
    sectionTag_->layer()->setCornerRadius(2);
    sectionTag_->layer()->setMasksToBounds(true);
    timeLabel_ = label(*header_, {75, 34, 90, 16}, 11, Color::rgb(153, 153, 153));
    channelLabel_ = label(*header_, {170, 34, 140, 16}, 11, kChannelRed);

    ownerBand_ = std::make_shared<View>(Rect{0, 56, kWidth, 44});
    header_->addSubview(ownerBand_);
    avatar_ = std::make_shared<ImageView>(Rect{10, 2, 30, 30});
    avatar_->setImage(Image::named("img_master_small"));
    avatar_->layer()->setCornerRadius(15);
    avatar_->layer()->setMasksToBounds(true);
    // The tap button is a child of the picture, so the picture itself has to let touches through.
    avatar_->setUserInteractionEnabled(true);
    avatar_->setAccessibilityLabel("分享者");
    auto avatarTap = std::make_shared<Button>(Rect{0, 0, 30, 30});
    avatarTap->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->cheakUserHome();
        },
        ControlEvents::TouchUpInside);
    avatar_->addSubview(avatarTap);
    ownerBand_->addSubview(avatar_);
    starsBadge_ = label(*ownerBand_, {8, 32, 34, 11}, 8, Color::white());
    starsBadge_->setBackgroundColor(Color::rgb(232, 58, 22));
    starsBadge_->setTextAlignment(TextAlignment::Center);
    starsBadge_->layer()->setCornerRadius(5);
    starsBadge_->layer()->setMasksToBounds(true);
    nickLabel_ = label(*ownerBand_, {48, 0, 110, 16}, 13, Color::rgb(51, 51, 51));
    participateLabel_ = std::make_shared<MarkupLabel>(Rect{48, 17, 110, 14});
    ownerBand_->addSubview(participateLabel_);
    rejectLabel_ = std::make_shared<MarkupLabel>(Rect{48, 30, 110, 14});
    ownerBand_->addSubview(rejectLabel_);
    applicantsButton_ = std::make_shared<Button>(Rect{185, 7, 110, 26});
    applicantsButton_->setTitleColor(kChannelRed);
    applicantsButton_->titleLabel()->setFont(Font::system(12));
    applicantsButton_->layer()->setBorderColor(kChannelRed);
    applicantsButton_->layer()->setBorderWidth(0.5);
    applicantsButton_->layer()->setCornerRadius(13);
    applicantsButton_->setImage(Image::named("img_home_rightarrow"));
    // Stays hidden until reloadData knows from the share's state whether the button applies.
    applicantsButton_->setHidden(true);
    applicantsButton_->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->scrollToSupplyPerpeo();
        },
        ControlEvents::TouchUpInside);
    ownerBand_->addSubview(applicantsButton_);

    content_ = std::make_shared<View>(Rect{10, 100, kTitleWidth, 40});
    header_->addSubview(content_);
    storyLabel_ = std::make_shared<MarkupLabel>(Rect{0, 0, kTitleWidth, 20});
    storyLabel_->setFont(Font::system(15));
    storyLabel_->setTextColor(Color::rgb(85, 85, 85));
    content_->addSubview(storyLabel_);
    // photos_ and spinners_ grow together, so one index reaches a slot and its spinner. Both are
    // appended to and not cleared, so this method must run once per screen. The same index ties
    // the slot to its picture in the photo source.
    for (int i = 0; i < kPhotoSlots; ++i) {
        auto photo = std::make_shared<ImageView>(Rect{0, 0, 0, 0});
        photo->setHidden(true);
        photo->setContentMode(ContentMode::ScaleAspectFit);
        photo->setAccessibilityLabel(format("照片%d", i + 1));
        content_->addSubview(photo);
        setupImageViewerWithDatasource(photo, photoSource_, i, {}, {});
        photos_.push_back(photo);
        auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
        spinner->setHidden(true);
        photo->addSubview(spinner);
        spinners_.push_back(spinner);
    }

    facts_ = std::make_shared<View>(Rect{0, 140, kWidth, 30});
    header_->addSubview(facts_);
    countLabel_ = label(*facts_, {10, 7, 60, 16}, 12, Color::rgb(102, 102, 102));
    auto pin = std::make_shared<ImageView>(Rect{72, 9, 9, 12});
    pin->setImage(Image::named("shareDonationAddress"));
    facts_->addSubview(pin);
    cityLabel_ = label(*facts_, {84, 7, 70, 16}, 12, Color::rgb(102, 102, 102));
    degreeLabel_ = label(*facts_, {156, 7, 60, 16}, 12, Color::rgb(102, 102, 102));
    praiseButton_ = std::make_shared<Button>(Rect{220, 2, 92, 26});
    praiseButton_->setTitleColor(Color::rgb(102, 102, 102));
    praiseButton_->titleLabel()->setFont(Font::system(12));
    praiseButton_->setImage(Image::named("support"));
    praiseButton_->setImage(Image::named("haveSupport"), ControlState::Selected);
    praiseButton_->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->pariseBtnClick();
        },
        ControlEvents::TouchUpInside);
    facts_->addSubview(praiseButton_);

    auctionLabel_ = std::make_shared<MarkupLabel>(Rect{10, 170, kTitleWidth, 16});
    // The mode is read for this line's visibility here and not again, so the detail type must be
    // set before the view loads.
    auctionLabel_->setHidden(!isAuction());
    header_->addSubview(auctionLabel_);

    stampView_ = std::make_shared<ImageView>(Rect{220, 60, 80, 80});
    stampView_->setHidden(true);
    header_->addSubview(stampView_);
}

void moreShareDetailViewController::reloadData() {
    auto shown = share();
    // Comments may arrive first: the header stays a skeleton until the share has loaded.
    if (!shown || !header_ || !isrequestFinist) return;
    titleLabel_->setText(shown->title);
    const std::string& section = field(shown->sectionShareName);
    sectionTag_->setHidden(section.empty());
    sectionTag_->setText(section);
    // The tag's colour comes from two fields: goods with donation type "9" are red, other goods
    // blue, and everything else orange, whatever its donation type.
    const bool goods = field(shown->shareType) == "GOODS";
    sectionTag_->setBackgroundColor(goods ? (field(shown->donationType) == "9" ? Color::rgb(208, 2, 27)
                                                                               : Color::rgb(54, 144, 255))
                                          : Color::rgb(250, 117, 9));
    timeLabel_->setText(ShareDate::messageListFormattedFromTimeString(Value(field(shown->updateTime))).value_or(""));
    channelLabel_->setText(shown->channelName ? "来自 " + *shown->channelName : std::string());

    const auto& owner = shown->owner();
    setImageWithURL(avatar_, field(owner->userImage), Image::named("img_master_small"));
    // std::stod throws on empty or non-numeric text, and the rating then stays 0 and reads "0.0★".
    // A rating of "4.86" is rounded to one decimal and reads "4.9★".
    double stars = 0;
    try {
        stars = std::stod(field(owner->starsOwner));
    } catch (...) {
    }
    starsBadge_->setText(format("%.01f★", stars));
    nickLabel_->setText(field(owner->nickName));
    participateLabel_->setText(recordLine("参与分享 ", field(shown->participateNum)));
    rejectLabel_->setText(recordLine("拒发货次数 ", field(shown->rejectShipmentsCount)));
    applicantsButton_->setTitle(isAuction() ? format("出豆竞拍 %s人", field(shown->applyNum))
                                            : format("已申请 %s人", field(shown->applyNum)));
    // The arrow follows the text: the title moves left by the arrow, the arrow right by the title.
    {
        // Worked out again on each fill, since the title's width changes with the number in it.
        // With an arrow 8 wide and words 60 wide, the title moves 8 to the left and the arrow 60
        // to the right, so they swap places.
        const double arrow = applicantsButton_->currentImage() ? applicantsButton_->currentImage()->size().width : 0;
        const double words = applicantsButton_->titleLabel()->sizeThatFits(Size{}).width;
        applicantsButton_->setTitleEdgeInsets({0, -arrow, 0, arrow});
        applicantsButton_->setImageEdgeInsets({0, words, 0, -words});
    }

    // The label reads markup, so the story is escaped; otherwise a "<" typed by the owner would be
    // taken for a tag.
    storyLabel_->setText(MarkupLabel::escape(field(shown->story)));
    countLabel_->setText("数量: " + field(shown->donationCount));
    // A share without a city reads "保密" rather than leaving the pin with nothing beside it.
    cityLabel_->setText(items::hasText(shown->cityName) ? *shown->cityName : std::string("保密"));
    degreeLabel_->setText(field(shown->degree));
    praiseButton_->setSelected(shown->praise);
    praiseButton_->setTitle(format(" %ld赞", shown->praiseNum));

    // The stamp, the applicants button and the facts row take their visibility from this one
    // result, so they cannot disagree about the share's state.
    const auto look = share_detail::stateLook(*shown, viewerOwns(), isAuction());
    stampView_->setHidden(look.stamp.empty());
    if (!look.stamp.empty()) stampView_->setImage(Image::named(look.stamp));
    applicantsButton_->setHidden(!look.applicantsShown);
    for (const auto& part : facts_->subviews())
        if (part != praiseButton_) part->setHidden(!look.factsFull);
    // Must follow the loop above, which sets this label's visibility with the rest of the row and
    // would show an empty degree again.
    degreeLabel_->setHidden(!look.factsFull || field(shown->degree).empty());
    if (!shown->itemImagesModelArray.empty()) reloadShareDonationImage();
    // Fills the line at once instead of leaving it blank until the next tick.
    if (isAuction()) refreshAuctionTime();
}

// Places everything from top to bottom by measured heights, so the texts must be set first. A
// one-line title ends at 30, which puts the tag line at 34, the owner band at 60 and the content
// at 116. A taller title pushes all of them down by the same amount.
void moreShareDetailViewController::layoutView() {
    auto shown = share();
    if (!shown || !header_) return;
    Rect title = titleLabel_->frame();
    title.size.height = std::max(20.0, titleLabel_->sizeThatFits({kTitleWidth, 1000}).height);
    titleLabel_->setFrame(title);
    const double line = title.maxY() + 4;
    // Tag, time and channel flow from the left, and a hidden one leaves no gap. A tag text 22 wide
    // gets 8 points of padding, so its frame is 30 and the time starts at 10 + 30 + 6 = 46;
    // without a tag the time starts at 10.
    double x = 10;
    for (const auto& part : {sectionTag_, timeLabel_, channelLabel_}) {
        if (part->isHidden()) continue;
        const double width = fitWidth(*part, 16) + (part == sectionTag_ ? 8 : 0);
        part->setFrame({x, line, width, 16});
        x += width + 6;
    }
    ownerBand_->setFrame({0, line + 26, kWidth, 44});

    // The content area starts 66 points below the title block (title and tag line).
    const double storyHeight = storyLabel_->sizeThatFits({kTitleWidth, 10000}).height;
    storyLabel_->setFrame({0, 0, kTitleWidth, storyHeight});
    // Running height inside the content area. A story 40 high puts the first photo at 45; if that
    // photo is 200 high, the next starts at 45 + 200 + 7 = 252.
    double y = storyHeight + 5;
    for (int i = 0; i < kPhotoSlots; ++i) {
        auto& slot = photos_[static_cast<std::size_t>(i)];
        // No size comes back for a slot past the end of the list, for a null entry, or when
        // photoSize gives none. Such a slot shrinks to nothing and takes no height.
        const std::optional<Size> size =
            i < static_cast<int>(shown->itemImagesModelArray.size()) && shown->itemImagesModelArray[static_cast<std::size_t>(i)]
                ? share_detail::photoSize(*shown->itemImagesModelArray[static_cast<std::size_t>(i)])
                : std::nullopt;
        if (!size) {
            slot->setFrame({0, y, 0, 0});
            continue;
        }
        slot->setFrame({(kTitleWidth - size->width) / 2, y, size->width, size->height});
        spinners_[static_cast<std::size_t>(i)]->setCenter({size->width / 2, size->height / 2});
        y += size->height + 7;
    }
    content_->setFrame({10, line + 16 + 66, kTitleWidth, y});
    facts_->setFrame({0, content_->frame().maxY(), kWidth, 30});
    auctionLabel_->setFrame({10, facts_->frame().maxY() + 2, kTitleWidth, 16});
    stampView_->setFrame({kWidth - 110, line + 70, 90, 90});
    Rect frame = header_->frame();
    // Leaves room below the content for the 30 point facts row, and in auction mode for the
    // auction line too, which ends at 2 + 16 below that row. Content ending at 368 gives a header
    // of 403, or 417 for an auction.
    frame.size.height = content_->frame().maxY() + (isAuction() ? 49 : 35);
    header_->setFrame(frame);
    if (auto table = commentTableView()) {
        // Handed over again after the height has changed, so that the table places its comments
        // below the new height.
        table->setTableHeaderView(header_);
        table->reloadData();
    }
}

// Fills the slots from the share's pictures. Pictures beyond kPhotoSlots are not shown, so of five
// the first three appear, and slots left over are hidden and lose their item.
void moreShareDetailViewController::reloadShareDonationImage() {
    auto shown = share();
    if (!shown) return;
    for (int i = 0; i < kPhotoSlots; ++i) {
        auto slot = photos_[static_cast<std::size_t>(i)];
        auto spinner = spinners_[static_cast<std::size_t>(i)];
        if (i >= static_cast<int>(shown->itemImagesModelArray.size())) {
            slot->setHidden(true);
            slot->setItem({});
            continue;
        }
        // The service gives pictures only as the share's list: each is the share's n-th.
        slot->setItem(shown->listItem() + "/picture:" + std::to_string(i));
        auto photo = std::dynamic_pointer_cast<SizeImageModel>(shown->itemImagesModelArray[static_cast<std::size_t>(i)]);
        slot->setHidden(false);
        spinner->setHidden(false);
        spinner->startAnimating();
        // The load may finish after the screen has gone; weak pointers keep it from holding the
        // views or the record alive.
        std::weak_ptr<ImageView> weakSlot = slot;
        std::weak_ptr<ActivityIndicatorView> weakSpinner = spinner;
        std::weak_ptr<SizeImageModel> weakPhoto = photo;
        setImageWithURL(slot, photo ? photo->imageUrl : std::string(), Image::named("LoadImageView_Small"),
                        ImageLoadOptions::None, {},
                        [weakSlot, weakSpinner, weakPhoto](ImagePtr image, const std::optional<Error>& error,
                                                           ImageCacheType, bool) {
                            // Comes before the checks on slot and error, so that the spinner also
                            // stops when the load fails.
                            if (auto spinning = weakSpinner.lock()) {
                                spinning->stopAnimating();
                                spinning->setHidden(true);
                            }
                            auto shownSlot = weakSlot.lock();
                            if (!shownSlot) return;
                            if (error || !image) {
                                // Takes the placeholder away, so a failed picture leaves an empty
                                // slot instead of one that still seems to be loading.
                                shownSlot->setImage(nullptr);
                                return;
                            }
                            shownSlot->setBackgroundColor(Color::white(0.98));
                            if (auto kept = weakPhoto.lock()) kept->localImage = image;
                        });
    }
}

// --- The state entry and the action list --------------------------------------------------------

share_detail::ActivityStatus moreShareDetailViewController::activityStatus() {
    auto shown = share();
    if (!shown) return {"状态未知", false};
    return share_detail::activityStatus(*shown, viewerOwns(), isAuction());
}

void moreShareDetailViewController::updateActivityButtonStatus(
    const std::function<void(const std::string&, bool)>& block) {
    const auto status = activityStatus();
    if (block) block(status.text, status.enabled);
}

void moreShareDetailViewController::creatRightPopView() {
    auto shown = share();
    if (!shown || !isViewLoaded()) return;
    // Keeps entries_ from being replaced under an open list, whose row numbers refer to the
    // entries it was opened with.
    if (popover_ && popover_->isVisible()) return;
    const bool anyPlatform = APPArr.isArray() && !APPArr.asArray().empty();
    // No countdown text means that the end has been reached, the same test that refreshAuctionTime
    // uses.
    const bool ended = isAuction() && !ShareDate::auctionCountdownText(Value(field(shown->auctionEndTime)));
    // Kept in the same order as the titles given to the popover, because a selection comes back as
    // a plain row number.
    entries_ = share_detail::popoverEntries(*shown, viewerOwns(), isAuction(), ended, anyPlatform);
    std::vector<std::string> titles;
    for (const auto& entry : entries_) titles.push_back(entry.title);
    popover_ = PopoverView::showAtPoint({310, 0}, *view(), titles, this);
}

void moreShareDetailViewController::popoverViewDidSelectItemAtIndex(PopoverView& shown, long index) {
    // Copied out before the dismissal, so the choice stays valid whatever closing the list sets
    // off. A row outside the list gives no entry and the list just closes.
    const std::optional<share_detail::Entry> entry =
        index >= 0 && index < static_cast<long>(entries_.size())
            ? std::optional<share_detail::Entry>(entries_[static_cast<std::size_t>(index)])
            : std::nullopt;
    shown.dismiss(true);
    if (!entry) return;
    // The state is asked again at the moment of choice, since it may have changed while the list
    // was open.
    if (entry->action == share_detail::Action::Apply && !activityStatus().enabled) return;
    // Passes the action's own number and not the row, as the rows vary with the share's state.
    // Renumbering the actions would therefore change what a choice does.
    selectedItemAtIndex(static_cast<long>(entry->action));
}

// popover_ stays set after a dismissal, which is why creatRightPopView asks whether it is visible
// and not whether it exists.
void moreShareDetailViewController::popoverViewDidDismiss(PopoverView&) {}

// --- Praise -----------------------------------------------------------------------------------------

void moreShareDetailViewController::pariseBtnClick() {
    // One praise at a time, from the tap until the answer.
    if (praisePending_) return;
    // Set at the tap and not at the sending, so further taps during the delay are dropped as well.
    praisePending_ = true;
    std::weak_ptr<moreShareDetailViewController> weak =
        std::static_pointer_cast<moreShareDetailViewController>(shared_from_this());
    // The screen is passed as the key, which lets the destructor cancel the call.
    RunLoop::main().performAfter(
        kPraiseDelay,
        [weak] {
            if (auto self = weak.lock()) self->refreshPariseBtn();
        },
        this);
}

void moreShareDetailViewController::refreshPariseBtn() {
    auto shown = share();
    // The share may have become praised during the delay. The flag must be released on this way
    // out too, or later taps would be ignored.
    if (!shown || shown->praise) {
        praisePending_ = false;
        return;
    }
    // Set again because this method is public and can be called without the tap that normally sets
    // it.
    praisePending_ = true;
    // The heart shows before the answer arrives, so it does not wait for the network.
    showPraiseHeart();
    detail_views::sendPraise(*this, shown, praiseButton_, 1.0,
                             [](BaseCommentViewController& screen, const std::optional<Error>& error) {
                                 // The screen comes in as its base type; the cast holds because
                                 // this very call passed *this. The flag is released on success
                                 // and on failure, so a failed praise can be tried again.
                                 auto& self = static_cast<moreShareDetailViewController&>(screen);
                                 self.praisePending_ = false;
                                 if (error)
                                     Toast::show(*self.view(), error->localizedDescription, 1.0, ToastPosition::Center);
                             });
}

void moreShareDetailViewController::showPraiseHeart() { detail_views::showPraiseHeart(*this, *praiseButton_); }

// --- Auction countdown ------------------------------------------------------------------------------

void moreShareDetailViewController::startTimer() {
    // Ends a timer that is still running, so that repeated calls do not leave two of them ticking.
    stopTimer();
    std::weak_ptr<moreShareDetailViewController> weak =
        std::static_pointer_cast<moreShareDetailViewController>(shared_from_this());
    timer_ = Timer::scheduled(1.0, true, [weak](Timer&) {
        if (auto self = weak.lock()) self->refreshAuctionTime();
    });
}

// Does nothing when no timer is set, so it can be called repeatedly. The timer is invalidated
// before the pointer goes, because dropping the pointer alone need not stop a timer that is held
// elsewhere.
void moreShareDetailViewController::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void moreShareDetailViewController::refreshAuctionTime() {
    auto shown = share();
    // Ticks that come before the share has loaded leave the line and the timer as they are, so the
    // countdown starts with the load.
    if (!shown || !auctionLabel_ || !isrequestFinist) return;
    // An end 30 days or more away shows its days; only a reached end reads as ended.
    const std::optional<std::string> left = ShareDate::auctionCountdownText(Value(field(shown->auctionEndTime)));
    if (left) {
        auctionLabel_->setText("<font size=11 color='#999999'>该物品将在</font><font size=11 color='#E83A16'>" +
                               MarkupLabel::escape(*left) + "</font><font size=11 color='#999999'>后结束竞拍</font>");
        return;
    }
    auctionLabel_->setText("<font size=11 color='#999999'>该物品已经结束竞拍</font>");
    // A reached end needs no more ticks. If the screen appears again viewWillAppear starts the
    // timer once more, and its first tick ends it here.
    stopTimer();
}

// --- Applicants and owner ---------------------------------------------------------------------------

void moreShareDetailViewController::scrollToSupplyPerpeo() {
    // Nothing is scrolled here: a new screen is pushed, with the bidders in auction mode and the
    // applicants otherwise. Without a navigation controller the tap has no effect.
    auto shown = share();
    auto* navigation = navigationController();
    if (!shown || !navigation) return;
    if (isAuction()) {
        auto bidders = AuctionSupplyUserListViewController::init();
        // Set before the push, so that the list has its share by the time it is shown.
        bidders->itemModel = shown;
        navigation->pushViewController(bidders, true);
        return;
    }
    auto applicants = MoreDonationUserListVC::initWithItemModel(shown);
    applicants->setIsHindenShareWithHim(false);
    navigation->pushViewController(applicants, true);
}

void moreShareDetailViewController::cheakUserHome() {
    auto shown = share();
    auto* navigation = navigationController();
    if (!shown || !navigation) return;
    const auto& owner = shown->owner();
    auto circle = OtherCommuntiyViewController::init();
    // A missing id or nickname is passed on as empty text, and the screen is opened all the same.
    circle->otherUserId = owner->userId().value_or("");
    circle->otherNickName = field(owner->nickName);
    navigation->pushViewController(circle, true);
}

}  // namespace kv
