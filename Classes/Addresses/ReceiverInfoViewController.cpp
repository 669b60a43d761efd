/*
 * Collects the receiver's name and phone and where the item goes, a store or an address, then
 * either calls confirmBlock or sends the application through RequestModel. The destination is not
 * stored as such: text in doorNoTextFeild means a store, a visible otherView means an address.
 * storeDidPicked and showAddress therefore each clear the other's sign and call layoutBlocks,
 * which moves the blocks to match. apply checks the form, takes a ticket from applyGuard_ and
 * sends; applied receives the answer and leaves the screen or shows the error. requestModel has to
 * be set before a store is chosen or anything is sent.
 */
#include "Addresses/ReceiverInfoViewController.h"
#include "Addresses/DirectionModel.h"
#include "Addresses/HandOverLook.h"

#include "Addresses/ReceiverAddressViewController.h"
#include "Foundation/ActionPropModel.h"
#include "Foundation/NetConnection.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/USerDefalut.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/WeakCall.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Rewards/AuctionDonationViewController.h"
#include "Support/SupportScreens.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Animation.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/PopupContainer.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScrollView.h"
#include "ui/Toast.h"
#include "ui/TypingEnd.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";

std::shared_ptr<Button> choice(const Rect& frame, const std::string& title) {
    auto button = std::make_shared<Button>(frame);
    button->setTitle(title);
    button->setTitleColor(Color::rgb(232, 58, 22));
    button->titleLabel()->setFont(Font::named(kFontName, 14));
    button->layer()->setBorderWidth(0.5);
    button->layer()->setBorderColor(Color::rgb(232, 58, 22));
    button->layer()->setCornerRadius(3);
    return button;
}

// Cached values can be absent or of another type; both count as missing here, like an empty
// string.
bool present(const Value& v) { return v.isString() && !v.asString().empty(); }

}  // namespace

std::shared_ptr<ReceiverInfoViewController> ReceiverInfoViewController::initWithNibName(
    std::shared_ptr<RequestModel> model) {
    auto form = std::make_shared<ReceiverInfoViewController>();
    form->initWithRequestModel(std::move(model), nullptr);
    return form;
}

void ReceiverInfoViewController::initWithRequestModel(std::shared_ptr<RequestModel> model,
                                                      std::function<void()> block) {
    requestModel = std::move(model);
    confirmBlock = std::move(block);
}

// The delayed return in applied is registered under this object and must not fire after it. The
// fields hold it as a plain delegate pointer; they are null if the view was never loaded.
ReceiverInfoViewController::~ReceiverInfoViewController() {
    RunLoop::main().cancelPerforms(this);
    for (const auto& f : {receiverNameTextField, phoneTextField})
        if (f) f->setDelegate(nullptr);
}

void ReceiverInfoViewController::didMoveToParentViewController(ViewController* parent) {
    ViewController::didMoveToParentViewController(parent);
    // Gone from the stack: the delayed return is not this screen's any more.
    if (!parent) RunLoop::main().cancelPerforms(this);
}

void ReceiverInfoViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("收件信息");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    navigationItem()->setRightBarButtonItems(UIViewDraw::lineBarButtonsWithTarget(
        weakCall(*this, &ReceiverInfoViewController::rightBarButtonDidTapped), "nav_bar_btn_done", "nav_fliter_line",
        true));
    handover::addCancelWhenPresented(*this);
    scrollview = std::make_shared<ScrollView>(view()->bounds());
    scrollview->setAutoresizingMask(Autoresizing::FlexibleSize);
    scrollview->setContentSize({320, 600});
    view()->addSubview(scrollview);

    receiView = std::make_shared<View>(Rect{0, 4, 320, 90});
    receiView->setBackgroundColor(Color::white());
    receiverNameTextField = handover::field(*receiView, 0, "收件人", "请填写收件人姓名");
    phoneTextField = handover::field(*receiView, 45, "手机号码", "请填写收件人手机号");
    phoneTextField->setKeyboardType(KeyboardType::NumberPad);
    receiverNameTextField->setDelegate(this);
    phoneTextField->setDelegate(this);
    scrollview->addSubview(receiView);

    otherView = std::make_shared<View>(Rect{0, 100, 320, 60});
    otherView->setBackgroundColor(Color::white());
    otherAddressLbl = std::make_shared<Label>(Rect{12, 4, 296, 52});
    otherAddressLbl->setNumberOfLines(2);
    otherAddressLbl->setFont(Font::named(kFontName, 14));
    otherView->addSubview(otherAddressLbl);
    // Visibility doubles as state: while this is hidden, destination() does not report an address.
    otherView->setHidden(true);
    scrollview->addSubview(otherView);

    storeAddressView = std::make_shared<View>(Rect{0, 114, 320, 240});
    auto storeButton = choice(Rect{20, 0, 130, 34}, "选择收件门店");
    storeButton->addTarget(weakCall(*this, &ReceiverInfoViewController::gotoSelectStoreModalViewController),
                           ControlEvents::TouchUpInside);
    auto addressButton = choice(Rect{170, 0, 130, 34}, "填写收件地址");
    addressButton->addTarget(weakCall(*this, &ReceiverInfoViewController::receiveAddressBtClicked),
                             ControlEvents::TouchUpInside);
    doorNoTextFeild = std::make_shared<TextField>(Rect{20, 40, 200, 28});
    // Only displays the picked store; the user cannot type here, which matters because any text in
    // it counts as a chosen store.
    doorNoTextFeild->setEnabled(false);
    doorNoTextFeild->setFont(Font::named(kFontName, 15));
    auto help = std::make_shared<Button>(Rect{220, 40, 80, 28});
    help->setTitle("收件方式说明");
    help->setTitleColor(Color::rgb(120, 120, 120));
    help->titleLabel()->setFont(Font::named(kFontName, 12));
    help->setContentHorizontalAlignment(ContentHorizontalAlignment::Right);
    help->addTarget(weakCall(*this, &ReceiverInfoViewController::showAlertAction), ControlEvents::TouchUpInside);
    validView = std::make_shared<View>(Rect{0, 70, 320, 120});
    for (const auto& v :
         std::initializer_list<std::shared_ptr<View>>{storeButton, addressButton, doorNoTextFeild, help, validView})
        storeAddressView->addSubview(v);
    scrollview->addSubview(storeAddressView);
    endTypingOnTouch(*view(), weakCall(*this, &ReceiverInfoViewController::textFieldFirstResigner));

    auto cache = USerDefalut::shareInstance();
    if (present(cache->receiveName())) receiverNameTextField->setText(cache->receiveName().asString());
    if (present(cache->phone())) phoneTextField->setText(cache->phone().asString());
    // All four parts are needed; a partly cached address is not shown. The views must exist by
    // now, since showAddress fills them and lays them out.
    if (opensWithCachedAddress() && present(cache->districtName()) && present(cache->detailAddress()) && present(cache->provinceName()) &&
        present(cache->cityName())) {
        showAddress(cache->provinceName().asString() + cache->cityName().asString() + cache->districtName().asString(),
                    cache->detailAddress().asString());
    }
    layoutBlocks();
    buildExplanation();
}

void ReceiverInfoViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // An opener that loaded the view before presenting it.
    handover::addCancelWhenPresented(*this);
}

std::string ReceiverInfoViewController::alertTitle() const {
    // A title set on the form wins over the model's; with neither, 申请 stands alone.
    return "申请" + (titleStr.empty() && requestModel ? requestModel->title : titleStr);
}

std::string ReceiverInfoViewController::destination() const {
    if (!doorNoTextFeild->text().empty()) return "store";
    return otherView->isHidden() ? "none" : "address";
}

void ReceiverInfoViewController::layoutBlocks() {
    const auto place = [](View& v, double y) {
        Rect f = v.frame();
        f.origin.y = y;
        v.setFrame(f);
    };
    if (destination() == "store") {
        // The picked store's box heads the page, the receiver below it.
        place(*storeAddressView, 0);
        place(*receiView, kStoreReceiverTop);
        // Over the store block's lower, empty part: its fields take the touches.
        scrollview->bringSubviewToFront(receiView.get());
        return;
    }
    // Without an address the receiver block ends at 4 + 90 = 94 and the store block starts at 114;
    // with one, otherView takes 100 to 160 and the store block starts at 180.
    place(*receiView, 4);
    place(*otherView, receiView->frame().maxY() + 6);
    place(*storeAddressView, (otherView->isHidden() ? receiView->frame().maxY() : otherView->frame().maxY()) + 20);
}

