// The texts short messages showed (toasts, text overlays), in order. A tip
// lives a second or two on the clock: a test or a script that looks at the
// screen only between turns of a busy loop could miss one that came and went,
// so the message views note each text here as it shows. The last kKept stay,
// each with the view that showed it. Main thread only, as views are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class View;

namespace tip_log {

inline constexpr std::size_t kKept = 64;

struct Entry {
    std::uint64_t serial = 0;
    std::string text;
    std::shared_ptr<View> view;  // the label that showed it
    bool going = false;          // its message view has begun to go
};

// Called by a message view when a text of it shows.
void note(std::string text, std::shared_ptr<View> view);
// Called by a message view as it begins to go (fading out or taken away):
// until then a text it noted is still on its way in or on screen.
void noteGoing(const View* view);
// The serial the next text will get: a mark for shownSince.
std::uint64_t mark();
// The texts noted at or after `mark`, oldest first.
std::vector<Entry> shownSince(std::uint64_t mark);

}  // namespace tip_log
}  // namespace kv
