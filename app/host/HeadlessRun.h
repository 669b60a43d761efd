// Running the app without a window: the manual clock, a launch, then driver
// steps (a script given on the command line, or else a walk through the start
// as a member would make it) that write screenshots into a folder.
#pragma once

#include <string>

#include "foundation/Error.h"

namespace kv::app {

struct HeadlessConfig {
    std::string scriptPath;      // empty: the walk through the start
    std::string screenshotsDir;  // empty: a new folder under the system's temporary folder
    std::string pushPath;        // a push payload delivered after the launch, before the script
};

// The screenshots folder, created when missing; a new one when `requested` is empty.
Result<std::string> prepareScreenshotsFolder(const std::string& requested);

// Launches the application (its delegate already set) on the manual clock,
// delivers the push payload when one is given, and runs the script or the
// walk through the start; prints each step and the screenshots folder on
// standard output and a failure on standard error. The exit code: 0, or 1
// when the script or the push file could not be read, a step of the script
// failed or a screenshot could not be written. Without a script, what the
// app shows (an alert, the guide, the splash) is never a failure.
int runHeadless(const HeadlessConfig& config);

}  // namespace kv::app
