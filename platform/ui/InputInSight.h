// The input being typed stands above the keys. When the keyboard comes up, or
// the focus moves to another input, every scroll view that holds the input
// (a list, a grid, a scrolling page), innermost first, takes the part of it
// the keys cover as room below its content (added to its bottom inset) and
// scrolls as far as the input needs to stand whole above the keys: a one-line
// field whole, a text view its first line (the text view keeps its caret's
// line in sight itself). A screen that places its input itself, on hearing of
// the keys, has done so by then and nothing moves. When the keys go, the room
// goes with them. A scroll view that pages, or does not scroll, is left as it is.
#pragma once

namespace kv {

class View;

namespace input_in_sight {

// From the input's editing session: `input` took the keys.
void typingBegan(View& input);

}  // namespace input_in_sight
}  // namespace kv
