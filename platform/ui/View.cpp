/*
 * Keeps a tree of views in step with the matching tree of layers, and carries geometry,
 * hit-testing, layout, first-responder status and gesture ownership over it. Geometry lives in the
 * layer: setFrame goes through applyBounds and setCenter, and a size change autoresizes the
 * subviews at once but only marks layout as needed. Those marks gather in a shared UpdateCycle,
 * whose single posted task lays out from the top of the tree down and then asks the display
 * handler to draw. Moving a view between parents follows a fixed order: give up first responder,
 * "will" hooks, relinking both trees, "did" hooks. Hooks may change the tree themselves, so the
 * code copies lists, holds owning references and looks positions up again around such calls.
 */
#include "ui/View.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "foundation/RunLoop.h"
#include "ui/GestureRecognizer.h"

namespace kv {

namespace {
// The largest size_t serves both as "not found" and as "at the end", since clamping it to a list's
// size gives the end. Test for it before doing arithmetic on an index.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
}

// --- The update cycle ----------------------------------------------------------
// One task on the main run loop runs the layout pass, then the display pass,
// for every request made since the last one. Main thread only, like all views.

struct UpdateCycle {
    std::weak_ptr<void> pending;  // the posted task; expires when it runs or the loop drops it
    // Weak, so that asking for layout does not keep a removed view alive; run skips those that are
    // gone.
    std::vector<std::weak_ptr<View>> marked;
    // A view is stamped with this number when it enters `marked`, which keeps it from being listed
    // twice for one pass. Raising the number makes the old stamps stale without visiting the
    // views.
    std::uint64_t generation = 1;
    bool displayRequested = false;
    std::function<void()> displayHandler;

    static UpdateCycle& shared() {
        static UpdateCycle cycle;
        return cycle;
    }

    void schedule() {
        if (!pending.expired()) return;
        auto token = std::make_shared<char>(0);
        pending = token;
        // Once schedule returns, the posted closure holds the only strong reference to the token,
        // so `pending` tells whether a task is still waiting without a flag to reset.
        RunLoop::main().post([token] { UpdateCycle::shared().run(); });
    }

