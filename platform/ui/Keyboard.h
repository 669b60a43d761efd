// The simulated on-screen keyboard. When a text field or text view begins
// editing it comes up in the input's window (an overlay, drawn at its end
// frame at once), and when editing ends it goes; each move posts the
// platform's will/did notifications with the begin and end frames (window
// coordinates), the duration and the curve, for screens to animate with. The
// did-notification follows after the duration on the run loop's clock. Moving the focus from one input to
// another keeps it up and posts will/did-show again with its frame. An input's inputView (the emoticon
// keyboard) takes the keyboard's place, at the view's own height.
//
// The keyboard also carries the input language ("en-US" unless set; "zh-Hans"
// is the simplified-Chinese pinyin keyboard, whose candidate bar makes it
// taller), which screens read to decide whether a composition may be running.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/NotificationCenter.h"
#include "ui/Geometry.h"

namespace kv {

class TextInput;
class View;

inline constexpr const char kKeyboardWillShowNotification[] = "UIKeyboardWillShowNotification";
inline constexpr const char kKeyboardDidShowNotification[] = "UIKeyboardDidShowNotification";
inline constexpr const char kKeyboardWillHideNotification[] = "UIKeyboardWillHideNotification";
inline constexpr const char kKeyboardDidHideNotification[] = "UIKeyboardDidHideNotification";
// Posted when the input language changes.
inline constexpr const char kTextInputCurrentInputModeDidChangeNotification[] =
    "UITextInputCurrentInputModeDidChangeNotification";

// Keys of the notifications' user info. Frames are dictionaries with "x",
// "y", "width" and "height"; KeyboardInfo reads them.
inline constexpr const char kKeyboardFrameBeginUserInfoKey[] = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char kKeyboardFrameEndUserInfoKey[] = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char kKeyboardAnimationDurationUserInfoKey[] =
    "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char kKeyboardAnimationCurveUserInfoKey[] = "UIKeyboardAnimationCurveUserInfoKey";

// The user info of a keyboard notification, read back.
struct KeyboardInfo {
    Rect beginFrame;
    Rect endFrame;
    double animationDuration = 0;
    long animationCurve = 0;  // 7, the keyboard's curve (animationOptionsForCurve turns it into options)

    // Nothing when the notification carries no keyboard frames.
    static std::optional<KeyboardInfo> from(const Notification& notification);
};

class Keyboard {
  public:
    static constexpr double kAnimationDuration = 0.25;
    static constexpr long kAnimationCurve = 7;
    static constexpr double kHeight = 216;
    // The pinyin keyboard with its candidate bar.
    static constexpr double kChineseHeight = 252;

    // The one keyboard; the test fixture resets it.
    static std::shared_ptr<Keyboard> shared();

    Keyboard();
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // "en-US" by default; "zh-Hans" for the simplified-Chinese keyboard.
    const std::string& inputLanguage() const { return language_; }
    void setInputLanguage(std::string language);

    // Up (or on its way up).
    bool isVisible() const { return visible_; }
    // Where it is, or would come from when hidden (just below the screen).
    Rect frame() const { return frame_; }
    // The input it types into now.
    TextInput* client() const;
    // What is on screen in the keyboard's place: the client's inputView or the
    // system keyboard view; null when hidden.
    std::shared_ptr<View> view() const { return visible_ ? shown_ : nullptr; }

    // --- From the inputs (TextInput) -------------------------------------------------------
    // Around a change of first responder: a will-hide caused by the old input
    // waits, so a focus move does not take the keyboard down.
    void beginHandover();
    void endHandover();
    void inputDidBegin(TextInput& input, View& owner);
    void inputDidEnd(TextInput& input);
    void inputViewsChanged(TextInput& input, View& owner);
    void inputDestroyed(TextInput* input);

  private:
    void show(TextInput& input, View& owner);
    void hide();
    void postNow(const char* name, const Rect& begin, const Rect& end);
    void schedule(const char* name, const Rect& begin, const Rect& end);
    void flushPending();
    double heightFor(TextInput& input) const;
    Rect offscreen(double height) const;

    std::string language_ = "en-US";
    TextInput* client_ = nullptr;
    std::weak_ptr<View> clientView_;
    std::shared_ptr<View> systemView_;
    std::shared_ptr<View> shown_;
    Rect frame_;
    std::uint64_t pendingCall_ = 0;
    std::function<void()> pendingPost_;
    bool visible_ = false;
    bool handover_ = false;
    bool hideDeferred_ = false;
};

}  // namespace kv
