// Pausing and resuming a repeating timer, as the banner carousel does while
// the member drags or holds it. Each does nothing once the timer is invalid.
#pragma once

#include "foundation/RunLoop.h"

namespace kv {

// The next firing moves to the distant future; pausing again changes nothing.
void pauseTimer(Timer& timer);
// The timer fires on the next turn of the run loop.
void resumeTimer(Timer& timer);
// The timer fires `seconds` from now.
void resumeTimerAfterTimeInterval(Timer& timer, double seconds);

}  // namespace kv
