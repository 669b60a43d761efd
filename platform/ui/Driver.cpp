/*
 * Finds views by what they show, reads the texts on screen and plays touches into the windows as
 * fingers would, on the main run loop's clock. Lookups start from windows(), which runs pending
 * layout and lists the topmost window first; the finders, the text reading and the touch checks
 * build on that order. A tap lets the pace since the last tap pass, waits until its target can
 * take a finger, then sends a down and an up with time between them. Waiting goes through
 * waitUntil, which settles animations before each look. Text readers and the screenshot watcher
 * are shared by all drivers, while the tip mark, the pace and the finger ids belong to one.
 */
#include "ui/Driver.h"

#include "ui/Layer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "foundation/Clock.h"
#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Control.h"
#include "ui/ControllerTransition.h"
#include "ui/Label.h"
#include "ui/Renderer.h"
#include "ui/TipLog.h"
#include "ui/Window.h"

namespace kv {

namespace {

// Passed to send as a plain int; there anything other than kDown and kMove lifts the finger.
enum Phase { kDown, kMove, kUp };

Error driverError(long code, std::string message) {
    return Error(kDriverErrorDomain, code, std::move(message));
}

// A static inside the function is built on first use, so a reader can be registered from another
// file's static initialiser whatever the order those run in.
std::map<std::string, Driver::TextReader>& readers() {
    static std::map<std::string, Driver::TextReader> r;
    return r;
}

// The text a view shows, if it is one that shows text.
std::optional<std::string> textOf(const View& view) {
    // A label is settled here and never reaches the readers. An empty one counts as showing
    // nothing, so a search for an empty text does not match it.
    if (auto* label = dynamic_cast<const Label*>(&view)) {
        if (label->text().empty()) return std::nullopt;
        return label->text();
    }
    // The map is sorted by name, so readers are asked in name order and the first one with an
    // answer wins.
    for (const auto& [name, reader] : readers()) {
        if (std::optional<std::string> t = reader(view)) return t;
    }
    return std::nullopt;
}

// A button's title label stands for the button.
std::shared_ptr<View> textOwner(const std::shared_ptr<View>& view) {
    // A root view has no superview; the cast of a null pointer gives null and the view stands for
    // itself.
    View* parent = view->superview();
    if (auto* button = dynamic_cast<Button*>(parent)) {
        if (button->titleLabel() == view) return button->shared_from_this();
    }
    return view;
}

// Walks up to the window, because one hidden or nearly clear ancestor is enough to take the view
// out of sight. The limit of 0.01 is the same one collect and textsIn use, so the three agree on
// what is shown.
bool shownChain(const View& view) {
    for (const View* v = &view; v; v = v->superview()) {
        if (v->isHidden() || v->alpha() <= 0.01) return false;
        if (v->isWindow()) {
            auto* w = dynamic_cast<const Window*>(v);
            return !w || w->isVisible();
        }
    }
    return false;  // not in a window
}

// How opaque the view is drawn now: its alpha and every ancestor's, each as a
// running fade has it, multiplied.
double drawnOpacity(const View& view) {
    double opacity = 1;
    for (const View* v = &view; v; v = v->superview()) {
        // A running animation's opacity goes before the view's own alpha. The alpha serves when
        // nothing is animated or when the animation leaves the opacity alone. A label at 1 in a
        // card now fading through 0.5, inside a view at 0.8, comes out at 0.4.
        const std::optional<LayerPresentation> now = Layer::presentationOf(*v->layer());
        opacity *= now && now->opacity ? *now->opacity : v->alpha();
    }
    return opacity;
}

// The part of the view drawn on screen (window coordinates): clipped by
// clipping ancestors and the window.
Rect drawnRect(const View& view) {
    Rect r = view.convertRectTo(view.bounds(), nullptr);
    for (const View* v = view.superview(); v; v = v->superview()) {
        // A window cuts its content at its edges even when it is not set to clip; other ancestors
        // cut only when they are.
        if (v->clipsToBounds() || v->isWindow()) {
            r = r.intersection(v->convertRectTo(v->bounds(), nullptr));
            // Once nothing is left, further ancestors cannot bring any of it back.
            if (r.isNull()) return r;
        }
    }
    return r;
}

// The part of the view a touch can reach: hit-testing needs every ancestor's bounds.
Rect touchableRect(const View& view) {
    // Unlike drawnRect, this cuts at each ancestor, clipping or not. A child spanning x 90 to 130
    // in a parent spanning 0 to 100 is drawn whole when nothing clips it, but only 90 to 100 can
    // be touched, so a tap aims at 95 and not at 110.
    Rect r = view.convertRectTo(view.bounds(), nullptr);
    for (const View* v = view.superview(); v; v = v->superview()) {
        r = r.intersection(v->convertRectTo(v->bounds(), nullptr));
        if (r.isNull()) return r;
    }
    return r;
}

// True when either view lies inside the other. The touch check needs both directions: a finger
// aimed at a card may land on a label in it, and one aimed at a title may be taken by the button
// around it.
bool related(const View& a, const View& b) {
    return a.isDescendantOf(&b) || b.isDescendantOf(&a);
}

// Paint order, back to front, of the visible views of a tree.
void collect(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<View>>& out) {
    // Leaving here drops the whole subtree, as children of a hidden view are not drawn either.
    if (view->isHidden() || view->alpha() <= 0.01) return;
    // The parent goes in before its children and siblings follow in order, so whatever is painted
    // later has the higher index. visibleTexts relies on this to find covers.
    out.push_back(view);
    for (const auto& s : view->subviews()) collect(s, out);
}

// The shown texts in a view's tree, in paint order, at most `most`.
void textsIn(const View& view, std::vector<std::string>& out, std::size_t most) {
    // The count is checked on entry and a call adds at most one text of its own, so the list never
    // grows past the limit.
    if (out.size() >= most || view.isHidden() || view.alpha() <= 0.01) return;
    if (std::optional<std::string> t = textOf(view)) out.push_back(*t);
    for (const auto& s : view.subviews()) textsIn(*s, out, most);
}

std::string joined(const std::vector<std::string>& texts, const char* separator) {
    std::string out;
    // Each entry brings its own quotes, so the result is non-empty after the first one even if
    // that text was empty, and the separator is never lost.
    for (const std::string& t : texts) out += (out.empty() ? "" : separator) + ("\"" + t + "\"");
    return out;
}

// A view as a message names it: its class and the texts it shows.
std::string describe(const View& view) {
    std::vector<std::string> texts;
    // Three texts are enough to recognise a view and keep a message about a full screen short.
    textsIn(view, texts, 3);
    return texts.empty() ? view.className() : view.className() + " " + joined(texts, " ");
}

// Judges by the background colour alone; what a view draws otherwise, such as a picture, does not
// make it a cover here.
bool opaqueCover(const View& v) {
    const Color& c = v.backgroundColor();
    if (c.isPattern()) return true;
    if (c.a < 1) return false;
    // One ancestor below full alpha lets what is beneath show through, however solid the view's
    // own colour is.
    for (const View* p = &v; p; p = p->superview()) {
        if (p->alpha() < 1) return false;
    }
    return true;
}

Driver::ScreenshotWatcher& screenshotWatcher() {
    static Driver::ScreenshotWatcher watcher;
    return watcher;
}

}  // namespace

// Registering under a name already in use replaces that reader, and an empty function removes it.
void Driver::registerTextReader(const std::string& name, TextReader reader) {
    if (reader) {
        readers()[name] = std::move(reader);
    } else {
        readers().erase(name);
    }
}

// With no window given, the driver works on all the application's shown windows. The tip mark
// taken here means that tips shown before the driver was made do not count for sawTip and
// seenText.
Driver::Driver(std::shared_ptr<Window> window) : window_(std::move(window)), tipMark_(tip_log::mark()) {}

std::vector<std::shared_ptr<Window>> Driver::windows() const {
    std::vector<std::shared_ptr<Window>> list;
    if (window_) {
        // The given window is returned even while it is not visible; isVisible and touchable turn
        // its views down later through shownChain.
        list = {window_};
    } else {
        list = Application::shared()->windows();
        std::reverse(list.begin(), list.end());  // topmost first
        std::erase_if(list, [](const auto& w) { return !w->isVisible(); });
    }
    // What a person sees is laid out: run the pending layout pass first.
    for (const auto& w : list) w->layoutIfNeeded();
    // Callers depend on the order: the front is the topmost window, which gets touches first, and
    // the back is the lowest, whose bounds serve as the screen for pictures.
    return list;
}

// Asks only whether some part of the view is inside the window and its clipping ancestors. A view
// lying wholly under another still passes; visibleTexts is what looks for covers.
bool Driver::isVisible(const View& view) const {
    if (!shownChain(view)) return false;
    Rect r = drawnRect(view);
    return !r.isNull() && !r.isEmpty();
}

std::vector<std::shared_ptr<View>> Driver::findAll(const std::function<bool(const View&)>& predicate) const {
    std::vector<std::shared_ptr<View>> out;
    for (const auto& w : windows()) {
        std::vector<std::shared_ptr<View>> all;
        collect(w, all);
        // Topmost (last drawn) first.
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            // The predicate runs before the geometry is worked out, so it also sees views that are
            // scrolled or clipped out of sight.
            if (predicate(**it) && isVisible(**it)) out.push_back(*it);
        }
    }
    return out;
}

