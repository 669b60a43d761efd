#include "ui/Window.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "foundation/Clock.h"
#include "foundation/Singleton.h"
#include "foundation/TapRequests.h"
#include "ui/Application.h"
#include "ui/Control.h"
#include "ui/ControllerTransition.h"
#include "ui/EmoticonKeyboard.h"
#include "ui/KeyboardView.h"
#include "ui/Screen.h"
#include "ui/TouchRouter.h"
#include "ui/ViewController.h"

namespace kv {

namespace {

using Under = Window::Under;

Point onScreen(const View& window, Point inWindow) {
    return window.transformToRootSpace().apply(inWindow);
}

// What a finger meets in `view`: the view, where it stands on the screen and,
// in a list's row, that row as the member reads it.
Under meeting(const std::shared_ptr<View>& view) {
    Under under;
    if (!view) return under;
    under.view = view;
    under.raw = view.get();
    under.frame = view->transformToRootSpace().apply(view->bounds());
    under.row = TableView::seenRowOf(*view);
    if (under.row) under.kind = view->className();
    return under;
}

Under underFinger(Window& window, Point inWindow) {
    return meeting(window.hitTest(inWindow, nullptr));
}

// What lies at `onScreenPoint` now, in whichever shown window is topmost
// there; `fallback` when that window is in no list of the application's.
Under underPoint(Window& fallback, Point onScreenPoint) {
    const auto windows = Application::shared()->windows();
    const bool listed = std::any_of(windows.begin(), windows.end(),
                                    [&](const std::shared_ptr<Window>& w) { return w.get() == &fallback; });
    if (!listed) return underFinger(fallback, fallback.transformToRootSpace().inverted().apply(onScreenPoint));
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        Window& w = **it;
        if (!w.isVisible()) continue;
        const Point inWindow = w.transformToRootSpace().inverted().apply(onScreenPoint);
        Under under = underFinger(w, inWindow);
        if (under.raw) return under;
    }
    return {};
}

bool sameUnder(const Under& before, const Under& now) {
    // A view gone since may have left its address to a new one.
    if (before.raw != now.raw || (before.raw && before.view.expired())) return false;
    return before.frame == now.frame;
}

// The rows of the list `under` lies in that stand near its point, as seen
// now: what a second tap close by would have met.
std::vector<TableView::SeenRow> rowsNear(const Under& under, Point inWindow) {
    if (!under.row) return {};
    auto list = std::dynamic_pointer_cast<TableView>(under.row->list.lock());
    if (!list) return {};
    return list->seenRowsNear(inWindow, Window::kDoubleTapDistance);
}

// The control a hit view belongs to (a button's title, a key's cap), else the
// view itself.
const View* controlOf(const View* view) {
    for (const View* v = view; v && !v->isWindow(); v = v->superview()) {
        if (dynamic_cast<const Control*>(v)) return v;
    }
    return view;
}

// What stood within a double tap's reach of a finger as it came down: every
// view a touch could meet there, where it stood on the screen and in the
// order a touch meets them (the last that holds a point is the one met
// there), and each list's row as the member read it. A second touch's own
// point is read against it: what the member saw there before the first tap.
struct Spot {
    const std::string* kind = nullptr;  // its class
    Rect frame;     // on the screen, cut to what its ancestors leave of it
    int row = -1;   // the index of the spot of the list row it lies in, or -1
    const View* keys = nullptr;  // the keyboard it lies in
    std::optional<TableView::SeenRow> seen;  // for a list row itself
};
using Reach = std::vector<Spot>;

bool withinReach(const Rect& r, Point at, double reach) {
    const double dx = std::max({0.0, r.minX() - at.x, at.x - r.maxX()});
    const double dy = std::max({0.0, r.minY() - at.y, at.y - r.maxY()});
    return std::hypot(dx, dy) <= reach;
}

void gatherReach(View& view, const Rect& clip, Point at, double reach, int row, const View* keys, Reach& out) {
    if (view.isHidden() || view.alpha() < 0.01 || !view.isUserInteractionEnabled()) return;
    const Rect frame = view.transformToRootSpace().apply(view.bounds()).intersection(clip);
    if (frame.isNull() || !withinReach(frame, at, reach)) return;
    if (!keys && (dynamic_cast<const SystemKeyboardView*>(&view) || dynamic_cast<const EmoticonKeyboard*>(&view)))
        keys = &view;
    Spot spot{&view.className(), frame, row, keys, std::nullopt};
    if (const auto* cell = dynamic_cast<const TableViewCell*>(&view)) {
        spot.seen = TableView::seenRowOf(*cell);
        if (spot.seen) row = static_cast<int>(out.size());
    }
    out.push_back(std::move(spot));
    for (const auto& sub : std::vector<std::shared_ptr<View>>(view.subviews()))
        gatherReach(*sub, frame, at, reach, row, keys, out);
}

// The views of the shown windows (or of `window` alone when the application
// does not list it) within `reach` of the screen point.
Reach reachAround(Window& window, Point at, double reach) {
    Reach out;
    const auto gatherWindow = [&](Window& w) {
        const Rect shown = w.transformToRootSpace().apply(w.bounds());
        for (const auto& sub : std::vector<std::shared_ptr<View>>(w.subviews()))
            gatherReach(*sub, shown, at, reach, -1, nullptr, out);
    };
    const auto windows = Application::shared()->windows();
    if (std::none_of(windows.begin(), windows.end(), [&](const auto& w) { return w.get() == &window; })) {
        gatherWindow(window);
        return out;
    }
    for (const auto& w : windows)
        if (w->isVisible()) gatherWindow(*w);
    return out;
}

// The spot a touch at the screen point meets, or null.
const Spot* metIn(const Reach& reach, Point at) {
    for (auto it = reach.rbegin(); it != reach.rend(); ++it)
        if (it->frame.contains(at)) return &*it;
    return nullptr;
}

// Whether a touch at `at` meets now what it would have met when `before`
// was gathered: the same kind of view where it stood (a control built anew
// in its place is that control), in a list's row one showing the same item
// (a list reloaded in place builds its rows anew). Rows of `firstList` are
// judged apart.
bool meetsWhatStood(const Reach& before, Window& window, Point at, const View* firstList) {
    const Spot* was = metIn(before, at);
    const Reach nowReach = reachAround(window, at, 0);
    const Spot* now = metIn(nowReach, at);
    if (!was || !now) return !was && !now;
    // The keyboard changes its keys in place (a shift, 123, the pinyin
    // plane): a key typed right after any of them types.
    if (was->keys && was->keys == now->keys) return true;
    if (was->row >= 0) {
        const Spot& wasRow = before[static_cast<std::size_t>(was->row)];
        if (wasRow.seen->rawList == firstList) return true;
        if (now->row < 0) return false;
        const Spot& nowRow = nowReach[static_cast<std::size_t>(now->row)];
        return *nowRow.seen == *wasRow.seen && now->frame == was->frame && *now->kind == *was->kind;
    }
    return *now->kind == *was->kind && now->frame == was->frame;
}

// The last tap that lifted, in any window: a double tap's second may land in
// another window when the first brought one up. Main thread, as touches are;
// a shared instance, so a test's reset forgets it.
struct LastTap {
    tap_requests::TapId tap = 0;
    Point at;  // screen coordinates
    double liftedAt = 0;
    Under under;  // as the finger came down
    std::vector<TableView::SeenRow> rowsNear;  // of its list, as it came down
    std::shared_ptr<const Reach> reach;  // what stood near, as it came down
};
struct TapMemory {
    std::optional<LastTap> last;
    // Each finger down's reach, by its window and touch, until it lifts.
    std::map<std::pair<const Window*, std::uint64_t>, Reach> downs;
};
std::optional<LastTap>& lastTap() {
    return SharedInstance<TapMemory>::get()->last;
}

}  // namespace

