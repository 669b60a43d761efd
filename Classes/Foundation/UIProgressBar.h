// A rounded capsule progress bar drawn in two tones: the remaining track and,
// inset in it, the progress from the left.
#pragma once

#include <memory>
#include <optional>

#include "ui/View.h"

namespace kv {

class UIProgressBar : public View {
  public:
    UIProgressBar();
    explicit UIProgressBar(const Rect& frame);
    static std::shared_ptr<UIProgressBar> initWithFrame(const Rect& frame);

    void setNewRect(const Rect& rect);
    float minValue() const { return minValue_; }
    void setMinValue(float value);
    float maxValue() const { return maxValue_; }
    void setMaxValue(float value);
    float currentValue() const { return currentValue_; }
    void setCurrentValue(float value);
    const Color& lineColor() const { return lineColor_; }
    void setLineColor(const Color& color);
    const Color& progressColor() const { return progressColor_; }
    void setProgressColor(const Color& color);
    const Color& progressRemainingColor() const { return progressRemainingColor_; }
    void setProgressRemainingColor(const Color& color);

    // Where the progress capsule runs (x from, x to) in a rectangle of
    // width w and height h; nothing when there is no progress to draw.
    struct Span {
        double from = 0;
        double to = 0;
    };
    std::optional<Span> progressSpan(double w, double h) const;

    void draw(cairo_t* cr, const Rect& dirty) override;

  private:
    float minValue_ = 0;
    float maxValue_ = 1;
    float currentValue_ = 0;
    Color lineColor_ = Color::white();
    Color progressColor_ = Color::darkGray();
    Color progressRemainingColor_ = Color::lightGray();
};

}  // namespace kv