    void run() {
        // The closure still holds the token while it runs. Without this reset, a request made
        // during layout or display would see a task as pending and post none.
        pending.reset();
        ++generation;
        std::vector<std::weak_ptr<View>> views;
        // Views marked during the pass go into the emptied list for the next task, so the vector
        // being walked does not grow under the loop.
        views.swap(marked);
        for (const std::weak_ptr<View>& weak : views) {
            std::shared_ptr<View> v = weak.lock();
            if (!v) continue;
            View* root = v.get();
            while (root->superview()) root = root->superview();
            // Starting at the top lets parents set their children's frames before the children lay
            // out. When several marked views share a root, the later calls find the flags cleared
            // and return quickly.
            View::layoutSubtree(root);
        }
        if (displayRequested) {
            // Cleared before the handler runs, so a setNeedsDisplay made while drawing asks for
            // another pass instead of being wiped out.
            displayRequested = false;
            if (displayHandler) {
                auto handler = displayHandler;  // the handler may replace itself
                handler();
            }
        }
    }
};

// --- Construction --------------------------------------------------------------

View::View() {
    layer_.view_ = this;
}

View::View(const Rect& frame) : View() {
    setFrame(frame);
}

View::~View() {
    // Recognisers and subviews are shared and may outlive this view, so their raw pointers back to
    // it have to be cleared.
    for (auto& g : gestures_) g->view_ = nullptr;
    for (auto& s : subviews_) {
        s->superview_ = nullptr;
        s->layer_.superlayer_ = nullptr;
    }
    // Subviews' layers are not owned here and may go before the layer does.
    std::erase_if(layer_.children_, [](const Layer::Child& c) { return !c.owned; });
}

const std::string& View::className() const {
    return classNameOf(typeid(*this));
}

// The demangling is done once per type. The returned reference stays good because entries are not
// erased and an unordered_map does not move its elements when it rehashes.
const std::string& classNameOf(const std::type_info& type) {
    static std::mutex mutex;
    static std::unordered_map<std::type_index, std::string> names;
    std::lock_guard lock(mutex);
    auto it = names.find(std::type_index(type));
    if (it != names.end()) return it->second;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string full = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    // Drop the namespaces, but not those inside template arguments.
    std::size_t cut = 0;
    // Tracks the nesting of template brackets. For "kv::Box<kv::View>" the first "::" sets the cut
    // to 4, the second is at depth 1 and is passed over, and the result is "Box<kv::View>".
    int depth = 0;
    for (std::size_t i = 0; i + 1 < full.size(); ++i) {
        if (full[i] == '<') ++depth;
        if (full[i] == '>') --depth;
        if (depth == 0 && full[i] == ':' && full[i + 1] == ':') cut = i + 2;
    }
    return names.emplace(std::type_index(type), full.substr(cut)).first->second;
}

// --- Geometry ------------------------------------------------------------------------

void View::setFrame(const Rect& frame) {
    // A frame is not stored: it is turned into a bounds size and a layer position. The bounds
    // origin is kept, so moving or resizing a view does not shift its content's coordinates.
    Size size;
    Point position;
    layer_.geometryForFrame(frame.standardized(), &size, &position);
    // The size first: whoever follows the centre's move then reads the whole new frame.
    applyBounds(Rect(layer_.bounds_.origin, size));
    setCenter(position);
}

void View::setBounds(const Rect& bounds) {
    applyBounds(bounds);
}

void View::setCenter(Point center) {
    if (layer_.position_ == center) return;
    Point old = layer_.position_;
    layer_.position_ = center;
    layer_.notify(AnimatableProperty::Position, old);
    // The new centre is already in place here; the callback gets the old one to work out the move.
    if (onCenterChanged) onCenterChanged(*this, old);
}

void View::applyBounds(const Rect& bounds) {
    if (layer_.bounds_ == bounds) return;
    Rect old = layer_.bounds_;
    layer_.bounds_ = bounds;
    layer_.notify(AnimatableProperty::Bounds, old);
    // A change of origin alone is reported to the layer but causes no layout and no autoresizing.
    if (!(old.size == bounds.size)) boundsSizeChanged(old.size, bounds.size);
}

void View::boundsSizeChanged(Size oldSize, Size newSize) {
    // Layout is only requested here, while the autoresizing below happens at once, so when the
    // pass reaches layoutSubviews the subviews already have their autoresized frames.
    setNeedsLayout();
    if (contentMode_ == ContentMode::Redraw) setNeedsDisplay();
    if (!autoresizesSubviews_ || subviews_.empty()) return;
    // Resizing a subview can run callbacks that add or remove subviews, so the loop walks a copy.
    auto subs = subviews_;
    for (auto& s : subs) s->autoresize(oldSize, newSize);
}

namespace {
// One axis of autoresizing: the flexible parts among (leading margin, length,
// trailing margin) share the change in proportion to their current sizes, or
// evenly when those are all zero.
void resizeAxis(double& pos, double& len, double oldTotal, double delta, bool flexMin, bool flexLen,
                bool flexMax) {
    // With pos 20, len 60, an old total of 100 and a delta of 40, the trailing margin is 20. If
    // length and trailing margin are flexible, sum is 80: the length gains 40 * 60 / 80 = 30 and
    // the margin 10, giving 20 + 90 + 30 = 140.
    double parts[3] = {pos, len, oldTotal - pos - len};
    bool flex[3] = {flexMin, flexLen, flexMax};
    double sum = 0;
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        if (!flex[i]) continue;
        // A margin is negative when the view sticks out of its superview. It counts as zero, or it
        // would distort the other parts' shares.
        sum += std::max(parts[i], 0.0);
        ++n;
    }
    // Nothing flexible on this axis: position and length stay, and the change falls on the
    // trailing side.
    if (n == 0) return;
    for (int i = 0; i < 3; ++i) {
        if (!flex[i]) continue;
        parts[i] += sum > 0 ? delta * std::max(parts[i], 0.0) / sum : delta / n;
    }
    pos = parts[0];
    len = parts[1];
}
}  // namespace

