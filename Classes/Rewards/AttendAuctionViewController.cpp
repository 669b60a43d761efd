/*
 * Runs the screen where a member types an auction bid. viewDidLoad builds the views top down,
 * since later frames are computed from earlier ones, then loadData fills them and starts a
 * repeating timer that rewrites the countdown. The share in model feeds the title, picture,
 * balance and end time, and giveAddress writes the accepted bid back onto it. giveAddress lets
 * bidRefusal judge the typed text, then pushes the receiver form, whose confirm block sends the
 * bid. Keyboard notifications slide the whole view up and back. Callbacks that reach the screen
 * hold it weakly.
 */
#include "Rewards/AttendAuctionViewController.h"

#include <climits>

#include "Addresses/ReceiverInfoViewController.h"
#include "Foundation/ShareDate.h"
#include "Foundation/SizeImageModel.h"
#include "Foundation/Tool.h"
#include "Items/DonationModel.h"
#include "Items/ItemImageModel.h"
#include "Items/RequestModel.h"
#include "Personal/PersonalLook.h"
#include "Rewards/RewardsLook.h"
#include "Shell/UserModel.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TextField.h"
#include "ui/Toast.h"
#include "ui/TypingEnd.h"

namespace kv {

namespace {

// Chooses between two vertical spacings: a height of 480 gives the tight one, 568 the loose one,
// and exactly 500 still counts as short.
bool tall() { return Screen::size().height > 500; }

// A whole number of the platform's int width, blanks and a sign allowed.
std::optional<long> wholeNumber(const std::string& text) {
    // stol on its own would read "12abc" as 12, so the whole text is screened first.
    if (!Tool::isNumber(text)) return std::nullopt;
    try {
        // stol throws when the digits do not fit a long; the catch turns that into "no number", so
        // an endless row of digits is refused like any other bad text.
        return std::stol(text);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

// The share has to be in place before the view loads, because creatAuctionView reads the balance
// from it just once. A null share is tolerated there and leaves the texts blank.
std::shared_ptr<AttendAuctionViewController> AttendAuctionViewController::initWithItemModel(
    std::shared_ptr<DonationModel> share) {
    auto screen = std::make_shared<AttendAuctionViewController>();
    screen->model = std::move(share);
    screen->requestModel = std::make_shared<RequestModel>();
    return screen;
}

AttendAuctionViewController::~AttendAuctionViewController() {
    // Stops the countdown even when the screen is released without viewWillDisappear having run.
    if (autionTime) autionTime->invalidate();
}

void AttendAuctionViewController::viewDidLoad() {
    creatAuctionView();
}

void AttendAuctionViewController::creatAuctionView() {
    setTitle("竞拍物品");
    view()->setAutoresizingMask(Autoresizing::FlexibleHeight);
    view()->setBackgroundColor(rewards::pageBackground());
    // The screen owns its button and observers, so a strong capture in their handlers would form a
    // cycle and keep it alive. Once the screen is gone, self() gives null and the handler does
    // nothing.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<AttendAuctionViewController>(weak.lock()); };
    keyboardObservers_.observe(kKeyboardWillShowNotification, [self](const Notification& n) {
        if (auto screen = self()) screen->keyboardWillAppear(n);
    });
    keyboardObservers_.observe(kKeyboardWillHideNotification, [self](const Notification& n) {
        if (auto screen = self()) screen->keyboardWillHidden(n);
    });

    const double width = view()->bounds().size.width;
    titleLaber = std::make_shared<Label>(Rect{10, 10, 300, 20});
    titleLaber->setBackgroundColor(Color::clear());
    titleLaber->setTextAlignment(TextAlignment::Center);
    view()->addSubview(titleLaber);

    auctionImageView = std::make_shared<ImageView>(Rect{(width - 200) / 2, 63, 200, 200});
    view()->addSubview(auctionImageView);
    const Rect picture = auctionImageView->frame();

    auctionTimeLaber = std::make_shared<MarkupLabel>(Rect{picture.origin.x - 10, picture.maxY() + 5, 225, 21});
    auctionTimeLaber->setFont(rewards::font(14));
    view()->addSubview(auctionTimeLaber);

    const std::string balance = model && model->itemOwner ? model->itemOwner->ownerBean.value_or("") : "";
    // The first line below the picture that depends on the screen height: 30 points of gap on a
    // tall screen, 10 on a short one. The bid field hangs off this label and moves with it.
    balanceLaber = rewards::label({10, auctionTimeLaber->frame().maxY() + (tall() ? 30 : 10), 250, 20}, 11,
                                  Color::white(0.6));
    balanceLaber->setText(format("你当前的分享豆数量为:%@", balance));
    view()->addSubview(balanceLaber);

    spendBeanTextView = std::make_shared<TextField>(Rect{0, balanceLaber->frame().maxY() + 5, width, 35});
    spendBeanTextView->setPlaceholder("竞拍出价:输入愿意为本物品花费分享豆数量");
    spendBeanTextView->setFont(rewards::font(15));
    spendBeanTextView->setBackgroundColor(Color::white());
    spendBeanTextView->setKeyboardType(KeyboardType::NumberPad);
    spendBeanTextView->setLeftView(std::make_shared<View>(Rect{0, 0, 10, 40}));
    spendBeanTextView->setLeftViewMode(TextFieldViewMode::Always);
    view()->addSubview(spendBeanTextView);

    // Placed from the picture, not from the bid field, so 131 and 111 must differ by the same 20
    // points as the 30 and 10 above the balance. The field ends at 379 or 359 and the button
    // starts at 394 or 374, 15 points below it either way. Change one pair and the other has to
    // follow.
    confirmButton = std::make_shared<Button>(Rect{(width - 135) / 2, picture.maxY() + (tall() ? 131 : 111), 130, 35});
    confirmButton->setBackgroundColor(rewards::red());
    confirmButton->layer()->setCornerRadius(5.25);
    confirmButton->setClipsToBounds(true);
    confirmButton->setTitle("确认出价");
    confirmButton->setTitleColor(Color::white());
    confirmButton->titleLabel()->setFont(rewards::font(14));
    confirmButton->addTarget([self](Control&) { if (auto screen = self()) screen->giveAddress(); },
                             ControlEvents::TouchUpInside);
    view()->addSubview(confirmButton);

    explainLaber = rewards::label({70, confirmButton->frame().maxY() + 2, 170, 35}, 8, Color::rgb(166, 166, 166));
    explainLaber->setNumberOfLines(2);
    explainLaber->setTextAlignment(TextAlignment::Center);
    view()->addSubview(explainLaber);

    // Lies over everything while the keyboard shows: a tap outside the field closes it.
    fullButton = makeTypingEndButton(view()->frame(), [self] { if (auto screen = self()) screen->clickFullBtn(); });
    fullButton->setHidden(true);
    hideWhenTypingEnds(fullButton);
    view()->addSubview(fullButton);
    loadData();
}

void AttendAuctionViewController::loadData() {
    titleLaber->setText(format("我要竞拍: %@", model ? model->title : std::string()));
    std::string picture;
    // The array holds more than one kind of picture object, so the first entry's real type decides
    // which path is read. An empty array or another type leaves the path empty.
    if (model && !model->itemImagesModelArray.empty()) {
        const auto& first = model->itemImagesModelArray.front();
        if (auto image = std::dynamic_pointer_cast<ImageModel>(first)) picture = image->imageOrignalPath;
        else if (auto sized = std::dynamic_pointer_cast<SizeImageModel>(first)) picture = sized->imageUrl;
    }
    personal::loadSquarePicture(auctionImageView, picture, "LoadImageView_Small");
    explainLaber->setText("你出价的分享豆将被暂时冻结，如竞拍失败，将于竞拍结束后返还您的账户");
    startTimer();
}

void AttendAuctionViewController::startTimer() {
    // Dropping the handle alone might leave the old timer ticking, so it is invalidated before
    // being replaced.
    if (autionTime) autionTime->invalidate();
    std::weak_ptr<ViewController> weak = weak_from_this();
    autionTime = Timer::scheduled(1.0, true, [weak](Timer& timer) {
        if (auto screen = std::static_pointer_cast<AttendAuctionViewController>(weak.lock())) {
            screen->refreshAuctionTime();
        } else {
            timer.invalidate();
        }
    });
}

void AttendAuctionViewController::refreshAuctionTime() {
    // An auction ending 30 days or more ahead still counts down with its days.
    const std::string left = model ? ShareDate::auctionCountdownText(Value(model->auctionEndTime.value_or(""))).value_or("") : "";
    auctionTimeLaber->setText("<font size=11 color='#999999'>该物品将在</font><font size=11 color='#E83A16'>" + left +
                              "</font><font size=11 color='#999999'>后结束竞拍</font>");
    // The fitted size depends on the text just set, so it is measured again on each tick; the
    // origin stays where creatAuctionView put it.
    Rect frame = auctionTimeLaber->frame();
    frame.size = auctionTimeLaber->optimumSize();
    auctionTimeLaber->setFrame(frame);
}

void AttendAuctionViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    if (autionTime) autionTime->invalidate();
    autionTime.reset();
}

void AttendAuctionViewController::keyboardWillAppear(const Notification& notification) {
    const auto info = KeyboardInfo::from(notification);
    // Without keyboard details there is no height to move by, so neither the cover button nor the
    // view changes.
    if (!info) return;
    fullButton->setHidden(false);
    std::weak_ptr<View> weakView = view();
    const double lift = info->endFrame.size.height;
    View::animate(info->animationDuration, 0,
                  animationOptionsForCurve(info->animationCurve) | AnimationOptions::BeginFromCurrentState,
                  [weakView, lift] {
                      if (auto shown = weakView.lock()) {
                          Rect frame = shown->frame();
                          // Lifts the whole view by the keyboard's height: from 64 with a 216
                          // point keyboard it goes to -152.
                          frame.origin.y -= lift;
                          shown->setFrame(frame);
                      }
                  });
}

void AttendAuctionViewController::keyboardWillHidden(const Notification& notification) {
    const auto info = KeyboardInfo::from(notification);
    // Falls back to default timing when the details are missing, because the view has to come back
    // down in any case.
    const double duration = info ? info->animationDuration : Keyboard::kAnimationDuration;
    const long curve = info ? info->animationCurve : Keyboard::kAnimationCurve;
    std::weak_ptr<View> weakView = view();
    View::animate(duration, 0, animationOptionsForCurve(curve) | AnimationOptions::BeginFromCurrentState, [weakView] {
        if (auto shown = weakView.lock()) {
            Rect frame = shown->frame();
            // An absolute position instead of adding the lift back, so the keyboard height at
            // hiding time does not matter.
            frame.origin.y = 64;
            shown->setFrame(frame);
        }
    });
}

void AttendAuctionViewController::clickFullBtn() {
    // Only ends the typing; bringing the view back down is the job of keyboardWillHidden.
    spendBeanTextView->resignFirstResponder();
    fullButton->setHidden(true);
}

std::optional<std::string> AttendAuctionViewController::bidRefusal(const std::string& bid, const std::string& balance) {
    // Only a whole number of beans from 1 is a bid: "0" or "-5" would freeze
    // nothing and still reach the service.
    const auto amount = wholeNumber(bid);
    if (!amount || *amount < 1 || *amount > INT_MAX) return std::string("请填写竞拍豆");
    // A missing or unreadable balance counts as 0, which refuses every bid. With a balance of
    // "30", a bid of "30" passes and "31" is refused.
    const long owned = wholeNumber(balance).value_or(0);
    if (*amount > owned) return std::string("您所出价的豆豆值大于您的豆豆值");
    return std::nullopt;
}

void AttendAuctionViewController::giveAddress() {
    const std::string bid = spendBeanTextView->text();
    const std::string balance = model && model->itemOwner ? model->itemOwner->ownerBean.value_or("") : "";
    if (auto refusal = bidRefusal(bid, balance)) {
        Toast::show(*view(), *refusal, 1.5, ToastPosition::Center);
        return;
    }
    // model cannot be null here: without a share the balance is empty, counts as 0, and bidRefusal
    // has already turned the bid away.
    model->auctionPrice = bid;
    auto bidRecord = std::make_shared<RequestModel>();
    bidRecord->belongToDonation = model;
    bidRecord->title = model->title;
    bidRecord->auctionBean = bid;
    auto form = ReceiverInfoViewController::initWithNibName(bidRecord);
    // The block is stored on the form itself, so capturing the form strongly would keep it alive
    // for good.
    std::weak_ptr<ReceiverInfoViewController> weakForm = form;
    form->confirmBlock = [weakForm] {
        // After the form's own confirmation has returned.
        dispatch::main([weakForm] {
            if (auto f = weakForm.lock()) f->applyAuctionDonation();
        });
    };
    // The share's title names the form's alerts; its bar keeps "收件信息".
    form->titleStr = model->title;
    if (auto* navigation = navigationController()) navigation->pushViewController(form, true);
}

}  // namespace kv
