#include "ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "ui/PanGestureRecognizer.h"

namespace kv {

namespace {

constexpr double kFrameInterval = 1.0 / 60;  // the motion timer's period
constexpr double kStep = 0.001;              // integration step, seconds
constexpr double kStopSpeed = 10;            // points per second below which motion ends
constexpr double kRestDistance = 0.5;        // points from a resting place counted as there
constexpr double kBounceStiffness = 10;      // angular frequency of the critically damped bounce back
constexpr double kPageStiffness = 14;        // and of the page snap
constexpr double kPagingFlickSpeed = 200;    // a release this fast turns the page
constexpr double kRubberBand = 0.55;         // the platform's rubber-band constant

// Past an edge by `excess` raw points of finger travel, the content is shown
// this far past it (it never reaches the full `dimension`).
double rubberBand(double excess, double dimension) {
    if (dimension <= 0) return 0;
    return (1 - 1 / (excess * kRubberBand / dimension + 1)) * dimension;
}

// The finger travel that shows the content `shown` points past an edge.
double rubberBandInverse(double shown, double dimension) {
    if (dimension <= 0) return 0;
    shown = std::min(shown, dimension * 0.999);
    return dimension / kRubberBand * shown / (dimension - shown);
}

// One axis of a drag step: the offset `cur` moved by `delta` in finger
// travel, slowed down past the range [lo, hi].
double dragAxis(double cur, double delta, double lo, double hi, double dimension, bool bounces) {
    if (!bounces) {
        double n = cur + delta;
        return std::clamp(n, std::min(lo, cur), std::max(hi, cur));
    }
    double raw = cur;
    if (cur < lo) raw = lo - rubberBandInverse(lo - cur, dimension);
    if (cur > hi) raw = hi + rubberBandInverse(cur - hi, dimension);
    raw += delta;
    if (raw < lo) return lo - rubberBand(lo - raw, dimension);
    if (raw > hi) return hi + rubberBand(raw - hi, dimension);
    return raw;
}

double easeOut(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return 1 - (1 - t) * (1 - t) * (1 - t);
}

}  // namespace

// The pan that drags the content; it also hears every touch-down, which stops
// a moving content, and the end of each touch sequence.
class ScrollViewPan : public PanGestureRecognizer {
  public:
    explicit ScrollViewPan(ScrollView* owner) : owner_(owner) {}
    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override {
        // The first finger of a sequence (the base may already count it).
        if (owner_ && numberOfTouches() <= touches.size()) owner_->fingerDown();
        PanGestureRecognizer::touchesBegan(touches, event);
    }
    void reset() override {
        PanGestureRecognizer::reset();
        if (owner_) owner_->fingerUp();
    }
    ScrollView* owner_;
};

// A drag begins only along an axis the content can move on, so a horizontal
// strip inside a vertical list leaves vertical drags to the list.
class ScrollViewPanDelegate : public GestureRecognizerDelegate {
  public:
    explicit ScrollViewPanDelegate(ScrollView* owner) : owner_(owner) {}
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return owner_->panShouldBegin(); }
    ScrollView* owner_;
};

// --- Construction --------------------------------------------------------------------------------

ScrollView::ScrollView() {
    setup();
}

ScrollView::ScrollView(const Rect& frame) : View(frame) {
    setup();
}

ScrollView::~ScrollView() {
    if (timer_) timer_->invalidate();
    if (dragging_) RunLoop::main().setTracking(false);
    if (auto* pan = dynamic_cast<ScrollViewPan*>(pan_.get())) pan->owner_ = nullptr;
    if (pan_) pan_->setDelegate(nullptr);
}