std::vector<std::shared_ptr<View>> Driver::findAllByText(std::string_view text) const {
    std::vector<std::shared_ptr<View>> out;
    for (const auto& v : findAll([&](const View& view) {
             std::optional<std::string> t = textOf(view);
             return t && *t == text;
         })) {
        std::shared_ptr<View> owner = textOwner(v);
        // A reader may answer for a button whose title label answers too; both lead to the same
        // owner, which must be listed once.
        if (std::find(out.begin(), out.end(), owner) == out.end()) out.push_back(owner);
    }
    return out;
}

std::shared_ptr<View> Driver::findByText(std::string_view text) const {
    auto all = findAllByText(text);
    // The list is topmost first, so of several views with the same text the one drawn last is
    // taken.
    return all.empty() ? nullptr : all.front();
}

std::shared_ptr<View> Driver::findByAccessibilityLabel(std::string_view label) const {
    auto all = findAll([&](const View& v) { return v.accessibilityLabel() == label; });
    return all.empty() ? nullptr : all.front();
}

std::vector<std::shared_ptr<View>> Driver::findAllByClass(std::string_view className) const {
    return findAll([&](const View& v) { return v.className() == className; });
}

std::shared_ptr<View> Driver::findByClass(std::string_view className) const {
    auto all = findAllByClass(className);
    return all.empty() ? nullptr : all.front();
}

