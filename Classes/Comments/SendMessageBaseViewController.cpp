/*
 * Gives a screen a message bar that rides on the keyboard and locks while a text is being sent.
 * The field, buttons and bar are built on first use; viewDidLoad adds the bar, hidden, along with
 * a clear full-screen button that ends typing. Keyboard notifications move the bar only between
 * viewWillAppear and viewWillDisappear. A send starts in sendMessageBtnDidTapped and must be
 * closed by sendTextEnd or sendTextFail, since these are what enable the send button again.
 * Between the two, answered_ keeps track of the sent text and of whether the field was opened
 * again.
 */
#include "Comments/SendMessageBaseViewController.h"

#include <algorithm>

#include "Comments/EmotionsViewController.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "foundation/Format.h"
#include "foundation/Text.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/EmoticonKeyboard.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/NavigationController.h"

namespace kv {

SendMessageBaseViewController::~SendMessageBaseViewController() {
    removeKeyboardNotifications();
    // Tests the member itself, because calling messageTextView() would build a field during
    // destruction.
    if (messageTextView_) messageTextView_->setDelegate(nullptr);
}

const std::shared_ptr<GrowingTextView>& SendMessageBaseViewController::messageTextView() {
    if (!messageTextView_) {
        messageTextView_ = std::make_shared<GrowingTextView>(Rect{40, 6, 218, kFieldHeight});
        messageTextView_->setScrollable(false);
        messageTextView_->setContentInset({0, 5, 0, 5});
        messageTextView_->setMinNumberOfLines(1);
        messageTextView_->setMaxNumberOfLines(6);
        messageTextView_->setFont(Font::system(15));
        messageTextView_->setDelegate(this);
        messageTextView_->internalTextView()->setScrollIndicatorInsets({5, 0, 5, 0});
        messageTextView_->setBackgroundColor(Color::clear());
        auto background = std::make_shared<ImageView>(Rect{0, 0, 218, kFieldHeight});
        if (auto image = Image::named("message_input_bk")) background->setImage(image->resizable({15, 15, 15, 15}));
        background->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        // Index 0 puts the background under the text; its flexible size lets it grow with the
        // field.
        messageTextView_->insertSubview(background, 0);
    }
    return messageTextView_;
}

std::shared_ptr<Button> SendMessageBaseViewController::emotionBtn() {
    // The flag, not the pointer, records that the button was built, so a null emotionBtn_ would
    // not be rebuilt. Callers test the result for null.
    if (!emotionBtnMade_) {
        emotionBtnMade_ = true;
        // The controller holds the button and the button holds this handler, so a strong capture
        // would keep both alive for good. shared_from_this also means the controller must already
        // be owned by a shared_ptr.
        std::weak_ptr<ViewController> weak = shared_from_this();
        emotionBtn_ = UIViewDraw::buttonWithOrigin(
            {5, 7},
            [weak](Control&) {
                if (auto self = std::dynamic_pointer_cast<SendMessageBaseViewController>(weak.lock()))
                    self->emotionBtnAction();
            },
            "dd_emotion", "dd_emotion", "");
        emotionBtn_->setAccessibilityLabel("表情");
    }
    return emotionBtn_;
}

const std::shared_ptr<Button>& SendMessageBaseViewController::sendMessageBtn() {
    if (!sendMessageBtn_) {
        std::weak_ptr<ViewController> weak = shared_from_this();
        // Builds the field if needed, since the button is placed from its right edge: 40 + 218 + 8
        // = 266. The position is taken once, so a field moved later does not carry the button
        // along.
        const Rect field = messageTextView()->frame();
        sendMessageBtn_ = UIViewDraw::buttonWithOrigin(
            {field.origin.x + field.size.width + 8, 6}, Color::black(), "发送",
            [weak](Control&) {
                if (auto self = std::dynamic_pointer_cast<SendMessageBaseViewController>(weak.lock()))
                    self->sendMessageBtnDidTapped();
            },
            "message_send_btn_s", "", "");
        sendMessageBtn_->setTitleColor(Color::white(0.2));
        sendMessageBtn_->setTitleColor(Color::white(), ControlState::Highlighted);
        Rect f = sendMessageBtn_->frame();
        f.size = {50, 32};
        sendMessageBtn_->setFrame(f);
        sendMessageBtn_->setAutoresizingMask(Autoresizing::FlexibleTopMargin | Autoresizing::FlexibleBottomMargin);
    }
    return sendMessageBtn_;
}

// Builds the whole bar at the bottom of the view, so the first call also needs view(). The
// background goes in first and lies under the controls.
const std::shared_ptr<View>& SendMessageBaseViewController::sendMessageView() {
    if (!sendMessageView_) {
        const Rect bounds = view()->bounds();
        sendMessageView_ = std::make_shared<View>(Rect{0, bounds.size.height - kBarHeight, bounds.size.width, kBarHeight});
        auto background = std::make_shared<ImageView>(Rect{0, 0, bounds.size.width, kBarHeight});
        if (auto image = Image::named("message_view_bk")) background->setImage(image->resizable({10, 10, 10, 10}));
        background->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        background->layer()->setShadowColor(Color::black());
        background->layer()->setShadowOffset({0, 2});
        background->layer()->setShadowOpacity(1);  // the bar's shadow is set far above 1: fully dark
        sendMessageView_->addSubview(background);
        sendMessageView_->addSubview(messageTextView());
        sendMessageView_->addSubview(sendMessageBtn());
        // Read only while the bar is being built; changing the flag afterwards neither adds nor
        // removes the key.
        if (!isNeedHideEmotion) {
            if (auto key = emotionBtn()) sendMessageView_->addSubview(key);
        }
        // A flexible top margin keeps the bar at the bottom edge when the view's height changes.
        sendMessageView_->setAutoresizingMask(Autoresizing::FlexibleTopMargin);
        sendMessageView_->setHidden(true);
    }
    return sendMessageView_;
}

void SendMessageBaseViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // An invisible cover, shown only while the field is being edited, so that a tap beside the bar
    // ends the typing.
    fullScreenBtn = std::make_shared<Button>(view()->bounds());
    fullScreenBtn->setBackgroundColor(Color::clear());
    fullScreenBtn->setHidden(true);
    fullScreenBtn->setAccessibilityLabel("fullScreenBtn");
    std::weak_ptr<ViewController> weak = shared_from_this();
    fullScreenBtn->addTarget(
        [weak](Control&) {
            if (auto self = std::dynamic_pointer_cast<SendMessageBaseViewController>(weak.lock()))
                self->fullScreenBtnDidTapped();
        },
        ControlEvents::TouchUpInside);
    view()->addSubview(fullScreenBtn);
    // An earlier sendMessageView() call may already have built the bar and put it somewhere; then
    // it is left there.
    if (!sendMessageView()->superview()) view()->addSubview(sendMessageView());
}

void SendMessageBaseViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    registerForKeyboardNotifications();
}

void SendMessageBaseViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // Stops this screen's bar from following a keyboard raised by another screen.
    removeKeyboardNotifications();
}

void SendMessageBaseViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // The order matters: the cover goes up first and the bar over it. The other way round, the
    // cover would catch the taps meant for the field and the buttons.
    view()->bringSubviewToFront(fullScreenBtn.get());
    view()->bringSubviewToFront(sendMessageView().get());
}

void SendMessageBaseViewController::touchesBegan(const std::vector<Touch>& touches, const Event& event) {
    // The field passes its touches on to the screen too: a finger on the
    // field (placing the caret in the text being typed) keeps the typing, and
    // the bar with it, where a touch anywhere else ends it.
    const auto field = messageTextView();
    // One finger on the field is enough to keep typing. A touch whose view no longer exists counts
    // as outside.
    const bool onField = std::any_of(touches.begin(), touches.end(), [&field](const Touch& touch) {
        auto hit = touch.view.lock();
        return field && hit && (hit == field || hit->isDescendantOf(field.get()));
    });
    if (!onField) view()->endEditing(true);
    ViewController::touchesBegan(touches, event);
}

void SendMessageBaseViewController::registerForKeyboardNotifications() {
    // Once: a second appearance without a disappearance adds nothing.
    removeKeyboardNotifications();
    std::weak_ptr<ViewController> weak = shared_from_this();
    // Wraps a member function as a handler that holds the controller weakly and locks it for the
    // call, so a notification arriving after its end does nothing.
    auto forward = [weak](void (SendMessageBaseViewController::*method)(const Notification&)) {
        return [weak, method](const Notification& n) {
            if (auto self = std::dynamic_pointer_cast<SendMessageBaseViewController>(weak.lock())) ((*self).*method)(n);
        };
    };
    keyboardObservers_.observe(kKeyboardWillShowNotification, forward(&SendMessageBaseViewController::keyboardWillShow));
    keyboardObservers_.observe(kKeyboardWillHideNotification, forward(&SendMessageBaseViewController::keyboardWillHide));
    keyboardObservers_.observe(kEmoticonsKeyboardDidSwitchToDefaultKeyboardNotification, [weak](const Notification&) {
        if (auto self = std::dynamic_pointer_cast<SendMessageBaseViewController>(weak.lock()))
            self->defaultKeyboardAppears();
    });
}

