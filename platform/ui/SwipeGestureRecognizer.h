// Swipe: discrete; recognises a quick straight movement of the required
// fingers in one of the allowed directions.
#pragma once

#include "ui/GestureRecognizer.h"

namespace kv {

enum class SwipeDirection : unsigned { Right = 1u << 0, Left = 1u << 1, Up = 1u << 2, Down = 1u << 3 };
constexpr SwipeDirection operator|(SwipeDirection a, SwipeDirection b) {
    return static_cast<SwipeDirection>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool operator&(SwipeDirection a, SwipeDirection b) {
    return (static_cast<unsigned>(a) & static_cast<unsigned>(b)) != 0;
}

// A swipe covers at least this distance (points) along its direction...
inline constexpr double kSwipeMinimumDistance = 30;
// ...within this many seconds of touch-down, straying at most half as far sideways.
inline constexpr double kSwipeMaximumDuration = 0.5;

class SwipeGestureRecognizer : public GestureRecognizer {
  public:
    using GestureRecognizer::GestureRecognizer;

    SwipeDirection direction() const { return direction_; }
    void setDirection(SwipeDirection d) { direction_ = d; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int n) { touchesRequired_ = n < 1 ? 1 : n; }

    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<Touch>& touches, const Event& event) override;
    void reset() override;

  private:
    Point centroid() const;

    SwipeDirection direction_ = SwipeDirection::Right;
    int touchesRequired_ = 1;
    Point start_;
    double startTime_ = 0;
    bool started_ = false;
};

}  // namespace kv
