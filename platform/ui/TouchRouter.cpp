/*
 * Turns a window's raw touches into calls on gesture recognisers and views, and arbitrates between
 * the recognisers. dispatch cuts a batch into phases; began gives each new finger an internal id
 * and an entry and enters its recognisers in arena_, and each phase then reaches recognisers
 * before views. What a recogniser asks for comes in through requestState and is granted, parked or
 * refused by tryRecognize and commit. settle releases what was parked or delayed and clears the
 * sequence once no finger is down and no recogniser is undecided.
 */
#include "ui/TouchRouter.h"

#include <algorithm>
#include <cmath>

#include "foundation/Clock.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/Control.h"
#include "ui/PageControl.h"
#include "ui/SegmentedControl.h"
#include "ui/Switch.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/View.h"

namespace kv {

namespace {

// A recogniser that has died locks to null, so it never matches a live g.
bool holds(const std::vector<std::weak_ptr<GestureRecognizer>>& list, const GestureRecognizer* g) {
    return std::any_of(list.begin(), list.end(), [g](const auto& w) { return w.lock().get() == g; });
}

// The order in which dispatch handles phases within one batch. Moved and Stationary share a rank
// because dispatch treats both as Moved.
int phaseRank(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began:
            return 0;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            return 1;
        case TouchPhase::Ended:
            return 2;
        case TouchPhase::Cancelled:
            return 3;
    }
    return 3;
}

}  // namespace

TouchRouter::TouchRouter(View& window) : window_(window) {}

TouchRouter::~TouchRouter() {
    // Recognisers outlive the window's router; leave them clean for the next one.
    std::vector<std::shared_ptr<GestureRecognizer>> arena;
    arena.swap(arena_);
    for (auto& g : arena) g->resetForNextSequence();
}

std::size_t TouchRouter::touchesDown() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& kv) { return kv.second.down; }));
}

// A view under several fingers is listed once.
std::vector<std::shared_ptr<View>> TouchRouter::viewsWithFingerDownIn(const View& view) const {
    std::vector<std::shared_ptr<View>> out;
    for (const auto& [id, entry] : entries_) {
        if (!entry.down || !entry.view || !entry.view->isDescendantOf(&view)) continue;
        if (std::find(out.begin(), out.end(), entry.view) == out.end()) out.push_back(entry.view);
    }
    return out;
}

// Moves the fingers resting on `from` over to `to`: the old view gets a Cancelled, then the
// control is offered the same touch as a Began. Returns the caller's ids, not the internal ones,
// of the touches the control accepted.
std::vector<std::uint64_t> TouchRouter::handOver(const View& from, const std::shared_ptr<Control>& to) {
    std::vector<std::uint64_t> moved;
    if (!to || to.get() == &from || !to->isEnabled()) return moved;
    std::shared_ptr<TouchRouter> keep = shared_from_this();
    std::vector<std::uint64_t> fingers;
    for (const auto& [external, internal] : liveIds_) {
        auto it = entries_.find(internal);
        if (it == entries_.end()) continue;
        const Entry& entry = it->second;
        // Only a touch whose Began has reached the view, with nothing queued behind it, can move;
        // otherwise the old view would get a Cancelled for a touch it never saw begin.
        if (entry.down && entry.view.get() == &from && entry.beganDelivered && !entry.finishedForView &&
            entry.delayed.empty())
            fingers.push_back(external);
    }
    Event event;
    event.timestamp = currentClock().now();
    for (std::uint64_t external : fingers) {
        // Looked up afresh: the cancelled view's handler may route touches itself.
        auto live = liveIds_.find(external);
        if (live == liveIds_.end()) continue;
        const std::uint64_t internal = live->second;
        auto it = entries_.find(internal);
        if (it == entries_.end() || !it->second.down || it->second.view.get() != &from) continue;
        std::shared_ptr<View> old = it->second.view;
        Touch touch = it->second.touch;
        touch.phase = TouchPhase::Cancelled;
        sendToView(*old, TouchPhase::Cancelled, {touch}, event);
        // The iterator is found again because the Cancelled handler may have changed entries_, or
        // lifted this finger.
        it = entries_.find(internal);
        if (it == entries_.end() || !it->second.down) continue;
        it->second.view = to;
        it->second.touch.view = to;
        touch.view = to;
        touch.phase = TouchPhase::Began;
        if (to->takeOverTouch(touch, event)) moved.push_back(external);
    }
    return moved;
}