void SendMessageBaseViewController::removeKeyboardNotifications() {
    keyboardObservers_.removeAll();
}

void SendMessageBaseViewController::defaultKeyboardAppears() {
    // Keeps the key's selected state in line with the keyboard when the standard keys return.
    if (auto key = emotionBtn()) key->setSelected(false);
}

void SendMessageBaseViewController::keyboardWillShow(const Notification& notification) {
    auto info = KeyboardInfo::from(notification);
    // Without keyboard details there is no height to move to, so the bar stays where it is.
    if (!info) return;
    const double keyboardHeight = info->endFrame.size.height;
    auto bar = sendMessageView();
    const double viewHeight = view()->bounds().size.height;
    // Starting from the current state lets a second keyboard change in mid-animation continue from
    // where the bar is instead of jumping.
    View::animate(info->animationDuration, 0, animationOptionsForCurve(info->animationCurve) | AnimationOptions::BeginFromCurrentState,
                  [bar, viewHeight, keyboardHeight] {
                      Rect f = bar->frame();
                      // For a view of 480, a bar of 44 and a keyboard of 216, the top lands at 480
                      // - 260 = 220. This counts on the view's bottom edge being level with the
                      // keyboard's.
                      f.origin.y = viewHeight - (f.size.height + keyboardHeight);
                      bar->setFrame(f);
                  });
}

void SendMessageBaseViewController::keyboardWillHide(const Notification& notification) {
    auto info = KeyboardInfo::from(notification);
    // Unlike showing, hiding needs no height, so missing details only mean default timing and the
    // bar still comes down.
    const double duration = info ? info->animationDuration : Keyboard::kAnimationDuration;
    const long curve = info ? info->animationCurve : Keyboard::kAnimationCurve;
    auto bar = sendMessageView();
    const double viewHeight = view()->bounds().size.height;
    View::animate(duration, 0, animationOptionsForCurve(curve) | AnimationOptions::BeginFromCurrentState,
                  [bar, viewHeight] {
                      Rect f = bar->frame();
                      f.origin.y = viewHeight - f.size.height;
                      bar->setFrame(f);
                  });
}

void SendMessageBaseViewController::emotionBtnAction() {
    auto key = emotionBtn();
    if (!key) return;
    // Flipped on each tap, while the choice of keyboard below depends on the field's real state.
    key->setSelected(!key->isSelected());
    auto& input = *messageTextView()->internalTextView();
    auto keyboard = VYDemoKeyboardBuilder::sharedEmoticonsKeyboard();
    if (input.isFirstResponder()) {
        if (EmoticonKeyboard::emoticonsKeyboardOf(input))
            keyboard->switchToDefaultKeyboard();
        else
            keyboard->attachToTextInput(input);
    } else {
        // Attached before the field takes focus, so the face keys are in place when the keyboard
        // comes up.
        keyboard->attachToTextInput(input);
        input.becomeFirstResponder();
    }
}

void SendMessageBaseViewController::fullScreenBtnDidTapped() {
    if (auto key = emotionBtn()) key->setSelected(false);
    view()->endEditing(true);
}

void SendMessageBaseViewController::setHiddenSendMessageView(bool hidden) {
    // Builds the bar if it does not exist yet.
    sendMessageView()->setHidden(hidden);
}

