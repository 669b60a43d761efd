// A window: the root of a view tree on the screen. It keeps the first
// responder, hosts the root view controller's view, keeps overlay views (tips,
// toasts, pop-ups) above everything else, and routes touches: hit-testing,
// gesture recognisers first, then the hit view (see TouchRouter.h).
//
// Windows are made with std::make_shared<Window>() and fill the screen unless
// given a frame. makeKeyAndVisible() shows one, makes it the application's key
// window and puts it in the application's window list.
//
// Double taps. A nervous finger taps twice where it aimed once; the second
// tap must not act on what the first one brought under it. A touch that comes
// down within kDoubleTapTime of the last tap's lift and within
// kDoubleTapDistance of it is that tap's second. The window tells the thing
// under a touch by the item the screen's data names for it (View::item, a
// list's itemForRow: a record's id, a photo's own id, a choice), the place of
// the control in that item, the screen it is on and where it stands; never by
// what it draws. The second touch is dropped when
//   (a) the thing under its point is not the one that stood there as the
//       first came down: another item slid in, something came over it or
//       went from over it, it moved, another screen; or
//   (b) it is the very thing the first tap hit: a double tap acts once,
//       except on views whose every tap counts (View::everyTapCounts, the
//       keys) and on views whose gesture asks for two taps.
// Every other touch acts where it lands, whatever the thing shows now: a
// neighbouring row whose mark moved, a row's next control after its praise
// redrew it. While a screen moves in or out (a controller transition) that
// screen takes no new touch, as on the phone; the keyboard and what lies
// outside the moving screen still do, and fingers already down go on to
// their end.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "ui/Responder.h"
#include "ui/View.h"

namespace kv {

class Control;
class ViewController;
class TouchRouter;

// Windows stack by level, then by the order they were shown.
inline constexpr double kWindowLevelNormal = 0;
inline constexpr double kWindowLevelStatusBar = 1000;
inline constexpr double kWindowLevelAlert = 2000;

class Window : public View {
  public:
    Window();
    explicit Window(const Rect& frame);
    ~Window() override;

    bool isWindow() const override { return true; }

    // --- Key and visible -------------------------------------------------------
    // Shows the window (hidden = false), makes it key and lists it with the
    // application. The root controller appears now if it had not.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    // Shown by makeKeyAndVisible and not hidden since.
    bool isVisible() const;
    double windowLevel() const { return level_; }
    void setWindowLevel(double level) { level_ = level; }

    // --- Root view controller ----------------------------------------------------
    // Puts the controller's view in the window, filling it, below the overlays.
    // The old root's view leaves. In a visible window both get their appearance
    // transitions (the old disappearing, the new appearing), not animated.
    const std::shared_ptr<ViewController>& rootViewController() const { return root_; }
    void setRootViewController(std::shared_ptr<ViewController> controller);

    // --- Overlays --------------------------------------------------------------------
    // Views shown above everything else in the window (tips, toasts, pop-ups):
    // later subviews still go below them. Later overlays go above earlier ones.
    void addOverlay(const std::shared_ptr<View>& view);
    // Same as removeFromSuperview on the overlay.
    void removeOverlay(const View* view);
    std::vector<std::shared_ptr<View>> overlays() const;

    // --- First responder ------------------------------------------------------------
    Responder* windowFirstResponder() const override { return firstResponder_; }
    bool setWindowFirstResponder(Responder* responder) override;
    Responder* firstResponder() const { return firstResponder_; }

    // --- Events ----------------------------------------------------------------------------
    // Routes touches (see TouchRouter.h). Touch ids name fingers; locations are
    // in window coordinates; an unset timestamp (0) reads the clock.
    void sendEvent(std::vector<Touch> touches, const Event& event = {});
    // A motion (the shake) goes to the first responder, else to the root
    // controller's view, and up the responder chain from there.
    void sendMotion(EventSubtype motion, bool began);
    // Cancels every touch in progress.
    void cancelAllTouches();
    // No finger down and no gesture still deciding.
    bool isTouchIdle() const;
    // The views fingers are down on, `view` or views inside it.
    std::vector<std::shared_ptr<View>> viewsWithFingerDownIn(const View& view) const;
    // Moves the fingers down on `from` to `to`: `from` hears them cancelled
    // and `to` takes them over without a second touch-down, so their lift
    // reaches `to` and acts there once. For a list that put a new control in
    // place of the one under a finger.
    void handOverFingers(const View& from, const std::shared_ptr<Control>& to);

    // --- Double taps (see the top of this file) -----------------------------------------
    static constexpr double kDoubleTapTime = 0.3;
    static constexpr double kDoubleTapDistance = 30;
    // A touch that lifts this close to where it came down, and this soon, is
    // a tap; one held longer is a press.
    static constexpr double kTapSlop = 10;
    static constexpr double kTapDuration = 0.5;
    // When the last tap in any window lifted, on the clock; nothing before one.
    static std::optional<double> lastTapLiftedAt();
    // Touches this window took no part of because they came down as a double
    // tap's second or while a screen moved: the driver tells a dropped tap so.
    std::uint64_t droppedTouchCount() const { return droppedCount_; }

    void didAddSubview(View* subview) override;
    void willRemoveSubview(View* subview) override;

  private:
    void raiseOverlays();
    void registerWithApplication();
    // Whether a touch coming down at `inWindow` now is a double tap's second
    // to drop (see the top of this file).
    bool isChangedSecondTap(Point inWindow, double now);

    // A finger down: where and when it came down and the control it was
    // handed over to, if any.
    struct FingerDown {
        Point at;  // window coordinates
        double downAt = 0;
        std::weak_ptr<View> handedTo;
    };
    std::map<std::uint64_t, FingerDown> fingers_;
    std::set<std::uint64_t> dropped_;
    std::uint64_t droppedCount_ = 0;

    std::shared_ptr<TouchRouter> router_;
    std::shared_ptr<ViewController> root_;
    std::vector<std::weak_ptr<View>> overlays_;
    Responder* firstResponder_ = nullptr;
    double level_ = kWindowLevelNormal;
    bool shown_ = false;
    bool rootAppeared_ = false;
    bool raising_ = false;
};

}  // namespace kv
