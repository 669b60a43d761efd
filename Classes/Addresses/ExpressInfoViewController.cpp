/*
 * Gathers the sender's side of a hand-over and passes it on by courier or face to face. The three
 * setters may come in any order, before or after the view loads, because refilling and redrawing
 * each return early until what they need exists. The carrier and payer choices are written
 * straight into the shared DonationModel, which verfiy and reloadData read back and the next
 * screen receives. The face-to-face request answers later, so its callback reaches the screens
 * only through weak pointers.
 */
#include "Addresses/ExpressInfoViewController.h"

#include "Addresses/FaceToFaceSuccess.h"
#include "Addresses/HandOverLook.h"

#include "Addresses/DeliverGoodsModel.h"
#include "Addresses/FaceToFaceShareViewController.h"
#include "Addresses/MoreRecevicerInfoViewController.h"
#include "Addresses/SenderInfoViewController.h"
#include "Foundation/NetController.h"
#include "Foundation/Tool.h"
#include "Foundation/WeakCall.h"
#include "Items/DonationModel.h"
#include "Items/ShareApplicantModels.h"
#include "Personal/PersonalLook.h"
#include "foundation/NotificationCenter.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/TypingEnd.h"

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
    // The form's area ends at 74 + 300 = 374 and the choices begin at 376, so clipping keeps a
    // taller form from drawing over them.
    addressView->setClipsToBounds(true);
    view()->addSubview(addressView);

    // Below the sender panel, the confirm button within a 504-point page.
    auto choices = std::make_shared<View>(Rect{0, 376, 320, 84});
    choices->setBackgroundColor(Color::white());
    caption(*choices, 4, "寄件方式");
    expressButton = handover::choiceButton(*choices, Rect{92, 4, 100, 33}, "快递上门", 0);
    expressButton->addTarget([this](Control& c) { carrierSegmentValueChanged(static_cast<Button&>(c)); },
                             ControlEvents::TouchUpInside);
    // This button bypasses carrierSegmentValueChanged: its handler sets the flag itself and also
    // opens the face-to-face screen.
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

    // The choices end at 376 + 84 = 460 and this button covers 466 to 499, which still fits the
    // 504 points.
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
    observers_.observe(kKeyboardWillShowNotification, [this](const Notification& n) { keyboardShown(n); });
    observers_.observe(kKeyboardWillHideNotification, [this](const Notification& n) { keyboardDismiss(n); });
    // A tap on the background ends editing, so the choices and 下单收件 under
    // the keyboard come back within reach.
    endTypingOnTouch(*view());
    // Setters called before the view existed drew nothing, so whatever they stored is drawn here.
    reloadData();
}

void ExpressInfoViewController::didMoveToParentViewController(ViewController* parent) {
    ViewController::didMoveToParentViewController(parent);
    // A null parent means the screen is being removed, and the stored frame is then left alone.
    // Both keyboard handlers pass this frame on as the resting position.
    if (parent) originalFrame = view()->frame();
}

void ExpressInfoViewController::keyboardShown(const Notification& notification) {
    // The form's view is passed by reference, so a keyboard that shows before the first
    // viewWillAppear has created the form is ignored. Hiding needs only the frame.
    if (addressViewController) handover::keyboardShown(*view(), originalFrame, *addressViewController->view(), notification);
}

void ExpressInfoViewController::keyboardDismiss(const Notification& notification) {
    handover::keyboardDismiss(*view(), originalFrame, notification);
}

void ExpressInfoViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Back from the face-to-face screen the courier is the carrier again.
    if (donationModel_) donationModel_->isFaceToFaceShare = false;
    // The form is built once, on the first appearance, because it takes its size from addressView,
    // which viewDidLoad creates. refill must follow the assignment, as it returns without a form.
    // Keeping it inside this branch means that a return from a pushed screen does not ask for the
    // cached address again.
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
    // The share and the form can arrive in either order. Whichever comes last finds both present,
    // and that call does the work.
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

// An unset payer compares unequal to both "1" and "2" and so fails, and a missing phone is tested
// as an empty string. City and detail need only be non-empty here; their content is not examined.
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
    // The controls are created in viewDidLoad, so an earlier call from a setter would reach null
    // pointers.
    if (!isViewLoaded()) return;
    // A flag on either the share or the applicant row is enough to count as face to face.
    const bool faceToFace = (donationModel_ && donationModel_->isFaceToFaceShare) || (model_ && model_->isFaceToFaceShare);
    expressButton->setSelected(!faceToFace);
    faceShareButton->setSelected(faceToFace);
    receiverPayButton->setEnabled(!faceToFace);
    senderPayButton->setEnabled(!faceToFace);
    // Face to face clears and disables the payer buttons but leaves whoPays in the share. With
    // whoPays "2", going to face to face and back therefore selects 寄付 again. When the courier is
    // chosen and no payer is set, the buttons keep the selection they have.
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
    // The shipping task's picture and title win over the share's. With neither, the title stays as
    // it was and the picture name is empty.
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