void View::autoresize(Size oldSuper, Size newSuper) {
    const Autoresizing m = autoresizingMask_;
    if (m == Autoresizing::None) return;
    Rect f = frame();
    double x = f.origin.x, w = f.size.width, y = f.origin.y, h = f.size.height;
    resizeAxis(x, w, oldSuper.width, newSuper.width - oldSuper.width, m & Autoresizing::FlexibleLeftMargin,
               m & Autoresizing::FlexibleWidth, m & Autoresizing::FlexibleRightMargin);
    resizeAxis(y, h, oldSuper.height, newSuper.height - oldSuper.height, m & Autoresizing::FlexibleTopMargin,
               m & Autoresizing::FlexibleHeight, m & Autoresizing::FlexibleBottomMargin);
    // Shrinking can push a length below zero: a width of 10 that is the only flexible part, with a
    // delta of -30, comes out as -20 and is set to 0.
    setFrame(Rect(x, y, std::max(w, 0.0), std::max(h, 0.0)));
}

AffineTransform View::transformToRootSpace() const {
    AffineTransform t;
    // Goes from this view upwards, so its own transform applies first and the topmost ancestor's
    // last. The walk ends at the top of the tree, whether or not that is a window.
    for (const View* v = this; v; v = v->superview_) t = t.concat(v->layer_.transformToSuperlayer());
    return t;
}

Point View::convertPointTo(Point p, const View* to) const {
    if (to == this) return p;
    Point inRoot = transformToRootSpace().apply(p);
    // A null `to` means the window, and outside a window the root-space point is the answer. Both
    // views must hang under the same topmost view for the result to mean anything.
    const View* target = to ? to : window();
    return target ? target->transformToRootSpace().inverted().apply(inRoot) : inRoot;
}

Point View::convertPointFrom(Point p, const View* from) const {
    if (from == this) return p;
    const View* source = from ? from : window();
    Point inRoot = source ? source->transformToRootSpace().apply(p) : p;
    return transformToRootSpace().inverted().apply(inRoot);
}

Rect View::convertRectTo(const Rect& r, const View* to) const {
    if (to == this) return r;
    const View* target = to ? to : window();
    // The way up and the way down are joined into one transform, so the rectangle is mapped a
    // single time.
    AffineTransform t = transformToRootSpace();
    if (target) t = t.concat(target->transformToRootSpace().inverted());
    return t.apply(r);
}

Rect View::convertRectFrom(const Rect& r, const View* from) const {
    if (from == this) return r;
    const View* source = from ? from : window();
    AffineTransform t = source ? source->transformToRootSpace() : AffineTransform();
    return t.concat(transformToRootSpace().inverted()).apply(r);
}

// --- Look -------------------------------------------------------------------------------

void View::setBackgroundColor(const Color& c) {
    layer_.setBackgroundColor(c);
}

void View::setContentMode(ContentMode mode) {
    if (contentMode_ == mode) return;
    contentMode_ = mode;
    setNeedsDisplay();
}

// --- The tree ---------------------------------------------------------------------------

View* View::window() const {
    for (const View* v = this; v; v = v->superview_) {
        if (v->isWindow()) return const_cast<View*>(v);
    }
    return nullptr;
}

bool View::isDescendantOf(const View* ancestor) const {
    if (!ancestor) return false;
    // The walk starts at the view itself, so a view counts as its own descendant. The cycle check
    // in insertSubview and the first-responder checks rely on this.
    for (const View* v = this; v; v = v->superview_) {
        if (v == ancestor) return true;
    }
    return false;
}

std::shared_ptr<View> View::viewWithTag(long tag) {
    // Depth first, with the view itself before its subviews, so an outer view wins over an inner
    // one with the same tag.
    if (tag_ == tag) return weak_from_this().lock();
    for (auto& s : subviews_) {
        if (auto found = s->viewWithTag(tag)) return found;
    }
    return nullptr;
}

