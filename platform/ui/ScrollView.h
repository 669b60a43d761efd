// A view that shows a larger content through its bounds: the bounds origin is
// the content offset. Fingers drag it through its own pan recogniser (with
// rubber-banding past the edges), a release with velocity decelerates and
// bounces back on the run loop's clock, paging snaps to whole pages, and a
// delegate hears every move. Programmatic offsets and zooming are animated on
// the same clock.
#pragma once

#include <memory>

#include "ui/View.h"

namespace kv {

class ScrollView;
class PanGestureRecognizer;
class ScrollViewPanDelegate;
class Timer;

// Per millisecond, the share of its speed a decelerating scroll view keeps.
inline constexpr double kScrollDecelerationRateNormal = 0.998;
inline constexpr double kScrollDecelerationRateFast = 0.99;
// Length of programmatic animated scrolls and zooms, seconds.
inline constexpr double kScrollAnimationDuration = 0.3;

enum class KeyboardDismissMode { None, OnDrag };

// Every callback is optional. Held without ownership: the owner clears the
// delegate before it goes.
class ScrollViewDelegate {
  public:
    virtual ~ScrollViewDelegate() = default;
    // After every change of the content offset, programmatic ones included.
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    // willDecelerate: the content keeps moving (a fling, a bounce back or a page snap).
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    // Once per deceleration, also when a touch or a programmatic offset stops it.
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    // After an animated setContentOffset or scrollRectToVisible that ran to its end.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    virtual bool scrollViewShouldScrollToTop(ScrollView&) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView&) {}
    // The subview that zooming scales; none disables zooming.
    virtual std::shared_ptr<View> viewForZooming(ScrollView&) { return nullptr; }
    virtual void scrollViewDidZoom(ScrollView&) {}
    // After an animated zoom ran to its end.
    virtual void scrollViewDidEndZooming(ScrollView&, View* /*view*/, double /*scale*/) {}
};

class ScrollView : public View {
  public:
    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;

    // --- Content ---------------------------------------------------------------------------------
    Size contentSize() const { return contentSize_; }
    // When nothing moves, an offset left outside the new range is brought back in.
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    // Not clamped: a screen may put the content past its edges on purpose.
    // Stops a running deceleration or scroll animation. Animated, it moves
    // over kScrollAnimationDuration on the clock.
    void setContentOffset(Point offset, bool animated = false);
    // Extra scrollable room around the content. When nothing moves, an offset
    // left outside the new range is brought back in.
    const EdgeInsets& contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& insets);
    const EdgeInsets& scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(const EdgeInsets& insets) { indicatorInsets_ = insets; }
    // The range the content rests in: from (-left, -top) inset to the far
    // edges of the content plus insets (never below the minimum).
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    // `offset` moved into the resting range.
    Point clampedContentOffset(Point offset) const;
    // Scrolls the least needed to show `rect` (content coordinates).
    void scrollRectToVisible(const Rect& rect, bool animated);