std::shared_ptr<View> Driver::findByTag(long tag) const {
    auto all = findAll([&](const View& v) { return v.tag() == tag; });
    return all.empty() ? nullptr : all.front();
}

// --- Reading ----------------------------------------------------------------------------------------

std::vector<ScreenText> Driver::visibleTexts() const {
    std::vector<ScreenText> texts;
    // Bottom window first, so that paint order runs across windows.
    std::vector<std::shared_ptr<Window>> list = windows();
    // windows() gives the topmost first; turned round, a view in an upper window comes later in
    // the painted list and can cover one in a lower window.
    std::reverse(list.begin(), list.end());
    std::vector<std::shared_ptr<View>> painted;
    for (const auto& w : list) collect(w, painted);
    for (std::size_t i = 0; i < painted.size(); ++i) {
        const View& v = *painted[i];
        std::optional<std::string> text = textOf(v);
        if (!text || !isVisible(v)) continue;
        Rect r = drawnRect(v);
        bool covered = false;
        // Only views painted later can lie above this one, so the search begins right after it.
        for (std::size_t j = i + 1; j < painted.size() && !covered; ++j) {
            const View& above = *painted[j];
            if (related(v, above) || !opaqueCover(above) || !shownChain(above)) continue;
            // One view must hide the whole drawn part of the text. A text from x 10 to 110 under a
            // cover from 0 to 100 is still listed, and so is one hidden by two covers that each
            // take a half.
            covered = drawnRect(above).contains(r);
        }
        if (!covered) texts.push_back({*text, r, painted[i]});
    }
    // Lines: texts whose vertical middles lie within the other's height share a line.
    std::stable_sort(texts.begin(), texts.end(), [](const ScreenText& a, const ScreenText& b) {
        return a.frame.midY() < b.frame.midY();
    });
    std::vector<std::vector<ScreenText>> lines;
    for (ScreenText& t : texts) {
        if (!lines.empty()) {
            // Measured against the first text of the line and not the latest, so that a row of
            // slightly lower texts cannot drag the line down step by step.
            const ScreenText& first = lines.back().front();
            // Half the smaller height: with heights 20 and 12 the tolerance is 6, so middles at
            // 100 and 105 share a line while 100 and 107 do not.
            const double tolerance = std::min(first.frame.height(), t.frame.height()) / 2;
            if (std::fabs(t.frame.midY() - first.frame.midY()) <= tolerance) {
                lines.back().push_back(std::move(t));
                continue;
            }
        }
        lines.push_back({std::move(t)});
    }
    std::vector<ScreenText> out;
    for (auto& line : lines) {
        // Within a line the order is by left edge; texts with equal left edges keep the order of
        // their middles.
        std::stable_sort(line.begin(), line.end(), [](const ScreenText& a, const ScreenText& b) {
            return a.frame.minX() < b.frame.minX();
        });
        for (auto& t : line) out.push_back(std::move(t));
    }
    return out;
}

