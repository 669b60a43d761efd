#include "ui/TypingEnd.h"

#include <utility>

#include "foundation/NotificationCenter.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Keyboard.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextField.h"
#include "ui/TextInput.h"
#include "ui/View.h"

namespace kv {

namespace {

// The tap of a typing area: it sees only touches that begin on the area's own
// background (no control, no input between the finger and the area), and it
// never keeps a row, a button or a scroll from their own touches.
class TypingAreaTap : public TapGestureRecognizer, public GestureRecognizerDelegate {
  public:
    explicit TypingAreaTap(Action action) : TapGestureRecognizer(std::move(action)) {
        setDelegate(this);
        setCancelsTouchesInView(false);
        setDelaysTouchesEnded(false);
    }
    bool shouldReceiveTouch(GestureRecognizer&, const Touch& touch) override {
        auto hit = touch.view.lock();
        for (View* v = hit.get(); v && v != view(); v = v->superview()) {
            if (dynamic_cast<Control*>(v) || dynamic_cast<TextInput*>(v)) return false;
        }
        return true;
    }
    bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override { return true; }
};

std::function<void()> orEndTyping(std::function<void()> action, View& scope) {
    if (action) return action;
    std::weak_ptr<View> weak = scope.weak_from_this();
    return [weak] {
        if (auto view = weak.lock()) endTyping(*view);
    };
}

}  // namespace

bool endTyping(View& view) {
    std::shared_ptr<View> keep = view.weak_from_this().lock();
    View* window = view.window();
    if (!window) return true;
    return window->endEditing(true);
}

void endTypingOnTouch(View& area, std::function<void()> action) {
    auto run = orEndTyping(std::move(action), area);
    area.addGestureRecognizer(std::make_shared<TypingAreaTap>([run](GestureRecognizer& tap) {
        if (tap.state() == GestureState::Ended) run();
    }));
}

void endTypingOnReturn(TextField& field, std::function<void()> action) {
    // An action for the exit event makes the field's return end its editing.
    field.addTarget(
        [action = std::move(action)](Control&) {
            if (action) action();
        },
        ControlEvents::EditingDidEndOnExit);
}

void returnMovesTo(TextField& field, const std::shared_ptr<View>& next) {
    std::weak_ptr<View> weak = next;
    field.addTarget(
        [weak](Control&) {
            if (auto view = weak.lock()) view->becomeFirstResponder();
        },
        ControlEvents::EditingDidEndOnExit);
}

std::shared_ptr<Button> makeTypingEndButton(const Rect& frame, std::function<void()> action) {
    auto button = std::make_shared<Button>(frame);
    button->setBackgroundColor(Color::clear());
    button->setAutoresizingMask(Autoresizing::FlexibleSize);
    auto run = orEndTyping(std::move(action), *button);
    button->addTarget([run](Control&) { run(); }, ControlEvents::TouchUpInside);
    return button;
}

void hideWhenTypingEnds(const std::shared_ptr<View>& cover) {
    if (!cover) return;
    NotificationCenter::defaultCenter().addObserver<View>(
        cover, kKeyboardWillHideNotification, [](View& view, const Notification&) { view.setHidden(true); });
}

}  // namespace kv
