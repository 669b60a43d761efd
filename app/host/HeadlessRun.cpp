/*
 * Runs the app without a window from start to finish and returns the process's exit code. The
 * script, if given, is read and parsed first, then the screenshots folder is prepared, the app is
 * launched on a manual clock and an optional push is delivered. A ScriptRunner then plays the
 * script or walks the start screens, and its status decides between 0 and 1.
 */
#include "host/HeadlessRun.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "host/ScriptRunner.h"
#include "host/StartWalk.h"
#include "ui/Application.h"
#include "ui/Driver.h"

namespace kv::app {

// Returns the folder to use: the requested one, created if needed, or a fresh temporary one when
// the request is empty. An unset or empty TMPDIR falls back to /tmp.
Result<std::string> prepareScreenshotsFolder(const std::string& requested) {
    if (requested.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kovanto-screenshots-XXXXXX";
        // mkdtemp replaces the six X characters in the string's own buffer, so on success pattern
        // already holds the real folder name.
        if (!mkdtemp(pattern.data()))
            return Error(kScriptErrorDomain, 6, "kovanto: cannot make a screenshots folder in " + pattern);
        return pattern;
    }
    if (Status status = FileManager::createDirectory(requested, true); !status)
        return Error(kScriptErrorDomain, 6,
                     "kovanto: cannot make the screenshots folder " + requested + ": " +
                         status.error().localizedDescription);
    return requested;
}

int runHeadless(const HeadlessConfig& config) {
    // A script is read first, so that a bad one stops the program before it starts.
    std::vector<ScriptStep> steps;
    std::vector<LayoutNote> layoutNotes;
    if (!config.scriptPath.empty()) {
        Result<std::string> source = FileManager::readText(config.scriptPath);
        if (!source) {
            std::fprintf(stderr, "kovanto: cannot read %s: %s\n", config.scriptPath.c_str(),
                         source.error().localizedDescription.c_str());
            return 1;
        }
        Result<std::vector<ScriptStep>> parsed = parseScript(*source, config.scriptPath);
        if (!parsed) {
            std::fprintf(stderr, "kovanto: %s\n", parsed.error().localizedDescription.c_str());
            return 1;
        }
        steps = std::move(*parsed);
        // Needs the parsed steps as input, so it must follow parseScript; a fault in the notes
        // stops the run just as one in the steps does.
        Result<std::vector<LayoutNote>> notes = parseLayoutNotes(*source, config.scriptPath, steps);
        if (!notes) {
            std::fprintf(stderr, "kovanto: %s\n", notes.error().localizedDescription.c_str());
            return 1;
        }
        layoutNotes = std::move(*notes);
    }
    Result<std::string> folder = prepareScreenshotsFolder(config.screenshotsDir);
    if (!folder) {
        std::fprintf(stderr, "%s\n", folder.error().localizedDescription.c_str());
        return 1;
    }
    std::printf("kovanto: screenshots go to %s\n", folder->c_str());
    // Flushed at once because stdout is buffered when piped; otherwise the folder's name could
    // show up only after later stderr messages.
    std::fflush(stdout);

    // Time moves only as the script says, starting from the real now so dates read true.
    RunLoop::main().useManualClock(SystemClock().now());
    std::shared_ptr<Application> application = Application::shared();
    application->launch();
    // Lets the launch come to rest before a push is delivered or the first step runs.
    Driver().settle();
    if (!config.pushPath.empty()) {
        if (Status status = deliverPushFile(config.pushPath); !status) {
            std::fprintf(stderr, "kovanto: %s\n", status.error().localizedDescription.c_str());
            return 1;
        }
        std::printf("kovanto: push %s\n", config.pushPath.c_str());
        Driver().settle();
    }

    ScriptRunner runner({config.scriptPath.empty() ? std::string("the start") : config.scriptPath, *folder,
                         [](const std::string& line) {
                             std::printf("kovanto: %s\n", line.c_str());
                             std::fflush(stdout);
                         },
                         0.01,
                         // A script's shots are checked; the start walk only shows what is there.
                         !config.scriptPath.empty(), std::move(layoutNotes)});
    // The status is held back rather than returned at once, so the app is terminated and the run
    // loop drained after a failed script too; only then is the failure reported.
    const Status status = config.scriptPath.empty() ? walkTheStart(runner) : runner.run(steps);
    application->terminate();
    RunLoop::main().runUntilIdle();
    if (!status) {
        std::fprintf(stderr, "kovanto: %s\n", status.error().localizedDescription.c_str());
        return 1;
    }
    std::printf("kovanto: %zu screenshots in %s\n", runner.screenshots().size(), folder->c_str());
    return 0;
}

}  // namespace kv::app
