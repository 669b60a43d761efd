/*
 * Carries an application from the written reason to the request. The shared reason form builds the
 * text box and counter and cuts text that is too long, while its two subclasses decide when the
 * next button is in the bar and which address form follows. Each factory hands over the record
 * before the view loads, because the heading shows its title. The calendar path ends in the
 * address form, which sends reason and address together and then returns to the activity's detail.
 */
#include "Activities/CalendarApplication.h"
#include "Activities/FlowReturn.h"

#include "Activities/ActivityModel.h"
#include "Activities/ActivitysMOdel.h"
#include "Activities/CalendarDetailViewController.h"
#include "Addresses/DIYShareReceiverInfoVC.h"
#include "Addresses/ItemAddressModel.h"
#include "Foundation/ErrorText.h"
#include "Foundation/NullHandle.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/WeakCall.h"
#include "Items/DonationModel.h"
#include "Items/ItemModel.h"
#include "Items/RequestModel.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"
#include "foundation/Text.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/TextField.h"
#include "ui/Toast.h"
#include "ui/TypingEnd.h"

namespace kv {

// --- The reason ---------------------------------------------------------------------------------

void ActivityApplyReasonForm::takeRecord(const std::shared_ptr<ItemModel>& item) {
    // The mark goes onto the shared record itself, not onto a copy, so the opener's record carries
    // it too.
    if (item) item->itemCreateType = 11;
}

void ActivityApplyReasonForm::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("申请理由");
    view()->setBackgroundColor(Color::white());
    const double width = view()->bounds().size.width;
    auto heading = std::make_shared<Label>(Rect{7, 5, width - 14, 40});
    heading->setBackgroundColor(Color::clear());
    heading->setText(format("我要申请:%s", record() ? record()->title.c_str() : ""));
    view()->addSubview(heading);
    view()->addSubview(placeHolderTextView());
    view()->addSubview(reminingCountLabel());
    // The count starts from the box's present text, because the release form may already have put
    // an earlier reason in it.
    showRemaining(limit_.counter(utf16Length(placeHolderTextView()->text())));

    next_ = std::make_shared<Button>(Rect{0, 0, 70, 40});
    next_->setTitle("下一步");
    // The form owns the button and the button owns this handler, so a strong reference here would
    // keep the form alive for good.
    std::weak_ptr<ViewController> weak = weak_from_this();
    next_->addTarget(
        [weak](Control&) {
            if (auto self = std::static_pointer_cast<ActivityApplyReasonForm>(weak.lock())) self->nextButtonDidTapped();
        },
        ControlEvents::TouchUpInside);
    // The subclass decides what happens now: the calendar form puts the button in the bar at once,
    // while the release form does nothing here and shows it from textFiledEditChanged.
    installNextButton(next_);
    // A touch on the page outside the reason puts the keyboard away.
    endTypingOnTouch(*view());
}

// Made on first use, since the release form's factory writes the earlier reason into it before the
// view has loaded. Go through this accessor rather than the field, which is null until then.
const std::shared_ptr<PlaceHolderTextView>& ActivityApplyReasonForm::placeHolderTextView() {
    if (!placeHolderTextView_) {
        // Made before the view may be: sized by the screen, not by the view.
        const double width = Screen::bounds().size.width;
        const double height = Screen::bounds().size.height == 568 ? 200 : 112;
        placeHolderTextView_ = PlaceHolderTextView::initWithFrame({7, 45, width - 14, height});
        UIViewDraw::drawCommonBorderStyle(*placeHolderTextView_);
        placeHolderTextView_->setFont(Font::system(16));
        placeHolderTextView_->setPlaceholder("请输入申请理由...");
        // Typing reaches the form by two ways: the delegate call recounts, and the notification
        // observed in viewDidAppear cuts.
        placeHolderTextView_->setDelegate(this);
    }
    return placeHolderTextView_;
}

const std::shared_ptr<Label>& ActivityApplyReasonForm::reminingCountLabel() {
    if (!reminingCountLabel_) {
        reminingCountLabel_ = std::make_shared<Label>(Rect{});
        reminingCountLabel_->setBackgroundColor(Color::white(1, 0.8));
        reminingCountLabel_->setFont(Font::system(14));
        reminingCountLabel_->setTextAlignment(TextAlignment::Right);
    }
    return reminingCountLabel_;
}

void ActivityApplyReasonForm::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Observed for this text box only, and only between appearing and disappearing. A form lying
    // under another screen does not react, and coming back does not leave two observers, because
    // viewDidDisappear removes the first.
    textObserver_.observe(
        kTextViewTextDidChangeNotification,
        [weak](const Notification&) {
            if (auto self = std::static_pointer_cast<ActivityApplyReasonForm>(weak.lock())) self->textFiledEditChanged();
        },
        placeHolderTextView().get());
}

