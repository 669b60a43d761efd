/*
 * Shows the people and addresses of a hand-over as cards, lets the member book a courier pick-up
 * and runs the request that hands the item over. Loading builds the fixed rows, asks for the
 * city's service window and stacks the cards, so the record fields have to be set before the view
 * loads. The confirm button runs confirmBlock, while the booking line opens the picker with an
 * operation chosen from the same fields. The operations meet in handOverWith, whose success answer
 * goes to the approval path or the wish path. Callbacks hold the screen weakly, and delayed steps
 * are cancelled once it leaves the stack.
 */
#include "Addresses/MoreRecevicerInfoViewController.h"
#include "Addresses/HandOverLook.h"

#include <algorithm>

#include "Addresses/DeliverGoodsModel.h"
#include "Addresses/ItemAddressModel.h"
#include "Addresses/OrderDateViewController.h"
#include "Addresses/ReceiverRegionText.h"
#include "Foundation/ActionPropModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/ErrorText.h"
#include "Foundation/NetConnection.h"
#include "Foundation/NetController.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/WeakCall.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "Items/DonationModel.h"
#include "Items/ShareApplicantModels.h"
#include "Publishing/ShareDonationViewController.h"
#include "Shell/UserModel.h"
#include "Wishes/detailWishViewController.h"
#include "foundation/Format.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Toast.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
constexpr double kRowHeight = 40;
// The reward headlines of the approval family.
constexpr const char* kShared = "分享成功\n";
// The headlines are also a switch: approvalSucceeded compares against kShared to choose its bean
// rule, so the two texts must stay different.
constexpr const char* kSharedMore = "成功分享\n";

std::shared_ptr<Label> label(const Rect& frame, const std::string& text, double size, const Color& colour) {
    auto l = std::make_shared<Label>(frame);
    l->setText(text);
    l->setFont(Font::named(kFontName, size));
    l->setTextColor(colour);
    return l;
}

// A white row with a caption, 318 points wide.
std::shared_ptr<View> captionRow(const std::string& caption) {
    auto row = std::make_shared<View>(Rect{1, 0, 318, kRowHeight});
    row->setBackgroundColor(Color::white());
    row->layer()->setBorderWidth(0.5);
    row->layer()->setBorderColor(Color::rgb(220, 220, 220));
    // The caption ends at x 112, which is where the callers place the row's value label.
    row->addSubview(label(Rect{12, 0, 100, kRowHeight}, caption, 15, Color::rgb(60, 60, 60)));
    return row;
}

std::string text(const std::optional<std::string>& t) { return t.value_or(""); }

// "HH:mm" (or anything with ":"), as minutes of the day; "00:00" without ":".
int minutesOf(const std::string& time) {
    // "09:30" gives 9 * 60 + 30 = 570.
    const auto colon = time.find(':');
    if (colon == std::string::npos) return 0;
    return Value(time.substr(0, colon)).intValue() * 60 + Value(time.substr(colon + 1)).intValue();
}

}  // namespace

// --- Card --------------------------------------------------------------------------------

std::shared_ptr<MoreRecevicerInfoViewCell> MoreRecevicerInfoViewCell::MoreRecevicerInfoViewCellNib() {
    return std::make_shared<MoreRecevicerInfoViewCell>();
}

MoreRecevicerInfoViewCell::MoreRecevicerInfoViewCell() : View(Rect{1, 0, 318, kHeight}) {
    setBackgroundColor(Color::white());
    layer()->setBorderWidth(0.5);
    layer()->setBorderColor(Color::rgb(220, 220, 220));
    // Worded for a receiver; addCard changes it to the sender when the screen serves a wish.
    showReceiveOrSendPeople = label(Rect{12, 8, 60, 22}, "收件人:", 15, Color::rgb(60, 60, 60));
    _recevicerNameLabel = label(Rect{72, 8, 230, 22}, "", 15, Color::black());
    _phoneNumLabelTitle = label(Rect{12, 32, 60, 22}, "电话:", 15, Color::rgb(60, 60, 60));
    _phoneNumLabel = label(Rect{72, 32, 230, 22}, "", 15, Color::black());
    _addressLabel = label(Rect{12, 56, 296, 44}, "", 14, Color::rgb(90, 90, 90));
    _addressLabel->setNumberOfLines(2);
    for (const auto& l : {showReceiveOrSendPeople, _recevicerNameLabel, _phoneNumLabelTitle, _phoneNumLabel, _addressLabel})
        addSubview(l);
}

