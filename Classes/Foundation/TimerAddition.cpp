/*
 * Pausing and resuming only move the fire date, so a paused timer is not invalidated and the same
 * object can be resumed.
 */
#include "Foundation/TimerAddition.h"

#include "foundation/Clock.h"

namespace kv {

void pauseTimer(Timer& timer) {
    if (!timer.isValid()) return;
    timer.setFireDate(distantFuture());
}

void resumeTimer(Timer& timer) {
    if (!timer.isValid()) return;
    timer.setFireDate(now());
}

void resumeTimerAfterTimeInterval(Timer& timer, double seconds) {
    if (!timer.isValid()) return;
    timer.setFireDate(now().addingSeconds(seconds));
}

}  // namespace kv
