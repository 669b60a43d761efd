#include "ui/Window.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "foundation/Clock.h"
#include "foundation/Singleton.h"
#include "ui/Application.h"
#include "ui/CollectionView.h"
#include "ui/Control.h"
#include "ui/ControllerTransition.h"
#include "ui/EmoticonKeyboard.h"
#include "ui/KeyboardView.h"
#include "ui/Screen.h"
#include "ui/SegmentedControl.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TouchRouter.h"
#include "ui/ViewController.h"

namespace kv {

namespace {

Point onScreen(const View& window, Point inWindow) {
    return window.transformToRootSpace().apply(inWindow);
}

// --- What a finger meets ---------------------------------------------------------------------------

// A thing a finger meets, as the window tells one from another: the screen
// it is on, the items (else the places) that lead to it there, and where it
// stands. What it draws (words, pictures, marks, counts, a control's state)
// has no part in it: a row whose mark moved or whose count rose is the same
// thing, the next photo slid under the finger is another.
struct Thing {
    std::weak_ptr<View> screen;
    const View* rawScreen = nullptr;
    std::string path;
    Point origin;
    bool everyTapCounts = false;
    bool takesTwoTaps = false;
};

// The same thing, where it stood. A screen gone since may have left its
// address to a new one.
bool sameThing(const Thing& a, const Thing& b) {
    return a.rawScreen == b.rawScreen && !a.screen.expired() && !b.screen.expired() && a.path == b.path &&
           a.origin == b.origin;
}

bool isKeys(const View& view) {
    return dynamic_cast<const SystemKeyboardView*>(&view) || dynamic_cast<const EmoticonKeyboard*>(&view);
}

bool hasGestures(const View& view) {
    const auto& gestures = view.gestureRecognizers();
    return std::any_of(gestures.begin(), gestures.end(), [](const auto& g) { return g && g->isEnabled(); });
}

// What acts on a touch in a view: a control, a list's row, a view that names
// its item, a view with gestures, the keys.
bool acts(const View& view) {
    return dynamic_cast<const Control*>(&view) || dynamic_cast<const TableViewCell*>(&view) ||
           dynamic_cast<const CollectionViewCell*>(&view) || !view.item().empty() || hasGestures(view) ||
           isKeys(view) || view.everyTapCounts();
}

// A view's step in a thing's path: the item it names, else (a list's row
// that names none) its row, else its kind and place among its kind.
std::string stepOf(const View& view) {
    if (!view.item().empty()) return "=" + view.item();
    std::optional<IndexPath> row;
    if (const auto* cell = dynamic_cast<const TableViewCell*>(&view)) {
        if (auto* list = dynamic_cast<TableView*>(view.superview())) row = list->indexPathForCell(*cell);
    } else if (const auto* item = dynamic_cast<const CollectionViewCell*>(&view)) {
        if (const auto* grid = dynamic_cast<const CollectionView*>(view.superview()))
            row = grid->indexPathForCell(*item);
    }
    if (row) return "@" + std::to_string(row->section) + "." + std::to_string(row->row);
    std::size_t place = 0;
    if (const View* parent = view.superview()) {
        for (const auto& sibling : parent->subviews()) {
            if (sibling.get() == &view) break;
            if (sibling->className() == view.className()) ++place;
        }
    }
    return view.className() + "#" + std::to_string(place);
}

bool takesTwoTaps(const View& view) {
    for (const View* v = &view; v; v = v->superview()) {
        for (const auto& g : v->gestureRecognizers()) {
            const auto* tap = dynamic_cast<const TapGestureRecognizer*>(g.get());
            if (tap && tap->isEnabled() && tap->numberOfTapsRequired() >= 2) return true;
        }
    }
    return false;
}

// The thing a touch on `hit` meets.
Thing thingOf(View& hit) {
    Thing thing;
    // The keys change in place (a shift, 123, the pinyin plane, the
    // candidates): the keyboard is one thing, and every tap on it types.
    for (View* v = &hit; v; v = v->superview()) {
        if (!isKeys(*v)) continue;
        thing.screen = v->weak_from_this();
        thing.rawScreen = v;
        thing.path = "keys";
        thing.everyTapCounts = true;
        return thing;
    }
    View* actor = &hit;
    for (View* v = &hit; v && !v->isWindow(); v = v->superview()) {
        if (acts(*v)) {
            actor = v;
            break;
        }
        if (v->viewControllerResponder()) break;
    }
    View* screen = actor;
    std::vector<std::string> steps;
    for (View* v = actor; v; v = v->superview()) {
        screen = v;
        if (v->everyTapCounts() || isKeys(*v)) thing.everyTapCounts = true;
        if (v->viewControllerResponder() || v->isWindow()) break;
        steps.push_back(stepOf(*v));
    }
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) thing.path += "/" + *it;
    thing.screen = screen->weak_from_this();
    thing.rawScreen = screen;
    thing.origin = actor->transformToRootSpace().apply(actor->bounds()).origin;
    thing.takesTwoTaps = takesTwoTaps(hit);
    return thing;
}

// What stood within a double tap's reach of a finger as it came down: every
// view a touch could meet there, where it stood on the screen, in the order a
// touch meets them (the last that holds a point is the one met there), and
// the thing a touch on it meets. A second touch's own point is read against
// it: what stood there before the first tap acted.
struct Spot {
    Rect frame;  // on the screen, cut to what its ancestors leave of it
    Thing thing;
};
using Reach = std::vector<Spot>;

bool withinReach(const Rect& r, Point at, double reach) {
    const double dx = std::max({0.0, r.minX() - at.x, at.x - r.maxX()});
    const double dy = std::max({0.0, r.minY() - at.y, at.y - r.maxY()});
    return std::hypot(dx, dy) <= reach;
}

void gatherReach(View& view, const Rect& clip, Point at, double reach, Reach& out) {
    if (view.isHidden() || view.alpha() < 0.01 || !view.isUserInteractionEnabled()) return;
    const Rect frame = view.transformToRootSpace().apply(view.bounds()).intersection(clip);
    if (frame.isNull() || !withinReach(frame, at, reach)) return;
    out.push_back({frame, thingOf(view)});
    // Each segment is a choice of its own: a tap on the next one is another thing.
    if (const auto* segments = dynamic_cast<const SegmentedControl*>(&view)) {
        const Thing whole = out.back().thing;
        for (int i = 0; i < segments->numberOfSegments(); ++i) {
            const Rect piece = view.transformToRootSpace().apply(segments->segmentRect(i)).intersection(frame);
            if (piece.isNull()) continue;
            Thing segment = whole;
            segment.path += "/segment#" + std::to_string(i);
            out.push_back({piece, std::move(segment)});
        }
    }
    for (const auto& sub : std::vector<std::shared_ptr<View>>(view.subviews()))
        gatherReach(*sub, frame, at, reach, out);
}

// The views of the shown windows (or of `window` alone when the application
// does not list it) within `reach` of the screen point.
Reach reachAround(Window& window, Point at, double reach) {
    Reach out;
    const auto gatherWindow = [&](Window& w) {
        const Rect shown = w.transformToRootSpace().apply(w.bounds());
        for (const auto& sub : std::vector<std::shared_ptr<View>>(w.subviews()))
            gatherReach(*sub, shown, at, reach, out);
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

// The thing a touch at the screen point meets in `reach`, or none.
const Thing* metIn(const Reach& reach, Point at) {
    for (auto it = reach.rbegin(); it != reach.rend(); ++it)
        if (it->frame.contains(at)) return &it->thing;
    return nullptr;
}

// The last tap that lifted, in any window: a double tap's second may land in
// another window when the first brought one up. Main thread, as touches are;
// a shared instance, so a test's reset forgets it.
struct LastTap {
    Point at;  // screen coordinates, where it lifted
    double liftedAt = 0;
    std::optional<Thing> hit;            // what it met as it came down
    std::shared_ptr<const Reach> reach;  // what stood near, as it came down
};
struct TapMemory {
    std::optional<LastTap> last;
    // Each finger down's reach, by its window and touch, until it lifts.
    std::map<std::pair<const Window*, std::uint64_t>, Reach> downs;
    // A second touch that must not act as a tap, held back from the views:
    // should it move past a tap's slop it is a drag, and goes on from its start.
    std::map<std::pair<const Window*, std::uint64_t>, Touch> heldBack;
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
    std::erase_if(SharedInstance<TapMemory>::get()->downs,
                  [this](const auto& d) { return d.first.first == this; });
    std::erase_if(SharedInstance<TapMemory>::get()->heldBack,
                  [this](const auto& d) { return d.first.first == this; });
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
    // A finger coming down on a screen that moves reaches nothing, to its
    // lift. One coming down as a double tap's second that must not act is held
    // back: lifted as a tap it is dropped, but moved past a tap's slop it is a
    // swipe, which reaches the views from where it began.
    auto& heldBack = SharedInstance<TapMemory>::get()->heldBack;
    const auto fingerDown = [this](const Touch& t, double at) {
        fingers_[t.id] = {t.locationInWindow, at, {}};
        // The reach covers where a second touch may land: within a double
        // tap's distance of where this one lifts, which is up to a tap's
        // slop from here.
        SharedInstance<TapMemory>::get()->downs[{this, t.id}] =
            reachAround(*this, onScreen(*this, t.locationInWindow), kDoubleTapDistance + kTapSlop);
    };
    std::vector<Touch> reaching;
    for (const Touch& t : touches) {
        if (auto held = heldBack.find({this, t.id}); held != heldBack.end()) {
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) {
                heldBack.erase(held);
                ++droppedCount_;
            } else if (t.phase == TouchPhase::Moved &&
                       std::hypot(t.locationInWindow.x - held->second.locationInWindow.x,
                                  t.locationInWindow.y - held->second.locationInWindow.y) > kTapSlop) {
                fingerDown(held->second, held->second.timestamp);
                reaching.push_back(held->second);
                reaching.push_back(t);
                heldBack.erase(held);
            }
            continue;
        }
        if (dropped_.contains(t.id)) {
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) dropped_.erase(t.id);
            continue;
        }
        if (t.phase == TouchPhase::Began && !fingers_.contains(t.id)) {
            const std::shared_ptr<View> hit = hitTest(t.locationInWindow, nullptr);
            if (hit && ControllerTransition::isMoving(*hit)) {
                dropped_.insert(t.id);
                ++droppedCount_;
                continue;
            }
            if (isChangedSecondTap(t.locationInWindow, now)) {
                heldBack[{this, t.id}] = t;
                continue;
            }
            fingerDown(t, now);
        }
        reaching.push_back(t);
    }
    touches = std::move(reaching);
    if (touches.empty()) return;
    std::shared_ptr<TouchRouter> router = router_;
    router->dispatch(touches, e);
    for (const Touch& t : touches) {
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Cancelled) continue;
        auto it = fingers_.find(t.id);
        if (it == fingers_.end()) continue;
        const FingerDown& down = it->second;
        auto& downs = SharedInstance<TapMemory>::get()->downs;
        std::shared_ptr<const Reach> reach;
        if (auto gathered = downs.find({this, t.id}); gathered != downs.end()) {
            reach = std::make_shared<const Reach>(std::move(gathered->second));
            downs.erase(gathered);
        }
        if (t.phase == TouchPhase::Ended && now - down.downAt < kTapDuration &&
            std::hypot(t.locationInWindow.x - down.at.x, t.locationInWindow.y - down.at.y) <= kTapSlop) {
            std::optional<Thing> hit;
            if (reach) {
                if (const Thing* met = metIn(*reach, onScreen(*this, down.at))) hit = *met;
            }
            // A finger handed over to a control built anew in its place met that control.
            if (const auto handed = down.handedTo.lock()) hit = thingOf(*handed);
            lastTap() = LastTap{onScreen(*this, t.locationInWindow), now, hit, reach};
        } else {
            // A drag, a press held or a cancelled touch between two taps: they
            // are no double tap.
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
    // What this touch meets now, against what stood at its point as the first
    // came down: another item slid in, something come over it or gone from
    // over it, moved, another screen: the member aimed at what was there.
    const Reach nowReach = reachAround(*this, at, 0);
    const Thing* there = metIn(nowReach, at);
    const Thing* was = last->reach ? metIn(*last->reach, at) : nullptr;
    if (!there || !was) return there || was;
    if (!sameThing(*was, *there)) return true;
    // The very thing the first tap hit: a double tap acts once, but where
    // every tap counts (the keys, a stepper) or the view asks for two taps.
    if (there->everyTapCounts || there->takesTwoTaps) return false;
    return last->hit && sameThing(*last->hit, *there);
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
        it->second.handedTo = to;
    }
}

}  // namespace kv
