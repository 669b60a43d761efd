// Pan: continuous; begins once the fingers' centroid has moved the hysteresis
// distance (10 points) from where it touched down, then reports every move as
// Changed with a translation and a velocity read from the touches' times on
// the run loop's clock; the lift ends it.
#pragma once

#include <deque>
#include <limits>

#include "ui/GestureRecognizer.h"

namespace kv {

// Movement before a pan begins, points.
inline constexpr double kPanHysteresis = 10;

class PanGestureRecognizer : public GestureRecognizer {
  public:
    using GestureRecognizer::GestureRecognizer;

    // The centroid's movement since touch-down (or since setTranslation), in
    // `view`'s coordinate space (null: the window's).
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    // Points per second in `view`'s coordinate space, from the moves of the
    // last tenth of a second; zero while the fingers rest.
    Point velocityInView(const View* view) const;

    std::size_t minimumNumberOfTouches() const { return minTouches_; }
    void setMinimumNumberOfTouches(std::size_t n) { minTouches_ = n < 1 ? 1 : n; }
    std::size_t maximumNumberOfTouches() const { return maxTouches_; }
    void setMaximumNumberOfTouches(std::size_t n) { maxTouches_ = n < 1 ? 1 : n; }

    bool isContinuous() const override { return true; }
    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<Touch>& touches, const Event& event) override;
    void reset() override;

  private:
    struct Sample {
        double time;
        Point location;  // window coordinates
    };
    // Window coordinates: the centroid of the fingers it follows, leaving out `except`.
    Point centroid(const std::vector<Touch>* except = nullptr) const;
    // Keeps the translation when the fingers it follows change.
    void rebase(Point newCentroid);
    void addSample(double time, Point location);
    Point windowTranslation() const;

    std::size_t minTouches_ = 1;
    std::size_t maxTouches_ = std::numeric_limits<std::size_t>::max();
    Point origin_;           // window coordinates the translation is measured from
    Point lastCentroid_;     // window coordinates
    Point translationBase_;  // window-space translation carried over from setTranslation / finger changes
    std::deque<Sample> samples_;
    std::vector<std::uint64_t> used_;  // the fingers it follows (at most maximumNumberOfTouches)
};

}  // namespace kv
