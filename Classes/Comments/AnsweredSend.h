// What the answer to a comment or a letter may take from the bar it was sent
// from: the text that went, and the bar itself while it is still that
// sending. On a slow line a member may open the bar again (on the keys, the
// face panel or the pinyin candidates), or type on in it, before the answer
// lands: that bar, its input and what he typed are his.
#pragma once

#include <string>

namespace kv {

class GrowingTextView;

class AnsweredSend {
  public:
    // The bar was brought up (its field took the keys, or a panel came up from rest).
    void opened() { ++openings_; }
    // The field's whole text leaves now. The field follows that text through
    // the member's edits until the answer (a held span).
    void sent(GrowingTextView& field);
    // The text `letter` leaves again (a resend): it is the field's own only
    // while the field holds it as it went.
    void sentAgain(GrowingTextView& field, const std::string& letter);
    // Whether the member opened the bar again since the send and it is still
    // up (`barUp`: the keys, a panel or the candidates).
    bool openedSince(bool barUp) const { return openings_ != openingsAtSend_ && barUp; }
    // Takes the text that went out of the field, where it stands untouched;
    // what was typed since stays, and all of it stays once the member
    // changed the sent text itself. A composition in progress goes on.
    void takeSentText(GrowingTextView& field) const;
    // The answer took nothing: the field stops following the sent text.
    void kept(GrowingTextView& field) const;

  private:
    unsigned long openings_ = 0;
    unsigned long openingsAtSend_ = 0;
};

}  // namespace kv