// --- Screen ------------------------------------------------------------------------------

std::shared_ptr<MoreRecevicerInfoViewController> MoreRecevicerInfoViewController::init() {
    return std::make_shared<MoreRecevicerInfoViewController>();
}

MoreRecevicerInfoViewController::MoreRecevicerInfoViewController() { setTitle("收件信息"); }

// Delayed steps are queued under this pointer, so they must be gone before the address can belong
// to another object.
MoreRecevicerInfoViewController::~MoreRecevicerInfoViewController() { RunLoop::main().cancelPerforms(this); }

// Only the exact text "2" means the sender pays. An absent value compares unequal to it and
// therefore reads as the receiver paying.
std::string MoreRecevicerInfoViewController::paymentStyleText(const std::optional<std::string>& whoPays) {
    return whoPays == std::optional<std::string>("2") ? "寄付" : "到付";
}

bool MoreRecevicerInfoViewController::compareTimeResultFrom(const std::string& current, const std::string& begin,
                                                            const std::string& finish) {
    // Both ends count as inside: with a window of 09:00 to 18:00, a clock of 18:00 gives 1080 <=
    // 1080 and passes. The window is taken to begin and end on the same day.
    const int now = minutesOf(current);
    return minutesOf(begin) <= now && now <= minutesOf(finish);
}

void MoreRecevicerInfoViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    if (!helpType.empty()) setTitle("寄件信息");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    // wishHelpSucceeded posts its notification only while this is 1, so it goes out once per
    // loaded screen.
    countPost = 1;
    scrollView = std::make_shared<ScrollView>(view()->bounds());
    scrollView->setAutoresizingMask(Autoresizing::FlexibleSize);
    view()->addSubview(scrollView);

    titleView = std::make_shared<View>(Rect{1, 10, 318, 45});
    titleView->setBackgroundColor(Color::white());
    titleView->layer()->setBorderWidth(0.5);
    titleView->layer()->setBorderColor(Color::rgb(220, 220, 220));
    titleLabel = label(Rect{12, 0, 296, 45}, "", 16, Color::black());
    titleView->addSubview(titleLabel);
    jihuiView = captionRow("取件方式");
    jihuiView->addSubview(label(Rect{112, 0, 196, kRowHeight}, "快递员上门取件", 15, Color::black()));
    sendStyleView = captionRow("运费支付");
    paymentStyleLabel = label(Rect{112, 0, 196, kRowHeight}, "", 15, Color::black());
    sendStyleView->addSubview(paymentStyleLabel);
    sendTimeView = captionRow("预约取件");
    sendTimeView->setBackgroundColor(Color::clear());
    sendTimeLaber = label(Rect{112, 0, 196, kRowHeight}, "点击预约上门取件时间 >", 15, Color::rgb(232, 58, 22));
    // The label has to accept touches for the tap recognizer added next to fire.
    sendTimeLaber->setUserInteractionEnabled(true);
    // Bound weakly: the screen owns the label and the label its recognizer, so a strong reference
    // back would keep the screen alive.
    sendTimeLaber->addGestureRecognizer(std::make_shared<TapGestureRecognizer>(
        weakCall(*this, &MoreRecevicerInfoViewController::pressSendTimeLaber)));
    sendTimeView->addSubview(sendTimeLaber);
    // Stays hidden until showOrderTimeOrNO runs. A failed service request returns before that
    // call, so no booking is offered then.
    sendTimeView->setHidden(true);
    sendButton = handover::sendButton(Rect{20, 0, 280, 40}, "确认发货");
    sendButton->addTarget(weakCall(*this, &MoreRecevicerInfoViewController::sendButtonDidPressed),
                          ControlEvents::TouchUpInside);
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{titleView, jihuiView, sendStyleView, sendTimeView,
                                                                       sendButton})
        scrollView->addSubview(v);
    // The answer may come before or after the layout below, since each changes a different part of
    // the booking row: its height there, its position here.
    requestCityTime();
    scrollViewSetup();
}