bool TouchRouter::isIdle() const {
    return entries_.empty() && arena_.empty();
}

std::shared_ptr<GestureRecognizer> TouchRouter::inArena(const GestureRecognizer& g) const {
    for (const auto& a : arena_) {
        if (a.get() == &g) return a;
    }
    return nullptr;
}

// --- Dispatch ----------------------------------------------------------------------------------------

void TouchRouter::dispatch(std::vector<Touch> touches, const Event& event) {
    // Keep the window alive while its views' handlers run (one may close it).
    std::shared_ptr<View> keepWindow = window_.weak_from_this().lock();
    // Sorting puts equal phases side by side so each goes out as one batch; being stable, it keeps
    // the caller's order within a phase.
    std::stable_sort(touches.begin(), touches.end(),
                     [](const Touch& a, const Touch& b) { return phaseRank(a.phase) < phaseRank(b.phase); });

    ++depth_;
    std::vector<Touch> batch;
    auto flushBatch = [&](TouchPhase phase) {
        if (batch.empty()) return;
        if (phase == TouchPhase::Began) {
            began(batch, event);
        } else {
            deliverToRecognizers(phase, batch, event);
            deliverToViews(phase, batch, event);
        }
        batch.clear();
    };
    TouchPhase current = TouchPhase::Began;
    for (Touch t : touches) {
        TouchPhase phase = t.phase == TouchPhase::Stationary ? TouchPhase::Moved : t.phase;
        if (phase != current) {
            flushBatch(current);
            current = phase;
        }
        if (phase == TouchPhase::Began) {
            batch.push_back(t);
            continue;
        }
        // An id that is not live belongs to a finger that was never taken in or has already gone
        // up, so its touch is dropped.
        auto live = liveIds_.find(t.id);
        if (live == liveIds_.end()) continue;
        Entry& entry = entries_[live->second];
        // From here on the touch carries its internal id. View, window and tap count stay as they
        // were set at Began, so a finger that slides off its view still reports to that view.
        t.id = live->second;
        t.previousLocationInWindow = entry.touch.locationInWindow;
        t.view = entry.touch.view;
        t.window = entry.touch.window;
        t.tapCount = entry.touch.tapCount;
        entry.touch = t;
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
            // Marked up before delivery, so handlers that ask touchesDown() no longer count this
            // finger. The entry itself stays, since queued deliveries and recognisers still need
            // it.
            entry.down = false;
            liveIds_.erase(live);
            if (phase == TouchPhase::Ended) {
                // Only a lifted finger leaves a tap to count from; a cancelled one leaves the
                // previous tap's record as it was.
                lastTapTime_ = t.timestamp;
                lastTapLocation_ = t.locationInWindow;
                lastTapCount_ = t.tapCount;
            }
        }
        batch.push_back(t);
    }
    flushBatch(current);
    --depth_;
    settle();
}

void TouchRouter::cancelAllTouches() {
    std::vector<Touch> cancels;
    for (const auto& [external, internal] : liveIds_) {
        Touch t = entries_[internal].touch;
        // dispatch looks touches up by the caller's id, so the internal id stored in the entry is
        // swapped back here.
        t.id = external;
        t.phase = TouchPhase::Cancelled;
        t.timestamp = currentClock().now();
        cancels.push_back(t);
    }
    if (cancels.empty()) return;
    Event event;
    event.timestamp = currentClock().now();
    dispatch(std::move(cancels), event);
}

