// The length limit of the appeal reason and the feedback texts: the counter of
// characters left (red over the last ten, a message at the limit) and the cut
// of a text over the limit, which keeps whole characters and waits while a
// Chinese input method still composes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "ui/Color.h"

namespace kv {

class TextInput;

struct InputLengthLimit {
    std::size_t limit = 500;
    // The message at the limit, "%ld" filled with the limit.
    std::string limitMessage;

    struct Counter {
        std::string text;
        bool red = false;
    };
    // The counter for a text of `length` characters.
    Counter counter(std::size_t length) const;
    // The grey of the counter.
    static Color counterGrey() { return Color::white(0.41); }
    // The text cut to the limit when it is over and no composition is open;
    // nothing when it stays as it is.
    std::optional<std::string> cut(const TextInput& input) const;
    // Whether the cut should be told (only on the simplified-Chinese keyboard).
    static bool showsCutMessage();
};

}  // namespace kv