void ActivityApplyReasonForm::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    textObserver_.removeAll();
}

void ActivityApplyReasonForm::showRemaining(const InputLengthLimit::Counter& counter) {
    auto& label = reminingCountLabel();
    label->setText(counter.text);
    label->setTextColor(counter.red ? Color::red() : InputLengthLimit::counterGrey());
    // The label is sized to its new text before it is placed, as its position depends on its size:
    // it sits 5 points inside the box's lower right corner. On a screen 320 wide with a box 112
    // high the corner is (313, 157), so a label of 30 by 17 goes to (278, 135).
    label->sizeToFit();
    const Rect box = placeHolderTextView()->frame();
    const Size size = label->frame().size;
    label->setFrame({box.maxX() - size.width - 5, box.maxY() - size.height - 5, size.width, size.height});
}

void ActivityApplyReasonForm::textViewDidChange(TextView& textView) {
    // The length is in UTF-16 units, so a character outside the basic plane, such as many emoji,
    // counts as two of the 500.
    showRemaining(limit_.counter(utf16Length(textView.text())));
}

void ActivityApplyReasonForm::textFiledEditChanged() {
    const auto cut = limit_.cut(*placeHolderTextView());
    // No value means the text stays as it is; going on only with a real cut keeps the box from
    // being rewritten at every keystroke.
    if (!cut) return;
    if (InputLengthLimit::showsCutMessage()) {
        view()->endEditing(true);
        Toast::show(*view(), format("请限制字符在%d字以内", static_cast<int>(kReasonLimit)), 0.3, ToastPosition::Center);
    }
    placeHolderTextView()->setText(*cut);
    // The counter is refreshed by a direct call, so it does not depend on a delegate call for a
    // text set from code.
    textViewDidChange(*placeHolderTextView());
}

std::shared_ptr<CalendarApplyReasonVC> CalendarApplyReasonVC::initWithDonationItem(std::shared_ptr<ItemModel> activity) {
    auto screen = std::make_shared<CalendarApplyReasonVC>();
    // This has to come before the move below: afterwards the pointer is null, and takeRecord would
    // skip the mark without a word.
    screen->takeRecord(activity);
    screen->activity = std::move(activity);
    return screen;
}

void CalendarApplyReasonVC::installNextButton(const std::shared_ptr<Button>& next) {
    next->setTitleColor(Color::white());
    next->titleLabel()->setFont(Font::boldSystem(17));
    navigationItem()->setRightBarButtonItem(BarButtonItem::initWithCustomView(next));
}

void CalendarApplyReasonVC::nextButtonDidTapped() {
    view()->endEditing(true);
    const std::string reason = placeHolderTextView()->text();
    // The length is tested again on the way out, whatever the cutting did: 500 units pass, 501
    // stop here and nothing is opened.
    if (utf16Length(reason) > kReasonLimit) {
        placeHolderTextView()->resignFirstResponder();
        Tool::alertWithTitle("提示", "已超过500个字！", "确定", std::nullopt);
        return;
    }
    auto address = CalendarReciveAddressVC::initWithNibName("CalendarReciveAddressVC");
    address->seasonStr = reason;
    // A record of another type becomes null here; send() then goes out with an empty activity id.
    address->activityModel = std::dynamic_pointer_cast<ActivitysMOdel>(activity);
    if (auto* navigation = navigationController()) navigation->pushViewController(address, true);
}

std::shared_ptr<ActivitysReleaseApplyReasonVC> ActivitysReleaseApplyReasonVC::initWithDonationItem(
    std::shared_ptr<ItemModel> share) {
    auto screen = std::make_shared<ActivitysReleaseApplyReasonVC>();
    // Marked before the pointer is moved into the screen, as in the calendar form.
    screen->takeRecord(share);
    screen->donationItem = std::move(share);
    // What the member wrote before, if anything.
    if (screen->donationItem) screen->placeHolderTextView()->setText(screen->donationItem->applyReason.value_or(""));
    return screen;
}

void ActivitysReleaseApplyReasonVC::textFiledEditChanged() {
    // The base goes first, so the test for text below sees what is left after a cut.
    ActivityApplyReasonForm::textFiledEditChanged();
    const bool hasText = !placeHolderTextView()->text().empty();
    // The button exists only once viewDidLoad has run, hence the second test.
    if (hasText && nextButton()) {
        nextButton()->setTitleColor(Color::rgb(134, 168, 31));
        nextButton()->titleLabel()->setFont(Font::named("FZLTXHJW--GB1-0", 17));
        navigationItem()->setRightBarButtonItem(BarButtonItem::initWithCustomView(nextButton()));
    } else {
        // Only the bar item goes away; the form still owns the button, so the next text wraps the
        // same one again.
        navigationItem()->setRightBarButtonItem(nullptr);
    }
}