void MoreRecevicerInfoViewController::didMoveToParentViewController(ViewController* parent) {
    ViewController::didMoveToParentViewController(parent);
    // Off the stack: the delayed success steps are no longer this screen's.
    if (!parent) RunLoop::main().cancelPerforms(this);
}

// --- Cards -------------------------------------------------------------------------------

std::shared_ptr<MoreRecevicerInfoViewCell> MoreRecevicerInfoViewController::addCard(double top) {
    auto card = MoreRecevicerInfoViewCell::MoreRecevicerInfoViewCellNib();
    Rect frame = card->frame();
    frame.origin = {1, top};
    card->setFrame(frame);
    // The same helpType test picks the screen title, the name and the address prefix, so they have
    // to change together.
    if (!helpType.empty()) card->showReceiveOrSendPeople->setText("寄件人:");
    scrollView->addSubview(card);
    cards.push_back(card);
    return card;
}

// Fills one card and also the title and payment rows, which all cards share, so the last call
// decides what those show. The address is passed twice: address is the person's own, while
// storeTest is looked at only for a courier store. For a wish the name argument is ignored and the
// signed-in member's nickname is shown, because that member is the sender.
void MoreRecevicerInfoViewController::fillCard(MoreRecevicerInfoViewCell& card, const std::string& title,
                                               const std::string& name, const std::string& phone,
                                               const ItemAddressModel& address, const ItemAddressModel& storeTest) {
    titleLabel->setText(title);
    const bool wish = !helpType.empty();
    card._recevicerNameLabel->setText(wish ? UserModel::sharedUser()->nickName.value_or("") : name);
    card._phoneNumLabel->setText(phone);
    // A store replaces the whole line: its address is shown alone, without the prefix or the
    // region names.
    if (!storeTest.storeId.empty()) {
        card._addressLabel->setText(storeTest.address);
    } else {
        const std::string prefix = wish ? "寄件地址：" : "收件地址：";
        card._addressLabel->setText(prefix + receiverRegionText(address) + address.address);
    }
    // The payer belongs to the share, not to the card's record, so without a donation this shows
    // the receiver paying.
    paymentStyleLabel->setText(paymentStyleText(donation ? donation->whoPays : std::nullopt));
}

void MoreRecevicerInfoViewController::scrollViewSetup() {
    // Replaces any missing address, so that fillCard can take references. Its empty storeId leads
    // to the prefixed line with nothing after the prefix but empty parts.
    const ItemAddressModel none;
    double top = kCardTop;
    const std::string shareTitle = donation ? donation->title : "";
    for (const auto& record : requestModelArr) {
        auto card = addCard(top);
        top += kCardStep;
        // The card is already added and the step taken, so a null record leaves a blank card
        // instead of shifting the others.
        if (!record) continue;
        // The owner supplies the name, while belongTo supplies the address that is tested for a
        // store.
        auto owner = record->itemOwner;
        auto belong = record->belongTo();
        card->_phoneNumLabel->setTextColor(Color::black());
        fillCard(*card, shareTitle, owner ? owner->userName().value_or("") : "", text(record->contactPhone),
                 record->addressModel ? *record->addressModel : none,
                 belong && belong->addressModel ? *belong->addressModel : none);
    }
    // One more card follows the list even when the list is empty; it shows the row, record or
    // share this screen was opened for.
    auto last = addCard(top);
    // top now lies one step past the last card, and the row position takes that step back. With
    // two listed records the last card sits at kCardTop + 2 * kCardStep, and the rows begin
    // kHeight + 10 below that.
    top += kCardStep;
    // The order modle, deliverModle, donation matches bookingOperation, so the card shows the same
    // target that a booking acts on. Change both together.
    if (modle) {
        const ItemAddressModel& a = modle->addressModel ? *modle->addressModel : none;
        // The row has a single address, so it serves as both arguments and its own storeId decides
        // how it is shown.
        fillCard(*last, shareTitle, text(modle->applyName), text(modle->applyTel), a, a);
    } else if (deliverModle) {
        fillCard(*last, deliverModle->shareInfoTitle, deliverModle->applyNickName, deliverModle->addressTel,
                 *deliverModle->addressModel, *deliverModle->addressModel);
    } else if (donation) {
        auto owner = donation->itemOwner;
        auto belong = donation->belongTo();
        fillCard(*last, shareTitle, owner ? owner->userName().value_or("") : "", text(donation->contactPhone),
                 donation->addressModel ? *donation->addressModel : none,
                 belong && belong->addressModel ? *belong->addressModel : none);
    }
    // The fixed rows follow the last card, however many there are.
    const double rows = top - kCardStep + MoreRecevicerInfoViewCell::kHeight + 10;
    // Moves a view only vertically, so a height already changed by showOrderTimeOrNO is kept.
    auto place = [](View& v, double y) {
        Rect f = v.frame();
        f.origin.y = y;
        v.setFrame(f);
    };
    place(*jihuiView, rows);
    place(*sendStyleView, rows + kRowHeight);
    // The slot is reserved even while the row is hidden, so the button does not jump when the row
    // appears.
    place(*sendTimeView, rows + 2 * kRowHeight);
    place(*sendButton, rows + 3 * kRowHeight + 20);
    scrollView->setContentSize({320, sendButton->frame().maxY() + 30});
}

