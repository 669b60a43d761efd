// Tap: recognises when the required number of fingers touch down and lift,
// the required number of times, without moving, each next tap coming within
// the platform's multi-tap interval of the last on the run loop's clock.
#pragma once

#include "foundation/RunLoop.h"
#include "ui/GestureRecognizer.h"

namespace kv {

// Between one tap's lift and the next one's touch-down, seconds.
inline constexpr double kMultiTapInterval = 0.35;
// How far the next tap of a multi-tap may land from the first, points.
inline constexpr double kMultiTapDistance = 45;
// Movement beyond which a finger no longer taps, points.
inline constexpr double kTapMovementAllowance = 10;

class TapGestureRecognizer : public GestureRecognizer {
  public:
    using GestureRecognizer::GestureRecognizer;
    ~TapGestureRecognizer() override;

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int n) { tapsRequired_ = n < 1 ? 1 : n; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int n) { touchesRequired_ = n < 1 ? 1 : n; }

    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<Touch>& touches, const Event& event) override;
    void reset() override;

  private:
    void cancelTimer();
    void failAfter(double seconds);

    int tapsRequired_ = 1;
    int touchesRequired_ = 1;
    int tapsDone_ = 0;
    std::size_t fingersThisTap_ = 0;  // the most down at once during this tap
    bool tapInProgress_ = false;
    Point firstLocation_;                                  // window coordinates of the first tap
    std::vector<std::pair<std::uint64_t, Point>> starts_;  // where each finger of this tap went down
    RunLoop::CallId timer_ = 0;
};

}  // namespace kv