std::vector<std::string> Driver::readTexts() const {
    std::vector<std::string> out;
    for (const ScreenText& t : visibleTexts()) out.push_back(t.text);
    return out;
}

bool Driver::showsText(std::string_view text) const {
    // The whole text must match, and a text under an opaque cover does not count, unlike in
    // findByText.
    for (const ScreenText& t : visibleTexts()) {
        if (t.text == text) return true;
    }
    return false;
}

// --- Touching ---------------------------------------------------------------------------------------

std::shared_ptr<Window> Driver::windowAt(Point point) const {
    for (const auto& w : windows()) {
        // A window that finds nothing to hit at the point lets the touch through to the next one
        // below.
        if (w->hitTest(w->convertPointFrom(point, nullptr), nullptr)) return w;
    }
    return nullptr;
}

// Checks in order that the view is shown, that a part of it can be reached and that a touch there
// lands on it or on a relative. The point and window are written only on success, and either may
// be null when the caller has no use for it.
Status Driver::touchable(const View& view, Point* point, std::shared_ptr<Window>* window) const {
    if (!shownChain(view))
        return driverError(kDriverNotVisible, "the view is hidden, transparent or not in a shown window");
    Rect r = touchableRect(view);
    if (r.isNull() || r.isEmpty()) return driverError(kDriverNotVisible, "the view is outside the screen");
    // The centre of the reachable part, not of the view: a button half scrolled out of sight is
    // touched in the middle of the half that shows.
    Point p = r.center();
    std::shared_ptr<Window> w = windowAt(p);
    if (!w) return driverError(kDriverCovered, "nothing takes a touch at the view's centre");
    std::shared_ptr<View> hit = w->hitTest(w->convertPointFrom(p, nullptr), nullptr);
    // A relative is accepted because hit-testing gives the view that takes the touch, which may be
    // a child of the target or an ancestor of it. Anything else at that point is a cover.
    if (!hit || !related(*hit, view) || hit->window() != view.window()) {
        return driverError(kDriverCovered, "the view is covered by " + (hit ? describe(*hit) : std::string("nothing")));
    }
    if (point) *point = p;
    if (window) *window = w;
    return {};
}

// Adds to touchable what makes a finger useless though it lands: a disabled control, an animation
// that blocks touches, or a screen change under way. waitForFinger repeats this until it passes,
// so each reason has to be one that can go away.
Status Driver::canTakeFinger(const View& view) const {
    Point p;
    std::shared_ptr<Window> w;
    if (Status s = touchable(view, &p, &w); !s) return s;
    // Ancestors count too, so the title label of a disabled button is reported as disabled.
    for (const View* v = &view; v && !v->isWindow(); v = v->superview()) {
        auto* control = dynamic_cast<const Control*>(v);
        if (control && !control->isEnabled()) return driverError(kDriverDisabled, describe(*v) + " is disabled");
    }
    // Hit-tested again at the same point, since blocking is asked of the view that would get the
    // touch, which need not be the target.
    std::shared_ptr<View> hit = w->hitTest(w->convertPointFrom(p, nullptr), nullptr);
    if (hit && Animations::blocksInteraction(*hit))
        return driverError(kDriverAnimating, "an animation that takes no touches runs on " + describe(*hit));
    if (ControllerTransition::timeUntilIdle() > 0)
        return driverError(kDriverAnimating, "a screen is still coming in or going");
    return {};
}

// Gives the point without waiting, and without asking whether the view is disabled or animating.
Result<Point> Driver::touchPoint(const View& view) const {
    Point p;
    Status s = touchable(view, &p, nullptr);
    if (!s) return s.error();
    return p;
}

// Makes new touches for each phase; the finger's id is what ties a down to its moves and its up,
// so callers must pass the same fingers throughout.
void Driver::send(Window& window, const std::vector<Finger>& fingers, int phase) {
    std::vector<Touch> touches;
    const double now = currentClock().now();
    for (const Finger& f : fingers) {
        Touch t;
        t.id = f.id;
        t.phase = phase == kDown ? TouchPhase::Began : phase == kMove ? TouchPhase::Moved : TouchPhase::Ended;
        t.locationInWindow = window.convertPointFrom(f.at, nullptr);
        t.timestamp = now;
        touches.push_back(t);
    }
    Event event;
    event.timestamp = now;
    // A handler may close the window and drop the last reference to it; this one keeps it alive
    // until sendEvent returns.
    std::shared_ptr<Window> keep = std::static_pointer_cast<Window>(window.shared_from_this());
    window.sendEvent(std::move(touches), event);
}