void SendMessageBaseViewController::leftBarBtnDidTapped() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// Starts a send: records the text, greys it and disables the button. True means the field is now
// locked. False has two meanings: nothing but whitespace, where nothing was changed, or a chat
// screen, where the send has been recorded and the button is disabled all the same.
bool SendMessageBaseViewController::sendMessageBtnDidTapped() {
    auto field = messageTextView();
    if (trimWhitespaceAndNewlines(field->text()).empty()) return false;
    // Recorded before anything else changes, so that sendTextEnd or sendTextFail can settle this
    // text later.
    answered_.sent(*field);
    field->setTextColor(Color::lightGray());
    sendMessageBtn()->setEnabled(false);
    if (isTalkView) return false;  // a chat screen keeps typing while it sends
    field->setEditable(false);
    return true;
}

// Tells both send endings whether to leave the bar's frame alone. It combines the opened() call
// made when editing begins with whether the field has focus now.
bool SendMessageBaseViewController::barOpenedSinceSend() {
    // The face keys stand in the keys' place: either way the field has them.
    return answered_.openedSince(messageTextView()->isFirstResponder());
}

// Closes a successful send: unlocks the field, lets answered_ take out the sent text and puts the
// bar back to its one-line size at the bottom.
void SendMessageBaseViewController::sendTextEnd() {
    auto field = messageTextView();
    field->setEditable(true);
    field->setTextColor(Color::black());
    answered_.takeSentText(*field);
    sendMessageBtn()->setEnabled(true);
    sendMessageBtn()->setSelected(false);
    // A bar opened since rides on the keys where it is.
    if (barOpenedSinceSend()) return;
    // Frames are set after the text step, so they override whatever
    // growingTextViewWillChangeHeight did to the bar in response to it.
    Rect f = field->frame();
    f.size.height = kFieldHeight;
    field->setFrame(f);
    auto bar = sendMessageView();
    const Rect bounds = view()->bounds();
    Rect b = bar->frame();
    bar->setFrame({b.origin.x, bounds.size.height - kBarHeight, b.size.width, kBarHeight});
}

// Closes a failed send with the same unlocking as sendTextEnd, but reports kept instead of
// takeSentText to answered_.
void SendMessageBaseViewController::sendTextFail() {
    auto field = messageTextView();
    field->setEditable(true);
    field->setTextColor(Color::black());
    answered_.kept(*field);
    sendMessageBtn()->setEnabled(true);
    sendMessageBtn()->setSelected(false);
    // Resetting the sizes now would disturb a text the user is typing.
    if (barOpenedSinceSend()) return;
    Rect b = sendMessageView()->frame();
    b.size.height = kBarHeight;
    sendMessageView()->setFrame(b);
    Rect f = field->frame();
    f.size.height = kFieldHeight;
    field->setFrame(f);
}

void SendMessageBaseViewController::growingTextViewDidBeginEditing(GrowingTextView&) {
    fullScreenBtn->setHidden(false);
    // Noted on each start of editing; barOpenedSinceSend relies on it to spot a field reopened
    // while a send was under way.
    answered_.opened();
    textViewDidBeginEditing();
}

void SendMessageBaseViewController::growingTextViewDidEndEditing(GrowingTextView&) {
    // Only the cover goes away here; the bar itself comes down in keyboardWillHide.
    fullScreenBtn->setHidden(true);
}

void SendMessageBaseViewController::growingTextViewDidChange(GrowingTextView& view) {
    // Spaces alone select the button too, although sendMessageBtnDidTapped then refuses to send
    // them.
    sendMessageBtn()->setSelected(view.hasText());
}

void SendMessageBaseViewController::capTypedText(GrowingTextView& field, std::size_t limit) {
    // Counted in UTF-16 units, so an emoji stored as a surrogate pair uses two: "ab" plus one such
    // emoji is 4. A text exactly at the limit passes without an alert.
    if (utf16Length(field.text()) <= limit) return;
    Tool::alertWithTitle("", format("请限制输入字符在%d以内", static_cast<int>(limit)), "确定", std::nullopt);
    field.setText(cutToUtf16Length(field.text(), limit));
}

void SendMessageBaseViewController::growingTextViewWillChangeHeight(GrowingTextView& view, double height) {
    // Must run while the field still has its old height. Growing from 36 to 54 gives d = -18: the
    // bar's top rises by 18 and its height gains 18, so the bottom edge stays on the keyboard.
    const double d = view.frame().size.height - height;
    auto bar = sendMessageView();
    Rect f = bar->frame();
    f.origin.y += d;
    f.size.height -= d;
    bar->setFrame(f);
}

}  // namespace kv