// --- Service window ----------------------------------------------------------------------

void MoreRecevicerInfoViewController::requestCityTime() {
    Value parameters = Value::dictionary();
    // The city is that of the share's address. Without one the request still goes out, just
    // without a cityId.
    if (donation && donation->addressModel && !donation->addressModel->cityId.empty())
        parameters.set("cityId", donation->addressModel->cityId);
    ProgressOverlay::showAddedTo(*view(), true);
    // weak_from_this gives a pointer to the base class, which is why the callbacks cast it back
    // before use. A null result means the screen is gone and the answer is dropped.
    std::weak_ptr<ViewController> weak = weak_from_this();
    NetController::sharedNetController()->postType(
        ApiType::CityServiceTime, parameters,
        [weak](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            auto self = std::dynamic_pointer_cast<MoreRecevicerInfoViewController>(weak.lock());
            if (!self) return;
            // Comes before the error check so that the overlay goes away on failure too.
            ProgressOverlay::hideFor(*self->view(), true);
            if (auto error = operation->error()) {
                // Said in words: the page would otherwise just lack its pick-up times.
                Tool::showTipsOnViewWithText(errorText(error));
                return;
            }
            // Kept whole because the pick-up line later hands it to the picker.
            self->responSring = result.value();
            const Value& window = self->responSring.valueForKeyPath("res.serviceTime");
            const Value& clock = self->responSring.valueForKeyPath("res.currentTime");
            // Without both texts there is nothing to compare: the row is still shown and
            // isBetweenServerTime keeps its earlier value.
            if (!window.isString() || !clock.isString()) return self->showOrderTimeOrNO();
            const std::string& w = window.asString();
            // "09:00-18:00" splits into "09:00" and "18:00". Without a dash the whole text becomes
            // the beginning and the end is empty, which minutesOf reads as 0.
            const auto dash = w.find('-');
            const std::string begin = w.substr(0, dash);
            const std::string finish = dash == std::string::npos ? "" : w.substr(dash + 1);
            const std::string& c = clock.asString();
            // The time is what follows the first space. A clock text without a space leaves
            // isBetweenServerTime unchanged.
            const auto space = c.find(' ');
            if (space != std::string::npos) {
                // "HH:mm:ss" without the seconds.
                const std::string time = c.substr(space + 1, 5);
                self->isBetweenServerTime = compareTimeResultFrom(time, begin, finish);
            }
            self->showOrderTimeOrNO();
        });
}

void MoreRecevicerInfoViewController::showOrderTimeOrNO() {
    sendTimeView->setHidden(false);
    // The booking row is shown whatever the comparison gave; the flag matters only for the height
    // on screens shorter than 500 points.
    if (isBetweenServerTime && Screen::bounds().height() < 500) {
        Rect f = sendTimeView->frame();
        f.size.height = std::max(0.0, f.size.height - 110);
        sendTimeView->setFrame(f);
    }
}

