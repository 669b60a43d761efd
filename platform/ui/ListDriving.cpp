#include "ui/ListDriving.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "ui/Driver.h"
#include "ui/ControllerTransition.h"
#include "ui/PickerView.h"
#include "ui/ScrollView.h"
#include "ui/Window.h"

namespace kv {

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kPace = 600;    // points per second of a drag with no velocity of its own
constexpr double kRest = 0.15;   // a finger held this long reads as still
constexpr double kPullStep = 4;  // points per frame while pulling
constexpr int kMaxPullFrames = 600;

Point scaled(Point p, double k) {
    return {p.x * k, p.y * k};
}

double length(Point p) {
    return std::hypot(p.x, p.y);
}

// One finger on a scroll view: real touches through its window when it is in
// a visible Window, else the scroll view's drag path.
class Finger {
  public:
    explicit Finger(ScrollView& scrollView) : view_(scrollView) {
        window_ = dynamic_cast<Window*>(scrollView.window());
    }

    // `at` in the scroll view's coordinates. False when a person could not touch it.
    bool down(Point at) {
        // As a person waits for a screen moving in to stand, and comes down at
        // a member's pace after his last tap, as the driver's tap does.
        if (window_ && currentClock().isManual()) {
            Driver().waitSinceLastTap(Driver::kMemberPace);
            if (const double wait = ControllerTransition::timeUntilIdle(); wait > 0) RunLoop::main().advance(wait);
        }
        time_ = currentClock().now();
        if (!window_) return true;
        if (window_->isHidden()) return false;
        location_ = view_.convertPointTo(at, nullptr);
        send(TouchPhase::Began);
        return true;
    }

    void moveBy(Point delta, double seconds) {
        tick(seconds);
        if (!window_) {
            if (!view_.isDragging()) view_.beginDrag();
            view_.dragBy(delta);
            return;
        }
        Point a = view_.convertPointTo({0, 0}, nullptr);
        Point b = view_.convertPointTo(delta, nullptr);
        location_ = {location_.x + b.x - a.x, location_.y + b.y - a.y};
        send(TouchPhase::Moved);
    }

    void rest(double seconds) { tick(seconds); }

    void up(Point velocity) {
        if (!window_) {
            view_.endDrag(velocity);
            return;
        }
        send(TouchPhase::Ended);
    }

  private:
    void tick(double seconds) {
        time_ += seconds;
        if (currentClock().isManual()) RunLoop::main().advance(seconds);
    }

    void send(TouchPhase phase) {
        Touch t;
        t.id = kFingerId;
        t.phase = phase;
        t.locationInWindow = location_;
        t.timestamp = time_;
        window_->sendEvent({t});
    }

    static constexpr std::uint64_t kFingerId = 0x4C495354;  // one finger, distinct from a test's own

