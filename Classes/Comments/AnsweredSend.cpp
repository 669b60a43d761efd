/*
 * Tracks the sent text inside the input field as a held span, so that an answer arriving later can
 * remove just that text. sent() starts the span, and takeSentText() or kept() ends it.
 */
#include "Comments/AnsweredSend.h"

#include "foundation/Text.h"
#include "ui/GrowingTextView.h"

namespace kv {

void AnsweredSend::sent(GrowingTextView& field) {
    field.internalTextView()->holdSpan(Range{0, utf16Length(field.text())});
    openingsAtSend_ = openings_;
}

void AnsweredSend::sentAgain(GrowingTextView& field, const std::string& letter) {
    auto& input = *field.internalTextView();
    if (trimWhitespaceAndNewlines(field.text()) == letter)
        input.holdSpan(Range{0, utf16Length(field.text())});
    else
        input.releaseSpan();
}

void AnsweredSend::takeSentText(GrowingTextView& field) const {
    // The span is copied out before its release, which would lose it.
    auto& input = *field.internalTextView();
    const std::optional<Range> sentText = input.heldSpan();
    input.releaseSpan();
    if (!sentText) return;
    std::string left = field.text();
    // The span counts UTF-16 units while the string is cut in bytes: for 你好ok with 你好 sent, {0, 2}
    // becomes bytes {0, 6} and "ok" is left.
    Range bytes = byteRangeFromUtf16(left, *sentText);
    left.erase(bytes.location, bytes.length);
    // Blanks left beside the sent text were part of it, not something typed.
    if (trimWhitespaceAndNewlines(left).empty() && !input.markedTextRange())
        field.setText("");
    else
        field.removeText(*sentText);
}

void AnsweredSend::kept(GrowingTextView& field) const {
    field.internalTextView()->releaseSpan();
}

}  // namespace kv