Status Driver::waitForFinger(const View& view, double limit) {
    // Tried once before the loop turns, so a view that is ready is not delayed and no animations
    // are settled for it.
    Status why = canTakeFinger(view);
    if (why) return {};
    // The caller's view may leave the tree while the loop turns; it stays alive for the wait.
    std::shared_ptr<const View> keep = view.weak_from_this().lock();
    if (waitUntil(
            [&] {
                // Overwritten at each look, so that after a timeout the message gives the latest
                // reason and not the first.
                why = canTakeFinger(view);
                return why.ok();
            },
            limit))
        return {};
    return neverTouchable(describe(view), why, limit);
}

Status Driver::neverTouchable(const std::string& target, const Status& why, double limit) const {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", limit);
    // Keeps the code of the last reason, so a caller can still tell a covered view from a disabled
    // one, and adds the texts on screen to show where things stood.
    return driverError(why.error().code, "cannot tap " + target + " within " + seconds + " s: " +
                                             why.error().localizedDescription + "; the screen shows " +
                                             joined(readTexts(), ", "));
}

// Sends the tap at once: it needs the view to be touchable but does not ask canTakeFinger. Callers
// that should wait do so beforehand.
Status Driver::tapWith(const View& view, int fingerCount, bool failOnDrop) {
    Point p;
    std::shared_ptr<Window> w;
    if (Status s = touchable(view, &p, &w); !s) return s;
    // Read before the finger comes down, so that the comparison after the lift sees only this
    // tap's drop.
    const std::uint64_t dropped = w->droppedTouchCount();
    std::vector<Finger> fingers;
    for (int i = 0; i < fingerCount; ++i) {
        // Two fingers sit side by side around the point.
        const double dx = fingerCount == 1 ? 0 : (i == 0 ? -8 : 8);
        fingers.push_back({nextFinger_++, {p.x + dx, p.y}});
    }
    send(*w, fingers, kDown);
    RunLoop::main().advance(kTapHold);
    // Goes to the window that got the down, even if another has come up during the hold, since the
    // touch belongs to where it began.
    send(*w, fingers, kUp);
    // The window tells a dropped second tap as it lifts.
    const bool wasDropped = w->droppedTouchCount() != dropped;
    if (failOnDrop && wasDropped)
        return driverError(kDriverDropped, "the window took the tap on " + describe(view) +
                                               " for the second of a double tap and dropped it");
    return {};
}

void Driver::waitSinceLastTap(double seconds) {
    const std::optional<double> lifted = Window::lastTapLiftedAt();
    if (!lifted) return;
    const double now = currentClock().now();
    // A clock set back since (a test's fresh clock) has no last tap to count from.
    if (now < *lifted) return;
    // With the last lift at 10.0, a pace of 0.5 and the clock at 10.2, the clock moves on by 0.3.
    // If the pace has already passed, nothing moves.
    if (const double wait = *lifted + seconds - now; wait > 0) RunLoop::main().advance(wait);
}

Status Driver::tapAtPace(double pace, const View& view, double limit) {
    // The caller's view may leave the tree while the clock moves on.
    std::shared_ptr<const View> keep = view.weak_from_this().lock();
    // The pace comes before the check, because advancing the clock can change what covers the view
    // or whether it is enabled.
    waitSinceLastTap(pace);
    if (Status s = waitForFinger(view, limit); !s) return s;
    return tapWith(view, 1, true);
}

Status Driver::tap(const View& view, double limit) {
    return tapAtPace(pace_, view, limit);
}

Status Driver::tapAfter(double seconds, const View& view) {
    return tapAtPace(seconds, view, kWaitLimit);
}

Status Driver::tapAfter(double seconds, std::string_view text) {
    return tapAtPace(seconds, text, kWaitLimit);
}

Status Driver::tap(std::string_view text, double limit) {
    return tapAtPace(pace_, text, limit);
}

