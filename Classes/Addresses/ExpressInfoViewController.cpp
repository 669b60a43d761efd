#include "Addresses/ExpressInfoViewController.h"
#include "Addresses/HandOverLook.h"

#include "Addresses/DeliverGoodsModel.h"
#include "Addresses/FaceToFaceShareViewController.h"
#include "Addresses/MoreRecevicerInfoViewController.h"
#include "Addresses/SenderInfoViewController.h"
#include "Foundation/ActionPropModel.h"
#include "Foundation/NetController.h"
#include "Foundation/Tool.h"
#include "Foundation/WeakCall.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "Items/DonationModel.h"
#include "Items/ShareApplicantModels.h"
#include "Personal/PersonalLook.h"
#include "Publishing/ShareDonationViewController.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
const Color kRed = Color::rgb(232, 58, 22);

std::shared_ptr<Label> caption(View& parent, double top, const std::string& text) {
    auto l = std::make_shared<Label>(Rect{12, top, 80, 33});
    l->setText(text);
    l->setFont(Font::named(kFontName, 14));
    parent.addSubview(l);
    return l;
}

}  // namespace

std::shared_ptr<ExpressInfoViewController> ExpressInfoViewController::init() {
    return std::make_shared<ExpressInfoViewController>();
}

ExpressInfoViewController::ExpressInfoViewController() { setTitle("发件信息"); }

void ExpressInfoViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    auto header = std::make_shared<View>(Rect{0, 0, 320, 74});
    header->setBackgroundColor(Color::rgb(250, 247, 245));
    pictureView = std::make_shared<ImageView>(Rect{14, 10, 55, 55});
    header->addSubview(pictureView);
    titleLabel = std::make_shared<Label>(Rect{84, 10, 224, 55});
    titleLabel->setNumberOfLines(2);
    titleLabel->setFont(Font::named(kFontName, 16));
    header->addSubview(titleLabel);
    view()->addSubview(header);

    addressView = std::make_shared<View>(Rect{0, 74, 320, 300});
    addressView->setClipsToBounds(true);
    view()->addSubview(addressView);

    // Below the sender panel, the confirm button within a 504-point page.
    auto choices = std::make_shared<View>(Rect{0, 376, 320, 84});
    choices->setBackgroundColor(Color::white());
    caption(*choices, 4, "寄件方式");
    expressButton = handover::choiceButton(*choices, Rect{92, 4, 100, 33}, "快递上门", 0);
    expressButton->addTarget([this](Control& c) { carrierSegmentValueChanged(static_cast<Button&>(c)); },
                             ControlEvents::TouchUpInside);
    faceShareButton = handover::choiceButton(*choices, Rect{200, 4, 100, 33}, "当面送出", 1);
    faceShareButton->addTarget(weakCall(*this, &ExpressInfoViewController::faceShareButtonDidPressed),
                               ControlEvents::TouchUpInside);
    caption(*choices, 44, "运费支付");
    receiverPayButton = handover::choiceButton(*choices, Rect{92, 44, 100, 33}, "到付", 0);
    senderPayButton = handover::choiceButton(*choices, Rect{200, 44, 100, 33}, "寄付", 1);
    for (const auto& b : {receiverPayButton, senderPayButton})
        b->addTarget([this](Control& c) { payerSegmentValueChanged(static_cast<Button&>(c)); },
                     ControlEvents::TouchUpInside);
    view()->addSubview(choices);

    confirmButton = std::make_shared<Button>(Rect{190, 466, 110, 33});
    confirmButton->setTitle("下单收件");
    confirmButton->setTitleColor(Color::white());
    confirmButton->titleLabel()->setFont(Font::named(kFontName, 15));
    confirmButton->setBackgroundImage(Image::withColor(kRed, {1, 1}));
    confirmButton->layer()->setCornerRadius(5);
    confirmButton->setClipsToBounds(true);
    confirmButton->addTarget(weakCall(*this, &ExpressInfoViewController::confirmButtonDidPressed),
                             ControlEvents::TouchUpInside);
    view()->addSubview(confirmButton);
    reloadData();
}

void ExpressInfoViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Back from the face-to-face screen the courier is the carrier again.
    if (donationModel_) donationModel_->isFaceToFaceShare = false;
    if (!addressViewController) {
        addressViewController = std::make_shared<SenderInfoViewController>();
        addressViewController->view()->setFrame(addressView->bounds());
        addressView->addSubview(addressViewController->view());
        addChildViewController(addressViewController);
        refill();
    }
    reloadData();
}

