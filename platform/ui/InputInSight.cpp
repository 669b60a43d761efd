#include "ui/InputInSight.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "ui/Keyboard.h"
#include "ui/ScrollView.h"
#include "ui/TextView.h"
#include "ui/View.h"

namespace kv::input_in_sight {

namespace {

// Room one scroll view gave the keys.
struct Room {
    std::weak_ptr<View> scroller;
    double height = 0;
};

struct Typing {
    std::weak_ptr<View> input;
    std::vector<Room> rooms;
    ObserverSet observers;
};

Typing& typing() {
    static Typing state;
    return state;
}

void setRoom(ScrollView& scroller, double& given, double height) {
    if (given == height) return;
    EdgeInsets inset = scroller.contentInset();
    inset.bottom += height - given;
    given = height;
    scroller.setContentInset(inset);
}

Room& roomOf(ScrollView& scroller) {
    auto& rooms = typing().rooms;
    for (Room& room : rooms)
        if (room.scroller.lock().get() == &scroller) return room;
    rooms.push_back({scroller.weak_from_this(), 0});
    return rooms.back();
}

bool holds(const View& outer, const View& inner) {
    for (const View* v = inner.superview(); v; v = v->superview())
        if (v == &outer) return true;
    return false;
}

// Gives the room back, everywhere or where the scroll view does not hold `input`.
void giveBack(const View* input) {
    auto& rooms = typing().rooms;
    for (auto it = rooms.begin(); it != rooms.end();) {
        auto scroller = std::dynamic_pointer_cast<ScrollView>(it->scroller.lock());
        if (scroller && input && holds(*scroller, *input)) {
            ++it;
            continue;
        }
        if (scroller) setRoom(*scroller, it->height, 0);
        it = rooms.erase(it);
    }
}

// What must stand above the keys, in window points: a field whole, a text
// view's first line.
Rect sought(const View& input) {
    Rect r = input.convertRectTo(input.bounds(), nullptr);
    if (const auto* text = dynamic_cast<const TextView*>(&input))
        r.size.height = std::min(r.height(), text->textContainerInset().top + text->caretRect().height());
    return r;
}

void place();

void placeWhenScrolled() {
    RunLoop::main().cancelPerforms(&typing());
    RunLoop::main().performAfter(kScrollAnimationDuration, [] { place(); }, &typing(), RunLoopMode::Common);
}

void place() {
    auto input = typing().input.lock();
    auto keyboard = Keyboard::shared();
    if (!input || !input->isFirstResponder() || !input->window() || !keyboard->isVisible()) return;
    giveBack(input.get());
    const double keysTop = keyboard->frame().minY();
    for (View* v = input->superview(); v && v->superview(); v = v->superview()) {
        auto* scroller = dynamic_cast<ScrollView*>(v);
        if (!scroller || !scroller->isScrollEnabled() || scroller->isPagingEnabled()) continue;
        if (scroller->isScrollAnimating()) {
            // The screen is scrolling the input somewhere itself: looked at
            // again once it stands.
            placeWhenScrolled();
            return;
        }
        const Rect target = sought(*input);
        if (target.maxY() <= keysTop + 0.5) return;
        const Rect shown = scroller->convertRectTo(scroller->bounds(), nullptr);
        Room& room = roomOf(*scroller);
        setRoom(*scroller, room.height, std::clamp(shown.maxY() - keysTop, 0.0, shown.height()));
        // Up as far as the input's bottom meets the keys, never taking its
        // top past the scroll view's own top edge.
        const double top = shown.minY() + scroller->contentInset().top;
        const double by = std::min(target.maxY() - keysTop, target.minY() - top);
        if (by <= 0) continue;
        Point offset = scroller->contentOffset();
        offset.y += by;
        offset = scroller->clampedContentOffset(offset);
        if (!(offset == scroller->contentOffset())) scroller->setContentOffset(offset, false);
    }
}

// Once every observer of the keys has moved what it moves.
void placeLater() {
    RunLoop::main().post([] { place(); });
}

}  // namespace

void typingBegan(View& input) {
    Typing& state = typing();
    state.input = input.weak_from_this();
    state.observers.removeAll();
    for (const char* name : {kKeyboardWillShowNotification, kKeyboardDidShowNotification})
        state.observers.observe(name, [](const Notification&) { placeLater(); });
    state.observers.observe(kKeyboardWillHideNotification, [](const Notification&) {
        Typing& now = typing();
        RunLoop::main().cancelPerforms(&now);
        now.observers.removeAll();
        now.input.reset();
        giveBack(nullptr);
    });
    placeLater();
}

}  // namespace kv::input_in_sight