// In the usual layout the block's top is 4, so 4 - 25 is held at 0 and the page goes to its top;
// below a store box it stops 25 points above the block.
void ReceiverInfoViewController::textFieldDidBeginEditing(TextField&) {
    // The receiver block goes up to the top, above the keyboard.
    scrollview->setContentOffset({0, std::max(0.0, receiView->frame().minY() - 25)}, true);
}

void ReceiverInfoViewController::showAddress(const std::string& shortLine, const std::string& detail) {
    // The caller must have remembered the address before this call, as
    // ReceiverAddressViewController does before it runs addressBlock. This value is what apply
    // sends later; shortLine and detail are for display only.
    shownAddress_ = DirectionModel::rememberedReceiverAddress();
    otherView->setHidden(false);
    // Emptying the store text turns destination() to "address", so it has to happen before
    // layoutBlocks.
    doorNoTextFeild->setText("");
    if (selectedStoreDetailInfoView) selectedStoreDetailInfoView->removeFromSuperview();
    // The region on the first line and the detail on the second, each cut
    // with "…" where it is longer than the label.
    const Font& font = otherAddressLbl->font();
    const double width = otherAddressLbl->frame().width();
    // Each part is fitted on its own so that a long region cannot push the detail out of the two
    // lines. The outer trim drops the line break when one part is empty.
    otherAddressLbl->setText(trimWhitespaceAndNewlines(
        handover::fitOnOneLine(trimWhitespaceAndNewlines(shortLine), font, width) + "\n" +
        handover::fitOnOneLine(trimWhitespaceAndNewlines(detail), font, width)));
    layoutBlocks();
}

// --- The explanatory pop-up ----------------------------------------------------------------

void ReceiverInfoViewController::buildExplanation() {
    STAlertView = std::make_shared<View>(Rect{0, 0, 270, 190});
    STAlertView->setBackgroundColor(Color::clear());
    contentView = std::make_shared<View>(STAlertView->bounds());
    contentView->setBackgroundColor(Color::white());
    contentView->layer()->setCornerRadius(3);
    contentView->layer()->setBorderWidth(2);
    contentView->layer()->setBorderColor(Color::white(0.9, 0.9));
    auto heading = std::make_shared<Label>(Rect{15, 12, 240, 24});
    heading->setText("收件方式说明");
    heading->setFont(Font::named(kFontName, 16));
    heading->setTextAlignment(TextAlignment::Center);
    auto body = std::make_shared<Label>(Rect{15, 42, 240, 136});
    body->setNumberOfLines(0);
    body->setFont(Font::named(kFontName, 14));
    body->setTextColor(Color::rgb(90, 90, 90));
    body->setText("选择收件门店：物品寄到您选的Velkor服务店，凭收件人手机号到店领取。\n\n"
                  "填写收件地址：Velkor的快递员把物品送到您填写的地址。");
    contentView->addSubview(heading);
    contentView->addSubview(body);
    STAlertView->addSubview(contentView);
}

void ReceiverInfoViewController::showAlertAction() {
    view()->endEditing(true);
    // The grey view goes above the scroll view but below the pop-up, which show() adds last.
    // touchesBegan finds it again by its tag.
    auto grey = std::make_shared<View>(view()->bounds());
    grey->setBackgroundColor(Color::lightGray());
    grey->setAlpha(0.8);
    grey->setTag(kDimViewTag);
    view()->insertSubviewAbove(grey, scrollview.get());
    if (!STAlertView->superview()) show();
}

void ReceiverInfoViewController::show() {
    STAlertView->setCenter({view()->bounds().midX(), view()->bounds().midY()});
    // hideAlertAction leaves its animation on the layer, holding scale 0; without this the pop-up
    // would come back shrunk to nothing.
    STAlertView->layer()->removeAllAnimations();
    view()->addSubview(STAlertView);
    auto pop = KeyframeAnimation::make("transform.scale");
    pop->duration = kPopDuration;
    pop->values = {0.01, 1.1, 0.9, 1.0};
    pop->keyTimes = {0.2, 0.5, 0.75, 1.0};
    // One timing function per gap between values: four values, three gaps. The hide animation has
    // three values and two functions.
    pop->timingFunctions.assign(3, TimingFunction::easeInEaseOut());
    STAlertView->layer()->addAnimation(pop, "show");
}

