// Long press: continuous; begins once the required fingers have stayed down,
// within the allowable movement, for the minimum press duration on the run
// loop's clock; then reports moves as Changed and the lift as Ended.
#pragma once

#include "foundation/RunLoop.h"
#include "ui/GestureRecognizer.h"

namespace kv {

class LongPressGestureRecognizer : public GestureRecognizer {
  public:
    using GestureRecognizer::GestureRecognizer;
    ~LongPressGestureRecognizer() override;

    // Seconds; 0.5 by default.
    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds < 0 ? 0 : seconds; }
    // Points the fingers may wander before the press begins; 10 by default.
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double points) { allowableMovement_ = points; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int n) { touchesRequired_ = n < 1 ? 1 : n; }

    bool isContinuous() const override { return true; }
    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<Touch>& touches, const Event& event) override;
    void reset() override;

  private:
    void cancelTimer();

    double minimumPressDuration_ = 0.5;
    double allowableMovement_ = 10;
    int touchesRequired_ = 1;
    std::vector<std::pair<std::uint64_t, Point>> starts_;  // window coordinates per finger
    RunLoop::CallId timer_ = 0;
};

}  // namespace kv