    // --- Behaviour -------------------------------------------------------------------------------
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    // Releases snap to multiples of the bounds size.
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool on) { pagingEnabled_ = on; }
    // Past the edges the content follows the finger by less and springs back;
    // without bouncing it stops at the edges.
    bool bounces() const { return bounces_; }
    void setBounces(bool on) { bounces_ = on; }
    // Lets the content be dragged (and bounce) along an axis it does not fill.
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool on) { alwaysBounceVertical_ = on; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool on) { alwaysBounceHorizontal_ = on; }
    // A drag that starts mostly along one axis stays on it.
    bool isDirectionalLockEnabled() const { return directionalLock_; }
    void setDirectionalLockEnabled(bool on) { directionalLock_ = on; }
    // The scroll view's own indicators are not drawn; the flags are kept for screens.
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool on) { showsHorizontal_ = on; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool on) { showsVertical_ = on; }
    // Content views get their touches at once; when a drag begins their
    // touches are cancelled if canCancelContentTouches. delaysContentTouches
    // is kept as a flag.
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool on) { delaysContentTouches_ = on; }
    bool canCancelContentTouches() const { return canCancelContentTouches_; }
    void setCanCancelContentTouches(bool on);
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool on) { scrollsToTop_ = on; }
    // The status-bar tap: scrolls to the top (animated) when scrollsToTop and the
    // delegate agree; false when it did not.
    bool scrollToTop();
    double decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(double rate);
    // OnDrag ends editing in the window when a drag begins.
    KeyboardDismissMode keyboardDismissMode() const { return keyboardDismissMode_; }
    void setKeyboardDismissMode(KeyboardDismissMode mode) { keyboardDismissMode_ = mode; }

    // --- State -----------------------------------------------------------------------------------
    // A finger is down on the content.
    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return motion_ == Motion::Decelerating; }
    // An animated offset or zoom is running.
    bool isScrollAnimating() const { return motion_ == Motion::Animating; }

    ScrollViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }

    // --- Zooming ---------------------------------------------------------------------------------
    // The delegate's viewForZooming is scaled by a transform; the content size
    // follows the scaled view. min 1 and max 1 by default (no zooming).
    double minimumZoomScale() const { return minZoom_; }
    void setMinimumZoomScale(double scale);
    double maximumZoomScale() const { return maxZoom_; }
    void setMaximumZoomScale(double scale);
    double zoomScale() const { return zoomScale_; }
    // Clamped to the limits; keeps the middle of the visible part in place.
    void setZoomScale(double scale, bool animated = false);
    // Zooms so that `rect` (in the zoomed view's coordinates) fills the bounds
    // as far as the limits allow, centred on it.
    void zoomToRect(const Rect& rect, bool animated);
    // An animated zoom is running (zooming here is programmatic only).
    bool isZooming() const { return zoomAnimating_; }

    // --- Dragging --------------------------------------------------------------------------------
    // The recogniser that drags the content; attached to this view.
    const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }
    // The drag the pan recogniser drives, also callable directly: the finger
    // moved by `fingerDelta` (points, this view's space; the content follows
    // it, so the offset moves the other way) and lifted with `fingerVelocity`
    // (points per second). Ignored unless a drag is in progress; beginDrag is
    // ignored while scrolling is disabled.
    void beginDrag();
    void dragBy(Point fingerDelta);
    void endDrag(Point fingerVelocity);

    void setBounds(const Rect& bounds) override;
    void setFrame(const Rect& frame) override;

  protected:
    // After every change of the content offset, before the delegate hears of it.
    virtual void contentOffsetDidChange() {}
    // When a drag begins, before the delegate hears of it.
    virtual void dragWillBegin() {}
    // Whether a finger at `location` (this view's coordinates) may start a drag.
    virtual bool dragShouldBegin(Point /*location*/) const { return true; }
    // Whether the content can be dragged along each axis now.
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    // The last touch-down stopped a moving content: that touch only stops it
    // (a table selects no row for it).
    bool touchStoppedScrolling() const { return touchStoppedScrolling_; }

  private:
    friend class ScrollViewPan;
    friend class ScrollViewPanDelegate;
    enum class Motion { None, Decelerating, Animating };

    void setup();
    // Pan recogniser plumbing.
    void fingerDown();
    void fingerUp();
    void panChanged();
    bool panShouldBegin() const;

    void applyOffset(Point offset);
    void adjustOffsetIfIdle();
    Point pageTarget(Point velocity) const;
    void startDeceleration(Point velocity);
    void startAnimation(Point to, double toScale, bool zoom);
    void stopMotion(bool notify);
    void tick();
    void stepDeceleration(double seconds);
    void finishAnimation();
    void ensureTimer();
    void applyZoom(double scale, Point offset);
    std::shared_ptr<View> zoomView();

    Size contentSize_;
    EdgeInsets contentInset_;
    EdgeInsets indicatorInsets_;
    ScrollViewDelegate* delegate_ = nullptr;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<Timer> timer_;

    // Dragging.
    Point dragStartOffset_;
    int lockedAxis_ = 0;  // 0 none, 1 horizontal, 2 vertical
    bool lockDecided_ = false;
    Point panLastTranslation_;

    // Deceleration and animations.
    Motion motion_ = Motion::None;
    Point velocity_;  // offset points per second
    bool snapping_ = false;
    Point snapTarget_;
    double lastTick_ = 0;
    double pendingStep_ = 0;
    Point animFrom_;
    Point animTo_;
    double animStart_ = 0;
    double zoomFrom_ = 1;
    double zoomTo_ = 1;
    bool zoomAnimating_ = false;
    bool scrollingToTop_ = false;
    bool owesDecelerationEnd_ = false;  // a delegate's animation took the place of a deceleration

    double decelerationRate_ = kScrollDecelerationRateNormal;
    double minZoom_ = 1;
    double maxZoom_ = 1;
    double zoomScale_ = 1;
    KeyboardDismissMode keyboardDismissMode_ = KeyboardDismissMode::None;
    bool scrollEnabled_ = true;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool directionalLock_ = false;
    bool showsHorizontal_ = true;
    bool showsVertical_ = true;
    bool delaysContentTouches_ = true;
    bool canCancelContentTouches_ = true;
    bool scrollsToTop_ = true;
    bool tracking_ = false;
    bool dragging_ = false;
    bool releasing_ = false;  // inside didEndDragging
    bool inTick_ = false;
    bool touchStoppedScrolling_ = false;
    std::unique_ptr<ScrollViewPanDelegate> panDelegate_;
};

}  // namespace kv