void ReceiverInfoViewController::hideAlertAction() {
    // touchesBegan calls this whether or not the pop-up is up, so one that is not showing is the
    // normal case.
    if (!STAlertView || !STAlertView->superview()) return;
    auto shrink = KeyframeAnimation::make("transform.scale");
    shrink->duration = kPopDuration;
    shrink->values = {1.1, 1.0, 0.0};
    shrink->keyTimes = {0.2, 0.5, 0.75};
    shrink->timingFunctions.assign(2, TimingFunction::easeInEaseOut());
    // Holds scale 0 after the end until didStop has removed the view; otherwise it would flash
    // back at full size.
    shrink->fillMode = FillMode::Forwards;
    shrink->removedOnCompletion = false;
    // The view's layer keeps the animation and the animation keeps this handler, so a strong
    // pointer would tie them in a cycle.
    std::weak_ptr<View> weakPopUp = STAlertView;
    shrink->didStop = [weakPopUp](LayerAnimation&, bool) {
        if (auto popUp = weakPopUp.lock()) popUp->removeFromSuperview();
    };
    STAlertView->layer()->addAnimation(shrink, "hide");
}

void ReceiverInfoViewController::textFieldFirstResigner() { endTyping(*view()); }

void ReceiverInfoViewController::touchesBegan(const std::vector<Touch>& touches, const Event& event) {
    // A touch on the page closes the pop-up and then takes away the grey views; the loop goes on
    // until none with the tag is left.
    hideAlertAction();
    while (auto grey = view()->viewWithTag(kDimViewTag)) grey->removeFromSuperview();
    ViewController::touchesBegan(touches, event);
}

// --- Destination ---------------------------------------------------------------------------

void ReceiverInfoViewController::gotoSelectStoreModalViewController() {
    view()->endEditing(true);
    // The address is dropped as the list opens, not when a store is picked, so returning without a
    // pick leaves a form that showed one without a destination.
    otherView->setHidden(true);
    otherAddressLbl->setText("");
    layoutBlocks();
    requestModel->contactPhone = phoneTextField->text();
    auto defaults = UserDefaults::standard();
    defaults->setObject(Value(phoneTextField->text()), "kCachedUserPhoneNumberAtSelectStore");
    defaults->synchronize();
    auto list = StoreListViewController::initWithCreatingModel(requestModel);
    list->parentRVC = weak_from_this();
    presentViewController(list->wrappedForPresenting(), true);
}

void ReceiverInfoViewController::storeDidPicked(const Value& store) {
    // Kept whole, because rightBarButtonDidTapped writes it into the model's address and apply
    // builds its parameters from it.
    lastPickedStoreDict = store;
    // A store replaces an address chosen before.
    otherView->setHidden(true);
    // The name keeps clear of "收件方式说明" beside it.
    doorNoTextFeild->setText(handover::fitOnOneLine(" " + store["store_name"].stringValue(), doorNoTextFeild->font(),
                                                    doorNoTextFeild->frame().width() - 8));
    // The box is made at the first pick and reused. showAddress only detaches it, so a later pick
    // attaches it again and replaces the text.
    if (!selectedStoreDetailInfoView) {
        selectedStoreDetailInfoView = std::make_shared<View>(Rect{20, 1, 280, 107});
        selectedStoreDetailInfoView->setTag(222222);
        selectedStoreDetailInfoView->setBackgroundColor(Color::white());
        UIViewDraw::drawCommonBorderStyle(*selectedStoreDetailInfoView);
        selectedStoreDetailInfoView->layer()->setBorderWidth(1);
        selectedStoreDetailInfoView->layer()->setBorderColor(Color(0.56, 0.65, 0.22, 1));
        selectedStoreDetailLabel = std::make_shared<MarkupLabel>(Rect{5, 3, 270, 101});
        selectedStoreDetailInfoView->addSubview(selectedStoreDetailLabel);
    }
    if (!selectedStoreDetailInfoView->superview()) validView->addSubview(selectedStoreDetailInfoView);
    selectedStoreDetailLabel->setText(
        handover::storeDetailMarkup(store, "gray", selectedStoreDetailLabel->frame().width() - 4));
    layoutBlocks();
}