void TouchRouter::began(std::vector<Touch>& touches, const Event& event) {
    // Taken before any entry is added below, otherwise the new fingers would count as already
    // down. A new sequence in this sense can still find recognisers in arena_, such as one waiting
    // for a second tap.
    const bool newSequence = touchesDown() == 0;
    std::shared_ptr<View> window = window_.weak_from_this().lock();

    std::vector<std::vector<std::shared_ptr<GestureRecognizer>>> candidates;
    std::vector<GestureRecognizer*> all;
    std::vector<Touch> accepted;
    for (Touch t : touches) {
        if (liveIds_.count(t.id)) continue;  // that finger is already down
        std::shared_ptr<View> hit = window_.hitTest(t.locationInWindow, &event);
        // A view animating without AllowUserInteraction takes no touches.
        if (hit && Animations::blocksInteraction(*hit)) hit = nullptr;
        const std::uint64_t external = t.id;
        // A fresh internal id for each landing: when the same finger id comes back for a second
        // tap while the sequence is still open, it gets its own entry and the first tap's entry
        // stays intact.
        t.id = nextId_++;
        t.view = hit;
        t.window = window;
        t.previousLocationInWindow = t.locationInWindow;
        // Time and distance run from where the last finger lifted to where this one lands. A
        // landing near enough after a tap counted 1 gets 2, and the next gets 3; a miss on either
        // measure starts again at 1.
        const bool repeat = t.timestamp - lastTapTime_ <= kMultiTapInterval &&
                            std::hypot(t.locationInWindow.x - lastTapLocation_.x,
                                       t.locationInWindow.y - lastTapLocation_.y) <= kMultiTapDistance;
        t.tapCount = repeat && lastTapCount_ > 0 ? lastTapCount_ + 1 : 1;
        // The finger is recorded even when nothing was hit, so its later phases are followed
        // although no view receives them.
        liveIds_[external] = t.id;
        Entry& entry = entries_[t.id];
        entry.touch = t;
        entry.view = hit;

        std::vector<std::shared_ptr<GestureRecognizer>> list;
        // Collected from the hit view outwards, so recognisers enter the arena innermost first.
        for (View* v = hit.get(); v; v = v->superview()) {
            for (const auto& g : v->gestureRecognizers()) {
                if (!g->isEnabled()) continue;
                list.push_back(g);
                all.push_back(g.get());
            }
        }
        candidates.push_back(std::move(list));
        accepted.push_back(t);
    }
    if (accepted.empty()) return;

    // A recogniser still deciding from the last sequence that the new touches
    // do not reach cannot complete its gesture.
    if (newSequence) {
        std::vector<std::shared_ptr<GestureRecognizer>> arena = arena_;
        for (const auto& g : arena) {
            if (g->isUndecided() && std::find(all.begin(), all.end(), g.get()) == all.end()) fail(g);
        }
    }

    for (std::size_t i = 0; i < accepted.size(); ++i) {
        Entry& entry = entries_[accepted[i].id];
        for (const auto& g : candidates[i]) {
            const bool member = inArena(*g) != nullptr;
            const GestureState s = g->state();
            if (member &&
                !(s == GestureState::Possible || s == GestureState::Began || s == GestureState::Changed))
                continue;               // done for this sequence
            if (g->pending_) continue;  // waiting to be let through; takes no more touches
            // The delegate is asked for each touch, and before the recogniser joins the arena, so
            // one that refuses its touches never takes part in the arbitration.
            if (g->delegate_ && !g->delegate_->shouldReceiveTouch(*g, accepted[i])) continue;
            if (!member) {
                // Left over from outside any sequence: start it clean.
                if (g->state() != GestureState::Possible || g->pending_) g->resetForNextSequence();
                arena_.push_back(g);
                g->router_ = weak_from_this();
            }
            entry.recognizers.push_back(g);
        }
    }
    // Recognisers go first: one that recognises at once and cancels touches marks the entry
    // finished, and the view then never hears of the touch.
    deliverToRecognizers(TouchPhase::Began, accepted, event);
    deliverToViews(TouchPhase::Began, accepted, event);
}

void TouchRouter::deliverToRecognizers(TouchPhase phase, const std::vector<Touch>& touches,
                                       const Event& event) {
    // Delivery can change the arena, so the loop runs over a copy and checks that each recogniser
    // is still a member before using it.
    std::vector<std::shared_ptr<GestureRecognizer>> arena = arena_;
    for (const auto& g : arena) {
        if (!inArena(*g)) continue;
        const GestureState s = g->state();
        if (g->pending_ ||
            !(s == GestureState::Possible || s == GestureState::Began || s == GestureState::Changed))
            continue;
        if (!g->view()) {
            // Detached mid-gesture: it cannot finish.
            if (s == GestureState::Possible) {
                fail(g);
            } else {
                g->applyState(GestureState::Cancelled);
            }
            continue;
        }
        // A recogniser gets only the touches that list it, all in a single call, so a gesture with
        // two fingers sees both together.
        std::vector<Touch> mine;
        for (const Touch& t : touches) {
            auto it = entries_.find(t.id);
            if (it != entries_.end() && holds(it->second.recognizers, g.get())) {
                Touch copy = t;
                copy.phase = phase;
                mine.push_back(copy);
            }
        }
        if (!mine.empty()) g->deliver(phase, mine, event);
    }
}