Status Driver::tapAtPace(double pace, std::string_view text, double limit) {
    waitSinceLastTap(pace);
    std::shared_ptr<View> target;
    Status why;
    const auto ready = [&] {
        // Looked up anew at each try: while the loop turns, the screen may replace the view
        // showing the text with another one.
        target = findByText(text);
        why = target ? canTakeFinger(*target) : driverError(kDriverNotFound, "no visible view shows it");
        return why.ok();
    };
    // Both calls leave the view from their last look in target, so on success it is the one that
    // was just found ready.
    if (!ready() && !waitUntil(ready, limit)) return neverTouchable("\"" + std::string(text) + "\"", why, limit);
    return tapWith(*target, 1, true);
}

// Neither keeps the pace nor waits, so the tap can land on a disabled control or in the middle of
// an animation, and quickly after another tap.
Status Driver::tapNow(const View& view) {
    return tapWith(view, 1);
}

Status Driver::tapNow(std::string_view text) {
    std::shared_ptr<View> v = findByText(text);
    if (!v) return driverError(kDriverNotFound, "no visible view shows \"" + std::string(text) + "\"");
    return tapWith(*v, 1);
}

Status Driver::tapAt(Point windowPoint) {
    // No target view is checked; it is enough that some window takes a touch at the point.
    std::shared_ptr<Window> w = windowAt(windowPoint);
    if (!w) return driverError(kDriverNoWindow, "no shown window takes a touch there");
    std::vector<Finger> fingers{{nextFinger_++, windowPoint}};
    send(*w, fingers, kDown);
    RunLoop::main().advance(kTapHold);
    send(*w, fingers, kUp);
    return {};
}

Status Driver::doubleTap(const View& view) {
    if (Status s = tap(view); !s) return s;
    RunLoop::main().advance(kDoubleTapGap);
    // The second tap must not go through tap, which would first let the pace pass and wait, and so
    // spoil the short gap between the two.
    return tapNow(view);
}

Status Driver::twoFingerTap(const View& view) {
    waitSinceLastTap(pace_);
    if (Status s = waitForFinger(view, kWaitLimit); !s) return s;
    return tapWith(view, 2, true);
}

Status Driver::longPress(const View& view, double seconds) {
    // Written with a negation so that a value that is not a number is refused as well.
    if (!(seconds >= 0)) return driverError(kDriverBadArgument, "a press lasts zero seconds or more");
    // A finger comes down for a press at the pace it comes down for a tap.
    waitSinceLastTap(pace_);
    if (Status s = waitForFinger(view, kWaitLimit); !s) return s;
    Point p;
    std::shared_ptr<Window> w;
    // The wait gives back only a status, so the point and window are worked out now, from where
    // the view stands after it.
    if (Status s = touchable(view, &p, &w); !s) return s;
    std::vector<Finger> fingers{{nextFinger_++, p}};
    send(*w, fingers, kDown);
    // Timers that fall due in this time run while the finger is still down, which is what a press
    // recogniser needs.
    RunLoop::main().advance(seconds);
    send(*w, fingers, kUp);
    return {};
}

Status Driver::drag(Point from, Point translation, double velocity) {
    // Also refuses a speed that is not a number; the step derived from it is divided by below.
    if (!(velocity > 0)) return driverError(kDriverBadArgument, "a drag needs a speed above zero");
    // Chosen once, where the finger comes down; all the moves go to this window even when the path
    // leaves it.
    std::shared_ptr<Window> w = windowAt(from);
    if (!w) return driverError(kDriverNoWindow, "no shown window takes a touch there");
    const double distance = std::hypot(translation.x, translation.y);
    const double step = velocity * kFrameInterval;
    // A distance of 100 in steps of 20 takes 5 frames, and 105 takes 6. The small subtraction
    // keeps a quotient a hair above 5 through rounding from adding an empty sixth frame. A drag of
    // no length still gets one move.
    const int frames = std::max(1, static_cast<int>(std::ceil(distance / step - 1e-9)));
    std::vector<Finger> finger{{nextFinger_++, from}};
    send(*w, finger, kDown);
    double travelled = 0;
    for (int i = 1; i <= frames; ++i) {
        // Full steps at the drag's speed; the last, shorter one takes
        // proportionally less time, so the speed holds to the end.
        const double next = std::min(distance, step * i);
        // In the example of 105 in steps of 20, the sixth step covers 5 and so takes a quarter of
        // a frame.
        RunLoop::main().advance(i < frames || step <= 0 ? kFrameInterval
                                                        : kFrameInterval * (next - travelled) / step);
        travelled = next;
        const double k = distance > 0 ? travelled / distance : 1;
        finger[0].at = {from.x + translation.x * k, from.y + translation.y * k};
        send(*w, finger, kMove);
    }
    // The lift follows the last move with no time let pass between, so the finger leaves at the
    // drag's speed and does not come to rest first.
    send(*w, finger, kUp);
    return {};
}

