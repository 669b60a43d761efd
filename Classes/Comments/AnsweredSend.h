// What the answer to a comment or a letter may take from the bar it was sent
// from: the text that went, and the bar itself while it is still that
// sending. On a slow line a member may open the bar again, or type on in it,
// before the answer lands: that bar, its keys and what he typed are his.
#pragma once

#include <string>

namespace kv {

class GrowingTextView;

class AnsweredSend {
  public:
    // The bar's field took the keys.
    void opened() { ++openings_; }
    // The field's text leaves now.
    void sent(const GrowingTextView& field);
    // Whether the member opened the bar again since the send and has it now.
    bool openedSince(const GrowingTextView& field) const;
    // Takes the text that went out of the field; what was typed since stays.
    void takeSentText(GrowingTextView& field) const;

  private:
    std::string text_;
    unsigned long openings_ = 0;
    unsigned long openingsAtSend_ = 0;
};

// `now` without the text that went at its front, when it still starts with
// it (a rest of blanks counts as nothing); otherwise the member has changed
// the text since, and all of it is his.
std::string textTypedSince(const std::string& now, const std::string& sent);

}  // namespace kv
