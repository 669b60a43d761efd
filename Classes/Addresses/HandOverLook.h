// What the address and hand-over screens share: a captioned text field, the
// red confirm button of the hand-over, a choice button of the courier forms,
// and the return to the share below a form once it is done.
#pragma once

#include <memory>
#include <string>

#include "foundation/Value.h"
#include "ui/Geometry.h"

namespace kv {

class Button;
class Font;
class NavigationController;
struct Notification;
class TextField;
class View;
class ViewController;

namespace handover {

// The reward text of each record of an answer's "res.actionProps", in order,
// joined without separator.
std::string actionPropsText(const Value& answer);
// A caption at x 12 and its field beside it, 44 points high, added to `row`.
std::shared_ptr<TextField> field(View& row, double top, const std::string& caption, const std::string& placeholder);
// The white-on-red confirm button of the hand-over screens.
std::shared_ptr<Button> sendButton(const Rect& frame, const std::string& title);
// A choice of the courier forms, told apart by its tag; red when selected.
std::shared_ptr<Button> choiceButton(View& parent, const Rect& frame, const std::string& title, long tag);
// After a successful write: pops to the screen at index 1 (the root with
// fewer than two screens), which shows the service's state as it appears:
// the kept share details are dropped first when it loads through them, and
// a classic share detail is reloaded; true when a share detail was reloaded.
bool returnToShareDetail(NavigationController& navigation);
// The picked store's details as the receiver forms show them: a 16-point
// heading, then address, phone and service time at 14 points, in `colour`
// (a markup colour name); the store's texts escaped, each line cut with "…"
// to `width` points.
std::string storeDetailMarkup(const Value& store, const std::string& colour, double width);
// The text as one line of at most `width` points in `font`: whole when it
// fits, else its longest prefix of whole characters followed by "…".
std::string fitOnOneLine(const std::string& text, const Font& font, double width);
// A left "取消" that dismisses, when `screen` is the first screen of a
// presented navigation controller; nothing otherwise. Safe to call again.
void addCancelWhenPresented(ViewController& screen);
// The courier forms' keyboard shift: `page` moves up by exactly the part of
// `form` the keyboard would cover, measured from `original` (its frame when
// it was placed), and goes back there when the keyboard hides; both with the
// keyboard's duration.
void keyboardShown(View& page, const Rect& original, const View& form, const Notification& notification);
void keyboardDismiss(View& page, const Rect& original, const Notification& notification);

}  // namespace handover
}  // namespace kv
