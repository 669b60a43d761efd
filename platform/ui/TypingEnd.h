// Ending typing on a form, one way for every screen. A screen says once which
// of its areas end typing on a touch (endTypingOnTouch), what each one-line
// field's return key does (endTypingOnReturn, returnMovesTo), and which view it
// lays over the page while typing (hideWhenTypingEnds); the screen's own named
// actions (a touch on the page, a resign action, a full-screen button) call
// endTyping. Whatever ends typing (a touch, the return key, a drawn "Done",
// the screen's code) takes the keyboard and the cover away together.
#pragma once

#include <functional>
#include <memory>

#include "ui/Geometry.h"

namespace kv {

class Button;
class TextField;
class View;

// Ends typing in `view`'s window: the first responder resigns, even when it
// would refuse, and the keyboard goes down. True when nothing types any more.
bool endTyping(View& view);

// A tap on `area` that lands on no control and no text input inside it runs
// `action` (endTyping when empty). Controls and inputs under the finger still
// do what they do; a drag (a scroll) ends nothing.
void endTypingOnTouch(View& area, std::function<void()> action = {});

// The field's return key ends typing, then runs `action` (when given): the
// search, the send, or nothing more.
void endTypingOnReturn(TextField& field, std::function<void()> action = {});
// The field's return key moves the typing on to `next` (the keyboard stays up).
void returnMovesTo(TextField& field, const std::shared_ptr<View>& next);

// A clear button over `frame` (following its superview's size) whose tap runs
// `action` (endTyping when empty): the full-screen button a screen lays
// behind or over its inputs.
std::shared_ptr<Button> makeTypingEndButton(const Rect& frame, std::function<void()> action = {});

// `cover` (shown by the screen when typing starts) is hidden whenever the
// keyboard goes down, however typing ended; a move from one field to the next
// keeps it.
void hideWhenTypingEnds(const std::shared_ptr<View>& cover);

}  // namespace kv