// --- Confirm and the pick-up line -------------------------------------------------------

void MoreRecevicerInfoViewController::sendButtonDidPressed() {
    // One hand-over: a second tap while it is out, or after it succeeded, does nothing.
    if (handOverHeld()) return;
    // The block decides which operation the confirm button starts. When none is set the tap does
    // nothing.
    if (confirmBlock) confirmBlock();
}

// Returns the operation to run once a time has been picked. helpType is tested first, then modle,
// then deliverModle, and the plain share approval is what remains. The returned function finds the
// screen weakly, so a pick made after the screen is gone does nothing.
MoreRecevicerInfoViewController::Retry MoreRecevicerInfoViewController::bookingOperation() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::dynamic_pointer_cast<MoreRecevicerInfoViewController>(weak.lock()); };
    if (!helpType.empty())
        return [self](const Booking& t) { if (auto s = self()) s->moreWishHelpWithBookTime(t); };
    // The row is captured at this moment, so a later change of modle cannot redirect the booking
    // to someone else.
    if (modle)
        return [self, row = modle](const Booking& t) { if (auto s = self()) s->approveRequestWithBookTime(t, row); };
    if (deliverModle)
        return [self, record = deliverModle](const Booking& t) {
            if (auto s = self()) s->deliverGoodsRequestWithBookTime(t, record);
        };
    return [self](const Booking& t) { if (auto s = self()) s->approveRequestWithBookTime(t); };
}

// The row that carries this label stays hidden until the service answer is stored, so responSring
// is filled by the time a tap can arrive.
void MoreRecevicerInfoViewController::pressSendTimeLaber() {
    // The line books the operation this screen was opened for, with its row or record.
    showPicker(responSring, bookingOperation());
}

// --- Hand-over operations -----------------------------------------------------------------

void MoreRecevicerInfoViewController::approveShare(const std::string& headline, const Booking& time) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The share and the ids are copied here, so the operation sends what was current when it was
    // started and does not need the screen alive.
    auto share = donation;
    const std::string ids = donationLocalIDStr;
    handOverWith(headline, false,
             [share, ids, time](Finish finish) {
                 // Without a share nothing is sent, yet finish is still called, so handOver hears
                 // of the failure instead of waiting for an answer.
                 if (share) share->approveShareRequest(ids, time, std::move(finish));
                 else finish(false, Value(), std::nullopt);
             },
             [weak](const Booking& t) {
                 if (auto s = std::dynamic_pointer_cast<MoreRecevicerInfoViewController>(weak.lock()))
                     s->approveRequestWithBookTime(t);
             });
}

void MoreRecevicerInfoViewController::approveRow(const std::string& headline, const Booking& time,
                                                 const std::shared_ptr<MoreDonationUserListModle>& row) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The share may be null here: its local id is then passed as absent, and finish is left to the
    // called request. The row is held by both the operation and the retry, so a second try
    // approves the same person.
    auto share = donation;
    handOverWith(headline, false,
             [share, row, time](Finish finish) {
                 MoreDonationUserListModle::approveShareRequest(share ? share->itemLocalID : std::nullopt, row, share,
                                                                time, std::move(finish));
             },
             [weak, row](const Booking& t) {
                 if (auto s = std::dynamic_pointer_cast<MoreRecevicerInfoViewController>(weak.lock()))
                     s->approveRequestWithBookTime(t, row);
             });
}

void MoreRecevicerInfoViewController::deliverRecord(const std::string& headline, const Booking& time,
                                                    const std::shared_ptr<DeliverGoodsModel>& record) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto share = donation;
    // The share id is read from the screen's deliverModle and not from the record argument, and is
    // empty when the screen has none.
    const std::string shareId = deliverModle ? deliverModle->shareInfoId : "";
    handOverWith(headline, false,
             [shareId, record, share, time](Finish finish) {
                 DeliverGoodsModel::deliverGoodsShareRequest(shareId, record, share, time, std::move(finish));
             },
             [weak, record](const Booking& t) {
                 if (auto s = std::dynamic_pointer_cast<MoreRecevicerInfoViewController>(weak.lock()))
                     s->deliverGoodsRequestWithBookTime(t, record);
             });
}

