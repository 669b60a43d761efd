/*
 * Collects the sender's details for a share to an organisation and runs the opener's confirmBlock
 * once they pass the checks. The courier and the payer are only displayed; the contact and address
 * belong to an embedded SenderInfoViewController, which is given the same donation model this
 * screen validates. The model may arrive before or after that form is built, and either path hands
 * it over before the cached address is fetched. Face-to-face giving takes a side route that marks
 * the share and pushes its own screen, and the mark is taken back when this screen appears again.
 */
#include "Addresses/OrganizationExpressInfoVC.h"
#include "Addresses/HandOverLook.h"

#include "Activities/OrganizeModel.h"
#include "Addresses/FaceToFaceShareViewController.h"
#include "Addresses/ItemAddressModel.h"
#include "Addresses/MoreRecevicerInfoViewController.h"
#include "Addresses/SenderInfoViewController.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/WeakCall.h"
#include "Items/DonationModel.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/TypingEnd.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";

// The parent holds the row; the returned pointer lets the caller add controls from x 92 on, where
// the caption ends (12 + 80).
std::shared_ptr<View> row(View& parent, double top, const std::string& caption) {
    auto r = std::make_shared<View>(Rect{0, top, 320, 44});
    r->setBackgroundColor(Color::white());
    auto l = std::make_shared<Label>(Rect{12, 0, 80, 44});
    l->setText(caption);
    l->setFont(Font::named(kFontName, 15));
    r->addSubview(l);
    parent.addSubview(r);
    return r;
}

}  // namespace

std::shared_ptr<OrganizationExpressInfoVC> OrganizationExpressInfoVC::init() {
    return std::make_shared<OrganizationExpressInfoVC>();
}

OrganizationExpressInfoVC::OrganizationExpressInfoVC() { setTitle("发件信息"); }

void OrganizationExpressInfoVC::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    navigationItem()->setRightBarButtonItems(UIViewDraw::lineBarButtonsWithTarget(
        weakCall(*this, &OrganizationExpressInfoVC::confirmButtonDidPressed), "nav_bar_btn_done", "nav_fliter_line",
        true));
    auto carrierRow = row(*view(), 10, "寄件方式");
    carrierSegment = std::make_shared<View>(Rect{92, 5, 216, 34});
    KVExpressButton = handover::choiceButton(*carrierSegment, Rect{0, 0, 104, 34}, "Velkor快递", 0);
    // Stays enabled, unlike the two display buttons, because it is an action that opens another
    // screen. Its look is set here since setSegmentView passes it over.
    faceShareButton = std::make_shared<Button>(Rect{112, 0, 104, 34});
    faceShareButton->setTitle("当面送出");
    faceShareButton->setTitleColor(Color::rgb(232, 58, 22));
    faceShareButton->setTitleColor(Color::lightGray(), ControlState::Disabled);
    faceShareButton->titleLabel()->setFont(Font::named(kFontName, 14));
    faceShareButton->layer()->setBorderWidth(0.5);
    faceShareButton->layer()->setBorderColor(Color::rgb(232, 58, 22));
    faceShareButton->layer()->setCornerRadius(17);
    faceShareButton->addTarget(weakCall(*this, &OrganizationExpressInfoVC::faceShareButtonDidPressed),
                               ControlEvents::TouchUpInside);
    carrierSegment->addSubview(faceShareButton);
    carrierRow->addSubview(carrierSegment);
    auto payerRow = row(*view(), 54, "运费支付");
    payerSegment = std::make_shared<View>(Rect{92, 5, 216, 34});
    receiverPayButton = handover::choiceButton(*payerSegment, Rect{0, 0, 104, 34}, "", 0);
    payerRow->addSubview(payerSegment);
    // Shown, not chosen here: the courier is Velkor's and the organisation decides who pays.
    for (const auto& b : {KVExpressButton, receiverPayButton}) {
        b->setEnabled(false);
        b->setSelected(true);
        b->layer()->setCornerRadius(b->frame().height() / 2);
        b->setClipsToBounds(true);
    }
    setSegmentView(*carrierSegment);
    setSegmentView(*payerSegment);
    addressView = std::make_shared<View>(Rect{0, 108, 320, 300});
    addressView->setHidden(false);
    view()->addSubview(addressView);
    reloadData();
    // The handlers keep a bare this, so they must not run once the screen is gone.
    observers_.observe(kKeyboardWillShowNotification, [this](const Notification& n) { keyboardShown(n); });
    observers_.observe(kKeyboardWillHideNotification, [this](const Notification& n) { keyboardDismiss(n); });
    // A touch outside any field ends editing.
    endTypingOnTouch(*view());
}

// The background is a 1x1 colour image, so clipping is needed for the rounded corners to show; a
// button 34 high gets a radius of 17.
void OrganizationExpressInfoVC::setSegmentView(View& segment) {
    for (const auto& sub : segment.subviews()) {
        auto button = std::dynamic_pointer_cast<Button>(sub);
        if (!button || button == faceShareButton) continue;
        // Shown selected while disabled, too: they inform, they are not chosen here.
        for (auto state : {ControlState::Selected, ControlState::Selected | ControlState::Disabled}) {
            button->setBackgroundImage(Image::withColor(Color(0.56, 0.65, 0.22, 1), {1, 1}), state);
            button->setTitleColor(Color::white(), state);
        }
        button->layer()->setCornerRadius(button->frame().height() / 2);
        button->setClipsToBounds(true);
    }
}

