#include "Comments/AnsweredSend.h"

#include "foundation/Text.h"
#include "ui/GrowingTextView.h"

namespace kv {

void AnsweredSend::sent(const GrowingTextView& field) {
    text_ = field.text();
    openingsAtSend_ = openings_;
}

bool AnsweredSend::openedSince(const GrowingTextView& field) const {
    return openings_ != openingsAtSend_ && field.isFirstResponder();
}

void AnsweredSend::takeSentText(GrowingTextView& field) const {
    const std::string now = field.text();
    const std::string left = textTypedSince(now, text_);
    if (left != now) field.setText(left);
}

std::string textTypedSince(const std::string& now, const std::string& sent) {
    if (now.compare(0, sent.size(), sent) != 0) return now;
    std::string rest = now.substr(sent.size());
    return trimWhitespaceAndNewlines(rest).empty() ? std::string() : rest;
}

}  // namespace kv
