// The base of everything on screen: a rectangle in its superview, in points,
// that owns its subviews, draws itself through its layer and a draw() override,
// lays out its subviews in a coalesced layout pass and takes part in the
// responder chain and hit-testing.
//
// Every view is owned by a std::shared_ptr and made with std::make_shared<T>().
// A superview owns its subviews; superview() is a plain pointer that is cleared
// when the view is removed. Views live on the main thread only.
//
// Seams for later code:
//  - Window: a view that answers isWindow() and keeps the first responder
//    through windowFirstResponder()/setWindowFirstResponder().
//  - View controllers: setViewControllerResponder() makes a controller the next
//    responder of its root view.
//  - Gestures and touch routing: the recognisers attached to a view
//    (GestureRecognizer.h holds only the minimal base the gestures code
//    extends); the window delivers touches to hitTest()'s view.
//  - Animations: Layer's AnimationHooks hear every change of centre, bounds,
//    transform, alpha and background colour, and feed the renderer presentations.
//  - Scroll views: the bounds origin scrolls the content (convert, hit-test
//    and draw all honour it).
//  - The driver: className(), accessibilityLabel(), subviews() and hitTest().
//  - The display pass calls the handler given to setDisplayHandler() (the
//    window host redraws there).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/Layer.h"
#include "ui/Responder.h"

typedef struct _cairo cairo_t;