Status Driver::drag(const View& view, Point translation, double velocity) {
    // Starts from where the view can be touched now; unlike a tap, it does not wait for the view.
    Point p;
    if (Status s = touchable(view, &p, nullptr); !s) return s;
    return drag(p, translation, velocity);
}

Status Driver::swipe(const View& view, SwipeDirection direction) {
    Point p;
    if (Status s = touchable(view, &p, nullptr); !s) return s;
    Point by;
    // The tests are not exclusive: if several directions are set, the last one that matches
    // decides, so Right with Up strokes upwards.
    if (direction & SwipeDirection::Right) by = {120, 0};
    if (direction & SwipeDirection::Left) by = {-120, 0};
    if (direction & SwipeDirection::Down) by = {0, 120};
    if (direction & SwipeDirection::Up) by = {0, -120};
    // Start off-centre so the stroke crosses the view's middle.
    Point from{p.x - by.x / 2, p.y - by.y / 2};
    return drag(from, by, 1200);
}

Status Driver::shake() {
    std::vector<std::shared_ptr<Window>> list = windows();
    std::shared_ptr<Window> key = Application::shared()->keyWindow();
    // A driver bound to one window shakes that one. Otherwise the key window is preferred while it
    // is visible, and the topmost shown window stands in for it.
    std::shared_ptr<Window> w =
        key && key->isVisible() && !window_ ? key : (list.empty() ? nullptr : list.front());
    if (!w) return driverError(kDriverNoWindow, "no shown window");
    w->sendMotion(EventSubtype::MotionShake, true);
    w->sendMotion(EventSubtype::MotionShake, false);
    return {};
}

// --- Waiting --------------------------------------------------------------------------------------

bool Driver::waitUntil(const std::function<bool()>& state, double limit) {
    return RunLoop::main().runUntil(
        [&] {
            // Settling before each look means the state is judged on a screen at rest; it also
            // moves the clock, so a wait may cost time even if the state already holds.
            settle();
            return state();
        },
        limit);
}

std::shared_ptr<View> Driver::waitForText(std::string_view text, double limit) {
    // Marked at the start, so a tip that came and went before the call is not found, while one
    // that comes and goes during the wait is.
    const std::uint64_t since = tip_log::mark();
    std::shared_ptr<View> found;
    waitUntil([&] { return (found = seenTextSince(text, since)) != nullptr; }, limit);
    return found;
}

std::shared_ptr<View> Driver::waitForTouchable(std::string_view text, double limit) {
    std::shared_ptr<View> found;
    waitUntil(
        [&] {
            found = findByText(text);
            return found && canTakeFinger(*found).ok();
        },
        limit);
    // Asked again because after a timeout the variable still holds the view from the last look,
    // which may have been found but not touchable.
    return found && canTakeFinger(*found) ? found : nullptr;
}

bool Driver::waitUntilGone(std::string_view text, double limit) {
    // Rests on showsText, so a text that is still in the tree but lies under an opaque cover
    // counts as gone.
    return waitUntil([&] { return !showsText(text); }, limit);
}

// --- Tips ----------------------------------------------------------------------------------------

bool Driver::sawTip(std::string_view text) const {
    // Goes by the log and not by the screen, so a tip that has already left still counts.
    for (const tip_log::Entry& tip : tip_log::shownSince(tipMark_)) {
        if (tip.text == text) return true;
    }
    return false;
}

void Driver::markTips() {
    // Earlier tips stop counting for sawTip and seenText from here on.
    tipMark_ = tip_log::mark();
}

std::shared_ptr<View> Driver::seenText(std::string_view text, bool uncovered) const {
    return seenTextSince(text, tipMark_, uncovered);
}