Window::Window() : Window(Screen::bounds()) {}

Window::Window(const Rect& frame) : View(frame), router_(std::make_shared<TouchRouter>(*this)) {
    // A window starts hidden until it is made visible, as on the platform.
    setHidden(true);
}

Window::~Window() {
    // The router refers to this window; it must go first.
    router_.reset();
    std::erase_if(SharedInstance<TapMemory>::get()->downs, [this](const auto& d) { return d.first.first == this; });
}

// --- Key and visible -------------------------------------------------------------------------------

void Window::registerWithApplication() {
    auto self = std::static_pointer_cast<Window>(weak_from_this().lock());
    if (!self) return;
    Application::shared()->addWindow(self);
}

void Window::makeKeyAndVisible() {
    setHidden(false);
    shown_ = true;
    registerWithApplication();
    makeKeyWindow();
    if (root_ && !rootAppeared_) {
        std::shared_ptr<ViewController> root = root_;
        rootAppeared_ = true;
        root->beginAppearanceTransition(true, false);
        root->endAppearanceTransition();
    }
}

void Window::makeKeyWindow() {
    auto self = std::static_pointer_cast<Window>(weak_from_this().lock());
    if (!self) return;
    Application::shared()->setKeyWindow(self);
}

bool Window::isKeyWindow() const {
    return Application::shared()->keyWindow().get() == this;
}