void OrganizationExpressInfoVC::didMoveToParentViewController(ViewController* parent) {
    ViewController::didMoveToParentViewController(parent);
    // Remembers the resting frame that the keyboard handlers are given. A null parent means
    // removal, and the last frame is kept.
    if (parent) originalFrame = view()->frame();
}

void OrganizationExpressInfoVC::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Undoes the mark set by faceShareButtonDidPressed when the user comes back from that screen,
    // so the share counts as a courier share again.
    if (donationModel_) donationModel_->isFaceToFaceShare = false;
    // Built once, so the same form is still there on a return to this screen. Its frame depends on
    // addressView, which viewDidLoad has made.
    if (!addressViewController) {
        addressViewController = std::make_shared<SenderInfoViewController>();
        addressViewController->view()->setFrame(addressView->bounds());
        addressView->addSubview(addressViewController->view());
        addChildViewController(addressViewController);
        if (donationModel_) {
            addressViewController->setCreatingModel(donationModel_);
            addressViewController->fetchCachedAddressData();
        }
    }
}

void OrganizationExpressInfoVC::setDonationModel(std::shared_ptr<DonationModel> share) {
    donationModel_ = std::move(share);
    // Before the form exists the share is only stored, and viewWillAppear passes it on.
    if (addressViewController && donationModel_) {
        addressViewController->setCreatingModel(donationModel_);
        addressViewController->fetchCachedAddressData();
    }
    reloadData();
}

// Does nothing until the view is loaded, because the buttons do not exist before that. The payer
// shown comes from the organisation's record, while verfiys tests the share's own whoPays, which
// is not filled in here. With no record the title is the one for an unset payer, "到付".
void OrganizationExpressInfoVC::reloadData() {
    if (!isViewLoaded()) return;
    KVExpressButton->setSelected(true);
    receiverPayButton->setSelected(true);
    receiverPayButton->setTitle(
        MoreRecevicerInfoViewController::paymentStyleText(organizeModel ? organizeModel->whoPays : std::nullopt));
    if (addressViewController) addressViewController->reloadData();
}

void OrganizationExpressInfoVC::carrierSegmentValueChanged(Button& sender) {
    if (auto* parent = sender.superview())
        for (const auto& sub : parent->subviews())
            if (auto b = std::dynamic_pointer_cast<Button>(sub)) b->setSelected(false);
    // The sender is among the buttons just cleared, so it has to be selected after the loop.
    sender.setSelected(true);
    if (donationModel_ && sender.tag() == 0) donationModel_->isFaceToFaceShare = false;
    if (donationModel_ && sender.tag() == 1) donationModel_->isFaceToFaceShare = true;
    reloadData();
}

void OrganizationExpressInfoVC::payerSegmentValueChanged(Button& sender) {
    if (auto* parent = sender.superview())
        for (const auto& sub : parent->subviews())
            if (auto b = std::dynamic_pointer_cast<Button>(sub)) b->setSelected(false);
    sender.setSelected(true);
    // Tag 0 stores "1", the receiver pays, and tag 1 stores "2", the giver pays; these are the two
    // values verfiys accepts. Any other tag leaves the share unchanged.
    if (donationModel_ && sender.tag() == 0) donationModel_->whoPays = std::string("1");
    if (donationModel_ && sender.tag() == 1) donationModel_->whoPays = std::string("2");
}

void OrganizationExpressInfoVC::confirmButtonDidPressed() { verfiys(); }

// Stops at the first failed check with one alert, in the order payer, phone, city, detailed
// address. Nothing is cached and confirmBlock does not run until all four pass. Without a share it
// returns silently.
void OrganizationExpressInfoVC::verfiys() {
    if (!donationModel_) return;
    const auto stop = [](const std::string& message) { Tool::alertWithTitle(message, "", "确定", std::nullopt); };
    const auto& pays = donationModel_->whoPays;
    if (pays != std::optional<std::string>("1") && pays != std::optional<std::string>("2"))
        return stop("您还没有设置寄件方式呢");
    if (!Tool::isCommenPhoneNumber(donationModel_->contactPhone.value_or(""))) return stop("请输入正确的手机号");
    const auto& a = *donationModel_->address();
    if (a.cityId.empty()) return stop("您还没有设置城市呢");
    if (a.address.empty()) return stop("您还没有设置详细地址呢");
    if (addressViewController) addressViewController->cacheSenderInfoToUserDefaults();
    view()->endEditing(true);
    if (confirmBlock) confirmBlock();
}

// Goes around the checks in verfiys and gives the pushed screen the same share and block. The flag
// is set before the push, so that screen finds it in place; without a navigation controller
// nothing opens.
void OrganizationExpressInfoVC::faceShareButtonDidPressed() {
    view()->endEditing(true);
    if (donationModel_) donationModel_->isFaceToFaceShare = true;
    auto screen = FaceToFaceShareViewController::init();
    screen->setDonation(donationModel_);
    screen->confirmBlock = confirmBlock;
    if (auto* navigation = navigationController()) navigation->pushViewController(screen, true);
}

void OrganizationExpressInfoVC::keyboardShown(const Notification& notification) {
    // The form is first made in viewWillAppear; a keyboard notification before that is ignored.
    if (addressViewController) handover::keyboardShown(*view(), originalFrame, *addressViewController->view(), notification);
}

void OrganizationExpressInfoVC::keyboardDismiss(const Notification& notification) {
    handover::keyboardDismiss(*view(), originalFrame, notification);
}

}  // namespace kv
