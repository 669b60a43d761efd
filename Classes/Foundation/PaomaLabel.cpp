/*
 * Draws a one-line text and, when it is wider than the label, moves it left on a repeating timer.
 * Drawing starts the timer; each tick advances step_ and asks for a redraw, and the redraw turns
 * step_ into a place through position() and updatePosition(). tail_ counts the places computed
 * while the following pass is already in view, so that the wrap can carry on from there.
 */
#include "Foundation/PaomaLabel.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "ui/TextLayout.h"

namespace kv {

namespace {

const Font& defaultFont() {
    static const Font font = Font::boldSystem(13);
    return font;
}

const Color& defaultColor() {
    static const Color color = Color::rgb(32, 32, 32);
    return color;
}

}  // namespace

PaomaLabel::PaomaLabel() {
    setBackgroundColor(Color::clear());
}

PaomaLabel::PaomaLabel(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::clear());
}

PaomaLabel::~PaomaLabel() {
    stopTimer();
}

std::shared_ptr<PaomaLabel> PaomaLabel::initWithFrame(const Rect& frame) {
    return std::make_shared<PaomaLabel>(frame);
}

const Font& PaomaLabel::font() const {
    return font_ ? *font_ : defaultFont();
}

void PaomaLabel::setFont(const Font& font) {
    font_ = font;
    // The text's width changes with the font, so the cached position is dropped; step_ stays, and
    // the scroll goes on from its current tick.
    positioned_ = false;
    setNeedsDisplay();
}

const Color& PaomaLabel::textColor() const {
    return textColor_ ? *textColor_ : defaultColor();
}

void PaomaLabel::setTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void PaomaLabel::setText(std::string text) {
    text_ = std::move(text);
    // At step -1 the text stands one tick's distance right of the edge; the first tick brings it
    // to 0.
    step_ = -1;
    tail_ = 0;
    positioned_ = false;
    if (timer_) {
        stopTimer();
        startTimer();
    }
}

bool PaomaLabel::isRunning() const {
    return timer_ != nullptr;
}

double PaomaLabel::textWidth() const {
    if (text_.empty()) return 0;
    return measureText(text_, font(), {kTextUnbounded, kTextUnbounded}, LineBreakMode::Clip, 1).width;
}

double PaomaLabel::stepLength() const {
    const std::size_t count = utf16Length(text_);
    if (count == 0) return 0;
    // A text 200 points wide with 20 UTF-16 units averages 10 points each, so a tick moves it 2.5.
    return textWidth() / static_cast<double>(count) * 0.25;
}

void PaomaLabel::timerAction() {
    ++step_;
    setNeedsDisplay();
}

void PaomaLabel::updatePosition() {
    const double width = bounds().size.width;
    const double tw = textWidth();
    const double g = stepLength();
    double x = -(g * static_cast<double>(step_));
    // In a 100-point label with that 200-point text, the next pass shows from step 61 to 79, so
    // tail_ is 19 at step 80: x becomes 100 - 2.5 * 19 = 52.5, the last nextX, and step_ becomes
    // -20, from which later ticks count up.
    if (std::floor(std::fabs(x)) >= tw) {
        // The pass has left on the left: the following pass runs on from where it is.
        x = width - g * static_cast<double>(tail_);
        step_ = -tail_ - 1;
        tail_ = 0;
    }
    position_ = Position{x, std::nullopt, {}};
    if (x < 0 && x + tw < width / 2) {
        ++tail_;
        const double b = width - (x + tw) - width / 2;
        const long characters = static_cast<long>(utf16Length(text_));
        // b / g counts ticks, four to an average character, so n is more than fits; the clip in
        // draw() cuts the rest.
        const long n = std::min(static_cast<long>(std::floor(b / g)), characters - 1);
        position_.nextX = width - b;
        position_.nextText = cutToUtf16Length(text_, static_cast<std::size_t>(std::max(0L, n)));
    }
    // Stored after the wrap may have changed step_, so a second call in the same tick reuses
    // position_ and does not count tail_ twice.
    positionedStep_ = step_;
    positioned_ = true;
}

PaomaLabel::Position PaomaLabel::position() {
    if (textWidth() <= bounds().size.width) return {};
    if (!positioned_ || positionedStep_ != step_) updatePosition();
    return position_;
}

void PaomaLabel::draw(cairo_t* cr, const Rect& /*dirty*/) {
    const Rect b = bounds();
    TextStyle style;
    style.font = font();
    style.color = textColor();
    style.lineBreak = LineBreakMode::Clip;
    style.numberOfLines = 1;
    const double tw = textWidth();
    if (tw <= b.size.width) {
        if (!text_.empty()) drawText(cr, AttributedText(text_), style, b);
        return;
    }
    const Position pos = position();
    cairo_save(cr);
    cairo_rectangle(cr, b.origin.x, b.origin.y, b.size.width, b.size.height);
    cairo_clip(cr);
    drawText(cr, AttributedText(text_), style, Rect(b.origin.x + pos.x, b.origin.y, tw + 1, b.size.height));
    if (pos.nextX && !pos.nextText.empty())
        drawText(cr, AttributedText(pos.nextText), style,
                 Rect(b.origin.x + *pos.nextX, b.origin.y, b.size.width, b.size.height));
    cairo_restore(cr);
    if (!timer_) startTimer();
}

void PaomaLabel::startTimer() {
    std::weak_ptr<View> weak = weak_from_this();
    timer_ = Timer::scheduled(kTickInterval, true, [weak](Timer& timer) {
        if (auto self = std::static_pointer_cast<PaomaLabel>(weak.lock()))
            self->timerAction();
        else
            timer.invalidate();
    });
}

void PaomaLabel::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void PaomaLabel::didMoveToSuperview() {
    View::didMoveToSuperview();
    if (!superview()) stopTimer();
}

}  // namespace kv