namespace kv {

class GestureRecognizer;

// Animation options and the completion of view animations: see Animation.h.
enum class AnimationOptions : unsigned;
using AnimationCompletion = std::function<void(bool finished)>;

// Which margins and sizes follow a change of the superview's bounds size.
enum class Autoresizing : unsigned {
    None = 0,
    FlexibleLeftMargin = 1u << 0,
    FlexibleWidth = 1u << 1,
    FlexibleRightMargin = 1u << 2,
    FlexibleTopMargin = 1u << 3,
    FlexibleHeight = 1u << 4,
    FlexibleBottomMargin = 1u << 5,
    FlexibleSize = FlexibleWidth | FlexibleHeight,
    FlexibleMargins = FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin,
    All = FlexibleSize | FlexibleMargins,
};
constexpr Autoresizing operator|(Autoresizing a, Autoresizing b) {
    return static_cast<Autoresizing>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool operator&(Autoresizing a, Autoresizing b) {
    return (static_cast<unsigned>(a) & static_cast<unsigned>(b)) != 0;
}

// The dynamic class name of a type without namespaces, as View::className()
// gives it (controllers use it too).
const std::string& classNameOf(const std::type_info& type);

// What a view tells the controller whose root view it is (see
// setViewControllerResponder) when it moves between windows: the controller
// code gives contained controllers their appearance callbacks there. Will is
// told before the subtree hears of the move, did after.
class ViewControllerWindowHooks {
  public:
    virtual void rootViewWillMoveToWindow(View* newWindow) = 0;
    virtual void rootViewDidMoveToWindow() = 0;

  protected:
    ~ViewControllerWindowHooks() = default;
};

class View : public Responder, public std::enable_shared_from_this<View> {
  public:
    View();
    explicit View(const Rect& frame);
    ~View() override;

    // The dynamic class name without namespaces ("Label", "ItemTableViewCell"),
    // from RTTI, so every subclass has one without writing it. The driver and
    // logs find views by it.
    const std::string& className() const;

    // --- Geometry (points) -----------------------------------------------------
    // frame: in the superview's coordinates; bounds: the view's own coordinate
    // space (its origin scrolls the content); center: the anchor's place in the
    // superview. They stay consistent with the transform as on the platform.
    // The setters are virtual so a subclass can follow its own moves (they
    // are also what the layer's geometry setters call).
    Rect frame() const { return layer_.frame(); }
    virtual void setFrame(const Rect& frame);
    const Rect& bounds() const { return layer_.bounds(); }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return layer_.position(); }
    virtual void setCenter(Point center);
    // Called after the centre moved (by setCenter or setFrame), with the old
    // centre; the owner that watches a view sets it.
    std::function<void(View&, Point oldCenter)> onCenterChanged;
    const AffineTransform& transform() const { return layer_.affineTransform(); }
    void setTransform(const AffineTransform& t) { layer_.setAffineTransform(t); }

    // Point and rect conversion through every transform on the way. A null
    // view means the window's coordinates (or the root view's superspace when
    // the view is not in a window). Views of different trees convert through
    // their roots' spaces, as if the roots shared one screen.
    Point convertPointTo(Point p, const View* to) const;
    Point convertPointFrom(Point p, const View* from) const;
    Rect convertRectTo(const Rect& r, const View* to) const;
    Rect convertRectFrom(const Rect& r, const View* from) const;
    // Maps this view's coordinates into its root's superspace.
    AffineTransform transformToRootSpace() const;

    // --- Look and behaviour --------------------------------------------------------
    Layer* layer() { return &layer_; }
    const Layer* layer() const { return &layer_; }
    double alpha() const { return layer_.opacity(); }
    void setAlpha(double a) { layer_.setOpacity(a); }
    bool isHidden() const { return layer_.isHidden(); }
    void setHidden(bool hidden) { layer_.setHidden(hidden); }
    const Color& backgroundColor() const { return layer_.backgroundColor(); }
    virtual void setBackgroundColor(const Color& c);
    bool clipsToBounds() const { return layer_.masksToBounds(); }
    void setClipsToBounds(bool clips) { layer_.setMasksToBounds(clips); }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool on) { userInteractionEnabled_ = on; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool on) { exclusiveTouch_ = on; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool on) { multipleTouchEnabled_ = on; }
    Autoresizing autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(Autoresizing mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
    // The item this view stands for, as the screen's data names it: a
    // record's id, a photo's own id, a choice; empty names none (the view is
    // then its parent's item). A list names each row's (itemForRow); a view
    // outside a list that acts on one of several items names its own. The
    // window tells one thing under a finger from another by it, never by
    // what is drawn.
    const std::string& item() const { return item_; }
    void setItem(std::string item) { item_ = std::move(item); }
    // Every tap on this view (or in it) counts, however fast it follows the
    // last: the keys, a stepper's + and -, a pager's arrows.
    bool everyTapCounts() const { return everyTapCounts_; }
    void setEveryTapCounts(bool on) { everyTapCounts_ = on; }

    // --- The tree ------------------------------------------------------------------
    View* superview() const { return superview_; }
    // Bottom to top.
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // The nearest view up the chain (this one included) that is a window.
    View* window() const;
    bool isDescendantOf(const View* ancestor) const;
    // Depth first, this view first; nullptr when none has the tag.
    std::shared_ptr<View> viewWithTag(long tag);

    // Adding a view that is already a subview of this one moves it to the
    // front; adding this view or one of its ancestors is refused.
    void addSubview(const std::shared_ptr<View>& view);
    // index counts subviews (past the end appends).
    void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
    // A sibling that is not a subview puts the view at the front (above) or back (below).
    void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    // Indexes count subviews; out of range does nothing.
    void exchangeSubviews(std::size_t index1, std::size_t index2);
    void removeFromSuperview();

    // Hooks around moves in the tree. Window moves reach the whole subtree.
    virtual void willMoveToSuperview(View* newSuperview);
    virtual void didMoveToSuperview();
    virtual void willMoveToWindow(View* newWindow);
    virtual void didMoveToWindow();
    virtual void didAddSubview(View* subview);
    virtual void willRemoveSubview(View* subview);

    // --- Hit-testing -------------------------------------------------------------
    // In this view's coordinates. Hidden views, views with alpha below 0.01 and
    // views that take no touches are never hit; a subview outside its
    // superview's bounds is not hit, because the superview's pointInside fails first.
    virtual bool pointInside(Point p, const Event* event) const;
    virtual std::shared_ptr<View> hitTest(Point p, const Event* event);

    // --- Size and layout -------------------------------------------------------------
    // The size the view would like within `size`; the base keeps its bounds size.
    virtual Size sizeThatFits(Size size) const;
    // Resizes to sizeThatFits(bounds size), keeping the frame's origin.
    void sizeToFit();

    // Marks the view; one layout pass runs on a later turn of the main run loop
    // for all views marked before it (however many marks), top-down.
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Runs the pending layout of this view's subtree now (and of marked
    // ancestors, which come first).
    void layoutIfNeeded();
    // Override to place subviews; called by the layout pass, never directly.
    virtual void layoutSubviews();

    // --- Drawing -------------------------------------------------------------------------
    // Asks for a display pass on a later turn (coalesced with the layout pass).
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplay_; }
    void clearNeedsDisplay() { needsDisplay_ = false; }
    // Custom drawing, in the view's own coordinates (points), after the layer's
    // background and before subviews. `dirty` is the part being drawn.
    virtual void draw(cairo_t* cr, const Rect& dirty);
    // The handler of the display pass (the window host sets one); null clears it.
    static void setDisplayHandler(std::function<void()> handler);