bool Window::isVisible() const {
    return shown_ && !isHidden();
}

// --- Root view controller ------------------------------------------------------------------------------

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == root_) return;
    std::shared_ptr<ViewController> old = root_;
    const bool visible = isVisible();
    const bool oldAppeared = rootAppeared_;
    if (old && visible && oldAppeared) old->beginAppearanceTransition(false, false);
    if (controller && visible) controller->beginAppearanceTransition(true, false);

    root_ = controller;
    rootAppeared_ = controller && visible;
    if (old) {
        std::shared_ptr<View> oldView = old->view();
        if (oldView && oldView->superview() == this) oldView->removeFromSuperview();
    }
    if (controller) {
        std::shared_ptr<View> view = controller->view();
        if (view) {
            view->setFrame(bounds());
            view->setAutoresizingMask(Autoresizing::FlexibleSize);
            // Below the overlays: the first overlay's position, else on top.
            const View* firstOverlay = nullptr;
            for (const auto& weak : overlays_) {
                auto o = weak.lock();
                if (o && o->superview() == this) {
                    firstOverlay = o.get();
                    break;
                }
            }
            raising_ = true;
            if (firstOverlay) {
                insertSubviewBelow(view, firstOverlay);
            } else {
                addSubview(view);
            }
            raising_ = false;
        }
    }
    if (old && visible && oldAppeared) old->endAppearanceTransition();
    if (controller && visible) controller->endAppearanceTransition();
}

// --- Overlays
// -----------------------------------------------------------------------------------------------

void Window::addOverlay(const std::shared_ptr<View>& view) {
    if (!view || view.get() == this) return;
    std::erase_if(overlays_, [&](const std::weak_ptr<View>& w) {
        auto o = w.lock();
        return !o || o == view;
    });
    overlays_.push_back(view);
    raising_ = true;
    addSubview(view);
    raising_ = false;
    raiseOverlays();
}

void Window::removeOverlay(const View* view) {
    for (const auto& weak : overlays_) {
        auto o = weak.lock();
        if (o && o.get() == view && o->superview() == this) o->removeFromSuperview();
    }
}

std::vector<std::shared_ptr<View>> Window::overlays() const {
    std::vector<std::shared_ptr<View>> out;
    for (const auto& weak : overlays_) {
        auto o = weak.lock();
        if (o && o->superview() == this) out.push_back(std::move(o));
    }
    return out;
}

void Window::raiseOverlays() {
    raising_ = true;
    for (const auto& o : overlays()) bringSubviewToFront(o.get());
    raising_ = false;
}

void Window::didAddSubview(View* subview) {
    View::didAddSubview(subview);
    if (raising_) return;
    // A view added later still goes below the overlays.
    const bool isOverlay =
        std::any_of(overlays_.begin(), overlays_.end(),
                    [subview](const std::weak_ptr<View>& w) { return w.lock().get() == subview; });
    if (!isOverlay) raiseOverlays();
}