void ExpressInfoViewController::refill() {
    if (!addressViewController || !donationModel_) return;
    addressViewController->setCreatingModel(donationModel_);
    addressViewController->fetchCachedAddressData();
}

void ExpressInfoViewController::setDonationModel(std::shared_ptr<DonationModel> share) {
    donationModel_ = std::move(share);
    refill();
    reloadData();
}

void ExpressInfoViewController::setModel(std::shared_ptr<MoreDonationUserListModle> row) {
    model_ = std::move(row);
    refill();
    reloadData();
}

void ExpressInfoViewController::setDeliverModle(std::shared_ptr<DeliverGoodsModel> record) {
    deliverModle_ = std::move(record);
    refill();
    reloadData();
}

bool ExpressInfoViewController::verfiy() const {
    if (!donationModel_) return false;
    const auto& pays = donationModel_->whoPays;
    const auto& a = *donationModel_->address();
    return (pays == std::optional<std::string>("1") || pays == std::optional<std::string>("2")) &&
           Tool::isPhoneNumber(donationModel_->contactPhone.value_or("")) && !a.cityId.empty() && !a.address.empty();
}

void ExpressInfoViewController::updateConfirmState() {
    if (auto item = navigationItem()->rightBarButtonItem()) item->setEnabled(verfiy());
}

void ExpressInfoViewController::reloadData() {
    if (!isViewLoaded()) return;
    const bool faceToFace = (donationModel_ && donationModel_->isFaceToFaceShare) || (model_ && model_->isFaceToFaceShare);
    expressButton->setSelected(!faceToFace);
    faceShareButton->setSelected(faceToFace);
    receiverPayButton->setEnabled(!faceToFace);
    senderPayButton->setEnabled(!faceToFace);
    const auto pays = donationModel_ ? donationModel_->whoPays : std::nullopt;
    if (faceToFace) {
        receiverPayButton->setSelected(false);
        senderPayButton->setSelected(false);
    } else if (pays == std::optional<std::string>("1") || pays == std::optional<std::string>("2")) {
        receiverPayButton->setSelected(*pays == "1");
        senderPayButton->setSelected(*pays == "2");
    }
    addressView->setHidden(faceToFace);
    std::string picture;
    if (deliverModle_) {
        picture = deliverModle_->shareInfoFirstImg;
        titleLabel->setText(deliverModle_->shareInfoTitle);
    } else if (donationModel_) {
        picture = donationModel_->firstImageUrl.value_or("");
        titleLabel->setText(donationModel_->title);
    }
    personal::loadSquarePicture(pictureView, picture, "img_sharing_loading");
    if (addressViewController) addressViewController->reloadData();
    updateConfirmState();
}

void ExpressInfoViewController::carrierSegmentValueChanged(Button& sender) {
    if (!donationModel_) return;
    if (sender.tag() == 0) donationModel_->isFaceToFaceShare = false;
    if (sender.tag() == 1) donationModel_->isFaceToFaceShare = true;
    reloadData();
}

void ExpressInfoViewController::payerSegmentValueChanged(Button& sender) {
    receiverPayButton->setSelected(&sender == receiverPayButton.get());
    senderPayButton->setSelected(&sender == senderPayButton.get());
    if (!donationModel_) return;
    if (sender.tag() == 0) donationModel_->whoPays = std::string("1");
    if (sender.tag() == 1) donationModel_->whoPays = std::string("2");
    updateConfirmState();
}

void ExpressInfoViewController::confirmButtonDidPressed() {
    if (!donationModel_) return;
    if (addressViewController) addressViewController->cacheSenderInfoToUserDefaults();
    view()->endEditing(true);
    // An opener with its own next step (the auction's winner) takes it here.
    if (confirmBlock) {
        confirmBlock();
        return;
    }
    auto screen = MoreRecevicerInfoViewController::init();
    screen->donation = donationModel_;
    std::weak_ptr<MoreRecevicerInfoViewController> weak = screen;
    if (model_) {
        screen->donationLocalIDStr = model_->applyLocalID.value_or("");
        screen->modle = model_;
        screen->deliverModle = deliverModle_;
        screen->confirmBlock = [weak, row = model_] {
            if (auto s = weak.lock()) s->moreApproveRequestWithBookTime(std::nullopt, row);
        };
    } else if (deliverModle_) {
        screen->deliverModle = deliverModle_;
        screen->confirmBlock = [weak, record = deliverModle_] {
            if (auto s = weak.lock()) s->moreApproveDeliverGoodsRequestWithBookTime(std::nullopt, record);
        };
    } else {
        screen->donationLocalIDStr = donationModel_->itemLocalID.value_or("");
        screen->confirmBlock = [weak] {
            if (auto s = weak.lock()) s->moreApproveRequestWithBookTime(std::nullopt);
        };
    }
    if (auto* navigation = navigationController()) navigation->pushViewController(screen, true);
}

