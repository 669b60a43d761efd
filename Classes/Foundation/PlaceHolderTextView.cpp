/*
 * Keeps the hint as the text view's own text, with no flag: the hint counts as showing while that
 * text equals placeholder_. The editing notifications take the hint out and put it back, and
 * text() and the colour setter ask showsPlaceholder() first.
 */
#include "Foundation/PlaceHolderTextView.h"

namespace kv {

PlaceHolderTextView::PlaceHolderTextView() {
    awakeFromNib();
}

PlaceHolderTextView::PlaceHolderTextView(const Rect& frame) : TextView(frame) {
    awakeFromNib();
}

std::shared_ptr<PlaceHolderTextView> PlaceHolderTextView::initWithFrame(const Rect& frame) {
    return std::make_shared<PlaceHolderTextView>(frame);
}

void PlaceHolderTextView::awakeFromNib() {
    // The observers go with observers_, so a closed box is never called.
    const void* self = static_cast<const TextView*>(this);
    observers_.observe(
        kTextViewTextDidBeginEditingNotification, [this](const Notification&) { beginEditing(); }, self);
    observers_.observe(
        kTextViewTextDidEndEditingNotification, [this](const Notification&) { endEditing(); }, self);
    realTextColor_ = Color::black();
    placeholderColor_ = Color::lightGray();
}

void PlaceHolderTextView::setPlaceholder(std::string placeholder) {
    // The shown text changes before placeholder_ does: once placeholder_ is replaced, the old hint
    // would no longer match and would pass for typed text.
    if (showsPlaceholder() && !isFirstResponder()) {
        TextView::setText(placeholder);
        TextView::setTextColor(placeholderColor_);
    }
    placeholder_ = std::move(placeholder);
    endEditing();
}

std::string PlaceHolderTextView::text() const {
    if (showsPlaceholder()) return "";
    return realText();
}

void PlaceHolderTextView::setText(std::string text) {
    if (!text.empty() || isFirstResponder())
        TextView::setText(std::move(text));
    else
        TextView::setText(placeholder_);
    // Chosen after the text is set: with the hint "Name", setText("") on an unfocused box leaves
    // "Name" in the view, so the placeholder colour applies.
    setTextColor(showsPlaceholder() ? placeholderColor_ : realTextColor_);
}

void PlaceHolderTextView::setTextColor(const Color& color) {
    if (showsPlaceholder()) {
        // Another colour set now waits in realTextColor_ until beginEditing() applies it.
        if (color == placeholderColor_)
            TextView::setTextColor(color);
        else
            realTextColor_ = color;
        return;
    }
    realTextColor_ = color;
    TextView::setTextColor(color);
}

void PlaceHolderTextView::beginEditing() {
    if (showsPlaceholder()) {
        TextView::setText("");
        TextView::setTextColor(realTextColor_);
    }
}

void PlaceHolderTextView::endEditing() {
    if (realText().empty()) {
        TextView::setText(placeholder_);
        TextView::setTextColor(placeholderColor_);
    }
}

}  // namespace kv
