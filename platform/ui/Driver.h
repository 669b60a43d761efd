// The headless driver: finds views on screen the way a person sees them and
// touches them the way a finger would, through the window's real hit-testing
// and gesture recognition, with time taken from the run loop's manual clock.
// Tests and scripted runs use it; so does the command line.
//
// Only visible views count: in a shown window, not hidden, not transparent,
// at least partly inside their ancestors' bounds. A tap comes at a member's
// pace (kMemberPace after the last tap lifted, unless the test says another)
// and waits, as a person does, until its view can take a finger (a screen
// moving in has stood); when it never can, the tap fails with an error saying
// what is in the way and touches nothing. A tap the window drops (the second
// of a double tap that met a changed screen, see Window.h) fails too.
//
// Lists (scrolling a table to a row, pulling it) live in ListDriving.h and
// text entry (typing, return, composition) beside the text inputs; both build
// on this class.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Error.h"
#include "ui/Geometry.h"
#include "ui/Image.h"
#include "ui/SwipeGestureRecognizer.h"

namespace kv {

class View;
class Window;

inline constexpr const char kDriverErrorDomain[] = "KVDriverErrorDomain";
enum DriverErrorCode : long {
    kDriverNoWindow = 1,
    kDriverNotFound = 2,
    kDriverNotVisible = 3,  // hidden, transparent or off screen
    kDriverCovered = 4,     // another view takes the touch at that point
    kDriverBadArgument = 5,
    kDriverDisabled = 6,    // a control that is switched off
    kDriverAnimating = 7,   // an animation that takes no touches runs on it (a screen still coming in)
    kDriverDropped = 8,     // the window took the tap for a double tap's second and dropped it
};

// One text on screen with where it is (window coordinates).
struct ScreenText {
    std::string text;
    Rect frame;
    std::shared_ptr<View> view;
};

class Driver {
  public:
    // Texts a kind of view shows (nullopt: none). The label reader is built in;
    // other kinds (text fields, text views) register theirs, once, by name.
    using TextReader = std::function<std::optional<std::string>(const View&)>;
    static void registerTextReader(const std::string& name, TextReader reader);
    // Told of every screenshot once its file is written, with the windows it
    // shows (the tests check what each shot draws); empty: none.
    using ScreenshotWatcher =
        std::function<void(const std::string& path, const std::vector<std::shared_ptr<Window>>&)>;
    static void watchScreenshots(ScreenshotWatcher watcher);

    // Seconds a finger rests on the glass in a tap, and between the taps of a double tap.
    static constexpr double kTapHold = 0.05;
    static constexpr double kDoubleTapGap = 0.1;
    static constexpr double kFrameInterval = 1.0 / 60;
    // A test's pace, counted from the last tap's lift: a member's next tap,
    // and the second tap of a nervous finger's double tap.
    static constexpr double kMemberPace = 0.4;
    static constexpr double kDoubleTapPace = 0.15;

    // Drives `window`; without one, the application's windows (topmost first).
    explicit Driver(std::shared_ptr<Window> window = nullptr);

    // --- Finding ---------------------------------------------------------------------
    // By the text shown (exactly): labels, button titles (the button is
    // returned) and what registered readers give. The topmost match first.
    std::shared_ptr<View> findByText(std::string_view text) const;
    std::vector<std::shared_ptr<View>> findAllByText(std::string_view text) const;
    std::shared_ptr<View> findByAccessibilityLabel(std::string_view label) const;
    // By class name as View::className() gives it ("Button", "ItemTableViewCell").
    std::shared_ptr<View> findByClass(std::string_view className) const;
    std::vector<std::shared_ptr<View>> findAllByClass(std::string_view className) const;
    std::shared_ptr<View> findByTag(long tag) const;
    // Any visible view the predicate accepts, topmost first.
    std::vector<std::shared_ptr<View>> findAll(const std::function<bool(const View&)>& predicate) const;
    bool isVisible(const View& view) const;

    // --- Reading ------------------------------------------------------------------------
    // The texts a person can read now, top to bottom and left to right within a
    // line; texts under an opaque view drawn above them are left out.
    std::vector<ScreenText> visibleTexts() const;
    std::vector<std::string> readTexts() const;
    bool showsText(std::string_view text) const;