// The "more" operations differ only in their headline; a refusal for a
// booking re-sends the plain one.
void MoreRecevicerInfoViewController::approveRequestWithBookTime(const Booking& time) { approveShare(kShared, time); }

void MoreRecevicerInfoViewController::moreApproveRequestWithBookTime(const Booking& time) {
    approveShare(kSharedMore, time);
}

void MoreRecevicerInfoViewController::approveRequestWithBookTime(const Booking& time,
                                                                 const std::shared_ptr<MoreDonationUserListModle>& row) {
    approveRow(kShared, time, row);
}

void MoreRecevicerInfoViewController::moreApproveRequestWithBookTime(
    const Booking& time, const std::shared_ptr<MoreDonationUserListModle>& row) {
    approveRow(kSharedMore, time, row);
}

void MoreRecevicerInfoViewController::deliverGoodsRequestWithBookTime(const Booking& time,
                                                                      const std::shared_ptr<DeliverGoodsModel>& record) {
    deliverRecord(kShared, time, record);
}

void MoreRecevicerInfoViewController::moreApproveDeliverGoodsRequestWithBookTime(
    const Booking& time, const std::shared_ptr<DeliverGoodsModel>& record) {
    deliverRecord(kSharedMore, time, record);
}

void MoreRecevicerInfoViewController::moreWishHelpWithBookTime(const Booking& time) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto share = donation;
    // For a wish this field carries the wish's id. wishHelpSucceeded reads the same field to find
    // the wish's detail screen.
    const std::string wishId = donationLocalIDStr;
    // The headline is empty because the wish path shows no reward message; true sends the answer
    // to wishHelpSucceeded.
    handOverWith("", true,
             [share, wishId, time](Finish finish) {
                 if (share) share->approveHelpOtherWish(wishId, time, std::move(finish));
                 else finish(false, Value(), std::nullopt);
             },
             [weak](const Booking& t) {
                 if (auto s = std::dynamic_pointer_cast<MoreRecevicerInfoViewController>(weak.lock()))
                     s->moreWishHelpWithBookTime(t);
             });
}

// The common end of the hand-over operations. It passes the operation and the retry on to handOver
// and adds the two outcomes: wish chooses the success handler, and a failure raises an alert.
void MoreRecevicerInfoViewController::handOverWith(const std::string& headline, bool wish, Operation operation,
                                                   Retry retry) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    handOver(
        "", std::move(operation), std::move(retry),
        [weak, headline, wish](const Value& answer) {
            auto self = std::dynamic_pointer_cast<MoreRecevicerInfoViewController>(weak.lock());
            if (!self) return;
            wish ? self->wishHelpSucceeded(answer) : self->approvalSucceeded(headline, answer);
        },
        [](const std::optional<Error>& error) {
            // A failure can come without an error, as when there is no share, and then no alert is
            // shown.
            if (error) NetController::showAlertForError(*error);
        });
}

void MoreRecevicerInfoViewController::refreshDetailBelow() {
    auto* navigation = navigationController();
    // Index 1 is the screen directly above the root, so at least two screens are needed before it
    // may be read. If that screen is not a donation detail, nothing is refreshed.
    if (!navigation || navigation->viewControllers().size() < 2) return;
    if (auto detail = std::dynamic_pointer_cast<DonationDetailViewController>(navigation->viewControllers()[1]))
        detail->refreshData();
}

