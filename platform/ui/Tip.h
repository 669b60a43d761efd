// The one rule every short message (a toast, a text overlay) keeps: two tips
// never stand over the same words. A tip about to show with the words of one
// already in sight in the same window (a toast on a screen, a text overlay
// on the window alike) takes its place: the one in sight goes at once and
// the newcomer shows at once, so the member reads the words without a blink
// and never twice. Tips with other words stand as they are.
#pragma once

#include <string>

namespace kv {

class View;

class Tip {
  public:
    virtual ~Tip() = default;
    // The words the tip reads; empty for none (a spinner alone, a progress
    // box), which no rule of words touches.
    virtual std::string tipWords() const = 0;
    // Goes at once, for a newcomer with its words; true when it was in
    // sight (showing or still fading out).
    virtual bool giveWay() = 0;
};

namespace tips {

// Before `newcomer` shows on `host`: every other tip in host's window (in
// host's tree when it is in none) with the newcomer's words gives way. True
// when one was in sight: the newcomer then shows without fading in.
bool takePlaceOfSameWords(View& host, const Tip& newcomer);

}  // namespace tips
}  // namespace kv