std::size_t View::subviewIndexOf(const View* view) const {
    for (std::size_t i = 0; i < subviews_.size(); ++i) {
        if (subviews_[i].get() == view) return i;
    }
    return kNone;
}

std::size_t View::layerIndexForSubviewIndex(std::size_t subviewIndex) const {
    if (subviewIndex >= subviews_.size()) return layer_.children_.size();
    // The layer may hold children that are not subviews' layers, so the two lists can be numbered
    // differently. With layer children {extra, A, B}, subview index 1 is layer index 2.
    std::size_t i = layer_.indexOfChild(&subviews_[subviewIndex]->layer_);
    return i == kNone ? layer_.children_.size() : i;
}

void View::attach(const std::shared_ptr<View>& view, std::size_t subviewIndex, std::size_t layerIndex) {
    subviewIndex = std::min(subviewIndex, subviews_.size());
    // Only links the two trees and the parent pointer; hooks and layout requests are left to the
    // caller.
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(subviewIndex), view);
    layer_.insertChild(layerIndex, Layer::Child{nullptr, &view->layer_});
    view->superview_ = this;
}

void View::detach(View* view) {
    std::size_t i = subviewIndexOf(view);
    if (i == kNone) return;
    std::size_t li = layer_.indexOfChild(&view->layer_);
    if (li != kNone) layer_.children_.erase(layer_.children_.begin() + static_cast<std::ptrdiff_t>(li));
    view->layer_.superlayer_ = nullptr;
    view->superview_ = nullptr;
    subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(i));  // may release `view`
}

// Both indexes name insertion places counted before the view is taken out, so each drops by one
// when it lies past the old place. The parent stays the same, so no move hooks run.
bool View::reorder(const View* view, std::size_t subviewIndex, std::size_t layerIndex) {
    std::size_t i = subviewIndexOf(view);
    if (i == kNone) return false;
    std::shared_ptr<View> keep = subviews_[i];
    std::size_t li = layer_.indexOfChild(&keep->layer_);
    subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(i));
    if (li != kNone) {
        layer_.children_.erase(layer_.children_.begin() + static_cast<std::ptrdiff_t>(li));
        if (layerIndex != kNone && layerIndex > li) --layerIndex;
    }
    if (subviewIndex != kNone && subviewIndex > i) --subviewIndex;
    attach(keep, subviewIndex, layerIndex);
    return true;
}

void View::addSubview(const std::shared_ptr<View>& view) {
    insertSubview(view, static_cast<std::size_t>(-1));
}

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index) {
    if (!view || isDescendantOf(view.get())) return;  // itself or an ancestor: a cycle
    std::shared_ptr<View> keep = view;
    if (keep->superview_ == this) {
        std::size_t si = index;
        std::size_t cur = subviewIndexOf(keep.get());
        // In {A, B, C}, moving A to index 1 raises si to 2. reorder takes A out, lowers it to 1
        // again and inserts, giving {B, A, C} with A at index 1.
        if (si != kNone && si > cur) ++si;  // the index names a place among the other subviews
        si = std::min(si, subviews_.size());
        reorder(keep.get(), si, layerIndexForSubviewIndex(si));
        return;
    }

    View* oldSuper = keep->superview_;
    View* oldWindow = keep->window();
    View* newWindow = window();
    const bool windowChanges = oldWindow != newWindow;
    // Must come before detaching: the search for the first responder, and its own resigning, find
    // the window by walking up the superviews.
    if (oldWindow && windowChanges) keep->resignFirstResponderInSubtree(oldWindow);
    keep->willMoveToSuperview(this);
    if (windowChanges) keep->notifyWillMoveToWindow(newWindow);
    if (oldSuper) {
        oldSuper->willRemoveSubview(keep.get());
        oldSuper->detach(keep.get());
        oldSuper->setNeedsLayout();
    }
    if (keep->superview_) return;  // a hook put it somewhere else
    // Resolved only now: the hooks may have changed the subviews.
    std::size_t si = std::min(index, subviews_.size());
    // Both trees are linked before the "did" hooks run, so these see the new parent and window.
    attach(keep, si, layerIndexForSubviewIndex(si));
    didAddSubview(keep.get());
    keep->didMoveToSuperview();
    if (windowChanges) keep->notifyDidMoveToWindow();
    keep->setNeedsLayout();
    setNeedsLayout();
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling) {
    if (!view || view.get() == sibling) return;
    std::size_t si = subviewIndexOf(sibling);
    // Without that sibling here, the view goes to the front; insertSubviewBelow puts it at the
    // back instead.
    if (si == kNone) {
        addSubview(view);
        return;
    }
    // In {A, B, C}, A above B has cur 0 and si 1. Among the other subviews {B, C}, place 1 is just
    // after B, giving {B, A, C}. C above A has cur 2 and uses si + 1 = 1, giving {A, C, B}.
    std::size_t cur = subviewIndexOf(view.get());
    // insertSubview counts among the other subviews when the view is already here.
    insertSubview(view, cur != kNone && cur < si ? si : si + 1);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling) {
    if (!view || view.get() == sibling) return;
    std::size_t si = subviewIndexOf(sibling);
    if (si == kNone) {
        insertSubview(view, 0);
        return;
    }
    // In {A, B, C}, A below C has si 2, which becomes 1 because A leaves a gap before C, giving
    // {B, A, C}.
    std::size_t cur = subviewIndexOf(view.get());
    insertSubview(view, cur != kNone && cur < si ? si - 1 : si);
}