void Window::willRemoveSubview(View* subview) {
    View::willRemoveSubview(subview);
    std::erase_if(overlays_, [subview](const std::weak_ptr<View>& w) {
        auto o = w.lock();
        return !o || o.get() == subview;
    });
}

// --- First responder
// ------------------------------------------------------------------------------------------

bool Window::setWindowFirstResponder(Responder* responder) {
    firstResponder_ = responder;
    return true;
}

// --- Events
// -----------------------------------------------------------------------------------------------------

void Window::sendEvent(std::vector<Touch> touches, const Event& event) {
    const double now = currentClock().now();
    Event e = event;
    if (e.timestamp == 0) e.timestamp = now;
    for (Touch& t : touches) {
        if (t.timestamp == 0) t.timestamp = e.timestamp;
    }
    // A finger coming down on a screen that moves, or as a double tap's second
    // that must not act, reaches nothing, to its lift.
    for (const Touch& t : touches) {
        if (t.phase != TouchPhase::Began || fingers_.contains(t.id) || dropped_.contains(t.id)) continue;
        const Under under = underFinger(*this, t.locationInWindow);
        const auto hit = under.view.lock();
        if ((hit && ControllerTransition::isMoving(*hit)) || isChangedSecondTap(t.locationInWindow, now)) {
            dropped_.insert(t.id);
            ++droppedCount_;
            continue;
        }
        fingers_[t.id] = {tap_requests::next(), t.locationInWindow, under, rowsNear(under, t.locationInWindow)};
        SharedInstance<TapMemory>::get()->downs[{this, t.id}] =
            reachAround(*this, onScreen(*this, t.locationInWindow), kDoubleTapDistance);
    }
    std::erase_if(touches, [this](const Touch& t) {
        if (!dropped_.contains(t.id)) return false;
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) dropped_.erase(t.id);
        return true;
    });
    if (touches.empty()) return;
    // A row the finger is on as it lifts is what the member saw there last:
    // the list may have filled it again while the finger was down. A fill
    // not laid out yet is seen as it is drawn, once the lift has acted.
    std::set<std::uint64_t> seenOnceDrawn;
    const auto seeRowsAtLift = [this](FingerDown& down, Point at) {
        Under now = underFinger(*this, at);
        if (!now.row || !now.row->sameRowAs(*down.under.row)) return;
        down.rowsNear = rowsNear(now, at);
        down.under = std::move(now);
    };
    for (const Touch& t : touches) {
        if (t.phase != TouchPhase::Ended) continue;
        auto it = fingers_.find(t.id);
        if (it == fingers_.end() || !it->second.under.row) continue;
        auto list = it->second.under.row->list.lock();
        if (list && list->needsLayout()) {
            seenOnceDrawn.insert(t.id);
            continue;
        }
        seeRowsAtLift(it->second, t.locationInWindow);
    }
    // What the touches start (a request at a button's lift) is sent by their tap.
    tap_requests::TapId tap = 0;
    for (const Touch& t : touches) {
        if (auto it = fingers_.find(t.id); it != fingers_.end()) {
            tap = it->second.tap;
            break;
        }
    }
    std::shared_ptr<TouchRouter> router = router_;
    {
        tap_requests::Dispatching during(tap);
        router->dispatch(touches, e);
    }
    for (const Touch& t : touches) {
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Cancelled) continue;
        auto it = fingers_.find(t.id);
        if (it == fingers_.end()) continue;
        FingerDown& down = it->second;
        if (seenOnceDrawn.contains(t.id)) {
            if (auto list = down.under.row->list.lock()) list->layoutIfNeeded();
            seeRowsAtLift(down, t.locationInWindow);
        }
        auto& downs = SharedInstance<TapMemory>::get()->downs;
        std::shared_ptr<const Reach> reach;
        if (auto gathered = downs.find({this, t.id}); gathered != downs.end()) {
            reach = std::make_shared<const Reach>(std::move(gathered->second));
            downs.erase(gathered);
        }
        if (t.phase == TouchPhase::Ended &&
            std::hypot(t.locationInWindow.x - down.at.x, t.locationInWindow.y - down.at.y) <= kTapSlop) {
            lastTap() = LastTap{down.tap, onScreen(*this, t.locationInWindow), now, down.under, down.rowsNear, reach};
        } else {
            // A drag or a cancelled touch between two taps: they are no double tap.
            lastTap().reset();
        }
        fingers_.erase(it);
    }
}

