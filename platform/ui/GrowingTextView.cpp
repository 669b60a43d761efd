/*
 * Keeps an input as tall as its text, between two limits. Text set from code and text typed by the
 * user both end in updatePlaceholder and refreshHeight, which measures the text, clamps the result
 * and resizes at once or in an animation. Resizing sets the outer frame, and layoutSubviews
 * derives the inner text view's frame from it; the inner frame is then what the next measurement
 * is compared with. Editing questions from the inner text view are passed to the delegate with
 * this view as the sender.
 */
#include "ui/GrowingTextView.h"

#include <algorithm>
#include <cmath>

#include "ui/Animation.h"
#include "ui/Label.h"

namespace kv {

GrowingTextView::GrowingTextView(const Rect& frame) : View(frame) {
    textView_ = std::make_shared<TextView>(Rect(0, 0, frame.width(), frame.height()));
    textView_->setBackgroundColor(Color::clear());
    textView_->setScrollEnabled(false);
    textView_->setDelegate(this);
    addSubview(textView_);
    placeholder_ = std::make_shared<Label>();
    placeholder_->setTextColor(Color::white(0.7));
    // The placeholder lies over the text view, so touches have to pass through it to reach the
    // input.
    placeholder_->setUserInteractionEnabled(false);
    addSubview(placeholder_);
    // The limits are measured by the inner text view at its present width, so it has to exist by
    // now.
    minHeight_ = heightForLines(minLines_);
    maxHeight_ = heightForLines(maxLines_);
    updatePlaceholder();
}

GrowingTextView::~GrowingTextView() {
    // internalTextView() shares the text view out, so it may outlive this view and must not keep a
    // pointer to it.
    textView_->setDelegate(nullptr);
}

void GrowingTextView::setText(std::string text) {
    textView_->setText(std::move(text));
    updatePlaceholder();
    refreshHeight();
}

void GrowingTextView::removeText(Range range) {
    textView_->removeTextFromCode(range);
    updatePlaceholder();
    refreshHeight();
}

void GrowingTextView::setFont(const Font& font) {
    textView_->setFont(font);
    placeholder_->setFont(font);
    // Both limits are cached heights in the old font; they are measured again before refreshHeight
    // clamps with them.
    minHeight_ = heightForLines(minLines_);
    maxHeight_ = heightForLines(maxLines_);
    setNeedsLayout();
    refreshHeight();
}

const std::string& GrowingTextView::placeholder() const {
    return placeholder_->text();
}

void GrowingTextView::setPlaceholder(std::string placeholder) {
    placeholder_->setText(std::move(placeholder));
    updatePlaceholder();
}

void GrowingTextView::setPlaceholderColor(const Color& color) {
    placeholder_->setTextColor(color);
}

void GrowingTextView::setMinNumberOfLines(int lines) {
    minLines_ = std::max(1, lines);
    minHeight_ = heightForLines(minLines_);
    refreshHeight();
}

void GrowingTextView::setMaxNumberOfLines(int lines) {
    maxLines_ = std::max(1, lines);
    maxHeight_ = heightForLines(maxLines_);
    refreshHeight();
}

void GrowingTextView::setContentInset(const EdgeInsets& inset) {
    inset_ = inset;
    setNeedsLayout();
}

void GrowingTextView::setScrollable(bool on) {
    scrollable_ = on;
    refreshHeight();
}

double GrowingTextView::heightForLines(int lines) const {
    // Three lines give "|W|\n|W|\n|W|", measured by the same call as the real text, so that limits
    // and text heights compare like with like.
    std::string probe = "|W|";
    for (int i = 1; i < lines; ++i) probe += "\n|W|";
    return textView_->heightForText(probe, textView_->bounds().width());
}

double GrowingTextView::measuredHeight() const {
    return textView_->heightForText(textView_->text(), textView_->bounds().width());
}

void GrowingTextView::refreshHeight() {
    const double measured = measuredHeight();
    // std::clamp needs its lower bound not above the upper one. With a minimum of 100 and a
    // maximum of 60 both bounds become 100, so the minimum wins.
    const double height = std::clamp(measured, minHeight_, std::max(minHeight_, maxHeight_));
    // Past the maximum the text scrolls inside.
    textView_->setScrollEnabled(scrollable_ && measured > maxHeight_);
    const double current = textView_->frame().height();
    // Differences under half a point are ignored: from 36 to 36.3 nothing is resized and the
    // delegate is not called. Scrolling is switched before this return because text can pass the
    // maximum while the height already stands at it.
    if (std::fabs(height - current) < 0.5) return;
    if (delegate_) delegate_->growingTextViewWillChangeHeight(*this, height);
    if (!animate_ || duration_ <= 0) {
        resizeTo(height);
        if (delegate_) delegate_->growingTextViewDidChangeHeight(*this, height);
        return;
    }
    // The animation may outlast the view, so its blocks hold no ownership and do nothing once the
    // view is gone. The view must be owned by a shared_ptr for the animated path to resize it.
    std::weak_ptr<View> weak = weak_from_this();
    View::animate(
        duration_, 0, AnimationOptions::AllowUserInteraction | AnimationOptions::BeginFromCurrentState,
        [weak, height] {
            if (auto self = std::static_pointer_cast<GrowingTextView>(weak.lock())) self->resizeTo(height);
        },
        [weak, height](bool) {
            // The delegate is looked up again at the end, so one cleared during the animation is
            // not called. The flag is ignored, and the height reported is the one this change
            // aimed at.
            auto self = std::static_pointer_cast<GrowingTextView>(weak.lock());
            if (self && self->delegate_) self->delegate_->growingTextViewDidChangeHeight(*self, height);
        });
}

void GrowingTextView::resizeTo(double height) {
    Rect f = frame();
    // The inverse of layoutSubviews: a text height of 40 with insets of 5 above and below makes a
    // frame of 50, from which the layout takes 10 off again.
    f.size.height = height + inset_.top + inset_.bottom;
    setFrame(f);
    layoutIfNeeded();
}

void GrowingTextView::layoutSubviews() {
    const Rect b = bounds();
    textView_->setFrame(Rect(inset_.left, inset_.top, std::max(0.0, b.width() - inset_.left - inset_.right),
                             std::max(0.0, b.height() - inset_.top - inset_.bottom)));
    const EdgeInsets& ti = textView_->textContainerInset();
    const double line = std::ceil(textView_->font().lineHeight());
    // Starts where the first line of the inner text does, past the content inset, the container
    // inset and the fragment padding. It is one line high, rounded up: 19.2 becomes 20.
    placeholder_->setFrame(Rect(
        inset_.left + ti.left + TextView::kLineFragmentPadding, inset_.top + ti.top,
        std::max(0.0, b.width() - inset_.left - inset_.right - 2 * TextView::kLineFragmentPadding), line));
}

void GrowingTextView::updatePlaceholder() {
    placeholder_->setHidden(textView_->hasText() || placeholder_->text().empty());
}

bool GrowingTextView::becomeFirstResponder() {
    // Focus lives in the inner text view, which does the editing, so all three responder methods
    // are handed to it.
    return textView_->becomeFirstResponder();
}

bool GrowingTextView::resignFirstResponder() {
    return textView_->resignFirstResponder();
}

bool GrowingTextView::isFirstResponder() const {
    return textView_->isFirstResponder();
}

// --- The inner text view's delegate ----------------------------------------------------------

bool GrowingTextView::textViewShouldBeginEditing(TextView&) {
    return !delegate_ || delegate_->growingTextViewShouldBeginEditing(*this);
}

bool GrowingTextView::textViewShouldEndEditing(TextView&) {
    return !delegate_ || delegate_->growingTextViewShouldEndEditing(*this);
}

void GrowingTextView::textViewDidBeginEditing(TextView&) {
    if (delegate_) delegate_->growingTextViewDidBeginEditing(*this);
}

void GrowingTextView::textViewDidEndEditing(TextView&) {
    if (delegate_) delegate_->growingTextViewDidEndEditing(*this);
}

bool GrowingTextView::textViewShouldChangeTextInRange(TextView&, Range range, const std::string& text) {
    // Deleting from an empty text changes nothing.
    if (!textView_->hasText() && text.empty()) return false;
    if (delegate_) {
        if (auto answer = delegate_->growingTextViewShouldChangeTextInRange(*this, range, text))
            return *answer;
        // Matches a lone line break; longer text that contains one, such as a pasted paragraph, is
        // let in without this question.
        if (text == "\n") {
            if (auto ends = delegate_->growingTextViewShouldReturn(*this)) {
                if (*ends) {
                    textView_->resignFirstResponder();
                    return false;
                }
            }
        }
    }
    return true;
}

void GrowingTextView::textViewDidChange(TextView&) {
    // Holds the view until the method ends, since a delegate called from refreshHeight or below
    // may drop the last other reference to it.
    std::shared_ptr<View> keep = weak_from_this().lock();
    updatePlaceholder();
    refreshHeight();
    if (delegate_) delegate_->growingTextViewDidChange(*this);
}

}  // namespace kv
