/*
 * Takes the reason for an application and passes it on, as a RequestModel, to the receiver form.
 * confirmCard builds a card whose button runs a given callback, and continueApplying hides the
 * popup, passes the login gate and pushes this screen for the item. During typing,
 * textViewDidChange keeps the counter and the next button current, while a change notification
 * leads to textFiledEditChanged, which enforces the length limit. The field, counter and button
 * are created on first use, so code should go through their accessors.
 */
#include "ItemDetail/ApplyReasonViewController.h"

#include "Addresses/ReceiverInfoViewController.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Shell/UserModel.h"
#include "foundation/Dispatch.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/PopupContainer.h"
#include "ui/Screen.h"
#include "ui/Toast.h"
#include "ui/TypingEnd.h"

namespace kv {

std::shared_ptr<ApplyReasonViewController> ApplyReasonViewController::initWithDonationItem(
    std::shared_ptr<ItemModel> share) {
    auto screen = std::make_shared<ApplyReasonViewController>();
    screen->donationItem = std::move(share);
    // Written to the passed item itself, so everyone who holds the same pointer sees the new type.
    // A null item is accepted and leaves the title empty later on.
    if (screen->donationItem) screen->donationItem->itemCreateType = 11;
    return screen;
}

// Unlike the title, colon and costLine enter the markup as given: tags in them take effect, and
// plain text has to be escaped by the caller.
std::shared_ptr<View> ApplyReasonViewController::confirmCard(const std::string& title, const std::string& colon,
                                                             std::function<void()> onContinue,
                                                             const std::string& costLine) {
    auto card = std::make_shared<View>(Rect{0, 0, 260, 220});
    card->setBackgroundColor(Color::gray());
    // The picture starts 13 above the card and is 233 high, so it ends at 220, level with the
    // card's lower edge.
    auto background = std::make_shared<ImageView>(Rect{0, -13, 260, 233});
    background->setImage(Image::named("ios_confirm_small"));
    card->addSubview(background);
    auto label = std::make_shared<MarkupLabel>(Rect{8, 75, 250, 140});
    // The title is the member's text: escaped before it goes into markup.
    label->setText(
        "<font size=13 color=black>请确认以下信息后继续\n</font><font size=18 color='#86a829'>我要申请\n</font>"
        "<font size=13 color=black>物品名称" +
        colon + MarkupLabel::escape(title) +
        "\n</font><font size=13 color=black>" + costLine + "\n少许运输费用\n如果您拒绝收货将会减少\n您的信用积分</font>");
    card->addSubview(label);
    auto go = std::make_shared<Button>(Rect{170, 140, 80, 30});
    go->setImage(Image::named("continue_apply_btn"));
    go->setAccessibilityLabel("继续申请");
    go->addTarget(
        [onContinue = std::move(onContinue)](Control&) {
            // An empty callback is allowed; the button then does nothing.
            if (onContinue) onContinue();
        },
        ControlEvents::TouchUpInside);
    card->addSubview(go);
    return card;
}

void ApplyReasonViewController::continueApplying(ViewController& from, std::shared_ptr<ItemModel> share) {
    PopupContainer::shared()->hide(true);
    PopupContainer::shared()->setShouldRotate(false);
    // The calling screen is held weakly while the login is open, whereas the item is held strongly
    // so that it is still there for the push.
    std::weak_ptr<ViewController> weak = from.weak_from_this();
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
        [weak, share](bool passed) {
            if (!passed) return;
            // The push is handed to the main queue, and the screen is looked up inside that block
            // because it may have closed or left its navigation controller in the meantime.
            dispatch::main([weak, share] {
                auto self = weak.lock();
                if (!self || !self->navigationController()) return;
                self->navigationController()->pushViewController(initWithDonationItem(share), true);
            });
        },
        from.view());
}

// Covers a screen that is destroyed without viewDidDisappear having removed its observer.
ApplyReasonViewController::~ApplyReasonViewController() { NotificationCenter::defaultCenter().removeObserver(this); }

const std::shared_ptr<PlaceHolderTextView>& ApplyReasonViewController::placeHolderTextView() {
    if (!field_) {
        const double width = view()->bounds().size.width;
        // Only a screen exactly 568 high gets the tall field; every other height gets 112.
        const double height = Screen::size().height == 568 ? 200 : 112;
        field_ = PlaceHolderTextView::initWithFrame(Rect{7, 45, width - 14, height});
        field_->setFont(Font::system(16));
        field_->setPlaceholder("请输入申请理由...");
        field_->setDelegate(this);
        // A reason already stored on the item comes back into the field, and viewDidLoad then
        // shows the next button at once.
        if (donationItem && donationItem->applyReason) field_->setText(*donationItem->applyReason);
    }
    return field_;
}

const std::shared_ptr<Label>& ApplyReasonViewController::reminingCountLabel() {
    if (!counter_) {
        // The frame stays empty here, since changeReminingInputTextAs sizes and places the label
        // for each text.
        counter_ = std::make_shared<Label>(Rect{});
        counter_->setFont(Font::system(14));
        counter_->setTextAlignment(TextAlignment::Right);
        counter_->setTextColor(InputLengthLimit::counterGrey());
        counter_->setBackgroundColor(Color::white(1, 0.8));
    }
    return counter_;
}

