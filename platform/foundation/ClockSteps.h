// A say in when the manual clock moves. The main loop runs the hook just
// before it moves the manual clock on (to the next due timer, or to the end
// of an advance), then looks again at what is due. A test that sets it to
// "wait until every answer in flight has landed" makes each answer land at
// the same clock time however fast the machine runs: the clock never moves
// while an answer is still on its way.
#pragma once

#include <functional>

namespace kv::clock_steps {

// Replaces the hook; an empty one removes it. Main thread only.
void setBeforeMove(std::function<void()> hook);

}  // namespace kv::clock_steps
