#include "ui/Keyboard.h"

#include <cairo.h>

#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "ui/Renderer.h"
#include "ui/Screen.h"
#include "ui/TextInput.h"
#include "ui/TextLayout.h"
#include "ui/View.h"
#include "ui/Window.h"

namespace kv {

namespace {

Value frameValue(const Rect& r) {
    return Value::dictionary(
        {{"x", r.origin.x}, {"y", r.origin.y}, {"width", r.size.width}, {"height", r.size.height}});
}

std::optional<Rect> frameFrom(const Value& v) {
    if (v.type() != Value::Type::Dictionary || !v.contains("width")) return std::nullopt;
    return Rect(v.valueForKeyPath("x").doubleValue(), v.valueForKeyPath("y").doubleValue(),
                v.valueForKeyPath("width").doubleValue(), v.valueForKeyPath("height").doubleValue());
}

bool isNumberPad(KeyboardType type) {
    return type == KeyboardType::NumberPad || type == KeyboardType::PhonePad ||
           type == KeyboardType::DecimalPad;
}

std::string returnKeyTitle(ReturnKeyType type, bool chinese) {
    switch (type) {
        case ReturnKeyType::Go:
            return chinese ? "前往" : "Go";
        case ReturnKeyType::Next:
            return chinese ? "下一项" : "Next";
        case ReturnKeyType::Search:
        case ReturnKeyType::Google:
        case ReturnKeyType::Yahoo:
            return chinese ? "搜索" : "Search";
        case ReturnKeyType::Send:
            return chinese ? "发送" : "Send";
        case ReturnKeyType::Done:
            return chinese ? "完成" : "Done";
        case ReturnKeyType::Join:
            return chinese ? "加入" : "Join";
        case ReturnKeyType::Route:
            return chinese ? "路线" : "Route";
        case ReturnKeyType::EmergencyCall:
            return chinese ? "紧急呼叫" : "Emergency";
        case ReturnKeyType::Default:
            break;
    }
    return chinese ? "换行" : "return";
}

// The system keyboard's look: key caps on the platform's light grey, a
// candidate bar above the keys for the pinyin keyboard. It takes every touch
// in its area, so nothing below it can be touched.
class SystemKeyboardView : public View {
  public:
    void configure(KeyboardType type, ReturnKeyType returnKey, bool chinese) {
        type_ = type;
        returnKey_ = returnKey;
        chinese_ = chinese;
        setNeedsDisplay();
    }

    void draw(cairo_t* cr, const Rect&) override {
        const Rect b = bounds();
        fillRect(cr, b, Color::rgb(209, 213, 219));
        double top = 0;
        if (chinese_ && !isNumberPad(type_)) {
            fillRect(cr, Rect(0, 0, b.width(), 36), Color::rgb(240, 241, 243));
            top = 36;
        }
        const Rect keys(0, top, b.width(), b.height() - top);
        if (isNumberPad(type_)) {
            drawNumberPad(cr, keys);
        } else {
            drawLetters(cr, keys);
        }
    }

  private:
    void key(cairo_t* cr, const Rect& r, const std::string& title, bool dark = false) {
        addPath(cr, Path::roundedRect(r, 4));
        fillCurrentPath(cr, dark ? Color::rgb(172, 179, 188) : Color::white());
        TextStyle style;
        style.font = Font::system(title.size() > 1 ? 14 : 20);
        style.alignment = TextAlignment::Center;
        drawText(cr, AttributedText(title), style, r, TextVerticalAlignment::Center);
    }

