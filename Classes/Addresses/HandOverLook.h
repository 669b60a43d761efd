// What the address and hand-over screens share: a captioned text field, the
// red confirm button of the hand-over, a choice button of the courier forms,
// and the return to the share below a form once it is done.
#pragma once

#include <memory>
#include <string>

#include "ui/Geometry.h"

namespace kv {

class Button;
class NavigationController;
class TextField;
class View;

namespace handover {

// A caption at x 12 and its field beside it, 44 points high, added to `row`.
std::shared_ptr<TextField> field(View& row, double top, const std::string& caption, const std::string& placeholder);
// The white-on-red confirm button of the hand-over screens.
std::shared_ptr<Button> sendButton(const Rect& frame, const std::string& title);
// A choice of the courier forms, told apart by its tag; red when selected.
std::shared_ptr<Button> choiceButton(View& parent, const Rect& frame, const std::string& title, long tag);
// Pops to the screen at index 1 (the root with fewer than two screens) and
// reloads it when it is a share detail; true when a share detail was reloaded.
bool returnToShareDetail(NavigationController& navigation);

}  // namespace handover
}  // namespace kv