// Looks first for a view showing the text now, then falls back to a tip that has gone or is going.
// While a matching tip is still coming in, the answer is null, which keeps waitForText waiting.
std::shared_ptr<View> Driver::seenTextSince(std::string_view text, std::uint64_t tipMark, bool uncovered) const {
    // A tip still up is waited for until it is drawn whole: noted as it is
    // made, it may still be clear, fading in over what it replaces.
    std::shared_ptr<View> went;
    std::vector<const View*> arriving;
    for (const tip_log::Entry& tip : tip_log::shownSince(tipMark)) {
        if (tip.text != text || !tip.view) continue;
        // If several matching tips have gone, the latest in the log is kept.
        if (tip.going || !tip.view->window()) {
            went = tip.view;
        } else {
            arriving.push_back(tip.view.get());
        }
    }
    std::vector<std::shared_ptr<View>> shownViews;
    if (uncovered) {
        for (const ScreenText& t : visibleTexts())
            if (t.text == text) shownViews.push_back(t.view);
    } else {
        shownViews = findAllByText(text);
    }
    for (const auto& shown : shownViews) {
        const bool arrivingTip = std::find(arriving.begin(), arriving.end(), shown.get()) != arriving.end();
        // Only an arriving tip has to be nearly opaque; any other view is taken as found. A tip
        // drawn at 0.6 is passed over, and one at 0.99 is near enough to whole.
        if (!arrivingTip || drawnOpacity(*shown) >= 0.99) return shown;
    }
    // An older tip with the same text must not answer for one still fading in, or the wait would
    // end before the new one can be read.
    return arriving.empty() ? went : nullptr;
}

// --- Time and pictures ------------------------------------------------------------------------------

std::size_t Driver::runUntilIdle() {
    return RunLoop::main().runUntilIdle();
}

std::size_t Driver::advance(double seconds) {
    return RunLoop::main().advance(seconds);
}

void Driver::settle() {
    // Animations started by what ran may start more; a few rounds settle chains.
    // One that runs for more than a minute is a looping ornament (rays turning
    // 2^31 times): waiting for it would move the clock by years, so the others
    // are settled around it. A controller transition may end after its views'
    // animations (an alert's action runs when its dismissal ends): it is waited for too.
    // Each round looks again after running what is due: an answer's completion
    // arriving in the last run may start an animation that must be waited for.
    constexpr double kLongestSettle = 60;
    // The bound keeps animations that start one another without end from holding the caller here
    // for good.
    for (int round = 0; round < 16; ++round) {
        RunLoop::main().runUntilIdle();
        const double wait = Animations::timeUntilIdle();
        const double animations = wait > kLongestSettle ? Animations::timeUntilIdle(kLongestSettle) : wait;
        const double step =
            std::max(animations, ControllerTransition::timeUntilIdle());
        // Nothing is left to wait for after the due work has run, so the screen is at rest.
        if (!(step > 0)) return;
        RunLoop::main().advance(step);
    }
    // Runs what the last round's advance has left due when all the rounds were used up.
    RunLoop::main().runUntilIdle();
}

void Driver::watchScreenshots(ScreenshotWatcher watcher) {
    // There is one watcher for all drivers: a new one replaces the old, and an empty one ends the
    // watching.
    screenshotWatcher() = std::move(watcher);
}

Status Driver::screenshot(const std::string& path) const {
    std::vector<std::shared_ptr<Window>> list = windows();
    if (list.empty()) return driverError(kDriverNoWindow, "no shown window");
    Status written;
    if (list.size() == 1) {
        written = renderToPNG(*list.front(), path);
    } else {
        // Several windows: draw them bottom to top onto one picture of the screen.
        const Rect screen = list.back()->bounds();
        ImagePtr image = renderImage(screen.size, kDefaultRenderScale, true, [&](cairo_t* cr) {
            // The list is topmost first, so it is walked backwards to paint the upper windows over
            // the lower ones.
            for (auto it = list.rbegin(); it != list.rend(); ++it) drawViewTree(cr, **it);
        });
        if (!image) return driverError(kDriverNoWindow, "the screen could not be drawn");
        Result<Bytes> png = image->pngData();
        if (!png) return png.error();
        written = FileManager::writeAtomically(path, *png);
    }
    // Called only once the file is written, so the watcher can open the path it is given.
    if (written && screenshotWatcher()) screenshotWatcher()(path, list);
    return written;
}

// The same picture as the one screenshot makes of several windows, kept in memory. It takes this
// path for a single window too, and gives null when no window is shown.
ImagePtr Driver::snapshot() const {
    std::vector<std::shared_ptr<Window>> list = windows();
    if (list.empty()) return nullptr;
    const Rect screen = list.back()->bounds();
    return renderImage(screen.size, kDefaultRenderScale, true, [&](cairo_t* cr) {
        for (auto it = list.rbegin(); it != list.rend(); ++it) drawViewTree(cr, **it);
    });
}

}  // namespace kv
