/*
 * Keeps a layer's geometry and its place in the layer tree, and paints gradients. Setters for
 * animatable values store the new value and then report the old one through one process-wide set
 * of hooks; bounds, position and frame of a view's layer go to the view instead. Children are
 * listed bottom to top and point back to their superlayer, and both sides of that link must change
 * together. Extra layers are held by shared ownership, a subview's layer by plain pointer only.
 */
#include "ui/Layer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "ui/View.h"

namespace kv {

namespace {
// Built at first use, so it exists whichever file's static initialisers run first.
AnimationHooks& hooks() {
    static AnimationHooks h;
    return h;
}
}  // namespace

void Layer::setAnimationHooks(AnimationHooks h) {
    // Replaces the whole set: a hook left empty in h is switched off.
    hooks() = std::move(h);
}

const AnimationHooks& Layer::animationHooks() {
    return hooks();
}

std::optional<LayerPresentation> Layer::presentationOf(const Layer& layer) {
    const AnimationHooks& h = hooks();
    if (!h.presentation) return std::nullopt;
    return h.presentation(layer);
}

void Layer::notify(AnimatableProperty property, const AnimatableValue& oldValue) {
    const AnimationHooks& h = hooks();
    // Runs after the member is stored, so the hook reads the new value from the layer and the old
    // one from the argument.
    if (h.didChange) h.didChange(*this, property, oldValue);
}

Layer::~Layer() {
    // The hook comes first, while the children are still linked. Any subclass part is already
    // destroyed here, so virtual calls from the hook reach only Layer's own versions.
    if (const AnimationHooks& h = hooks(); h.willDestroy) h.willDestroy(*this);
    // Children can outlive this layer through other owners and must not keep a dangling parent.
    for (Child& c : children_) c.layer->superlayer_ = nullptr;
}

void Layer::setBounds(const Rect& bounds) {
    // The view's setter has to write bounds_ itself, as a friend; calling back into this method
    // would recurse without end.
    if (view_) {
        view_->setBounds(bounds);
        return;
    }
    if (bounds_ == bounds) return;
    Rect old = bounds_;
    bounds_ = bounds;
    notify(AnimatableProperty::Bounds, old);
}

void Layer::setPosition(Point position) {
    if (view_) {
        view_->setCenter(position);
        return;
    }
    if (position_ == position) return;
    Point old = position_;
    position_ = position;
    notify(AnimatableProperty::Position, old);
}

void Layer::setAffineTransform(const AffineTransform& t) {
    if (transform_ == t) return;
    AffineTransform old = transform_;
    transform_ = t;
    notify(AnimatableProperty::Transform, old);
}

void Layer::setOpacity(double opacity) {
    // Clamped before the comparison, so 1.5 on an opaque layer is no change and reaches no hook.
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity_ == opacity) return;
    double old = opacity_;
    opacity_ = opacity;
    notify(AnimatableProperty::Opacity, old);
}

void Layer::setBackgroundColor(const Color& c) {
    if (backgroundColor_ == c) return;
    Color old = backgroundColor_;
    backgroundColor_ = c;
    notify(AnimatableProperty::BackgroundColor, old);
}

AffineTransform Layer::transformFor(const Rect& bounds, Point anchor, const AffineTransform& transform,
                                    Point position) {
    const Size s = bounds.size;
    // Order matters: the anchor goes to the origin, the transform acts around it, then the
    // position is added. For bounds 100 x 50 at the origin, a centred anchor, scale 2 and position
    // (200, 100), the corner (0, 0) becomes (-50, -25), (-100, -50) and finally (100, 50).
    AffineTransform toAnchor = AffineTransform::translation(-bounds.origin.x - anchor.x * s.width,
                                                            -bounds.origin.y - anchor.y * s.height);
    return toAnchor.concat(transform).concat(AffineTransform::translation(position.x, position.y));
}

AffineTransform Layer::transformToSuperlayer() const {
    return transformFor(bounds_, anchorPoint_, transform_, position_);
}

Rect Layer::frame() const {
    if (transform_.isIdentity()) {
        const Size s = bounds_.size;
        return Rect(position_.x - anchorPoint_.x * s.width, position_.y - anchorPoint_.y * s.height, s.width,
                    s.height);
    }
    return transformToSuperlayer().apply(bounds_);
}

void Layer::geometryForFrame(const Rect& f, Size* size, Point* position) const {
    const AffineTransform& m = transform_;
    Size s = f.size;
    if (!m.isIdentity()) {
        // The transformed box of w x h is (|a|w + |c|h) x (|b|w + |d|h); solve for w, h.
        double a = std::fabs(m.a), b = std::fabs(m.b), c = std::fabs(m.c), d = std::fabs(m.d);
        // A quarter turn has a = d = 0 and b = c = 1, so det is -1 and a 30 x 80 frame gives w =
        // 80, h = 30. At 45 degrees det is 0 and the current size stays.
        double det = a * d - c * b;
        s = bounds_.size;
        if (std::fabs(det) > 1e-9) {
            double w = (f.size.width * d - c * f.size.height) / det;
            double h = (a * f.size.height - b * f.size.width) / det;
            // A negative side means that no box under this transform fills the frame, so the
            // current size stays. The tolerance lets rounding noise through, and max turns it into
            // 0.
            if (w >= -1e-9 && h >= -1e-9) s = Size{std::max(w, 0.0), std::max(h, 0.0)};
        }
    }
    // The box's centre lies at position + M((0.5 - ax) w, (0.5 - ay) h) + (tx, ty).
    double ox = (0.5 - anchorPoint_.x) * s.width, oy = (0.5 - anchorPoint_.y) * s.height;
    Point fromCenter{m.a * ox + m.c * oy + m.tx, m.b * ox + m.d * oy + m.ty};
    *size = s;
    *position = Point{f.midX() - fromCenter.x, f.midY() - fromCenter.y};
}

