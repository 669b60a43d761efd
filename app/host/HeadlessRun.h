// Running the app without a window: the manual clock, a launch, then driver
// steps (a script given on the command line, or the built-in first launch)
// that write screenshots into a folder.
#pragma once

#include <string>

#include "foundation/Error.h"

namespace kv::app {

struct HeadlessConfig {
    std::string scriptPath;      // empty: the built-in first-launch script
    std::string screenshotsDir;  // empty: a new folder under the system's temporary folder
    std::string pushPath;        // a push payload delivered after the launch, before the script
};

// The built-in first-launch script: next to the program, else in the source tree.
Result<std::string> firstLaunchScriptPath();

// The screenshots folder, created when missing; a new one when `requested` is empty.
Result<std::string> prepareScreenshotsFolder(const std::string& requested);

// Launches the application (its delegate already set) on the manual clock,
// delivers the push payload when one is given, and runs the script; prints
// each step and the screenshots folder on standard output and a failed step on
// standard error. The exit code: 0, or 1 when the script could not be read, the
// push file could not be delivered or a step failed.
int runHeadless(const HeadlessConfig& config);

}  // namespace kv::app
