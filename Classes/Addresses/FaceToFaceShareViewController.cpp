#include "Addresses/FaceToFaceShareViewController.h"

#include "Addresses/DeliverGoodsModel.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/WeakCall.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Items/ShareApplicantModels.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "ui/Font.h"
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

std::string text(const Value& v) { return v.isString() ? v.asString() : ""; }

}  // namespace

std::shared_ptr<FaceToFaceShareViewController> FaceToFaceShareViewController::init() {
    return std::make_shared<FaceToFaceShareViewController>();
}

FaceToFaceShareViewController::FaceToFaceShareViewController() { setTitle("当面送出"); }

FaceToFaceShareViewController::~FaceToFaceShareViewController() { RunLoop::main().cancelPerforms(this); }

void FaceToFaceShareViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    navigationItem()->setRightBarButtonItems(UIViewDraw::lineBarButtonsWithTarget(
        weakCall(*this, &FaceToFaceShareViewController::confirmButtonDidPressed), "nav_bar_btn_done",
        "nav_fliter_line", true));
    auto titleView = std::make_shared<View>(Rect{1, 10, 318, 45});
    titleView->setBackgroundColor(Color::white());
    titleLabel = line(*titleView, Rect{12, 0, 296, 45}, 16);
    view()->addSubview(titleView);
    auto receiver = std::make_shared<View>(Rect{1, 65, 318, 60});
    receiver->setBackgroundColor(Color::white());
    nameLabel = line(*receiver, Rect{12, 6, 296, 22}, 15);
    phoneLabel = line(*receiver, Rect{12, 32, 296, 22}, 14);
    view()->addSubview(receiver);
    auto note = line(*view(), Rect{12, 135, 296, 40}, 13);
    note->setNumberOfLines(2);
    note->setTextColor(Color::rgb(124, 124, 124));
    note->setText("物品当面交给收件人后，点击右上角确认送出");
    beanView = std::make_shared<View>(Rect{110, 200, 100, 100});
    beanView->setBackgroundColor(Color::black());
    beanView->layer()->setCornerRadius(10);
    beanLabel = line(*beanView, Rect{0, 35, 100, 30}, 18);
    beanLabel->setTextColor(Color::white());
    beanLabel->setTextAlignment(TextAlignment::Center);
    beanView->setHidden(true);
    view()->addSubview(beanView);
    observers_.observe(kSuccessNotification,
                       [this](const Notification& n) { showSuccessMessageNotification(n); });
    reloadData();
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
    if (model_) {
        if (deliverModle_) titleLabel->setText(deliverModle_->shareInfoTitle);
        const std::string name = model_->applyUserName.value_or("");
        nameLabel->setText(name.empty() ? model_->applyUserNickName.value_or("") : name);
        phoneLabel->setText(model_->applyTel.value_or(""));
    } else if (deliverModle_) {
        titleLabel->setText(deliverModle_->shareInfoTitle);
        nameLabel->setText(deliverModle_->applyNickName);
        phoneLabel->setText(deliverModle_->addressTel);
    } else if (donation_) {
        titleLabel->setText(donation_->title);
        auto owner = donation_->belongToRequest ? donation_->belongToRequest->itemOwner : nullptr;
        if (owner) {
            const std::string name = owner->receiverTrueName.value_or("");
            nameLabel->setText(name.empty() ? owner->nickName.value_or("") : name);
            phoneLabel->setText(owner->phone.value_or(""));
        }
    }
}

void FaceToFaceShareViewController::confirmButtonDidPressed() {
    if (confirmBlock) confirmBlock();
}

void FaceToFaceShareViewController::showSuccessMessageNotification(const Notification& notification) {
    const Value& info = notification.userInfo;
    if (!info.isDictionary() || info.empty()) return;
    const std::string influence = text(info["faceToFaceShowInfluence"]);
    if (!influence.empty()) Toast::show(*view(), influence, 1.5, ToastPosition::Center);
    const std::string beans = text(info["faceToFaceBeanCount"]);
    if (beans.empty()) return;
    beanLabel->setText("+" + beans + " 分享豆");
    beanView->setHidden(false);
    RunLoop::main().cancelPerforms(this);
    std::weak_ptr<ViewController> weak = weak_from_this();
    RunLoop::main().performAfter(
        kBeanViewTime,
        [weak] {
            if (auto self = std::dynamic_pointer_cast<FaceToFaceShareViewController>(weak.lock()))
                self->beanView->setHidden(true);
        },
        this);
}

}  // namespace kv