void ActivitysReleaseApplyReasonVC::nextButtonDidTapped() {
    // Null when the item is not a DonationModel; the title is therefore read from donationItem and
    // not from this cast.
    auto share = std::dynamic_pointer_cast<DonationModel>(donationItem);
    auto application = std::make_shared<RequestModel>();
    application->applyReason = placeHolderTextView()->text();
    application->title = donationItem ? donationItem->title : std::string();
    application->belongToDonation = share;
    auto form = DIYShareReceiverInfoVC::initWithNibName(application);
    // The block is stored in the form it calls, so it holds that form weakly; a strong reference
    // would make the form own itself.
    std::weak_ptr<DIYShareReceiverInfoVC> weakForm = form;
    form->confirmBlock = [weakForm] {
        if (auto f = weakForm.lock()) f->applyDonation();
    };
    // The share's title names the form's alerts; its bar keeps "收件信息".
    form->titleStr = application->title;
    form->reqPutUrl = reqPutUrl;
    form->templateId = templateId;
    form->shareId = shareId;
    form->reqRedirectStatus = reqRedirectStatus;
    if (auto* navigation = navigationController()) navigation->pushViewController(form, true);
}

// --- The receiving address ----------------------------------------------------------------------

Value CalendarReciveAddressVC::getTrueString(const Value& value) {
    // Only null turns into an empty text; a number such as 0 passes through unchanged, still as a
    // number.
    return value.isNull() ? Value("") : value;
}

CalendarReciveAddressVC::~CalendarReciveAddressVC() {
    // The text box is shared and may outlive the form, and its delegate must not point to a form
    // that is gone.
    if (placeHolderTextView) placeHolderTextView->setDelegate(nullptr);
}

void CalendarReciveAddressVC::formDidLoad() {
    // The base goes first because the street box it provides is used below without a null test.
    RunGameAddressVC::formDidLoad();
    // The phone's number pad has no return key: a touch on the page ends
    // typing, and so does the street's return key.
    endTypingOnTouch(*view(), weakCall(*this, &CalendarReciveAddressVC::textFieldFirstResigner));
    placeHolderTextView->setReturnKeyType(ReturnKeyType::Done);
    placeHolderTextView->setDelegate(this);
}

bool CalendarReciveAddressVC::textViewShouldChangeTextInRange(TextView&, Range, const std::string& text) {
    // A pasted text is judged as a whole: "ab\ncd" is refused entirely and ends typing, just like
    // the return key.
    if (text.find('\n') == std::string::npos) return true;
    // A line break never goes out in an address.
    textFieldFirstResigner();
    return false;
}

void CalendarReciveAddressVC::send() {
    // One application: a second tap while it is out, or after it went, would apply twice.
    auto ticket = sendGuard_.begin();
    if (!ticket) return;
    ProgressOverlay::showAddedTo(*view(), true);
    auto user = UserModel::sharedUser();
    // The id is the first one of activityArray, not activityId; without an activity it is an empty
    // text. addRegion then adds the region to the same dictionary, and the three fields are read
    // at this moment.
    Value parameters = Value::dictionary({{"userId", user->userId().value_or("")},
                                          {"ticket", user->ticket().value_or("")},
                                          {"activityId", activityModel ? activityModel->firstActivityId() : ""},
                                          {"reason", seasonStr}});
    addRegion(parameters);
    parameters.set("address", placeHolderTextView->text());
    parameters.set("tel", phoneField->text());
    parameters.set("name", nameField->text());
    std::weak_ptr<ViewController> weak = weak_from_this();
    ActivityModel::applyActivity(parameters, [weak, ticket = *ticket](bool success, const Value& answer,
                                                                       const std::optional<Error>&) {
        // The outcome is recorded before the test for the screen, so the ticket is settled even
        // when the member has left.
        ticket.finish(success);
        auto self = std::static_pointer_cast<CalendarReciveAddressVC>(weak.lock());
        if (!self) return;
        ProgressOverlay::hideFor(*self->view(), true);
        // A failure keeps the form open with everything typed still in it; only success goes on to
        // leave the screen.
        if (!success) {
            Tool::alertWithTitle("", "申请失败", "确定", std::nullopt);
            return;
        }
        Tool::alertWithTitle("", cutForDisplay(successText(getRealString(answer["msg"]), "申请成功")), "确定",
                             std::nullopt);
        self->popToTheRightViewController();
    });
}

void CalendarReciveAddressVC::popToTheRightViewController() {
    // Without a detail screen on the stack there is nothing to reload. This refresh runs outside
    // the detail's viewWillAppear, so refreshData counts it in refreshRequests.
    if (auto detail = popBackTo<CalendarDetailViewController>(*this)) detail->refreshData();
}

}  // namespace kv