void TouchRouter::deliverToViews(TouchPhase phase, const std::vector<Touch>& touches, const Event& event) {
    std::vector<std::pair<std::shared_ptr<View>, std::vector<Touch>>> groups;
    for (const Touch& t : touches) {
        auto it = entries_.find(t.id);
        if (it == entries_.end()) continue;
        Entry& entry = it->second;
        if (!entry.view || entry.finishedForView) continue;
        Touch copy = t;
        copy.phase = phase;
        // Once something is queued for a touch, each later phase queues behind it, so the view
        // still gets them in order. With an empty queue, only Began and Ended can be held, and
        // only while an undecided recogniser asks for the delay.
        bool hold = false;
        switch (phase) {
            case TouchPhase::Began:
                hold = delaying(entry, TouchPhase::Began);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                hold = !entry.delayed.empty();
                break;
            case TouchPhase::Ended:
                hold = !entry.delayed.empty() || delaying(entry, TouchPhase::Ended);
                break;
            case TouchPhase::Cancelled:
                hold = !entry.delayed.empty();
                break;
        }
        if (hold) {
            entry.delayed.push_back({phase, copy, event});
            continue;
        }
        if (phase == TouchPhase::Began) entry.beganDelivered = true;
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
            entry.finishedForView = true;
            // A view that never got the Began gets no Ended or Cancelled either.
            if (!entry.beganDelivered) continue;
        }
        auto g =
            std::find_if(groups.begin(), groups.end(), [&](const auto& p) { return p.first == entry.view; });
        if (g == groups.end()) {
            groups.push_back({entry.view, {copy}});
        } else {
            g->second.push_back(copy);
        }
    }
    // Sent only after the walk is done: handlers may change entries_, and the groups hold their
    // own copies of the touches and a share in each view.
    for (auto& [view, list] : groups) sendToView(*view, phase, list, event);
}

void TouchRouter::sendToView(View& view, TouchPhase phase, const std::vector<Touch>& touches,
                             const Event& event) {
    switch (phase) {
        case TouchPhase::Began:
            view.touchesBegan(touches, event);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            view.touchesMoved(touches, event);
            break;
        case TouchPhase::Ended:
            view.touchesEnded(touches, event);
            break;
        case TouchPhase::Cancelled:
            view.touchesCancelled(touches, event);
            break;
    }
}

// --- Arbitration -------------------------------------------------------------------------------------

void TouchRouter::requestState(GestureRecognizer& recognizer, GestureState state) {
    // Outside the arena there is nobody to compete with, so the state is applied without
    // arbitration.
    std::shared_ptr<GestureRecognizer> g = inArena(recognizer);
    if (!g) {
        recognizer.applyState(state);
        return;
    }
    if (g->state() == GestureState::Possible) {
        if (state == GestureState::Began || state == GestureState::Ended) {
            if (g->pending_) {
                // A recogniser parked with Began whose fingers lift meanwhile is later committed
                // straight to Ended.
                if (state == GestureState::Ended) g->pending_ = state;  // lifted while waiting
            } else {
                tryRecognize(g, state);
            }
        } else if (state == GestureState::Failed || state == GestureState::Cancelled) {
            fail(g);
        }
    } else {
        // A recogniser past Possible has already won its place, so later changes need no second
        // contest.
        g->applyState(state);
    }
    settle();
}

// Checks the recognisers that must fail first. One that has recognised ends the matter and g
// fails; one still undecided parks the wish in pending_ while g stays Possible. Returning at the
// first undecided one is enough, because resolvePending goes through the whole list again.
void TouchRouter::tryRecognize(const std::shared_ptr<GestureRecognizer>& g, GestureState wanted) {
    for (const auto& required : g->requiredToFail()) {
        std::shared_ptr<GestureRecognizer> r = inArena(*required);
        if (!r) continue;  // not part of this sequence: as good as failed
        if (r->hasRecognized()) {
            fail(g);
            return;
        }
        if (r->isUndecided()) {
            g->pending_ = wanted;
            return;
        }
    }
    commit(g, wanted);
}