const std::shared_ptr<BarButtonItem>& ApplyReasonViewController::nextBarButton() {
    if (!next_) {
        // The screen owns the button and the button owns this closure, so a strong reference to
        // the screen would keep both alive forever.
        std::weak_ptr<ViewController> weak = weak_from_this();
        next_ = BarButtonItem::initWithTitle("下一步", BarButtonItemStyle::Plain, [weak](BarButtonItem&) {
            if (auto self = std::static_pointer_cast<ApplyReasonViewController>(weak.lock())) self->nextButtonDidTapped();
        });
    }
    return next_;
}

void ApplyReasonViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    setTitle("申请理由");
    auto line = std::make_shared<Label>(Rect{7, 12, view()->bounds().size.width - 14, 22});
    line->setFont(Font::system(14));
    line->setTextColor(Color::rgb(85, 85, 85));
    line->setText("我要申请: " + (donationItem ? donationItem->title : std::string()));
    view()->addSubview(line);
    view()->addSubview(placeHolderTextView());
    // Added after the field so that the counter is drawn on top of the field's corner.
    view()->addSubview(reminingCountLabel());
    changeReminingInputTextAs(std::to_string(kLimit));
    // Restored text has not gone through textViewDidChange, so the button has to be set here for
    // it.
    if (!placeHolderTextView()->text().empty()) navigationItem()->setRightBarButtonItem(nextBarButton());
    // A touch outside the field ends editing.
    endTypingOnTouch(*view());
}

void ApplyReasonViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Coming back from the form makes the next button usable again.
    pushing_ = false;
}

void ApplyReasonViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    auto self = std::static_pointer_cast<ApplyReasonViewController>(shared_from_this());
    // Listens to this field's changes only. field_ can be read directly because viewDidLoad has
    // already created it.
    NotificationCenter::defaultCenter().addObserver<ApplyReasonViewController>(
        self, kTextViewTextDidChangeNotification,
        [](ApplyReasonViewController& s, const Notification&) { s.textFiledEditChanged(); }, field_.get());
}

void ApplyReasonViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    // Pairs with viewDidAppear; without it each return to the screen would add another
    // registration.
    NotificationCenter::defaultCenter().removeObserver(this, kTextViewTextDidChangeNotification);
}

// The text has to be set before sizeToFit, and the size known before the label is placed 5 inside
// the field's lower right corner. On a view 320 wide the field of height 112 ends at 313 and 157,
// so a label of 20 by 17 goes to 288 and 135.
void ApplyReasonViewController::changeReminingInputTextAs(const std::string& text, bool red) {
    auto& counter = reminingCountLabel();
    counter->setText(text);
    counter->setTextColor(red ? Color::red() : InputLengthLimit::counterGrey());
    counter->sizeToFit();
    const Rect field = placeHolderTextView()->frame();
    const Size size = counter->frame().size;
    counter->setFrame(Rect{field.maxX() - size.width - 5, field.maxY() - size.height - 5, size.width, size.height});
}

void ApplyReasonViewController::textViewDidChange(TextView&) {
    const std::string typed = placeHolderTextView()->text();
    // Only a completely empty field removes the button; a single space counts as a reason.
    navigationItem()->setRightBarButtonItem(typed.empty() ? nullptr : nextBarButton());
    // The length is counted in UTF-16 units, so a character outside the basic plane, such as most
    // emoji, uses up 2.
    const auto counter = limit_.counter(utf16Length(typed));
    changeReminingInputTextAs(counter.text, counter.red);
}

// No value from cut means that the text can stay as it is. Otherwise the shortened text replaces
// it, and textViewDidChange is called by hand so that the counter and button match what is now in
// the field.
void ApplyReasonViewController::textFiledEditChanged() {
    const auto cut = limit_.cut(*placeHolderTextView());
    if (!cut) return;
    if (InputLengthLimit::showsCutMessage()) showToast();
    placeHolderTextView()->setText(*cut);
    textViewDidChange(*placeHolderTextView());
}

void ApplyReasonViewController::showToast() {
    view()->endEditing(true);
    Toast::show(*view(), "请限制字符在" + std::to_string(kLimit) + "字以内", 0.3, ToastPosition::Center);
}

void ApplyReasonViewController::nextButtonDidTapped() {
    // A second tap while the form is being pushed would push it twice.
    if (pushing_) return;
    // Tested before pushing_ is raised, so leaving here does not lock the button.
    auto* navigation = navigationController();
    if (!navigation) return;
    view()->endEditing(true);
    // The cast gives null for an item that is not a DonationModel; the request then keeps the
    // title but belongs to no donation.
    auto share = std::dynamic_pointer_cast<DonationModel>(donationItem);
    auto request = RequestModel::init();
    request->applyReason = placeHolderTextView()->text();
    request->title = donationItem ? donationItem->title : std::string();
    request->belongToDonation = share;
    auto form = ReceiverInfoViewController::initWithNibName(request);
    // The form stores this block, so capturing the form strongly would make it own itself and
    // never be freed.
    std::weak_ptr<ReceiverInfoViewController> weakForm = form;
    form->confirmBlock = [weakForm] {
        if (auto f = weakForm.lock()) f->applyDonation();
    };
    form->titleStr = request->title;
    // Raised just before the push and lowered in viewWillAppear, when this screen comes back.
    pushing_ = true;
    navigation->pushViewController(form, true);
}

}  // namespace kv