void View::bringSubviewToFront(const View* view) {
    reorder(view, kNone, kNone);
}

void View::sendSubviewToBack(const View* view) {
    // Layer index 0 also puts the view beneath any extra layers of this view, not just beneath the
    // other subviews.
    reorder(view, 0, 0);
}

void View::exchangeSubviews(std::size_t index1, std::size_t index2) {
    if (index1 >= subviews_.size() || index2 >= subviews_.size() || index1 == index2) return;
    std::size_t l1 = layer_.indexOfChild(&subviews_[index1]->layer_);
    std::size_t l2 = layer_.indexOfChild(&subviews_[index2]->layer_);
    // The layer positions were read before this swap, and the same pair is then swapped there, so
    // drawing order follows subview order.
    std::swap(subviews_[index1], subviews_[index2]);
    if (l1 != kNone && l2 != kNone) std::swap(layer_.children_[l1], layer_.children_[l2]);
}

void View::removeFromSuperview() {
    View* parent = superview_;
    if (!parent) return;
    // The parent may hold the last reference, and detach would then destroy this view before the
    // "did" hooks below.
    std::shared_ptr<View> keep = weak_from_this().lock();
    View* oldWindow = window();
    if (oldWindow) resignFirstResponderInSubtree(oldWindow);
    willMoveToSuperview(nullptr);
    if (oldWindow) notifyWillMoveToWindow(nullptr);
    if (superview_ != parent) return;  // a hook moved it
    parent->willRemoveSubview(this);
    parent->detach(this);
    didMoveToSuperview();
    if (oldWindow) notifyDidMoveToWindow();
    parent->setNeedsLayout();
}

void View::notifyWillMoveToWindow(View* newWindow) {
    // The controller hears of the move before its view and the subviews do. notifyDidMoveToWindow
    // tells it last, so its two calls enclose those of the whole subtree.
    if (auto* hooks = dynamic_cast<ViewControllerWindowHooks*>(controllerResponder_)) {
        hooks->rootViewWillMoveToWindow(newWindow);
    }
    willMoveToWindow(newWindow);
    auto subs = subviews_;
    for (auto& s : subs) s->notifyWillMoveToWindow(newWindow);
}

void View::notifyDidMoveToWindow() {
    didMoveToWindow();
    auto subs = subviews_;
    for (auto& s : subs) s->notifyDidMoveToWindow();
    if (auto* hooks = dynamic_cast<ViewControllerWindowHooks*>(controllerResponder_)) {
        hooks->rootViewDidMoveToWindow();
    }
}