void TouchRouter::commit(const std::shared_ptr<GestureRecognizer>& g, GestureState wanted) {
    // The refusals come first, so a recogniser that may not begin fails without having knocked out
    // any rival or cancelled any touch.
    if (!g->view() || !g->isEnabled() || (g->delegate_ && !g->delegate_->gestureRecognizerShouldBegin(*g)) ||
        blockedByControl(*g)) {
        fail(g);
        return;
    }
    std::vector<std::shared_ptr<GestureRecognizer>> arena = arena_;
    // Both loops use the same snapshot. A winner already in place that prevents g must be found
    // before g is allowed to fail the undecided ones; in the other order, g could lose after it
    // had removed its rivals.
    for (const auto& other : arena) {
        if (other != g && other->hasRecognized() && prevents(*other, *g)) {
            fail(g);
            return;
        }
    }
    for (const auto& other : arena) {
        if (other != g && other->isUndecided() && prevents(*g, *other)) fail(other);
    }
    // Views get their Cancelled before the recogniser takes its new state.
    if (g->cancelsTouchesInView_) cancelViewTouchesOf(*g);
    g->applyState(wanted);
}

void TouchRouter::fail(const std::shared_ptr<GestureRecognizer>& g) {
    // Only an undecided recogniser can fail, so calling this for one that has already recognised
    // or failed changes nothing.
    if (g->state() != GestureState::Possible) return;
    g->applyState(GestureState::Failed);
}

bool TouchRouter::simultaneous(GestureRecognizer& a, GestureRecognizer& b) const {
    // A yes from either delegate is enough, and each is asked with its own recogniser first.
    return (a.delegate_ && a.delegate_->shouldRecognizeSimultaneously(a, b)) ||
           (b.delegate_ && b.delegate_->shouldRecognizeSimultaneously(b, a));
}

bool TouchRouter::prevents(GestureRecognizer& winner, GestureRecognizer& loser) const {
    return !simultaneous(winner, loser) && winner.canPreventGestureRecognizer(loser) &&
           loser.canBePreventedByGestureRecognizer(winner);
}

// The tap of a button, switch, segmented control or page control wins over a
// single-tap recogniser above it (the platform's rule for controls whose own
// action is a tap), so a button on a screen that dismisses the keyboard on a
// tap still works. Other controls (text fields) do not get this.
bool TouchRouter::blockedByControl(const GestureRecognizer& g) const {
    const auto* tap = dynamic_cast<const TapGestureRecognizer*>(&g);
    if (!tap || tap->numberOfTapsRequired() != 1 || tap->numberOfTouchesRequired() != 1) return false;
    for (const auto& [id, entry] : entries_) {
        if (!holds(entry.recognizers, &g)) continue;
        View* v = entry.view.get();
        auto* control = dynamic_cast<Control*>(v);
        // A recogniser attached to the control itself is not held back; only those on other views
        // give way to it.
        if (!control || !control->isEnabled() || g.view() == control) continue;
        if (dynamic_cast<Button*>(v) || dynamic_cast<Switch*>(v) || dynamic_cast<SegmentedControl*>(v) ||
            dynamic_cast<PageControl*>(v))
            return true;
    }
    return false;
}

void TouchRouter::cancelViewTouchesOf(const GestureRecognizer& g) {
    std::vector<std::pair<std::shared_ptr<View>, std::vector<Touch>>> groups;
    for (auto& [id, entry] : entries_) {
        if (entry.finishedForView || !holds(entry.recognizers, &g)) continue;
        // Set before anything is sent, so neither the queue dropped here nor later phases of this
        // touch can reach the view after its Cancelled.
        entry.finishedForView = true;
        entry.delayed.clear();
        if (!entry.beganDelivered || !entry.view) continue;
        Touch t = entry.touch;
        t.phase = TouchPhase::Cancelled;
        const auto& view = entry.view;  // clang 14 lambdas cannot capture a structured binding
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& p) { return p.first == view; });
        if (group == groups.end()) {
            groups.push_back({entry.view, {t}});
        } else {
            group->second.push_back(t);
        }
    }
    Event event;
    event.timestamp = currentClock().now();
    for (auto& [view, touches] : groups) sendToView(*view, TouchPhase::Cancelled, touches, event);
}

// --- Settling ----------------------------------------------------------------------------------------