void Layer::setFrame(const Rect& frame) {
    if (view_) {
        view_->setFrame(frame);
        return;
    }
    Size s;
    Point p;
    // Size and position are both worked out before either is set, because the position depends on
    // the new size.
    geometryForFrame(frame.standardized(), &s, &p);
    setPosition(p);
    // The bounds origin is kept: a frame decides only size and position.
    setBounds(Rect(bounds_.origin, s));
}

std::vector<Layer*> Layer::sublayers() const {
    std::vector<Layer*> out;
    out.reserve(children_.size());
    for (const Child& c : children_) out.push_back(c.layer);
    return out;
}

std::size_t Layer::indexOfChild(const Layer* layer) const {
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].layer == layer) return i;
    }
    return static_cast<std::size_t>(-1);
}

void Layer::insertChild(std::size_t index, Child child) {
    child.layer->superlayer_ = this;
    // Clamping turns any index past the end into an append. Detaching the child from an earlier
    // parent is the caller's part.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
}

namespace {
// An extra layer may go anywhere except into itself or its own subtree.
bool canAdopt(const Layer* parent, const Layer* layer) {
    if (!layer || layer->view()) return false;
    // The walk starts at the parent itself, so adding a layer to itself is refused too. A cycle
    // would make walks like this one endless.
    for (const Layer* p = parent; p; p = p->superlayer()) {
        if (p == layer) return false;
    }
    return true;
}
}  // namespace

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) {
    insertSublayer(layer, children_.size() + 1);
}

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index) {
    if (!canAdopt(this, layer.get())) return;
    std::shared_ptr<Layer> keep = layer;  // `layer` may refer into a list the removal changes
    keep->removeFromSuperlayer();
    // The index counts after the removal: in [A, B, C], moving A to 2 gives [B, C, A].
    insertChild(index, Child{keep, keep.get()});
}

void Layer::insertSublayerBelow(const std::shared_ptr<Layer>& layer, const Layer* sibling) {
    if (!canAdopt(this, layer.get()) || layer.get() == sibling) return;
    std::shared_ptr<Layer> keep = layer;
    keep->removeFromSuperlayer();
    // Looked up after the removal, which may shift the sibling. Placing A below C in [A, B, C]
    // finds C at 1 and gives [B, A, C]; the earlier index 2 would put A above C.
    std::size_t i = indexOfChild(sibling);
    insertChild(i == static_cast<std::size_t>(-1) ? 0 : i, Child{keep, keep.get()});
}

void Layer::insertSublayerAbove(const std::shared_ptr<Layer>& layer, const Layer* sibling) {
    if (!canAdopt(this, layer.get()) || layer.get() == sibling) return;
    std::shared_ptr<Layer> keep = layer;
    keep->removeFromSuperlayer();
    std::size_t i = indexOfChild(sibling);
    insertChild(i == static_cast<std::size_t>(-1) ? children_.size() : i + 1, Child{keep, keep.get()});
}

void Layer::removeFromSuperlayer() {
    if (view_ || !superlayer_) return;
    Layer* parent = superlayer_;
    std::size_t i = parent->indexOfChild(this);
    superlayer_ = nullptr;
    if (i == static_cast<std::size_t>(-1)) return;
    // Ownership moves out before the erase, so this layer cannot be destroyed while the parent's
    // list is being changed.
    std::shared_ptr<Layer> keep = std::move(parent->children_[i].owned);
    parent->children_.erase(parent->children_.begin() + static_cast<std::ptrdiff_t>(i));
    // `keep` may hold the last reference: nothing of this layer is touched after it goes.
}

void Layer::drawInContext(cairo_t*) const {}

void GradientLayer::drawInContext(cairo_t* cr) const {
    if (colors_.empty()) return;
    const Rect& b = bounds();
    cairo_pattern_t* pattern = cairo_pattern_create_linear(
        b.origin.x + start_.x * b.size.width, b.origin.y + start_.y * b.size.height,
        b.origin.x + end_.x * b.size.width, b.origin.y + end_.y * b.size.height);
    const std::size_t n = colors_.size();
    std::optional<LayerPresentation> shown = presentationOf(*this);
    // Refers into `shown` or to locations_ without a copy, so `shown` must live until the loop
    // ends.
    const std::vector<double>& locations = shown && shown->locations ? *shown->locations : locations_;
    const bool useLocations = locations.size() == n;  // otherwise spread evenly, as the platform does
    for (std::size_t i = 0; i < n; ++i) {
        // Three colours without usable locations land at 0, 0.5 and 1; a single colour is handled
        // apart to avoid 0 / 0.
        double at = useLocations ? locations[i] : (n == 1 ? 0.0 : double(i) / double(n - 1));
        const Color& c = colors_[i];
        cairo_pattern_add_color_stop_rgba(pattern, std::clamp(at, 0.0, 1.0), c.r, c.g, c.b, c.a);
    }
    cairo_save(cr);
    cairo_rectangle(cr, b.origin.x, b.origin.y, b.size.width, b.size.height);
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_restore(cr);
    // Drops this method's own reference; cairo counts references to patterns.
    cairo_pattern_destroy(pattern);
}

}  // namespace kv