void View::willMoveToSuperview(View*) {}
void View::didMoveToSuperview() {}
void View::willMoveToWindow(View*) {}
void View::didMoveToWindow() {}
void View::didAddSubview(View*) {}
void View::willRemoveSubview(View*) {}

// --- Hit-testing ---------------------------------------------------------------------------

bool View::pointInside(Point p, const Event*) const {
    return bounds().contains(p);
}

std::shared_ptr<View> View::hitTest(Point p, const Event* event) {
    // A view that is hidden, disabled or almost transparent takes its whole subtree out of
    // hit-testing.
    if (isHidden() || !userInteractionEnabled_ || alpha() < 0.01) return nullptr;
    if (!pointInside(p, event)) return nullptr;
    // Later subviews lie in front, so they are asked first. This view's own pointInside came
    // before, so a subview's part outside these bounds gets no touches unless pointInside is
    // overridden.
    for (std::size_t i = subviews_.size(); i-- > 0;) {
        if (i >= subviews_.size()) continue;  // an override changed the list
        std::shared_ptr<View> s = subviews_[i];
        // The subview's transform leads from its space to this one; its inverse brings the point
        // into the subview's own coordinates.
        Point q = s->layer_.transformToSuperlayer().inverted().apply(p);
        if (auto hit = s->hitTest(q, event)) return hit;
    }
    return weak_from_this().lock();
}

// --- Size and layout ---------------------------------------------------------------------------

Size View::sizeThatFits(Size) const {
    // Answers the current size, so sizeToFit changes nothing until a subclass overrides this.
    return bounds().size;
}

void View::sizeToFit() {
    Size s = sizeThatFits(bounds().size);
    Rect f = frame();
    setFrame(Rect(f.origin, s));
}

void View::markAncestorsForLayout() {
    // Stops at the first ancestor already marked, on the rule that a marked view's ancestors are
    // marked too. Code that clears subtreeNeedsLayout_ must work from the top down, as
    // layoutSubtree does, to keep it.
    for (View* v = superview_; v && !v->subtreeNeedsLayout_; v = v->superview_) v->subtreeNeedsLayout_ = true;
}

void View::setNeedsLayout() {
    needsLayout_ = true;
    markAncestorsForLayout();
    UpdateCycle& cycle = UpdateCycle::shared();
    // A view still in its constructor has no owner yet; its tree is reached
    // through the views around it.
    std::weak_ptr<View> weak = weak_from_this();
    if (layoutGeneration_ != cycle.generation && !weak.expired()) {
        layoutGeneration_ = cycle.generation;
        cycle.marked.push_back(std::move(weak));
    }
    cycle.schedule();
}

void View::layoutIfNeeded() {
    // Marked ancestors lay out first: their layout may change this view.
    View* start = this;
    for (View* v = superview_; v; v = v->superview_) {
        // The loop does not stop at the first hit, so `start` ends as the topmost ancestor that
        // needs layout. The pass may then cover siblings of this view as well.
        if (v->needsLayout_) start = v;
    }
    if (start == this && !needsLayout_ && !subtreeNeedsLayout_) return;
    layoutSubtree(start);
}

void View::layoutSubtree(View* v) {
    // layoutSubviews may remove this view from its parent, which could release it while it is
    // still in use here.
    std::shared_ptr<View> keep = v->weak_from_this().lock();
    if (v->needsLayout_) {
        // Cleared first, so a setNeedsLayout on this view from within its own layoutSubviews stays
        // set for a later pass. Subviews marked in there set subtreeNeedsLayout_ and are still
        // visited below.
        v->needsLayout_ = false;
        v->layoutSubviews();
    }
    if (!v->subtreeNeedsLayout_) return;
    v->subtreeNeedsLayout_ = false;
    auto subs = v->subviews_;  // layout code may change the tree
    for (auto& s : subs) {
        // A sibling's layout may have moved this subview elsewhere since the copy was made, so its
        // parent is checked again.
        if (s->superview_ == v && (s->needsLayout_ || s->subtreeNeedsLayout_)) layoutSubtree(s.get());
    }
}

