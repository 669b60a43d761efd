/*
 * Runs a form whose typed text is counted, limited and sent through NetController. Typing reaches
 * the controller by two routes: the delegate call textViewDidChange refreshes the submit button
 * and the counter, while the text-change notification, observed between appearing and
 * disappearing, leads to the cut. The cut then calls textViewDidChange itself, so both routes end
 * in the same refresh. Editing moves the whole view, and both moves start from the one frame
 * recorded on load.
 */
#include "Support/FeedbackViewController.h"

#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Shell/UserModel.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/Toast.h"

namespace kv {

// Covers a controller destroyed without a last viewDidDisappear, which drops just the text-change
// observation.
FeedbackViewController::~FeedbackViewController() { NotificationCenter::defaultCenter().removeObserver(this); }

// The label is made on first use with an empty frame; changeReminingInputTextAs gives it its size
// and place.
const std::shared_ptr<Label>& FeedbackViewController::reminingInputTextCounter() {
    if (!counter_) {
        counter_ = std::make_shared<Label>(Rect{});
        counter_->setBackgroundColor(Color::white(1, 0.8));
        counter_->setFont(Font::system(14));
        counter_->setTextColor(InputLengthLimit::counterGrey());
        counter_->setTextAlignment(TextAlignment::Right);
    }
    return counter_;
}

void FeedbackViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("意见反馈");
    UIViewDraw::setBackGroundViewGlobal(*view());
    const double width = view()->bounds().size.width;
    mainTextView = std::make_shared<TextView>(Rect{10, 15, width - 20, 180});
    mainTextView->setFont(Font::system(15));
    mainTextView->layer()->setCornerRadius(3);
    mainTextView->setClipsToBounds(true);
    mainTextView->setDelegate(this);
    view()->addSubview(mainTextView);
    UIViewDraw::drawShadowForInputView(*mainTextView);
    view()->addSubview(reminingInputTextCounter());
    // No typing has happened yet, so the first count is set by hand. The text view must already
    // exist, because the label is placed against its frame.
    changeReminingInputTextAs(std::to_string(kLimit));

    // The buttons belong to this controller, so a strong pointer in their handlers would form a
    // cycle and keep it alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    submitButton = std::make_shared<Button>(Rect{10, 210, width - 20, 40});
    submitButton->setTitle("提交");
    submitButton->setBackgroundColor(Color::rgb(232, 58, 22));
    submitButton->layer()->setCornerRadius(3);
    // Stays off until textViewDidChange sees some text, so an empty form cannot be submitted by
    // tapping.
    submitButton->setEnabled(false);
    submitButton->addTarget(
        [weak](Control&) {
            if (auto self = std::static_pointer_cast<FeedbackViewController>(weak.lock())) self->rightBarButtonAction();
        },
        ControlEvents::TouchUpInside);
    view()->addSubview(submitButton);

    // Added after the submit button and as large as the view, so while it shows it takes taps
    // meant for the submit button: the first tap outside the text ends editing, and the next one
    // can submit.
    fullScreenButton = std::make_shared<Button>(view()->bounds());
    fullScreenButton->setBackgroundColor(Color::clear());
    fullScreenButton->setHidden(true);
    fullScreenButton->addTarget(
        [weak](Control&) {
            if (auto self = std::static_pointer_cast<FeedbackViewController>(weak.lock())) self->fullScreenButtonAction();
        },
        ControlEvents::TouchUpInside);
    view()->addSubview(fullScreenButton);
    // The text view stays reachable above the button that ends editing, and
    // the counter stays readable on the text view's corner.
    view()->bringSubviewToFront(mainTextView.get());
    view()->bringSubviewToFront(reminingInputTextCounter().get());
    // Both editing handlers add their offset to this frame and not to the current one, so repeated
    // editing does not add the shifts up.
    viewOrignalFrame = view()->frame();
}

void FeedbackViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    auto self = std::static_pointer_cast<FeedbackViewController>(shared_from_this());
    // The observation is narrowed to this form's text view, so typing elsewhere does not trigger a
    // cut. viewDidDisappear takes it away again, which keeps one observation per appearance.
    NotificationCenter::defaultCenter().addObserver<FeedbackViewController>(
        self, kTextViewTextDidChangeNotification,
        [](FeedbackViewController& s, const Notification&) { s.textFiledEditChanged(); }, mainTextView.get());
}

void FeedbackViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    NotificationCenter::defaultCenter().removeObserver(this, kTextViewTextDidChangeNotification);
}

