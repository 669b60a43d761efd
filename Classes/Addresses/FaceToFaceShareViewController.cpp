/*
 * Shows who receives an item given in person and lets the giver confirm it, leaving the hand-over
 * itself to confirmBlock. The three setters may come in any order, before or after loading: each
 * stores its object and calls reloadData, which waits until the labels exist. The result is not
 * returned to this screen but arrives as kSuccessNotification, whose dictionary may hold a reward
 * message and a bean count. The message appears as a toast, the count in a badge that a delayed
 * call hides again.
 */
#include "Addresses/FaceToFaceShareViewController.h"

#include "Addresses/DeliverGoodsModel.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/WeakCall.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Items/ShareApplicantModels.h"
#include "Personal/PersonalLook.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationItem.h"
#include "ui/Toast.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";

std::shared_ptr<Label> line(View& parent, const Rect& frame, double size) {
    auto l = std::make_shared<Label>(frame);
    l->setFont(Font::named(kFontName, size));
    parent.addSubview(l);
    return l;
}

// Anything that is not a string reads as empty, so the callers below need only one test for a
// value they cannot show.
std::string text(const Value& v) { return v.isString() ? v.asString() : ""; }

// A white area with the light grey hairline border of this screen.
std::shared_ptr<View> bordered(View& parent, const Rect& frame) {
    auto area = std::make_shared<View>(frame);
    area->setBackgroundColor(Color::white());
    area->layer()->setBorderWidth(0.5);
    area->layer()->setBorderColor(Color::rgb(208, 208, 208));
    parent.addSubview(area);
    return area;
}

}  // namespace

std::shared_ptr<FaceToFaceShareViewController> FaceToFaceShareViewController::init() {
    return std::make_shared<FaceToFaceShareViewController>();
}

FaceToFaceShareViewController::FaceToFaceShareViewController() { setTitle("当面送出"); }

// The delayed hide is queued with this object as its key, so it is withdrawn under the same key
// before the object goes.
FaceToFaceShareViewController::~FaceToFaceShareViewController() { RunLoop::main().cancelPerforms(this); }

void FaceToFaceShareViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    navigationItem()->setRightBarButtonItems(UIViewDraw::lineBarButtonsWithTarget(
        weakCall(*this, &FaceToFaceShareViewController::confirmButtonDidPressed), "nav_bar_btn_done",
        "nav_fliter_line", true));
    auto titleView = bordered(*view(), Rect{8, 10, 304, 45});
    titleLabel = line(*titleView, Rect{12, 0, 280, 45}, 16);
    auto receiver = bordered(*view(), Rect{8, 65, 304, 96});
    avatarView = std::make_shared<ImageView>(Rect{12, 14, 50, 50});
    // Half of the 50-point side makes the picture round, and it needs the clipping on the next
    // line to cut off the corners.
    avatarView->layer()->setCornerRadius(25);
    avatarView->setClipsToBounds(true);
    avatarView->setImage(Image::named("img_master_small"));
    receiver->addSubview(avatarView);
    nameLabel = line(*receiver, Rect{74, 10, 218, 22}, 15);
    phoneLabel = line(*receiver, Rect{74, 36, 218, 20}, 14);
    signatureLabel = line(*receiver, Rect{74, 60, 218, 30}, 12);
    signatureLabel->setTextColor(Color::rgb(124, 124, 124));
    signatureLabel->setNumberOfLines(2);
    auto style = bordered(*view(), Rect{8, 171, 304, 60});
    auto note = line(*style, Rect{12, 8, 280, 44}, 13);
    note->setNumberOfLines(2);
    note->setTextColor(Color::rgb(124, 124, 124));
    note->setText("物品当面交给收件人后，点击右上角确认送出");
    reloadData();
}

void FaceToFaceShareViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // This method runs at each appearance. Observing again would show one reward several times, so
    // a second registration is skipped.
    if (observers_.size() > 0) return;
    observers_.observe(kSuccessNotification, [this](const Notification& n) { showSuccessMessageNotification(n); });
}

void FaceToFaceShareViewController::setDonation(std::shared_ptr<DonationModel> share) {
    donation_ = std::move(share);
    reloadData();
}

void FaceToFaceShareViewController::setModel(std::shared_ptr<MoreDonationUserListModle> row) {
    model_ = std::move(row);
    reloadData();
}

void FaceToFaceShareViewController::setDeliverModle(std::shared_ptr<DeliverGoodsModel> record) {
    deliverModle_ = std::move(record);
    reloadData();
}