void ReceiverInfoViewController::receiveAddressBtClicked() {
    auto screen = ReceiverAddressViewController::initWithNibName();
    auto defaults = UserDefaults::standard();
    // The name and phone wait in the user defaults while the address screen is open. Empty fields
    // are not stored, so they leave the values under these keys as they were.
    if (!receiverNameTextField->text().empty())
        defaults->setObject(Value(receiverNameTextField->text()), "receiveNameKey");
    if (!phoneTextField->text().empty()) defaults->setObject(Value(phoneTextField->text()), "receiveteleKey");
    defaults->synchronize();
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Runs before the address screen closes. The fields are refilled from the defaults, not from
    // captured text, so a value written under the same keys meanwhile wins.
    screen->addressBlock = [weak](const std::string& shortLine, const std::string& detail, const std::string&,
                                  const std::string&) {
        auto self = std::dynamic_pointer_cast<ReceiverInfoViewController>(weak.lock());
        if (!self) return;
        self->showAddress(shortLine, detail);
        auto defaults = UserDefaults::standard();
        const Value name = defaults->objectForKey("receiveNameKey");
        const Value phone = defaults->objectForKey("receiveteleKey");
        if (present(name)) self->receiverNameTextField->setText(name.asString());
        if (present(phone)) self->phoneTextField->setText(phone.asString());
        // Blanked once used, so that a later visit does not bring back old text; present() treats
        // the blanks as missing.
        defaults->setObject(Value(""), "receiveNameKey");
        defaults->setObject(Value(""), "receiveteleKey");
        defaults->synchronize();
    };
    if (auto* navigation = navigationController()) navigation->pushViewController(screen, true);
}

// --- Confirm and apply ---------------------------------------------------------------------

void ReceiverInfoViewController::rightBarButtonDidTapped() {
    view()->endEditing(true);
    // The store has to be in the model's address before confirmBlock runs, since the opener may go
    // on from the model. This button sends nothing itself.
    if (lastPickedStoreDict.isDictionary()) requestModel->address()->setAddressWithStoreDictionary(lastPickedStoreDict);
    if (auto popup = PopupContainer::shared(); popup->isShowing()) popup->hide();
    if (confirmBlock) confirmBlock();
}

void ReceiverInfoViewController::applyDonation() { apply(false); }

void ReceiverInfoViewController::applyAuctionDonation() { apply(true); }