// Runs after an accepted approval: refreshes the detail, builds the reward message, settles the
// bean panel and schedules the closing alert. The toast has to be shown before the panel is
// placed, because the panel must avoid it.
void MoreRecevicerInfoViewController::approvalSucceeded(const std::string& headline, const Value& answer) {
    refreshDetailBelow();
    std::string message = headline;
    const Value& props = answer.valueForKeyPath("res.actionProps");
    const bool rewarded = props.isArray() && !props.empty();
    if (rewarded) {
        // Each reward adds its text after the headline. Without rewards the message is never
        // shown, so the headline does not appear alone.
        for (const Value& entry : props.asArray()) message += Tool::showGetActionPropsMessage(ActionPropModel::fromEntry(entry));
    }
    const Value& res = answer["res"];
    // Anything but a dictionary becomes an empty value, so the lookups below need no further type
    // checks. It is a copy, which the delayed step can carry along.
    const Value bcInfo = res["bcInfo"].isDictionary() ? res["bcInfo"] : Value();
    const Value& beanValue = bcInfo["bean"];
    // The text form is for the label, the number below for the tests.
    const std::string bean = beanValue.isNilOrNull() ? "" : beanValue.stringValue();
    const long beans = beanValue.integerValue();
    const bool hasInfo = bcInfo.isDictionary() && !bcInfo.empty();
    bool withInfo = false;
    // With the plain headline the info is passed on only together with beans; with the other
    // headline any non-empty info is enough. For a non-empty bcInfo with 0 beans, the first gives
    // no info and a 2 second wait, the second keeps the info and waits 3 seconds.
    if (headline == kShared) {
        if (beans != 0) {
            beanView = showAddBeanView(bean);
            beanView->setHidden(false);
        } else if (beanView) {
            // The panel is reused between calls, so one left from an earlier approval has to be
            // hidden.
            beanView->setHidden(true);
        }
        withInfo = hasInfo && beans != 0;
    } else {
        if (beans > 0) beanView = showAddBeanView(bean);
        withInfo = hasInfo;
    }
    // The bean view keeps clear of the centred message and of "确认发货".
    std::shared_ptr<Toast> toast;
    if (rewarded) toast = Toast::show(*view(), message, 1.5, ToastPosition::Center);
    if (beanView && !beanView->isHidden()) placeBeanView(toast.get());
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Both waits outlast the 1.5 second toast, so the alert does not cover the message. Queuing
    // under this lets the screen cancel the step when it leaves the stack.
    RunLoop::main().performAfter(
        withInfo ? 3.0 : 2.0,
        [weak, info = withInfo ? bcInfo : Value()] {
            if (auto self = std::dynamic_pointer_cast<MoreRecevicerInfoViewController>(weak.lock()))
                self->showSuccessView(info);
        },
        this);
}

std::shared_ptr<View> MoreRecevicerInfoViewController::showAddBeanView(const std::string& bean) {
    // The screen keeps a single panel; an existing one is returned as it stands, and the text is
    // set only when it is built.
    if (beanView) return beanView;
    auto background = Image::named("userAddbeanBackground");
    auto beanImage = Image::named("bean_count");
    // The panel is a square as wide as its background image, or 100 points without one; the corner
    // radius is a tenth of that.
    const double side = background ? background->size().width : 100;
    auto box = std::make_shared<View>(Rect{0, 0, side, side});
    box->setBackgroundColor(Color::black());
    box->layer()->setCornerRadius(side / 10);
    // Below the centre, where the reward message above it leaves it in sight.
    box->setCenter({view()->bounds().midX(), view()->bounds().midY() + kBeanViewDrop + side / 2});
    const double imageHeight = beanImage ? beanImage->size().height : 20;
    // A bean text of "5" is shown as "+5", and an empty one as no text at all.
    auto count = label(Rect{10, 23, 20, imageHeight}, bean.empty() ? "" : kv::format("+%@", bean), 14, Color::white());
    count->setBackgroundColor(Color::clear());
    // Has to happen before the icon is placed, since the icon starts 5 points after the fitted
    // text.
    count->sizeToFit();
    box->addSubview(count);
    auto icon = std::make_shared<ImageView>(beanImage);
    Rect f{count->frame().maxX() + 5, 23, beanImage ? beanImage->size().width : 20, imageHeight};
    icon->setFrame(f);
    box->addSubview(icon);
    view()->addSubview(box);
    beanView = box;
    return box;
}