void ScrollView::setup() {
    setClipsToBounds(true);
    auto pan = std::make_shared<ScrollViewPan>(this);
    panDelegate_ = std::make_unique<ScrollViewPanDelegate>(this);
    pan->setDelegate(panDelegate_.get());
    // The recogniser may outlive this view (someone may hold it); it forgets
    // its owner then.
    pan->addTarget([](GestureRecognizer& g) {
        if (ScrollView* owner = static_cast<ScrollViewPan&>(g).owner_) owner->panChanged();
    });
    pan_ = pan;
    addGestureRecognizer(pan_);
}

// --- Content -------------------------------------------------------------------------------------

void ScrollView::setContentSize(Size size) {
    if (contentSize_ == size) return;
    contentSize_ = size;
    adjustOffsetIfIdle();
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    if (animated) {
        startAnimation(offset, zoomScale_, false);
        return;
    }
    // From inside a step of the motion (a delegate correcting the offset) the
    // motion goes on from the new place.
    if (!inTick_) stopMotion(true);
    applyOffset(offset);
}

void ScrollView::setContentInset(const EdgeInsets& insets) {
    if (contentInset_ == insets) return;
    contentInset_ = insets;
    adjustOffsetIfIdle();
}

Point ScrollView::minimumContentOffset() const {
    return {-contentInset_.left, -contentInset_.top};
}

Point ScrollView::maximumContentOffset() const {
    const Size b = bounds().size;
    Point lo = minimumContentOffset();
    return {std::max(contentSize_.width + contentInset_.right - b.width, lo.x),
            std::max(contentSize_.height + contentInset_.bottom - b.height, lo.y)};
}

