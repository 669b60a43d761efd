// What the driver's screen steps do to the app's controllers: open a
// registered screen where its openers show it, go back from the top screen,
// and answer an open photo picker or code scanner.
#pragma once

#include <string>
#include <string_view>

#include "Foundation/ScreenRegistry.h"
#include "foundation/Error.h"

namespace kv::app {

// Builds the screen through the shared registry and pushes it onto the
// visible navigation stack (the one presented on top, else the selected
// tab's) or presents it over the top screen.
Status openScreen(std::string_view className, const ScreenArguments& arguments);

// Pops the top screen of the visible stack, or dismisses the top presented
// screen when its stack has only it; an error when nothing can go back.
Status goBack();

// Picks the picture NAME (the file's name, with or without its extension)
// in the photo picker on top.
Status pickPhoto(const std::string& name);

// Shows a QR code with this text to the camera; an error when no scanner is
// filming.
Status scanCode(const std::string& text);

}  // namespace kv::app
