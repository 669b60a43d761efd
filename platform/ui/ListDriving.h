// Driving lists as a finger would, for tests and scripted runs: drags with a
// release velocity, pulls past a refresh threshold, page swipes, and scrolling
// a table to a row. In a visible Window the finger is real: touches go through
// hit-testing and the scroll view's pan recogniser (a covered list cannot be
// dragged). Otherwise the scroll view's own drag path stands in. Times come
// from the run loop's clock; under the manual clock it is moved along.
#pragma once

#include <memory>

#include "ui/Geometry.h"
#include "ui/IndexPath.h"
#include "ui/TableView.h"

namespace kv {

class Driver;
class PickerView;
class ScrollView;
class TableViewCell;

// Moves a finger across `scrollView` by `distance` (points in the scroll
// view's own space; the content follows the finger) and lifts it moving at
// `releaseVelocity` (points per second): a velocity along the drag is the
// finger's pace throughout, another one a short flick at the end, and zero a
// rest before the lift. Returns whether a drag took place.
bool dragScrollView(ScrollView& scrollView, Point distance, Point releaseVelocity);

// Pulls the content down until its offset is more than `threshold` points
// above zero (offset y < -threshold), holds still and lets go. Returns the
// offset y at the release, NaN when no drag took place.
double pullDown(ScrollView& scrollView, double threshold);
// Pulls the content up until the offset is more than `threshold` points past
// its largest resting offset, holds still and lets go. Returns the offset y
// at the release, NaN when no drag took place.
double pullUp(ScrollView& scrollView, double threshold);

// Spins a picker's wheel by `rows` (positive: on to later rows) with a
// finger, a few rows a stroke, letting each settle. False when a stroke
// could not be made (the picker is covered or not in a window).
bool spinPicker(Driver& driver, PickerView& picker, long component, long rows);

// Swipes a paging scroll view one page forward (+1) or back (-1) along the
// axis it scrolls on and lets it settle. Returns the page it rests on.
long swipePage(ScrollView& scrollView, int direction);

// Moves the clock (manual clock only) until the scroll view neither
// decelerates nor animates, at most `maxSeconds`. True when it came to rest.
bool settleScrolling(ScrollView& scrollView, double maxSeconds = 10);

// Scrolls the table (not animated) so the row shows at `position`, lays it out
// and returns the row's cell.
std::shared_ptr<TableViewCell> scrollTableToRow(
    TableView& table, const IndexPath& indexPath,
    TableViewScrollPosition position = TableViewScrollPosition::Middle);

}  // namespace kv