    // --- Touching ---------------------------------------------------------------------------
    // At the centre of the view's visible part, once the view can take a
    // finger: the loop turns as in waitUntil until the view is on screen,
    // nothing covers its touch point, it is enabled and no animation that
    // takes no touches runs on it or any screen transition is in flight.
    // Past `limit` seconds the tap fails, touching nothing, with what is in
    // the way (the covering view's class and text) and what the screen shows.
    // By text: the topmost view showing it, once it can.
    Status tap(const View& view, double limit = kWaitLimit);
    Status tap(std::string_view text, double limit = kWaitLimit);
    // The same at another pace: `seconds` after the last tap lifted (at once
    // when more have passed), then waiting as tap does.
    Status tapAfter(double seconds, const View& view);
    Status tapAfter(double seconds, std::string_view text);
    // The pace of this driver's taps (kMemberPace unless a test says another).
    void setPace(double seconds) { pace_ = seconds; }
    double pace() const { return pace_; }
    // Moves the clock on to `seconds` after the last tap lifted, in any
    // window; nothing when that time has passed or no tap has lifted.
    void waitSinceLastTap(double seconds);
    // At once, without waiting or letting the loop turn: for a test proving a
    // guard against two taps in one turn, a double tap, or that a covered
    // control refuses a finger. Fails only when the touch point does not
    // reach the view (a touch the window drops is no failure here); a
    // disabled control takes the touch and does nothing, as on a phone.
    Status tapNow(const View& view);
    Status tapNow(std::string_view text);
    // Whether a finger could tap the view now, and if not, why.
    Status canTakeFinger(const View& view) const;
    Status tapAt(Point windowPoint);
    // The first tap waits as tap does; the second follows after kDoubleTapGap.
    Status doubleTap(const View& view);
    // These wait for the view as tap does.
    Status twoFingerTap(const View& view);
    Status longPress(const View& view, double seconds = 1.0);
    // From a window point, moving by `translation` at `velocity` points per
    // second (one move per 1/60 s on the clock), lifting without a pause so
    // the lift keeps the velocity.
    Status drag(Point from, Point translation, double velocity);
    Status drag(const View& view, Point translation, double velocity);
    // A quick 120-point stroke across the view.
    Status swipe(const View& view, SwipeDirection direction);
    // The shake motion, to the first responder.
    Status shake();

    // --- Waiting ---------------------------------------------------------------------------
    // As a person waits for a screen: the main loop runs, so answers that
    // workers post land, and running animations are settled on the manual
    // clock, until the state holds. `limit` seconds of real time only keep a
    // broken run from hanging; a loaded machine may take long.
    static constexpr double kWaitLimit = 30;
    bool waitUntil(const std::function<bool()>& state, double limit = kWaitLimit);
    // The view showing the text, once one does; null past the limit. A tip
    // (a toast, a text overlay) that showed the text after the wait began
    // counts even when it went again before the loop looked: then its label
    // is returned, no longer on screen.
    std::shared_ptr<View> waitForText(std::string_view text, double limit = kWaitLimit);
    // The view showing the text, once a finger can tap it (see tap); null past the limit.
    std::shared_ptr<View> waitForTouchable(std::string_view text, double limit = kWaitLimit);
    // Until no visible view shows the text.
    bool waitUntilGone(std::string_view text, double limit = kWaitLimit);

    // --- Tips ---------------------------------------------------------------------------------
    // Whether a tip showed the text since this driver was made or since
    // markTips, whether or not it is still shown. showsText stays what is on
    // screen now, so "the tip is gone" is still read with it.
    bool sawTip(std::string_view text) const;
    void markTips();
    // The text as a member has seen it since markTips (or since the driver was
    // made): on screen now, or in a tip that has begun to go. A tip of it that
    // is still on its way in counts only once it is drawn whole (faded in), so
    // that a screenshot taken then shows it. Null while neither holds. With
    // `uncovered`, a text on screen counts only where nothing opaque covers it
    // (as showsText reads the screen).
    std::shared_ptr<View> seenText(std::string_view text, bool uncovered = false) const;
    std::shared_ptr<View> seenTextSince(std::string_view text, std::uint64_t tipMark, bool uncovered = false) const;

    // --- Time and pictures -----------------------------------------------------------------
    std::size_t runUntilIdle();
    std::size_t advance(double seconds);
    // Advances past every running animation (not those repeating forever) and drains the queue.
    void settle();
    Status screenshot(const std::string& path) const;
    ImagePtr snapshot() const;

    // Where a touch at the view would land (window coordinates), or why it cannot.
    Result<Point> touchPoint(const View& view) const;
    // The window a touch at `point` goes to: the topmost shown window with a view there.
    std::shared_ptr<Window> windowAt(Point point) const;
    std::vector<std::shared_ptr<Window>> windows() const;

  private:
    struct Finger {
        std::uint64_t id;
        Point at;
    };
    Status touchable(const View& view, Point* point, std::shared_ptr<Window>* window) const;
    void send(Window& window, const std::vector<Finger>& fingers, int phase);
    // Fails when the window dropped the finger (`failOnDrop`).
    Status tapWith(const View& view, int fingers, bool failOnDrop = false);
    Status tapAtPace(double pace, const View& view, double limit);
    Status tapAtPace(double pace, std::string_view text, double limit);
    // Turns the loop until the view can take a finger; the error of a tap
    // that never could. Sent before then, a touch would go nowhere (or to a
    // cover) and the test would wait for what it never started.
    Status waitForFinger(const View& view, double limit);
    Status neverTouchable(const std::string& target, const Status& why, double limit) const;

    std::shared_ptr<Window> window_;
    std::uint64_t nextFinger_ = 1;
    std::uint64_t tipMark_ = 0;
    double pace_ = kMemberPace;
};

}  // namespace kv
