// Taps a driver's one-at-a-time steps cannot make, for tests and scripted
// runs: two quick taps on a control that both land before the run loop turns
// (a nervous finger on a slow phone), so what the first tap starts has shown
// nothing yet when the second lands. Both go through hit-testing, as a finger.
#pragma once

#include <memory>

#include "foundation/Error.h"

namespace kv {

class Driver;
class NavigationItem;
class View;

namespace driving {

Status tapTwiceInOneTurn(const Driver& driver, const View& view);

// What a finger taps for a screen's right bar item: the first item whose view
// is a control (a custom button or the item's own), past separator pictures.
std::shared_ptr<View> rightBarControl(const NavigationItem& item);

}  // namespace driving
}  // namespace kv
