// Taps a driver's one-at-a-time steps cannot make, for tests and scripted
// runs: two quick taps on a control that both land before the run loop turns
// (a nervous finger on a slow phone), so what the first tap starts has shown
// nothing yet when the second lands. Both go through hit-testing, as a finger.
#pragma once

#include "foundation/Error.h"

namespace kv {

class Driver;
class View;

namespace driving {

Status tapTwiceInOneTurn(const Driver& driver, const View& view);

}  // namespace driving
}  // namespace kv