// A tag other than 0 or 1 leaves the flag alone. The full redraw is needed because the carrier
// also decides whether the payer buttons are enabled and the form is hidden.
void ExpressInfoViewController::carrierSegmentValueChanged(Button& sender) {
    if (!donationModel_) return;
    if (sender.tag() == 0) donationModel_->isFaceToFaceShare = false;
    if (sender.tag() == 1) donationModel_->isFaceToFaceShare = true;
    reloadData();
}

// The selection follows the tapped button's identity, the stored value its tag: 0 gives "1" (到付)
// and 1 gives "2" (寄付). verfiy and reloadData test for the same two strings, so all three places
// must change together.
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
    // Cached before the branches below, so the sender's details are kept whichever way the
    // hand-over goes on.
    if (addressViewController) addressViewController->cacheSenderInfoToUserDefaults();
    view()->endEditing(true);
    if (!model_ && !deliverModle_) {
        // Only the opener knows whom its share goes to.
        if (confirmBlock) confirmBlock();
        return;
    }
    auto screen = MoreRecevicerInfoViewController::init();
    screen->donation = donationModel_;
    // The blocks below are stored in the very screen they act on. A strong capture would make the
    // screen own itself and never be freed.
    std::weak_ptr<MoreRecevicerInfoViewController> weak = screen;
    // The row takes precedence when both are present, and the task travels along with it. In the
    // else branch the task is certain to be set, because the case with neither has returned above.
    // Each block captures its row or record by value, so a later setter call here does not change
    // what gets approved.
    if (model_) {
        screen->donationLocalIDStr = model_->applyLocalID.value_or("");
        screen->modle = model_;
        screen->deliverModle = deliverModle_;
        screen->confirmBlock = [weak, row = model_] {
            if (auto s = weak.lock()) s->moreApproveRequestWithBookTime(std::nullopt, row);
        };
    } else {
        screen->deliverModle = deliverModle_;
        screen->confirmBlock = [weak, record = deliverModle_] {
            if (auto s = weak.lock()) s->moreApproveDeliverGoodsRequestWithBookTime(std::nullopt, record);
        };
    }
    if (auto* navigation = navigationController()) navigation->pushViewController(screen, true);
}

void ExpressInfoViewController::faceShareButtonDidPressed() {
    if (!donationModel_) return;
    view()->endEditing(true);
    // Set before the push and still set when the pushed screen confirms, since viewWillAppear
    // clears it only once this screen comes back.
    donationModel_->isFaceToFaceShare = true;
    auto screen = FaceToFaceShareViewController::init();
    screen->setModel(model_);
    screen->setDeliverModle(deliverModle_);
    screen->setDonation(donationModel_);
    // The pushed screen keeps this block, so a weak pointer avoids prolonging this screen's life.
    // If it is gone, confirming does nothing.
    screen->confirmBlock = [weak = std::weak_ptr<ViewController>(weak_from_this())] {
        if (auto self = std::dynamic_pointer_cast<ExpressInfoViewController>(weak.lock())) self->handOverFaceToFace();
    };
    if (auto* navigation = navigationController()) navigation->pushViewController(screen, true);
}

void ExpressInfoViewController::handOverFaceToFace() {
    auto* navigation = navigationController();
    if (!navigation || !donationModel_) return;
    if (!model_ && !deliverModle_) {
        // The opener's block takes no arguments, so this flag on the share is what tells it that
        // the item goes face to face.
        donationModel_->isFaceToFaceShare = true;
        if (confirmBlock) confirmBlock();
        return;
    }
    // One hand-over: the guard stays held after a success.
    auto ticket = handOverGuard_.begin();
    // No ticket means that a request is running or has already succeeded, so a repeated
    // confirmation ends here instead of sending a second one.
    if (!ticket) return;
    // The confirmation comes from the face-to-face screen lying above this one, so the progress
    // overlay goes on the top screen, where the user sees it.
    auto top = navigation->topViewController();
    ProgressOverlay::showAddedTo(*top->view(), true)->setLabelText("");
    std::weak_ptr<ViewController> weak = weak_from_this();
    std::weak_ptr<ViewController> weakTop = top;
    auto finish = [weak, weakTop, ticket = *ticket](bool success, const Value& answer, const std::optional<Error>& error) {
        // Settling the ticket and removing the overlay come before the test for this screen, so
        // both still happen when it is gone by the time the answer arrives.
        ticket.finish(success);
        if (auto t = weakTop.lock()) ProgressOverlay::hideAllFor(*t->view(), true);
        auto self = std::dynamic_pointer_cast<ExpressInfoViewController>(weak.lock());
        if (!self) return;
        if (!success) {
            // kItemRequestRefused ends without an alert from here, as does a failure that carries
            // no error. Any other error is shown.
            if (error && error->code != kItemRequestRefused) NetController::showAlertForError(*error);
            return;
        }
        handover::faceToFaceSucceeded(*self, self->donationModel_, answer);
    };
    // The row goes before the task, as in confirmButtonDidPressed. Both requests share one
    // callback, so success and failure are handled alike.
    if (model_) {
        MoreDonationUserListModle::approveShareRequest(donationModel_->itemLocalID, model_, donationModel_,
                                                       std::nullopt, finish);
    } else {
        DeliverGoodsModel::deliverGoodsShareRequest(deliverModle_->shareInfoId, deliverModle_, donationModel_,
                                                    std::nullopt, finish);
    }
}

}  // namespace kv