void View::layoutSubviews() {}

// --- Drawing ---------------------------------------------------------------------------------------

void View::setNeedsDisplay() {
    needsDisplay_ = true;
    UpdateCycle& cycle = UpdateCycle::shared();
    // One flag serves the whole program: however many views ask, the handler runs once, after the
    // next layout pass.
    cycle.displayRequested = true;
    cycle.schedule();
}

void View::draw(cairo_t*, const Rect&) {}

void View::setDisplayHandler(std::function<void()> handler) {
    UpdateCycle::shared().displayHandler = std::move(handler);
}

void View::resetUpdateCycleForTests() {
    UpdateCycle& cycle = UpdateCycle::shared();
    // This does not take back a task already posted. It still runs, but finds nothing to do unless
    // new requests have come in.
    cycle.pending.reset();
    cycle.marked.clear();
    ++cycle.generation;
    cycle.displayRequested = false;
    cycle.displayHandler = nullptr;
}

// --- Responder chain --------------------------------------------------------------------------------

Responder* View::nextResponder() const {
    if (controllerResponder_) return controllerResponder_;
    return superview_;
}

bool View::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    View* w = window();
    if (!w) return false;
    if (Responder* current = w->windowFirstResponder()) {
        // The current first responder has to agree to resign; if it refuses, it keeps its place
        // and this view gets nothing.
        if (!current->resignFirstResponder()) return false;
    }
    return w->setWindowFirstResponder(this);
}

bool View::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (!canResignFirstResponder()) return false;
    if (View* w = window()) w->setWindowFirstResponder(nullptr);
    return true;
}

bool View::isFirstResponder() const {
    View* w = window();
    return w && w->windowFirstResponder() == static_cast<const Responder*>(this);
}

bool View::setWindowFirstResponder(Responder*) {
    // A plain view refuses the role. becomeFirstResponder passes this answer on, so the view found
    // by window() must override it for typing to start.
    return false;
}

void View::resignFirstResponderInSubtree(View* w) {
    // A first responder that is not a view gives null here and is left alone.
    auto* first = dynamic_cast<View*>(w->windowFirstResponder());
    if (!first || !first->isDescendantOf(this)) return;
    // Leaving the window ends editing whether or not the view agrees.
    if (!first->resignFirstResponder() && w->windowFirstResponder() == first)
        w->setWindowFirstResponder(nullptr);
}

bool View::endEditing(bool force) {
    View* w = window();
    if (!w) return true;
    auto* first = dynamic_cast<View*>(w->windowFirstResponder());
    if (!first || !first->isDescendantOf(this)) return true;
    // Resigning may already have handed the role to another responder, so the forced clearing
    // applies only while the same one still holds it.
    if (!first->resignFirstResponder() && force && w->windowFirstResponder() == first) {
        w->setWindowFirstResponder(nullptr);
    }
    // True also when the role has moved on to another responder: the answer is about the one that
    // was editing, not about the window having none.
    return w->windowFirstResponder() != first;
}

// --- Gestures -------------------------------------------------------------------------------------------

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (!recognizer || recognizer->view_ == this) return;
    // The caller's reference may be the very element of the old view's list that the removal
    // erases, so an owning copy is taken first.
    std::shared_ptr<GestureRecognizer> keep = recognizer;
    if (keep->view_) keep->view_->removeGestureRecognizer(keep.get());
    gestures_.push_back(keep);
    keep->view_ = this;
    keep->didChangeView(this);
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    auto it = std::find_if(gestures_.begin(), gestures_.end(),
                           [recognizer](const auto& g) { return g.get() == recognizer; });
    if (it == gestures_.end()) return;
    // The list may hold the last reference; the copy keeps the recogniser alive for the two steps
    // after the erase.
    std::shared_ptr<GestureRecognizer> keep = *it;
    gestures_.erase(it);
    keep->view_ = nullptr;
    keep->didChangeView(nullptr);
}

}  // namespace kv
