/*
 * Puts one keyboard view, the system's or the input's own, at the bottom of the owner's window and
 * tells observers about each move. An input that starts editing arrives through inputDidBegin and
 * ends in show; one that ends or is destroyed leads to hide. Both post the will-notification at
 * once and schedule the did-notification for when the animation time is over. Between
 * beginHandover and endHandover, the end of the old input only marks a hide as due, so moving the
 * focus does not drop the keys and raise them again.
 */
#include "ui/Keyboard.h"

#include <string>

#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "ui/KeyboardView.h"
#include "ui/Screen.h"
#include "ui/TextInput.h"
#include "ui/View.h"
#include "ui/Window.h"

namespace kv {

namespace {

Value frameValue(const Rect& r) {
    return Value::dictionary(
        {{"x", r.origin.x}, {"y", r.origin.y}, {"width", r.size.width}, {"height", r.size.height}});
}

std::optional<Rect> frameFrom(const Value& v) {
    // The width stands in for the whole frame: without it the value is not taken as a rectangle.
    if (v.type() != Value::Type::Dictionary || !v.contains("width")) return std::nullopt;
    return Rect(v.valueForKeyPath("x").doubleValue(), v.valueForKeyPath("y").doubleValue(),
                v.valueForKeyPath("width").doubleValue(), v.valueForKeyPath("height").doubleValue());
}

}  // namespace

std::optional<KeyboardInfo> KeyboardInfo::from(const Notification& notification) {
    const Value& info = notification.userInfo;
    if (info.type() != Value::Type::Dictionary) return std::nullopt;
    auto begin = frameFrom(info.valueForKeyPath(kKeyboardFrameBeginUserInfoKey));
    auto end = frameFrom(info.valueForKeyPath(kKeyboardFrameEndUserInfoKey));
    if (!begin || !end) return std::nullopt;
    KeyboardInfo out;
    out.beginFrame = *begin;
    out.endFrame = *end;
    out.animationDuration = info.valueForKeyPath(kKeyboardAnimationDurationUserInfoKey).doubleValue();
    out.animationCurve = info.valueForKeyPath(kKeyboardAnimationCurveUserInfoKey).integerValue();
    return out;
}

std::shared_ptr<Keyboard> Keyboard::shared() {
    return SharedInstance<Keyboard>::get();
}

Keyboard::Keyboard() {
    frame_ = offscreen(kHeight);
}

Keyboard::~Keyboard() {
    // The scheduled call captures this bare pointer, so it must not outlive the keyboard.
    if (pendingCall_) RunLoop::main().cancel(pendingCall_);
    if (shown_) shown_->removeFromSuperview();
}

void Keyboard::setInputLanguage(std::string language) {
    if (language == language_) return;
    language_ = std::move(language);
    NotificationCenter::defaultCenter().post(kTextInputCurrentInputModeDidChangeNotification, this);
    // A different keyboard comes up in the place of the old one.
    auto owner = clientView_.lock();
    // An input with its own view is left alone, as the language does not affect that view.
    if (visible_ && client_ && owner && !client_->inputView()) show(*client_, *owner);
}

TextInput* Keyboard::client() const {
    // The client is a bare pointer, so it is handed out only while the view that owns it is alive.
    return clientView_.expired() ? nullptr : client_;
}

void Keyboard::beginHandover() {
    handover_ = true;
    hideDeferred_ = false;
}

void Keyboard::endHandover() {
    handover_ = false;
    // Still set only when no new input has begun meanwhile, because inputDidBegin clears it. The
    // hide put off in inputDidEnd then happens here.
    if (hideDeferred_) {
        hideDeferred_ = false;
        hide();
    }
}

void Keyboard::inputDidBegin(TextInput& input, View& owner) {
    handover_ = false;
    hideDeferred_ = false;
    if (!input.isEditing()) {
        hide();
        return;
    }
    show(input, owner);
}

void Keyboard::inputDidEnd(TextInput& input) {
    // An input that is no longer the client may report its end late; that must not take the keys
    // from the one that replaced it.
    if (client_ != &input) return;
    client_ = nullptr;
    clientView_.reset();
    if (handover_) {
        hideDeferred_ = true;
        return;
    }
    hide();
}

void Keyboard::inputViewsChanged(TextInput& input, View& owner) {
    if (client_ == &input && visible_) show(input, owner);
}

// Compares the pointer without following it, since the input is going away. Unlike inputDidEnd, it
// hides even during a handover.
void Keyboard::inputDestroyed(TextInput* input) {
    if (client_ != input) return;
    client_ = nullptr;
    clientView_.reset();
    hide();
}

double Keyboard::heightFor(TextInput& input) const {
    if (const auto& custom = input.inputView()) {
        double h = custom->frame().height();
        return h > 0 ? h : kHeight;
    }
    // Digit pads keep the standard height in Chinese too; the taller one is for the other keyboard
    // types.
    if (isDigitPad(input.keyboardType())) return kHeight;
    return language_ == "zh-Hans" ? kChineseHeight : kHeight;
}

Rect Keyboard::offscreen(double height) const {
    Size screen = Screen::size();
    return Rect(0, screen.height, screen.width, height);
}

void Keyboard::show(TextInput& input, View& owner) {
    // The did-notification of the move before has to go out first, ahead of this move's will.
    flushPending();
    View* window = owner.window();
    const Rect area = window ? window->bounds() : Screen::bounds();
    const double height = heightFor(input);
    const Rect end(area.minX(), area.maxY() - height, area.width(), height);
    // A visible keyboard starts from where it stands, otherwise from just below the area. In a 320
    // by 568 window with a height of 200, it goes from y = 568 to y = 368.
    const Rect begin = visible_ ? frame_ : Rect(area.minX(), area.maxY(), area.width(), height);

    std::shared_ptr<View> next = input.inputView();
    if (!next) {
        if (!systemView_) systemView_ = std::make_shared<SystemKeyboardView>();
        static_cast<SystemKeyboardView&>(*systemView_)
            .configure(input.keyboardType(), input.returnKeyType(), language_ == "zh-Hans");
        next = systemView_;
    }
    // The system view is reused, so it is taken out only when a different view replaces it.
    if (shown_ && shown_ != next) shown_->removeFromSuperview();
    shown_ = next;
    shown_->setFrame(end);
    if (auto* w = dynamic_cast<Window*>(window)) {
        w->addOverlay(shown_);
    } else if (window) {
        window->addSubview(shown_);
    }

    // The state is complete before the notification goes out, so observers that ask the keyboard
    // find the new frame and client.
    client_ = &input;
    clientView_ = owner.weak_from_this();
    visible_ = true;
    frame_ = end;
    // A composition already running shows its candidates.
    if (shown_ == systemView_) static_cast<SystemKeyboardView&>(*systemView_).compositionChanged();
    postNow(kKeyboardWillShowNotification, begin, end);
    schedule(kKeyboardDidShowNotification, begin, end);
}

void Keyboard::hide() {
    // Makes repeated hides harmless: observers hear of one only when the keys were up.
    if (!visible_) return;
    flushPending();
    const Rect begin = frame_;
    // Down just below the window's bottom edge, where it came from.
    const Rect gone(begin.minX(), begin.maxY(), begin.width(), begin.height());
    if (shown_) shown_->removeFromSuperview();
    shown_.reset();
    visible_ = false;
    frame_ = gone;
    postNow(kKeyboardWillHideNotification, begin, gone);
    schedule(kKeyboardDidHideNotification, begin, gone);
}

void Keyboard::postNow(const char* name, const Rect& begin, const Rect& end) {
    Value info = Value::dictionary({{kKeyboardFrameBeginUserInfoKey, frameValue(begin)},
                                    {kKeyboardFrameEndUserInfoKey, frameValue(end)},
                                    {kKeyboardAnimationDurationUserInfoKey, kAnimationDuration},
                                    {kKeyboardAnimationCurveUserInfoKey, kAnimationCurve}});
    NotificationCenter::defaultCenter().post(name, nullptr, std::move(info));
}

void Keyboard::schedule(const char* name, const Rect& begin, const Rect& end) {
    // Kept apart from the timer so that flushPending can send it early. The name is held as a bare
    // pointer and has to outlast the delay, as the notification constants do.
    pendingPost_ = [this, name, begin, end] { postNow(name, begin, end); };
    pendingCall_ = RunLoop::main().performAfter(
        kAnimationDuration,
        [this] {
            // Both members are cleared before posting, because an observer may show or hide the
            // keyboard and schedule a new call, which clearing afterwards would wipe out.
            pendingCall_ = 0;
            auto post = std::move(pendingPost_);
            pendingPost_ = nullptr;
            if (post) post();
        },
        this, RunLoopMode::Common);
}

void Keyboard::flushPending() {
    if (!pendingCall_) return;
    RunLoop::main().cancel(pendingCall_);
    pendingCall_ = 0;
    auto post = std::move(pendingPost_);
    pendingPost_ = nullptr;
    // The interrupted move still ends with its did-notification, so every
    // will is followed by its did.
    if (post) post();
}

}  // namespace kv
