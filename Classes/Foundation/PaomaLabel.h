// A one-line marquee label: a text wider than the label scrolls to the left
// by a quarter of its average character width every 0.1 s, for ever; once its
// end has passed the middle, its start comes in again from the right edge,
// half a label's width behind. A text that fits stands still and runs no timer.
// Each label keeps its own scroll position.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/Font.h"
#include "ui/View.h"

namespace kv {

class Timer;

class PaomaLabel : public View {
  public:
    static constexpr double kTickInterval = 0.1;

    PaomaLabel();
    explicit PaomaLabel(const Rect& frame);
    ~PaomaLabel() override;
    static std::shared_ptr<PaomaLabel> initWithFrame(const Rect& frame);

    const std::string& text() const { return text_; }
    // Restarts the position (and a running timer); the next drawing shows it.
    void setText(std::string text);
    // Bold system font of 13 points unless set.
    const Font& font() const;
    void setFont(const Font& font);
    // Grey 32/255 unless set.
    const Color& textColor() const;
    void setTextColor(const Color& color);

    // One tick of the marquee: the next position, then a redraw.
    void timerAction();
    bool isRunning() const;

    // Where the running text starts now (label coordinates), and where the next
    // pass starts with how many of its characters show (none when it has not come in).
    struct Position {
        double x = 0;
        std::optional<double> nextX;
        std::string nextText;
    };
    Position position();
    // The whole text's width in the font, and the distance of one tick.
    double textWidth() const;
    double stepLength() const;

    void draw(cairo_t* cr, const Rect& dirty) override;
    // Leaving its superview stops the ticks.
    void didMoveToSuperview() override;

  private:
    void startTimer();
    void stopTimer();
    void updatePosition();

    std::string text_;
    std::optional<Font> font_;
    std::optional<Color> textColor_;
    std::shared_ptr<Timer> timer_;
    // The scroll counters, per label.
    long step_ = -1;
    long tail_ = 0;
    long positionedStep_ = 0;  // the step position_ was computed for
    bool positioned_ = false;
    Position position_;
};

}  // namespace kv
