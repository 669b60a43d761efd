// Touches that come too soon after the screen changed under a finger. A
// double tap is aimed at what the member saw before the first tap; when the
// first tap (or the answer it waited for) moves rows, closes a pop-up or
// brings a screen in, the second tap must reach nothing new. So a window takes
// no new touch while a container transition runs (as a phone ignores touches
// during a push, a pop or a presentation), nor during a hold that code asks
// for where a change leaves something else under the finger: until the change
// has ended and the new order has stood in sight for kSettleHold seconds.
// Touches already down go on to their end. The driver's tap waits a hold out
// as a person waits for a screen, and its settle moves the clock past it; a
// pop-up's card, once closed, leaves such a hold (PopupContainer).
#pragma once

namespace kv {

class View;

namespace touch_hold {

// How long a changed screen stands in sight before it takes a touch again.
inline constexpr double kSettleHold = 0.5;

// New touches on `view`'s window are dropped for `seconds` from now (a longer
// hold already asked for stays). Nothing when the view is in no window.
void hold(const View& view, double seconds = kSettleHold);

// Seconds until `window` takes new touches again (0: it takes them now):
// its own hold, or a container transition in flight anywhere.
double remaining(const View& window);

// Seconds until no window holds its touches any more (transitions aside), so a
// test settling the screen waits the holds out too.
double timeUntilIdle();

// From the window's end: its hold goes with it.
void forget(const View* window);

}  // namespace touch_hold
}  // namespace kv
