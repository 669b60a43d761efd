#include "host/HeadlessRun.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "host/ScriptRunner.h"
#include "ui/Application.h"
#include "ui/Driver.h"

namespace kv::app {

namespace {

constexpr const char kFirstLaunchScript[] = "first-launch.script";

std::string programFolder() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string path(buffer, static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/'));
}

}  // namespace

Result<std::string> firstLaunchScriptPath() {
    std::vector<std::string> candidates = {programFolder() + "/" + kFirstLaunchScript};
#ifdef KV_APP_SOURCE_DIR
    candidates.push_back(std::string(KV_APP_SOURCE_DIR) + "/" + kFirstLaunchScript);
#endif
    for (const std::string& path : candidates)
        if (FileManager::exists(path)) return path;
    return Error(
        kScriptErrorDomain, 5,
        std::string("kovanto: the built-in script ") + kFirstLaunchScript + " is not next to the program");
}

Result<std::string> prepareScreenshotsFolder(const std::string& requested) {
    if (requested.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kovanto-screenshots-XXXXXX";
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
    Result<std::string> scriptPath = config.scriptPath.empty() ? firstLaunchScriptPath() : config.scriptPath;
    if (!scriptPath) {
        std::fprintf(stderr, "%s\n", scriptPath.error().localizedDescription.c_str());
        return 1;
    }
    Result<std::string> source = FileManager::readText(*scriptPath);
    if (!source) {
        std::fprintf(stderr, "kovanto: cannot read %s: %s\n", scriptPath->c_str(),
                     source.error().localizedDescription.c_str());
        return 1;
    }
    Result<std::vector<ScriptStep>> steps = parseScript(*source, *scriptPath);
    if (!steps) {
        std::fprintf(stderr, "kovanto: %s\n", steps.error().localizedDescription.c_str());
        return 1;
    }
    Result<std::string> folder = prepareScreenshotsFolder(config.screenshotsDir);
    if (!folder) {
        std::fprintf(stderr, "%s\n", folder.error().localizedDescription.c_str());
        return 1;
    }
    std::printf("kovanto: screenshots go to %s\n", folder->c_str());
    std::fflush(stdout);

    // Time moves only as the script says, starting from the real now so dates read true.
    RunLoop::main().useManualClock(SystemClock().now());
    std::shared_ptr<Application> application = Application::shared();
    application->launch();
    Driver().settle();
    if (!config.pushPath.empty()) {
        if (Status status = deliverPushFile(config.pushPath); !status) {
            std::fprintf(stderr, "kovanto: %s\n", status.error().localizedDescription.c_str());
            return 1;
        }
        std::printf("kovanto: push %s\n", config.pushPath.c_str());
        Driver().settle();
    }

    ScriptRunner runner({*scriptPath, *folder,
                         [](const std::string& line) {
                             std::printf("kovanto: %s\n", line.c_str());
                             std::fflush(stdout);
                         },
                         0.01});
    const Status status = runner.run(*steps);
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