void ExpressInfoViewController::faceShareButtonDidPressed() {
    if (!donationModel_) return;
    view()->endEditing(true);
    donationModel_->isFaceToFaceShare = true;
    auto screen = FaceToFaceShareViewController::init();
    screen->setModel(model_);
    screen->setDeliverModle(deliverModle_);
    screen->setDonation(donationModel_);
    // The hand-over this form knows, in place of the opener's block.
    screen->confirmBlock = [weak = std::weak_ptr<ViewController>(weak_from_this())] {
        if (auto self = std::dynamic_pointer_cast<ExpressInfoViewController>(weak.lock())) self->handOverFaceToFace();
    };
    if (auto* navigation = navigationController()) navigation->pushViewController(screen, true);
}

void ExpressInfoViewController::handOverFaceToFace() {
    auto* navigation = navigationController();
    if (!navigation || !donationModel_) return;
    auto top = navigation->topViewController();
    // One hand-over at a time: a second tap would hand over twice.
    if (!ProgressOverlay::allOverlaysFor(*top->view()).empty()) return;
    ProgressOverlay::showAddedTo(*top->view(), true)->setLabelText("");
    std::weak_ptr<ViewController> weak = weak_from_this();
    std::weak_ptr<ViewController> weakTop = top;
    auto finish = [weak, weakTop](bool success, const Value& answer, const std::optional<Error>& error) {
        if (auto t = weakTop.lock()) ProgressOverlay::hideAllFor(*t->view(), true);
        auto self = std::dynamic_pointer_cast<ExpressInfoViewController>(weak.lock());
        if (!self) return;
        if (!success) {
            if (error && error->code != kItemRequestRefused) NetController::showAlertForError(*error);
            return;
        }
        auto* nav = self->navigationController();
        if (nav && nav->viewControllers().size() > 1)
            if (auto detail = std::dynamic_pointer_cast<DonationDetailViewController>(nav->viewControllers()[1]))
                detail->refreshData();
        std::string message = "分享成功\n";
        const Value& props = answer.valueForKeyPath("res.actionProps");
        for (const Value& entry : props.isArray() ? props.asArray() : Array())
            message += Tool::showGetActionPropsMessage(ActionPropModel::fromEntry(entry));
        const Value& bcInfo = answer.valueForKeyPath("res.bcInfo");
        const long beans = bcInfo.isDictionary() ? bcInfo["bean"].integerValue() : 0;
        Value info = Value::dictionary();
        if (props.isArray() && !props.empty()) info.set("faceToFaceShowInfluence", message);
        if (beans >= 1) info.set("faceToFaceBeanCount", bcInfo["bean"].stringValue());
        if (!info.empty())
            NotificationCenter::defaultCenter().post(FaceToFaceShareViewController::kSuccessNotification, self.get(), info);
        const bool withInfo = bcInfo.isDictionary() && !bcInfo.empty() && beans != 0;
        RunLoop::main().performAfter(
            withInfo ? 3.0 : 2.0,
            [weak, shown = withInfo ? bcInfo : Value()] {
                auto s = std::dynamic_pointer_cast<ExpressInfoViewController>(weak.lock());
                if (!s || !s->navigationController()) return;
                auto page = ShareDonationViewController::init();
                page->setTitleStr("您已成功送出分享!");
                if (shown.isDictionary()) page->setShowInfoMessage(shown);
                page->setDonationModel(s->donationModel_);
                s->navigationController()->pushViewController(page, true);
            },
            self.get());
    };
    if (model_) {
        MoreDonationUserListModle::approveShareRequest(donationModel_->itemLocalID, model_, donationModel_,
                                                       std::nullopt, finish);
    } else if (deliverModle_) {
        DeliverGoodsModel::deliverGoodsShareRequest(deliverModle_->shareInfoId, deliverModle_, donationModel_,
                                                    std::nullopt, finish);
    } else {
        donationModel_->approveShareRequest(donationModel_->itemLocalID, std::nullopt, finish);
    }
}

}  // namespace kv