    ScrollView& view_;
    Window* window_ = nullptr;
    Point location_;
    double time_ = 0;
};

// Where a finger starts so that a drag by `distance` stays over the visible part.
Point startFor(const ScrollView& scrollView, Point distance) {
    const Rect b = scrollView.bounds();
    Point p{b.midX() - distance.x / 2, b.midY() - distance.y / 2};
    p.x = std::clamp(p.x, b.minX() + 2, std::max(b.minX() + 2, b.maxX() - 2));
    p.y = std::clamp(p.y, b.minY() + 2, std::max(b.minY() + 2, b.maxY() - 2));
    return p;
}

// Pulls with the finger from `start` by `step` per frame until `done`, holds
// still and lets go. Returns the offset y at the release, NaN without a drag.
template <class Done>
double pull(ScrollView& scrollView, Point start, Point step, Done done) {
    Finger finger(scrollView);
    if (!finger.down(start)) return std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < kMaxPullFrames && !done(); ++i) finger.moveBy(step, kFrame);
    finger.rest(kRest);
    const bool dragged = scrollView.isDragging();
    const double y = scrollView.contentOffset().y;
    finger.up({0, 0});
    return dragged ? y : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

bool dragScrollView(ScrollView& scrollView, Point distance, Point releaseVelocity) {
    const double len = length(distance);
    const double speed = length(releaseVelocity);
    const bool along = len > 0 && speed > 0 &&
                       distance.x * releaseVelocity.x + distance.y * releaseVelocity.y > 0.99 * len * speed;
    const double pace = along ? speed : kPace;

    Finger finger(scrollView);
    if (!finger.down(startFor(scrollView, distance))) return false;
    if (len > 0) {
        const double duration = len / pace;
        const int frames = std::max(2, static_cast<int>(std::ceil(duration / kFrame)));
        for (int i = 0; i < frames; ++i) finger.moveBy(scaled(distance, 1.0 / frames), duration / frames);
    }
    if (speed == 0) {
        finger.rest(kRest);
    } else if (!along) {
        for (int i = 0; i < 3; ++i) finger.moveBy(scaled(releaseVelocity, kFrame), kFrame);
    }
    const bool dragged = scrollView.isDragging();
    finger.up(releaseVelocity);
    return dragged;
}

double pullDown(ScrollView& scrollView, double threshold) {
    const Rect b = scrollView.bounds();
    return pull(scrollView, {b.midX(), b.minY() + b.size.height * 0.15}, {0, kPullStep},
                [&] { return scrollView.contentOffset().y < -threshold; });
}

double pullUp(ScrollView& scrollView, double threshold) {
    const Rect b = scrollView.bounds();
    return pull(scrollView, {b.midX(), b.minY() + b.size.height * 0.85}, {0, -kPullStep}, [&] {
        return scrollView.contentOffset().y > scrollView.maximumContentOffset().y + threshold;
    });
}

long swipePage(ScrollView& scrollView, int direction) {
    const Size page = scrollView.bounds().size;
    const bool horizontal = scrollView.contentSize().width > page.width + 1e-9;
    const double sign = direction >= 0 ? -1 : 1;  // the finger moves against the pages
    const double extent = horizontal ? page.width : page.height;
    Point distance = horizontal ? Point{sign * extent * 0.25, 0} : Point{0, sign * extent * 0.25};
    Point velocity = horizontal ? Point{sign * 800, 0} : Point{0, sign * 800};
    dragScrollView(scrollView, distance, velocity);
    settleScrolling(scrollView);
    const double offset = horizontal ? scrollView.contentOffset().x : scrollView.contentOffset().y;
    return extent > 0 ? std::lround(offset / extent) : 0;
}

bool settleScrolling(ScrollView& scrollView, double maxSeconds) {
    auto moving = [&] { return scrollView.isDecelerating() || scrollView.isScrollAnimating(); };
    if (!currentClock().isManual()) {
        RunLoop::main().runUntilIdle();
        return !moving();
    }
    for (double waited = 0; moving() && waited < maxSeconds; waited += kFrame)
        RunLoop::main().advance(kFrame);
    return !moving();
}

std::shared_ptr<TableViewCell> scrollTableToRow(TableView& table, const IndexPath& indexPath,
                                                TableViewScrollPosition position) {
    table.scrollToRow(indexPath, position, false);
    table.layoutIfNeeded();
    return table.cellForRow(indexPath);
}

bool spinPicker(Driver& driver, PickerView& picker, long component, long rows) {
    constexpr long kRowsAStroke = 3;
    while (rows != 0) {
        const long step = std::clamp(rows, -kRowsAStroke, kRowsAStroke);
        const Point centre = picker.centerOfComponent(component);
        // A slow stroke, held still at the end, so the wheel settles where the finger stops.
        if (!driver.drag(picker.convertPointTo(centre, nullptr), {0, -double(step) * PickerView::kRowHeight}, 120))
            return false;
        driver.advance(0.5);
        rows -= step;
    }
    return true;
}

}  // namespace kv