// Moves the panel to the first spot that lies inside the view and touches neither the button nor
// the message. It needs beanView to exist, and message may be null when no toast is shown.
void MoreRecevicerInfoViewController::placeBeanView(const View* message) {
    const Rect bounds = view()->bounds();
    Rect panel = beanView->frame();
    // The button lies in the scroll view, so its bounds are converted to the screen's view, where
    // the panel lives; comparing raw frames would ignore scrolling.
    const Rect button = sendButton->convertRectTo(sendButton->bounds(), view().get());
    const Rect toast = message ? message->convertRectTo(message->bounds(), view().get()) : Rect{};
    // Below the centre first; else just below or just above the button,
    // else just below the message.
    const double tops[] = {bounds.midY() + kBeanViewDrop, button.maxY() + 10, button.minY() - 10 - panel.height(),
                           toast.maxY() + 10};
    // Tried in order, first fit wins. With the button from 400 to 440 and a panel 100 high, the
    // second try puts its top at 450 and the third at 400 - 10 - 100 = 290. If no try fits, the
    // panel keeps its present place.
    for (double top : tops) {
        panel.origin.y = top;
        const bool inside = panel.minY() >= bounds.minY() && panel.maxY() <= bounds.maxY();
        if (inside && !panel.intersects(button) && (!message || !panel.intersects(toast))) {
            beanView->setFrame(panel);
            return;
        }
    }
}

void MoreRecevicerInfoViewController::showSuccessView(const Value& bcInfo) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    SimplifyAlertView::alertWithTitle(
        std::nullopt, "您已成功送出分享\n记得去待发货做运单确认",
        [weak, bcInfo](long) {
            auto self = std::dynamic_pointer_cast<MoreRecevicerInfoViewController>(weak.lock());
            // The screen may have left the stack while the alert was open; without a navigation
            // controller there is nowhere to push the page.
            if (!self || !self->navigationController()) return;
            auto page = ShareDonationViewController::init();
            page->setTitleStr("您已成功送出分享!");
            // An empty value means that approvalSucceeded held the info back, so the page is
            // opened without it.
            if (bcInfo.isDictionary() && !bcInfo.empty()) page->setShowInfoMessage(bcInfo);
            page->setDonationModel(self->donation);
            self->navigationController()->pushViewController(page, true);
        },
        "确认");
    // Done as soon as the alert has been requested, without waiting for the member to confirm.
    if (beanView) beanView->setHidden(true);
    if (auto cache = CUserInfoDTO::instance()) cache->deleteAllArray();
}

void MoreRecevicerInfoViewController::wishHelpSucceeded(const Value& answer) {
    refreshDetailBelow();
    const Value& frozen = answer.valueForKeyPath("res.helpWishFrozen");
    // The helped wish is named, so that only its own detail marks itself and
    // the member comes back to it, not to another wish opened earlier.
    const std::string wishId = donationLocalIDStr;
    Value payload = Value::dictionary({{"wishId", wishId}});
    // The key is added only for a non-empty text, so observers have to cope with a payload that
    // holds just the wish id.
    if (frozen.isString() && !frozen.asString().empty()) payload.set("wishBeanStr", frozen);
    // The counter goes up on each success, so a repeated one does not announce the beans again.
    if (countPost == 1) NotificationCenter::defaultCenter().post(kWishShowAddBeanNotification, nullptr, payload);
    ++countPost;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // A delay of 0 moves the step back to the run loop, so the screen is not popped while its own
    // success callback is still running.
    RunLoop::main().performAfter(
        0,
        [weak, wishId] {
            auto self = std::dynamic_pointer_cast<MoreRecevicerInfoViewController>(weak.lock());
            if (!self || !self->navigationController()) return;
            auto* navigation = self->navigationController();
            // A copy of the stack, so popping cannot disturb the iterators in use.
            const auto stack = navigation->viewControllers();
            // Searched from the top down, so the nearest detail of this wish is chosen. If none
            // matches, this screen stays where it is.
            for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
                auto detail = std::dynamic_pointer_cast<detailWishViewController>(*it);
                if (detail && detail->itemModel && detail->itemModel->requestId == wishId) {
                    navigation->popToViewController(detail.get(), true);
                    return;
                }
            }
        },
        this);
}

}  // namespace kv