    // --- Responder chain ----------------------------------------------------------------
    Responder* nextResponder() const override;
    // The controller whose root view this is; set by the view-controller code.
    // When it also implements ViewControllerWindowHooks it hears window moves.
    void setViewControllerResponder(Responder* controller) { controllerResponder_ = controller; }
    Responder* viewControllerResponder() const { return controllerResponder_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override;
    // Ends editing in this view's subtree: the first responder inside resigns
    // (with force, even when it would refuse). True when none is left.
    bool endEditing(bool force);

    // --- Window seam ------------------------------------------------------------------------
    virtual bool isWindow() const { return false; }
    // Only windows keep a first responder; the base has none and refuses one.
    virtual Responder* windowFirstResponder() const { return nullptr; }
    virtual bool setWindowFirstResponder(Responder* responder);

    // --- Gestures --------------------------------------------------------------------------
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);

    // --- Animations (Animation.h; defined with the animation code) ------------------
    // Changes made by `changes` to views' centre, bounds/frame, transform, alpha
    // and background colour take effect at once and are shown moving from the
    // old values over `duration` on the run loop's clock; `completion` runs once
    // they have all ended (finished false when one was interrupted).
    static void animate(double duration, const std::function<void()>& changes,
                        AnimationCompletion completion = {});
    static void animate(double duration, double delay, AnimationOptions options,
                        const std::function<void()>& changes, AnimationCompletion completion = {});
    static void animateWithSpring(double duration, double delay, double dampingRatio, double initialVelocity,
                                  AnimationOptions options, const std::function<void()>& changes,
                                  AnimationCompletion completion = {});
    // A flip or cross-fade of `view` while `changes` alter its content.
    static void transition(const std::shared_ptr<View>& view, double duration, AnimationOptions options,
                           const std::function<void()>& changes, AnimationCompletion completion = {});
    // Puts `to` in place of `from` (or hides `from` and shows `to`) with a flip or cross-fade.
    static void transitionFromView(const std::shared_ptr<View>& from, const std::shared_ptr<View>& to,
                                   double duration, AnimationOptions options,
                                   AnimationCompletion completion = {});
    static void performWithoutAnimation(const std::function<void()>& changes);
    static bool areAnimationsEnabled();
    static void setAnimationsEnabled(bool enabled);

    // For tests: drops pending layout/display requests and the display handler.
    static void resetUpdateCycleForTests();

  private:
    friend class Layer;

    // Geometry hooks shared by the view's and the layer's setters.
    void applyBounds(const Rect& bounds);
    void boundsSizeChanged(Size oldSize, Size newSize);
    void autoresize(Size oldSuperSize, Size newSuperSize);

    // Tree plumbing: puts `view` (not a subview) at subview index `index`,
    // optionally at an explicit layer index.
    void attach(const std::shared_ptr<View>& view, std::size_t subviewIndex, std::size_t layerIndex);
    void detach(View* view);
    bool reorder(const View* view, std::size_t subviewIndex, std::size_t layerIndex);
    std::size_t layerIndexForSubviewIndex(std::size_t subviewIndex) const;
    std::size_t subviewIndexOf(const View* view) const;
    void notifyWillMoveToWindow(View* newWindow);
    void notifyDidMoveToWindow();
    void resignFirstResponderInSubtree(View* window);
    void markAncestorsForLayout();
    static void layoutSubtree(View* view);

    friend struct UpdateCycle;

    Layer layer_;
    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
    Responder* controllerResponder_ = nullptr;

    std::string accessibilityLabel_;
    std::string item_;
    bool everyTapCounts_ = false;
    long tag_ = 0;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    Autoresizing autoresizingMask_ = Autoresizing::None;
    bool autoresizesSubviews_ = true;
    bool userInteractionEnabled_ = true;
    bool exclusiveTouch_ = false;
    bool multipleTouchEnabled_ = false;
    std::uint64_t layoutGeneration_ = 0;  // the update cycle this view is queued in
    bool needsLayout_ = true;
    bool subtreeNeedsLayout_ = false;
    bool needsDisplay_ = true;
};

}  // namespace kv