void TouchRouter::settle() {
    // A call from inside a dispatch or another settle only leaves a mark. The outer call does the
    // work once the current deliveries are through, so the sequence is not cleared under code
    // still using it.
    if (depth_ > 0) {
        dirty_ = true;
        return;
    }
    std::shared_ptr<TouchRouter> keep = shared_from_this();
    ++depth_;
    do {
        dirty_ = false;
        // Recognisers are settled before delayed touches are released, because an undecided one
        // may still be holding those touches back. If a handler asks for more on the way, dirty_
        // sends the loop round again.
        while (resolvePending()) {
        }
        flushDelayed();
    } while (dirty_);
    --depth_;
    endSequenceIfDone();
}

// Settles at most one parked recogniser per call and returns true so that settle starts over,
// since each outcome can free or defeat another. When a double tap fails, for example, the single
// tap that waited for it is committed on the next pass.
bool TouchRouter::resolvePending() {
    std::vector<std::shared_ptr<GestureRecognizer>> arena = arena_;
    for (const auto& g : arena) {
        if (!g->pending_) continue;
        bool wait = false;
        bool lost = false;
        for (const auto& required : g->requiredToFail()) {
            std::shared_ptr<GestureRecognizer> r = inArena(*required);
            if (!r) continue;
            if (r->hasRecognized()) lost = true;
            if (r->isUndecided()) wait = true;
        }
        if (lost) {
            fail(g);
            return true;
        }
        if (!wait) {
            GestureState wanted = *g->pending_;
            // Cleared before commit, so calls made from its handlers do not take g for one still
            // waiting.
            g->pending_.reset();
            commit(g, wanted);
            return true;
        }
    }
    return false;
}

bool TouchRouter::delaying(const Entry& entry, TouchPhase phase) const {
    for (const auto& weak : entry.recognizers) {
        std::shared_ptr<GestureRecognizer> g = weak.lock();
        // Only undecided members of the arena delay a touch; the hold ends as soon as each of them
        // has recognised or failed.
        if (!g || !g->isUndecided() || !inArena(*g)) continue;
        if (phase == TouchPhase::Began ? g->delaysTouchesBegan_ : g->delaysTouchesEnded_) return true;
    }
    return false;
}

void TouchRouter::flushDelayed() {
    // Looked up afresh after every delivery: a view's handler may route touches itself.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, entry] : entries_) {
        if (!entry.delayed.empty()) ids.push_back(id);
    }
    for (std::uint64_t id : ids) {
        while (true) {
            auto it = entries_.find(id);
            if (it == entries_.end()) break;
            Entry& entry = it->second;
            if (entry.finishedForView) {
                entry.delayed.clear();
                break;
            }
            if (entry.delayed.empty()) break;
            const Delivery& d = entry.delayed.front();
            // A held Began at the front blocks everything behind it. After a quick tap the queue
            // may be Began, Ended; once the delaying recogniser fails, the view gets both in that
            // order from this one loop.
            if ((d.phase == TouchPhase::Began || d.phase == TouchPhase::Ended) && delaying(entry, d.phase))
                break;
            // Copied out because d refers to the element erased on the next line, and the handler
            // may change the queue while the delivery is being made.
            Delivery next = d;
            entry.delayed.erase(entry.delayed.begin());
            if (next.phase == TouchPhase::Began) entry.beganDelivered = true;
            if (next.phase == TouchPhase::Ended || next.phase == TouchPhase::Cancelled) {
                entry.finishedForView = true;
                if (!entry.beganDelivered) continue;
            }
            std::shared_ptr<View> view = entry.view;
            sendToView(*view, next.phase, {next.touch}, next.event);
        }
    }
}

void TouchRouter::endSequenceIfDone() {
    if (depth_ > 0) return;
    // An undecided recogniser keeps the sequence open with no finger down, which lets a double tap
    // wait for its second touch.
    for (const auto& [id, entry] : entries_) {
        if (entry.down) return;
    }
    for (const auto& g : arena_) {
        if (g->isUndecided()) return;
    }
    std::vector<std::shared_ptr<GestureRecognizer>> arena;
    // Arena and entries are emptied before any state is applied, so a handler that looks at the
    // router or routes new touches finds it idle.
    arena.swap(arena_);
    entries_.clear();
    // A continuous gesture whose fingers are all gone cannot go on.
    for (const auto& g : arena) {
        if (g->state() == GestureState::Began || g->state() == GestureState::Changed)
            g->applyState(GestureState::Cancelled);
    }
    // Reset comes last, after open gestures have received their Cancelled, and readies each
    // recogniser for the next sequence.
    for (const auto& g : arena) g->resetForNextSequence();
}

}  // namespace kv