Point ScrollView::clampedContentOffset(Point offset) const {
    Point lo = minimumContentOffset();
    Point hi = maximumContentOffset();
    return {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    const Rect visible = bounds().insetBy(contentInset_);
    Point target = contentOffset();
    auto axis = [](double& offset, double lo, double hi, double visLo, double visHi) {
        if (hi - lo > visHi - visLo || lo < visLo) {
            offset += lo - visLo;
        } else if (hi > visHi) {
            offset += hi - visHi;
        }
    };
    axis(target.x, rect.minX(), rect.maxX(), visible.minX(), visible.maxX());
    axis(target.y, rect.minY(), rect.maxY(), visible.minY(), visible.maxY());
    target = clampedContentOffset(target);
    if (target == contentOffset()) return;
    setContentOffset(target, animated);
}

void ScrollView::setBounds(const Rect& b) {
    const Rect old = bounds();
    View::setBounds(b);
    if (!(bounds().origin == old.origin)) {
        contentOffsetDidChange();
        if (delegate_) delegate_->scrollViewDidScroll(*this);
    }
    if (!(bounds().size == old.size)) adjustOffsetIfIdle();
}

void ScrollView::setFrame(const Rect& frame) {
    const Size old = bounds().size;
    View::setFrame(frame);
    if (!(bounds().size == old)) adjustOffsetIfIdle();
}

void ScrollView::applyOffset(Point offset) {
    if (offset == contentOffset()) return;
    setBounds(Rect(offset, bounds().size));
}

// The platform brings a stray offset back into range when the content, its
// insets or the bounds change while nothing moves it.
void ScrollView::adjustOffsetIfIdle() {
    if (dragging_ || releasing_ || motion_ != Motion::None) return;
    Point clamped = clampedContentOffset(contentOffset());
    if (!(clamped == contentOffset())) applyOffset(clamped);
}

// --- Behaviour -----------------------------------------------------------------------------------

void ScrollView::setScrollEnabled(bool enabled) {
    if (scrollEnabled_ == enabled) return;
    scrollEnabled_ = enabled;
    pan_->setEnabled(enabled);
    if (!enabled && dragging_) endDrag({0, 0});
}

void ScrollView::setCanCancelContentTouches(bool on) {
    canCancelContentTouches_ = on;
    pan_->setCancelsTouchesInView(on);
}

void ScrollView::setDecelerationRate(double rate) {
    decelerationRate_ = std::clamp(rate, 0.5, 0.9999);
}

bool ScrollView::scrollToTop() {
    if (!scrollsToTop_ || (delegate_ && !delegate_->scrollViewShouldScrollToTop(*this))) return false;
    setContentOffset({contentOffset().x, -contentInset_.top}, true);
    scrollingToTop_ = true;
    return true;
}

bool ScrollView::canScrollHorizontally() const {
    if (!scrollEnabled_) return false;
    const double room = contentSize_.width + contentInset_.left + contentInset_.right;
    return room > bounds().size.width + 1e-9 || (bounces_ && alwaysBounceHorizontal_);
}

bool ScrollView::canScrollVertically() const {
    if (!scrollEnabled_) return false;
    const double room = contentSize_.height + contentInset_.top + contentInset_.bottom;
    return room > bounds().size.height + 1e-9 || (bounces_ && alwaysBounceVertical_);
}

// --- Touches and dragging ------------------------------------------------------------------------

// A finger catches a decelerating content at once; a programmatic animation
// goes on unless the finger starts a drag.
void ScrollView::fingerDown() {
    tracking_ = true;
    touchStoppedScrolling_ = motion_ == Motion::Decelerating;
    if (touchStoppedScrolling_) stopMotion(true);
}

void ScrollView::fingerUp() {
    tracking_ = false;
    // A touch that stopped a bounce without dragging leaves the content past
    // its edge: it springs back.
    if (touchStoppedScrolling_ && !dragging_ && motion_ == Motion::None) {
        Point clamped = clampedContentOffset(contentOffset());
        if (!(clamped == contentOffset())) startDeceleration({0, 0});
    }
}

bool ScrollView::panShouldBegin() const {
    const bool h = canScrollHorizontally();
    const bool v = canScrollVertically();
    if (!h && !v) return false;
    if (!dragShouldBegin(pan_->locationInView(this))) return false;
    if (h && v) return true;
    Point t = pan_->translationInView(this);
    return h ? std::fabs(t.x) >= std::fabs(t.y) : std::fabs(t.y) >= std::fabs(t.x);
}

void ScrollView::panChanged() {
    switch (pan_->state()) {
        case GestureState::Began:
            beginDrag();
            panLastTranslation_ = {0, 0};
            [[fallthrough]];
        case GestureState::Changed: {
            Point t = pan_->translationInView(this);
            dragBy(t - panLastTranslation_);
            panLastTranslation_ = t;
            break;
        }
        case GestureState::Ended:
            endDrag(pan_->velocityInView(this));
            break;
        case GestureState::Cancelled:
            endDrag({0, 0});
            break;
        default:
            break;
    }
}

void ScrollView::beginDrag() {
    if (!scrollEnabled_ || dragging_) return;
    stopMotion(true);
    dragging_ = true;
    dragStartOffset_ = contentOffset();
    lockedAxis_ = 0;
    lockDecided_ = false;
    RunLoop::main().setTracking(true);
    dragWillBegin();
    if (keyboardDismissMode_ == KeyboardDismissMode::OnDrag) {
        if (View* w = window()) w->endEditing(true);
    }
    if (delegate_) delegate_->scrollViewWillBeginDragging(*this);
}

void ScrollView::dragBy(Point fingerDelta) {
    if (!dragging_) return;
    Point d{canScrollHorizontally() ? -fingerDelta.x : 0, canScrollVertically() ? -fingerDelta.y : 0};
    if (directionalLock_ && !lockDecided_ && (d.x != 0 || d.y != 0)) {
        lockedAxis_ = std::fabs(d.x) >= std::fabs(d.y) ? 1 : 2;
        lockDecided_ = true;
    }
    if (lockedAxis_ == 1) d.y = 0;
    if (lockedAxis_ == 2) d.x = 0;
    if (d.x == 0 && d.y == 0) return;
    const Point cur = contentOffset();
    const Point lo = minimumContentOffset();
    const Point hi = maximumContentOffset();
    const Size b = bounds().size;
    applyOffset({dragAxis(cur.x, d.x, lo.x, hi.x, b.width, bounces_),
                 dragAxis(cur.y, d.y, lo.y, hi.y, b.height, bounces_)});
}

void ScrollView::endDrag(Point fingerVelocity) {
    if (!dragging_) return;
    dragging_ = false;
    RunLoop::main().setTracking(false);

    Point v{canScrollHorizontally() && lockedAxis_ != 2 ? -fingerVelocity.x : 0,
            canScrollVertically() && lockedAxis_ != 1 ? -fingerVelocity.y : 0};
    const Point cur = contentOffset();
    const Point lo = minimumContentOffset();
    const Point hi = maximumContentOffset();
    if (!bounces_) {
        // Pushing against an edge it cannot pass goes nowhere.
        if ((cur.x <= lo.x && v.x < 0) || (cur.x >= hi.x && v.x > 0)) v.x = 0;
        if ((cur.y <= lo.y && v.y < 0) || (cur.y >= hi.y && v.y > 0)) v.y = 0;
    }
    const bool outside = !(clampedContentOffset(cur) == cur);
    bool willDecelerate;
    if (pagingEnabled_) {
        Point target = pageTarget(v);
        willDecelerate = std::fabs(target.x - cur.x) > 1e-6 || std::fabs(target.y - cur.y) > 1e-6;
    } else {
        willDecelerate = outside || std::hypot(v.x, v.y) >= kStopSpeed;
    }
    // Insets a delegate changes here (a refresh header held in sight) take
    // effect through the motion that follows, not by a jump.
    releasing_ = true;
    if (delegate_) delegate_->scrollViewDidEndDragging(*this, willDecelerate);
    releasing_ = false;
    if (!willDecelerate) {
        adjustOffsetIfIdle();
        return;
    }
    if (motion_ == Motion::None) {
        startDeceleration(v);
        return;
    }
    // The delegate started an animated scroll of its own: it replaces the
    // deceleration, whose end is still reported (when the animation ends), as
    // willDecelerate promised.
    owesDecelerationEnd_ = true;
    if (delegate_) delegate_->scrollViewWillBeginDecelerating(*this);
}

// The page a release lands on: the nearest one, or the next one in the
// direction of a fast release, never more than one page from where the drag began.
Point ScrollView::pageTarget(Point velocity) const {
    const Size page = bounds().size;
    const Point cur = contentOffset();
    auto axis = [](double offset, double start, double v, double size) {
        if (size <= 0) return offset;
        double p = offset / size;
        double startPage = std::round(start / size);
        double target;
        if (v > kPagingFlickSpeed) {
            target = std::floor(p) + 1;
        } else if (v < -kPagingFlickSpeed) {
            target = std::ceil(p) - 1;
        } else {
            target = std::round(p);
        }
        target = std::clamp(target, startPage - 1, startPage + 1);
        return target * size;
    };
    Point t{axis(cur.x, dragStartOffset_.x, velocity.x, page.width),
            axis(cur.y, dragStartOffset_.y, velocity.y, page.height)};
    if (!canScrollHorizontally()) t.x = cur.x;
    if (!canScrollVertically()) t.y = cur.y;
    return clampedContentOffset(t);
}

// --- Deceleration and animations -----------------------------------------------------------------

void ScrollView::ensureTimer() {
    lastTick_ = currentClock().now();
    pendingStep_ = 0;
    if (timer_) return;
    std::weak_ptr<View> weak = weak_from_this();
    // Common mode: the motion of one scroll view goes on while another is dragged.
    timer_ = Timer::scheduled(
        kFrameInterval, true,
        [weak](Timer&) {
            if (auto self = std::static_pointer_cast<ScrollView>(weak.lock())) self->tick();
        },
        RunLoopMode::Common);
}

void ScrollView::startDeceleration(Point velocity) {
    velocity_ = velocity;
    snapping_ = pagingEnabled_;
    if (snapping_) snapTarget_ = pageTarget(velocity);
    motion_ = Motion::Decelerating;
    ensureTimer();
    if (delegate_) delegate_->scrollViewWillBeginDecelerating(*this);
}

void ScrollView::startAnimation(Point to, double toScale, bool zoom) {
    stopMotion(true);
    animFrom_ = contentOffset();
    animTo_ = to;
    zoomFrom_ = zoomScale_;
    zoomTo_ = toScale;
    zoomAnimating_ = zoom;
    animStart_ = currentClock().now();
    motion_ = Motion::Animating;
    ensureTimer();
}

void ScrollView::stopMotion(bool notify) {
    if (motion_ == Motion::None) return;
    const Motion was = motion_;
    const bool owed = owesDecelerationEnd_;
    motion_ = Motion::None;
    zoomAnimating_ = false;
    scrollingToTop_ = false;
    owesDecelerationEnd_ = false;
    if (timer_) {
        timer_->invalidate();
        timer_ = nullptr;
    }
    if (((notify && was == Motion::Decelerating) || owed) && delegate_)
        delegate_->scrollViewDidEndDecelerating(*this);
}

void ScrollView::tick() {
    const double now = currentClock().now();
    const double elapsed = std::clamp(now - lastTick_, 0.0, 5.0);
    lastTick_ = now;
    inTick_ = true;
    if (motion_ == Motion::Decelerating) {
        stepDeceleration(elapsed);
    } else if (motion_ == Motion::Animating) {
        const double t = (now - animStart_) / kScrollAnimationDuration;
        const double e = easeOut(t);
        Point p{animFrom_.x + (animTo_.x - animFrom_.x) * e, animFrom_.y + (animTo_.y - animFrom_.y) * e};
        if (zoomAnimating_) {
            applyZoom(zoomFrom_ + (zoomTo_ - zoomFrom_) * e, p);
        } else {
            applyOffset(p);
        }
        if (t >= 1 && motion_ == Motion::Animating) finishAnimation();
    }
    inTick_ = false;
}

// Integrates the motion in fixed 1 ms steps, so the path depends only on the
// time that passed: inside the range the speed decays by the deceleration rate;
// past an edge (or towards a page) a critically damped spring pulls it in.
void ScrollView::stepDeceleration(double seconds) {
    pendingStep_ += seconds;
    const int steps = static_cast<int>(std::floor(pendingStep_ / kStep + 1e-9));
    pendingStep_ -= steps * kStep;
    Point pos = contentOffset();
    const Point lo = snapping_ ? snapTarget_ : minimumContentOffset();
    const Point hi = snapping_ ? snapTarget_ : maximumContentOffset();
    const double stiffness = snapping_ ? kPageStiffness : kBounceStiffness;
    const bool spring = bounces_ || snapping_;
    bool done[2] = {false, false};
    auto axis = [&](double& x, double& v, double l, double h, bool movable) {
        if (!movable) {
            v = 0;
            return true;
        }
        for (int i = 0; i < steps; ++i) {
            if (spring && (x < l || x > h)) {
                const double edge = x < l ? l : h;
                const double a = -stiffness * stiffness * (x - edge) - 2 * stiffness * v;
                v += a * kStep;
                x += v * kStep;
            } else {
                v *= decelerationRate_;
                x += v * kStep;
                if (!spring && (x < l || x > h)) {
                    x = std::clamp(x, l, h);
                    v = 0;
                }
            }
        }
        const bool inside = x >= l - kRestDistance && x <= h + kRestDistance;
        if (inside && std::fabs(v) < kStopSpeed) {
            if (x < l || x > h || snapping_) x = std::clamp(x, l, h);
            v = 0;
            return true;
        }
        return false;
    };
    done[0] = axis(pos.x, velocity_.x, lo.x, hi.x, canScrollHorizontally() || pos.x < lo.x || pos.x > hi.x);
    done[1] = axis(pos.y, velocity_.y, lo.y, hi.y, canScrollVertically() || pos.y < lo.y || pos.y > hi.y);
    applyOffset(pos);
    if (done[0] && done[1] && motion_ == Motion::Decelerating) stopMotion(true);
}

void ScrollView::finishAnimation() {
    const bool zoom = zoomAnimating_;
    const bool toTop = scrollingToTop_;
    stopMotion(false);
    if (!delegate_) return;
    if (zoom) {
        std::shared_ptr<View> view = delegate_->viewForZooming(*this);
        delegate_->scrollViewDidEndZooming(*this, view.get(), zoomScale_);
    } else {
        delegate_->scrollViewDidEndScrollingAnimation(*this);
        if (toTop && delegate_) delegate_->scrollViewDidScrollToTop(*this);
    }
}

// --- Zooming -------------------------------------------------------------------------------------

void ScrollView::setMinimumZoomScale(double scale) {
    if (scale > 0) minZoom_ = scale;
}

void ScrollView::setMaximumZoomScale(double scale) {
    if (scale > 0) maxZoom_ = scale;
}

std::shared_ptr<View> ScrollView::zoomView() {
    if (!delegate_) return nullptr;
    std::shared_ptr<View> view = delegate_->viewForZooming(*this);
    return view && view->superview() == this ? view : nullptr;
}

namespace {
// `offset` kept inside the resting range of a content of `content` size.
Point clampFor(Point offset, Size content, Size bounds, const EdgeInsets& inset) {
    const double loX = -inset.left, loY = -inset.top;
    const double hiX = std::max(content.width + inset.right - bounds.width, loX);
    const double hiY = std::max(content.height + inset.bottom - bounds.height, loY);
    return {std::clamp(offset.x, loX, hiX), std::clamp(offset.y, loY, hiY)};
}
}  // namespace

void ScrollView::applyZoom(double scale, Point offset) {
    std::shared_ptr<View> view = zoomView();
    if (!view) return;
    zoomScale_ = scale;
    view->setTransform(AffineTransform::scale(scale, scale));
    const Size base = view->bounds().size;
    const Point anchor = view->layer()->anchorPoint();
    view->setCenter({base.width * scale * anchor.x, base.height * scale * anchor.y});
    contentSize_ = {base.width * scale, base.height * scale};
    applyOffset(offset);
    if (delegate_) delegate_->scrollViewDidZoom(*this);
}

void ScrollView::setZoomScale(double scale, bool animated) {
    std::shared_ptr<View> view = zoomView();
    if (!view) return;
    scale = std::clamp(scale, std::min(minZoom_, maxZoom_), std::max(minZoom_, maxZoom_));
    const Size b = bounds().size;
    const Point mid{(contentOffset().x + b.width / 2) / zoomScale_,
                    (contentOffset().y + b.height / 2) / zoomScale_};
    const Size base = view->bounds().size;
    Point target = clampFor({mid.x * scale - b.width / 2, mid.y * scale - b.height / 2},
                            {base.width * scale, base.height * scale}, b, contentInset_);
    if (animated) {
        startAnimation(target, scale, true);
    } else {
        stopMotion(true);
        applyZoom(scale, target);
    }
}

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
    std::shared_ptr<View> view = zoomView();
    if (!view || rect.isEmpty()) return;
    const Size b = bounds().size;
    double scale = std::min(b.width / rect.width(), b.height / rect.height());
    scale = std::clamp(scale, std::min(minZoom_, maxZoom_), std::max(minZoom_, maxZoom_));
    const Size base = view->bounds().size;
    Point target = clampFor({rect.midX() * scale - b.width / 2, rect.midY() * scale - b.height / 2},
                            {base.width * scale, base.height * scale}, b, contentInset_);
    if (animated) {
        startAnimation(target, scale, true);
    } else {
        stopMotion(true);
        applyZoom(scale, target);
    }
}

}  // namespace kv