void ReceiverInfoViewController::apply(bool auction) {
    // The store's dictionary is the base and the form's values are set afterwards, so name and tel
    // win over equal keys in it. Without a store the parameters hold just the form's values.
    Value parameters = lastPickedStoreDict.isDictionary() ? lastPickedStoreDict : Value::dictionary();
    parameters.set("name", receiverNameTextField->text());
    parameters.set("tel", phoneTextField->text());
    if (auction) parameters.set("auctionBean", requestModel->auctionBean.value_or(""));
    if (!receiverAccepted()) return;
    const bool storePath = !doorNoTextFeild->text().empty();
    // Without a store, the address path sends the address the form shows,
    // and a form that shows none sends nothing.
    if (!storePath && (destination() != "address" || !shownAddress_)) {
        Tool::showTipsOnViewWithText(RequestModel::kApplyAddressTip, auction ? 1.0 : 1.5);
        return;
    }
    // Taken only after the checks, because from here just finish gives the ticket back; a refused
    // form must not hold it. Without a ticket the tap sends nothing.
    auto ticket = applyGuard_.begin();
    if (!ticket) return;
    // Writes the shown address back, since the remembered one may have changed after the form took
    // it, and the address path reads the remembered values.
    if (!storePath) DirectionModel::rememberReceiverAddress(*shownAddress_, shownAddress_->address);
    // Kept until the answer on both paths.
    auto overlay = ProgressOverlay::showAddedTo(*view(), true);
    overlay->setDimBackground(true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The ticket travels by value and is finished before the form is looked up, so it is given
    // back even when the form has gone before the answer.
    auto finish = [weak, auction, storePath, ticket = *ticket](const std::optional<Error>& error, const Value& answer) {
        ticket.finish(!error);
        if (auto self = std::dynamic_pointer_cast<ReceiverInfoViewController>(weak.lock()))
            self->applied(auction, storePath, error, answer);
    };
    // All four calls take the same parameters and the same handler; store or address and auction
    // or not pick the one to send.
    if (storePath) {
        auction ? requestModel->requestAuctionDonationItemWithStoreDict(parameters, finish)
                : requestModel->requestDonationItemWithStoreDict(parameters, finish);
    } else {
        auction ? requestModel->requestAuctionDonationItemWithDict(parameters, finish)
                : requestModel->requestDonationItemSubmit(parameters, finish);
    }
}

bool ReceiverInfoViewController::receiverAccepted() {
    if (receiverNameTextField->text().empty()) {
        Toast::show(*view(), "请填写收件人姓名", 1.5, ToastPosition::Center);
        return false;
    }
    if (!Tool::isCommenPhoneNumber(phoneTextField->text())) {
        Toast::show(*view(), "请输入正确的手机号", 1.5, ToastPosition::Center);
        return false;
    }
    return true;
}

void ReceiverInfoViewController::applied(bool auction, bool storePath, const std::optional<Error>& error,
                                         const Value& answer) {
    ProgressOverlay::hideAllFor(*view(), true);
    if (error) {
        // A refusal before sending showed its own tip.
        if (error->code != kItemRequestRefused) complainToService(*error);
        return;
    }
    // Reached only on success: viewDidLoad fills the next form from these, while a failed attempt
    // leaves the cache as it was.
    auto cache = USerDefalut::shareInstance();
    cache->setReceiveName(Value(receiverNameTextField->text()));
    cache->setPhone(Value(phoneTextField->text()));
    if (!storePath) DirectionModel::forgetReceiverAddress();
    // An auction sent to an address goes on to the auction screen and ends here, without the home
    // notification or the return below.
    if (auction && !storePath) {
        if (auto* navigation = navigationController())
            navigation->pushViewController(AuctionDonationViewController::initWithItemModel(requestModel->belongToDonation.lock()), true);
        return;
    }
    // Posted before continuedElsewhere, so the notification goes out whichever way the flow
    // continues.
    NotificationCenter::defaultCenter().post("kUpdateHomeViewControllerNotification");
    if (continuedElsewhere(answer)) return;
    const std::string message = "申请成功\n" + handover::actionPropsText(answer);
    const Value& props = answer.valueForKeyPath("res.actionProps");
    // A missing, non-array or empty list all count as no reward, and then the plain alert is
    // shown.
    const bool rewarded = props.isArray() && !props.empty();
    if (rewarded) {
        std::weak_ptr<ViewController> weak = weak_from_this();
        // The return waits so that the rewards can be read. Passing this as the key lets the
        // destructor and didMoveToParentViewController cancel it.
        RunLoop::main().performAfter(
            kPopDelay,
            [weak] {
                if (auto self = std::dynamic_pointer_cast<ReceiverInfoViewController>(weak.lock()))
                    self->popToTheRightViewController();
            },
            this);
        Toast::show(*view(), message, 1.5, ToastPosition::Center);
        return;
    }
    SimplifyAlertView::alertWithTitle("申请" + requestModel->title, "申请成功", nullptr, "好");
    popToTheRightViewController();
}

bool ReceiverInfoViewController::opensAppeal(const Error& error) {
    // Both must match: the unreadable-answer code alone, without the origin "service", leads to no
    // appeal.
    return error.code == kKovantoErrorUnreadableAnswer && error.userInfo[kKovantoErrorOriginKey] == Value("service");
}

void ReceiverInfoViewController::complainToService(const Error& error) {
    // Worked out now, because the alert is answered later, when the error it refers to may be
    // gone.
    const bool appeal = opensAppeal(error);
    std::weak_ptr<ViewController> weak = weak_from_this();
    SimplifyAlertView::alertWithTitle(
        alertTitle(), error.localizedDescription,
        [weak, appeal](long index) {
            auto self = std::dynamic_pointer_cast<ReceiverInfoViewController>(weak.lock());
            // Index 1 is 确定. For an error that allows no appeal both buttons just close the alert.
            if (!appeal || index != 1 || !self || !self->navigationController()) return;
            self->navigationController()->pushViewController(AppealViewController::initWithNibName(), true);
        },
        "取消", {Value("确定")});
}

void ReceiverInfoViewController::popToTheRightViewController() {
    if (auto* navigation = navigationController()) handover::returnToShareDetail(*navigation);
}

}  // namespace kv