bool Window::isChangedSecondTap(Point inWindow, double now) {
    const std::optional<LastTap>& last = lastTap();
    if (!last) return false;
    // A clock set back (a test's fresh clock) starts a new run of taps.
    const double since = now - last->liftedAt;
    if (since < 0 || since > kDoubleTapTime) return false;
    const Point at = onScreen(*this, inWindow);
    if (std::hypot(at.x - last->at.x, at.y - last->at.y) > kDoubleTapDistance) return false;
    const Under firstNow = underPoint(*this, last->at);
    if (const auto& firstRow = last->under.row) {
        // A row of a list: the list still stands under the first tap's point,
        // that row where it stood (not covered, not scrolled, not gone) ...
        if (!firstNow.row || !firstNow.row->sameRowAs(*firstRow) || firstNow.row->frame != firstRow->frame)
            return true;
        // ... and the row under this touch shows the item that stood there
        // as the first tap came down: a list reloaded in place whose rows
        // show the same items is no change, another item slid under the
        // finger is one.
        const Under secondNow = underFinger(*this, inWindow);
        const TableView::SeenRow* before = nullptr;
        for (const auto& seen : last->rowsNear)
            if (seen.frame.contains(inWindow)) before = &seen;
        const bool inTheList = secondNow.row && secondNow.row->rawList == firstRow->rawList;
        if (inTheList ? !before || !(*before == *secondNow.row) : before != nullptr) return true;
    } else if (!sameUnder(last->under, firstNow)) {
        // What the first tap hit has gone from its point, moved, or lies covered.
        return true;
    }
    // What this touch's own point meets is what the member saw there as the
    // first came down: nothing come over it or gone from over it, no other
    // row slid under it, nothing moved.
    if (last->reach &&
        !meetsWhatStood(*last->reach, *this, at, last->under.row ? last->under.row->rawList : nullptr))
        return true;
    // The very control again, after an answer to what the first tap sent.
    if (tap_requests::wasAnswered(last->tap)) {
        const Under now = underFinger(*this, inWindow);
        if (!last->under.view.expired() && now.raw && controlOf(now.raw) == controlOf(last->under.raw)) return true;
        // An answer that reloads its list builds the row anew: the same kind of
        // view in the same place of the same row is still what the first tap hit.
        if (last->under.row && now.row && last->under.row->sameRowAs(*now.row) && last->under.kind == now.kind &&
            last->under.frame == now.frame)
            return true;
    }
    return false;
}

std::optional<double> Window::lastTapLiftedAt() {
    if (!lastTap()) return std::nullopt;
    return lastTap()->liftedAt;
}

void Window::sendMotion(EventSubtype motion, bool began) {
    Event event;
    event.type = EventType::Motion;
    event.subtype = motion;
    event.timestamp = currentClock().now();
    Responder* target = firstResponder_;
    std::shared_ptr<View> rootView;
    if (!target && root_) {
        rootView = root_->view();
        target = rootView.get();
    }
    if (!target) target = this;
    if (began) {
        target->motionBegan(motion, event);
    } else {
        target->motionEnded(motion, event);
    }
}

void Window::cancelAllTouches() {
    std::shared_ptr<TouchRouter> router = router_;
    router->cancelAllTouches();
}

bool Window::isTouchIdle() const {
    return router_->isIdle();
}

std::vector<std::shared_ptr<View>> Window::viewsWithFingerDownIn(const View& view) const {
    return router_->viewsWithFingerDownIn(view);
}

void Window::handOverFingers(const View& from, const std::shared_ptr<Control>& to) {
    std::shared_ptr<TouchRouter> router = router_;
    // The finger met `to` as it goes on: a next tap there is on the same control.
    for (std::uint64_t id : router->handOver(from, to)) {
        auto it = fingers_.find(id);
        if (it == fingers_.end()) continue;
        it->second.under = meeting(to);
    }
}

}  // namespace kv
