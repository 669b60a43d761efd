// The touch router of a window: hit-tests each new touch, gives the touches to
// the gesture recognisers of the hit view and its ancestors first, arbitrates
// between them (failure requirements, the delegate, simultaneous recognition,
// one recogniser preventing another), and then delivers the touches to the hit
// view's touchesBegan/Moved/Ended/Cancelled, delayed or cancelled as the
// recognisers' settings ask.
//
// A window owns one router. Recognisers that are still deciding after the last
// finger lifted (a tap waiting for its second tap) keep the sequence open until
// they decide on the clock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "ui/GestureRecognizer.h"
#include "ui/Responder.h"

namespace kv {

class Control;
class View;

class TouchRouter : public std::enable_shared_from_this<TouchRouter> {
  public:
    // `window` outlives its router.
    explicit TouchRouter(View& window);
    ~TouchRouter();
    TouchRouter(const TouchRouter&) = delete;
    TouchRouter& operator=(const TouchRouter&) = delete;

    // Routes one event. Touches carry their id, phase, window location and
    // timestamp; the router fills in view, window and previous location.
    // Began touches are hit-tested; touches with unknown ids that are not
    // Began are ignored.
    void dispatch(std::vector<Touch> touches, const Event& event);

    // Cancels every touch in progress (recognisers and views alike).
    void cancelAllTouches();

    // No finger down, no recogniser deciding, no delayed touch.
    bool isIdle() const;
    std::size_t touchesDown() const;
    // The views fingers are down on, `view` or views inside it.
    std::vector<std::shared_ptr<View>> viewsWithFingerDownIn(const View& view) const;
    // Fingers down on `from` go on on `to`: `from` hears them cancelled, `to`
    // takes them over without a second touch-down (Control::takeOverTouch).
    // Fingers whose touches a recogniser still holds back stay where they
    // are. Answers the caller's ids of the fingers moved.
    std::vector<std::uint64_t> handOver(const View& from, const std::shared_ptr<Control>& to);

    // From GestureRecognizer::setState and setEnabled.
    void requestState(GestureRecognizer& recognizer, GestureState state);

  private:
    struct Delivery {
        TouchPhase phase;
        Touch touch;
        Event event;
    };
    struct Entry {
        Touch touch;  // the latest
        std::shared_ptr<View> view;
        std::vector<std::weak_ptr<GestureRecognizer>> recognizers;
        std::vector<Delivery> delayed;
        bool down = true;
        bool beganDelivered = false;
        bool finishedForView = false;  // ended or cancelled delivered, or cancelled by a recogniser
    };

    void began(std::vector<Touch>& touches, const Event& event);
    void deliverToRecognizers(TouchPhase phase, const std::vector<Touch>& touches, const Event& event);
    void deliverToViews(TouchPhase phase, const std::vector<Touch>& touches, const Event& event);
    void sendToView(View& view, TouchPhase phase, const std::vector<Touch>& touches, const Event& event);

    // Possible -> Began/Ended, or pending while a required recogniser decides.
    void tryRecognize(const std::shared_ptr<GestureRecognizer>& g, GestureState wanted);
    void commit(const std::shared_ptr<GestureRecognizer>& g, GestureState wanted);
    void fail(const std::shared_ptr<GestureRecognizer>& g);
    bool simultaneous(GestureRecognizer& a, GestureRecognizer& b) const;
    bool prevents(GestureRecognizer& winner, GestureRecognizer& loser) const;
    bool blockedByControl(const GestureRecognizer& g) const;
    void cancelViewTouchesOf(const GestureRecognizer& g);
    // Resolves pending recognitions, flushes delayed touches, ends the sequence.
    void settle();
    bool resolvePending();
    void flushDelayed();
    bool delaying(const Entry& entry, TouchPhase phase) const;
    void endSequenceIfDone();
    std::shared_ptr<GestureRecognizer> inArena(const GestureRecognizer& g) const;

    View& window_;
    // Keyed by the router's own touch id, fresh for every touch-down, so a
    // caller may reuse finger ids.
    std::map<std::uint64_t, Entry> entries_;
    std::map<std::uint64_t, std::uint64_t> liveIds_;  // the caller's id of a finger down -> ours
    std::uint64_t nextId_ = 1;
    std::vector<std::shared_ptr<GestureRecognizer>> arena_;
    int depth_ = 0;       // > 0 while dispatching or settling: settling waits for the end
    bool dirty_ = false;  // a state changed while settling waited
    // The last lift, for the tap count of the next touch.
    double lastTapTime_ = -1e9;
    Point lastTapLocation_;
    int lastTapCount_ = 0;
};

}  // namespace kv