// Sets the text before measuring it, then puts the label's lower right corner on that of the text
// view. In a view 320 wide the field ends at x 310 and y 195, so a label of 30 by 17 goes to 280,
// 178.
void FeedbackViewController::changeReminingInputTextAs(const std::string& text, bool red) {
    auto& counter = reminingInputTextCounter();
    counter->setText(text);
    counter->setTextColor(red ? Color::red() : InputLengthLimit::counterGrey());
    counter->sizeToFit();
    const Rect field = mainTextView->frame();
    const Size size = counter->frame().size;
    counter->setFrame(Rect{field.maxX() - size.width, field.maxY() - size.height, size.width, size.height});
}

// The length is counted in UTF-16 units, the same measure the cut uses. At 495 units the counter
// reads "5" in red.
void FeedbackViewController::textViewDidChange(TextView& textView) {
    submitButton->setEnabled(!textView.text().empty());
    const auto counter = limit.counter(utf16Length(textView.text()));
    changeReminingInputTextAs(counter.text, counter.red);
}

// The text is shortened on any keyboard; the keyboard's language decides only whether a toast
// tells of it. The closing call brings button and counter in line with the shortened text.
void FeedbackViewController::textFiledEditChanged() {
    const auto cut = limit.cut(*mainTextView);
    if (!cut) return;
    if (InputLengthLimit::showsCutMessage()) showToast();
    mainTextView->setText(*cut);
    textViewDidChange(*mainTextView);
}

void FeedbackViewController::showToast() {
    view()->endEditing(true);
    Toast::show(*view(), "请限制字符在" + std::to_string(kLimit) + "字以内", 0.3, ToastPosition::Center);
}

void FeedbackViewController::textViewDidBeginEditing(TextView&) {
    fullScreenButton->setHidden(false);
    // The 568-point screen leaves the form where it stands: its frame recorded
    // on load lies under the navigation bar, which would hide the text typed.
    if (Screen::size().height == 568) return;
    Rect frame = viewOrignalFrame;
    // From a recorded y of 0 the form moves to 20 on major version 7 or later, and to -35 before.
    frame.origin.y += Tool::DeviceSystemMajorVersion() >= 7 ? 20 : -35;
    View::animate(0.3, [self = view(), frame] { self->setFrame(frame); });
}

// The resting place after editing is 60 points below the recorded frame on major version 7 or
// later, and the recorded frame itself before.
void FeedbackViewController::textViewDidEndEditing(TextView&) {
    fullScreenButton->setHidden(true);
    Rect frame = viewOrignalFrame;
    if (Tool::DeviceSystemMajorVersion() >= 7) frame.origin.y += 60;
    View::animate(0.3, [self = view(), frame] { self->setFrame(frame); });
}

void FeedbackViewController::rightBarButtonAction() {
    // Without a ticket from the guard the tap is ignored, so no request starts.
    auto ticket = submitGuard_.begin();
    if (!ticket) return;
    auto me = UserModel::sharedUser();
    ProgressOverlay::showAddedTo(*view(), true)->setDimBackground(true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    NetController::sharedNetController()->postType(
        ApiType::Feedback,
        Value::dictionary({{"ticket", me->ticket().value_or("")},
                           {"userId", me->userId().value_or("")},
                           {"content", mainTextView->text()}}),
        [weak, ticket = *ticket](const std::shared_ptr<NetConnection>& operation, const MappedValue&) {
            // The ticket is settled before the controller is looked up, so the guard hears the
            // outcome even when the form has gone.
            ticket.finish(!operation->error());
            auto self = weak.lock();
            if (!self) return;
            // The overlay goes before either alert is shown, on success and on failure alike.
            ProgressOverlay::hideAllFor(*self->view(), true);
            if (operation->error()) {
                // The text stays for another try; say why it was not sent.
                NetController::showAlertForError(*operation->error());
                return;
            }
            // The alert's handler gets a weak pointer again; capturing self there would keep the
            // form alive as long as the alert.
            std::weak_ptr<ViewController> form = self;
            SimplifyAlertView::alertWithTitle(
                "提交成功", "感谢您的反馈，我们会做的更好！",
                [form](long) {
                    auto screen = form.lock();
                    if (auto* navigation = screen ? screen->navigationController() : nullptr)
                        navigation->popViewControllerAnimated(true);
                },
                "确认");
        });
}

}  // namespace kv