    void drawLetters(cairo_t* cr, const Rect& area) {
        static const std::vector<std::string> rows = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
        const double rowHeight = area.height() / 4;
        const double keyWidth = area.width() / 10;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const std::string& letters = rows[row];
            const double inset = (area.width() - keyWidth * letters.size()) / 2;
            for (std::size_t i = 0; i < letters.size(); ++i) {
                Rect r(inset + keyWidth * i + 3, area.minY() + rowHeight * row + 6, keyWidth - 6,
                       rowHeight - 12);
                key(cr, r, std::string(1, letters[i]));
            }
        }
        const double y = area.minY() + rowHeight * 3 + 6;
        const double h = rowHeight - 12;
        key(cr, Rect(3, y, keyWidth * 1.5 - 6, h), "123", true);
        key(cr, Rect(keyWidth * 1.5 + 3, y, keyWidth * 6 - 6, h), chinese_ ? "空格" : "space");
        key(cr, Rect(keyWidth * 7.5 + 3, y, keyWidth * 2.5 - 6, h), returnKeyTitle(returnKey_, chinese_),
            true);
    }

    void drawNumberPad(cairo_t* cr, const Rect& area) {
        static const char* titles[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "", "0", "⌫"};
        const double w = area.width() / 3;
        const double h = area.height() / 4;
        for (int i = 0; i < 12; ++i) {
            Rect r(w * (i % 3) + 1, area.minY() + h * (i / 3) + 1, w - 2, h - 2);
            std::string title = titles[i];
            if (i == 9 && type_ == KeyboardType::PhonePad) title = "+*#";
            if (i == 9 && type_ == KeyboardType::DecimalPad) title = ".";
            key(cr, r, title, i == 9 || i == 11);
        }
    }

    KeyboardType type_ = KeyboardType::Default;
    ReturnKeyType returnKey_ = ReturnKeyType::Default;
    bool chinese_ = false;
};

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
    if (pendingCall_) RunLoop::main().cancel(pendingCall_);
    if (shown_) shown_->removeFromSuperview();
}

void Keyboard::setInputLanguage(std::string language) {
    if (language == language_) return;
    language_ = std::move(language);
    NotificationCenter::defaultCenter().post(kTextInputCurrentInputModeDidChangeNotification, this);
    // A different keyboard comes up in the place of the old one.
    auto owner = clientView_.lock();
    if (visible_ && client_ && owner && !client_->inputView()) show(*client_, *owner);
}

TextInput* Keyboard::client() const {
    return clientView_.expired() ? nullptr : client_;
}

void Keyboard::beginHandover() {
    handover_ = true;
    hideDeferred_ = false;
}

void Keyboard::endHandover() {
    handover_ = false;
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
    if (isNumberPad(input.keyboardType())) return kHeight;
    return language_ == "zh-Hans" ? kChineseHeight : kHeight;
}

Rect Keyboard::offscreen(double height) const {
    Size screen = Screen::size();
    return Rect(0, screen.height, screen.width, height);
}

void Keyboard::show(TextInput& input, View& owner) {
    flushPending();
    View* window = owner.window();
    const Rect area = window ? window->bounds() : Screen::bounds();
    const double height = heightFor(input);
    const Rect end(area.minX(), area.maxY() - height, area.width(), height);
    const Rect begin = visible_ ? frame_ : Rect(area.minX(), area.maxY(), area.width(), height);

    std::shared_ptr<View> next = input.inputView();
    if (!next) {
        if (!systemView_) systemView_ = std::make_shared<SystemKeyboardView>();
        static_cast<SystemKeyboardView&>(*systemView_)
            .configure(input.keyboardType(), input.returnKeyType(), language_ == "zh-Hans");
        next = systemView_;
    }
    if (shown_ && shown_ != next) shown_->removeFromSuperview();
    shown_ = next;
    shown_->setFrame(end);
    if (auto* w = dynamic_cast<Window*>(window)) {
        w->addOverlay(shown_);
    } else if (window) {
        window->addSubview(shown_);
    }

    client_ = &input;
    clientView_ = owner.weak_from_this();
    visible_ = true;
    frame_ = end;
    postNow(kKeyboardWillShowNotification, begin, end);
    schedule(kKeyboardDidShowNotification, begin, end);
}

void Keyboard::hide() {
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
    pendingPost_ = [this, name, begin, end] { postNow(name, begin, end); };
    pendingCall_ = RunLoop::main().performAfter(
        kAnimationDuration,
        [this] {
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