void FaceToFaceShareViewController::reloadData() {
    if (!isViewLoaded()) return;
    // The owner is reached through the share's request, and either link may be absent. The
    // signature comes from this owner in all three cases below, even when name and phone come from
    // the row or the task.
    auto owner = donation_ && donation_->belongToRequest ? donation_->belongToRequest->itemOwner : nullptr;
    const std::string ownerSignature = owner ? owner->signature.value_or("") : "";
    std::string avatar;
    // The sources are tried in a fixed order: applicant row, shipping task, then the share's own
    // request. Only the first one present supplies name and phone.
    if (model_) {
        // No opener hands a row without a task; the share's title stands in then.
        titleLabel->setText(deliverModle_ ? deliverModle_->shareInfoTitle : donation_ ? donation_->title : "");
        const std::string name = model_->applyUserName.value_or("");
        // The real name is preferred, and the nickname fills in when it is missing or empty: name
        // "" with nickname "Lin" shows "Lin".
        nameLabel->setText(name.empty() ? model_->applyUserNickName.value_or("") : name);
        phoneLabel->setText(model_->applyTel.value_or(""));
        signatureLabel->setText(ownerSignature);
        avatar = model_->applyUserImg.value_or("");
    } else if (deliverModle_) {
        // The task case sets no avatar, so the picture call at the end gets an empty string for
        // it.
        titleLabel->setText(deliverModle_->shareInfoTitle);
        nameLabel->setText(deliverModle_->applyNickName);
        phoneLabel->setText(deliverModle_->addressTel);
        signatureLabel->setText(ownerSignature);
    } else if (donation_) {
        titleLabel->setText(donation_->title);
        if (owner) {
            const std::string name = owner->true_name.value_or("");
            nameLabel->setText(name.empty() ? owner->nickName.value_or("") : name);
            phoneLabel->setText(owner->phone.value_or(""));
            avatar = owner->userImage.value_or("");
        }
        signatureLabel->setText(ownerSignature);
    }
    personal::loadSquarePicture(avatarView, avatar, "img_master_small");
}

void FaceToFaceShareViewController::confirmButtonDidPressed() {
    if (confirmBlock) confirmBlock();
}

void FaceToFaceShareViewController::showSuccessMessageNotification(const Notification& notification) {
    const Value& info = notification.userInfo;
    // Message and count are independent: either may come without the other, and a notification
    // with no dictionary or an empty one is ignored.
    if (!info.isDictionary() || info.empty()) return;
    const std::string influence = text(info["faceToFaceShowInfluence"]);
    if (!influence.empty()) Toast::show(*view(), influence, 1.5, ToastPosition::Center);
    const std::string beans = text(info["faceToFaceBeanCount"]);
    if (beans.empty()) return;
    showAddBeanView(beans);
    // A count may arrive while an earlier one is still showing. Without this the earlier call
    // would hide the new badge before its full kBeanViewTime had passed.
    RunLoop::main().cancelPerforms(this);
    std::weak_ptr<ViewController> weak = weak_from_this();
    RunLoop::main().performAfter(
        kBeanViewTime,
        [weak] {
            if (auto self = std::dynamic_pointer_cast<FaceToFaceShareViewController>(weak.lock())) self->hideBeanView();
        },
        this);
}

std::shared_ptr<View> FaceToFaceShareViewController::showAddBeanView(const std::string& count) {
    // The badge is built on the first count and reused later. Its side is the background image's
    // width, or 80 when the image cannot be loaded; only the size is taken from the image.
    if (!beanView) {
        const auto background = Image::named("userAddbeanBackground");
        const double side = background ? background->size().width : 80;
        const Rect bounds = view()->bounds();
        // Centred across, and just below the reward message, which takes the middle.
        beanView = std::make_shared<View>(Rect{(bounds.width() - side) / 2, bounds.height() / 2 + 40, side, side});
        beanView->setBackgroundColor(Color::black());
        beanView->layer()->setCornerRadius(side / 10);
        // With a side of 80 the label spans 0 to 48 and is right-aligned, and the icon spans 52 to
        // 76. The number thus ends 4 points before the icon however many digits it has, and both
        // start 28 points down.
        beanLabel = line(*beanView, Rect{0, (side - 24) / 2, side / 2 + 8, 24}, 18);
        beanLabel->setTextColor(Color::white());
        beanLabel->setTextAlignment(TextAlignment::Right);
        auto icon = std::make_shared<ImageView>(Rect{side / 2 + 12, (side - 24) / 2, 24, 24});
        icon->setImage(Image::named("bean_count"));
        beanView->addSubview(icon);
        view()->addSubview(beanView);
    }
    // "5" is shown as "+5", while an empty count leaves out the sign as well.
    beanLabel->setText(count.empty() ? "" : "+" + count);
    beanView->setHidden(false);
    // The badge stays in the view between rewards, so subviews added since then could cover it.
    view()->bringSubviewToFront(beanView.get());
    return beanView;
}

void FaceToFaceShareViewController::hideBeanView() {
    // Hidden, not removed, so that the next count can use it again. Nothing happens if no count
    // was ever shown.
    if (beanView) beanView->setHidden(true);
}

}  // namespace kv
