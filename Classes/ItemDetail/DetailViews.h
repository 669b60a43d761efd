// What the detail screens build alike: a plain label in a header, and the
// alert of a detail that failed to load, whose button leaves the screen.
#pragma once

#include <memory>

#include "foundation/Error.h"
#include "ui/Color.h"
#include "ui/Geometry.h"

namespace kv {

class Label;
class View;
class ViewController;

namespace detail_views {

std::shared_ptr<Label> addLabel(View& parent, const Rect& frame, double fontSize, const Color& color);
// "服务器异常" with the error's text and "好", which pops the screen.
void showLoadFailureAndLeave(ViewController& screen, const Error& error);

}  // namespace detail_views
}  // namespace kv
