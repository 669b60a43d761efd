// The kovanto program: reads the command line, points the app at its home,
// service and chat server, and runs it in a window or headless.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Community/XMPPDelegate.h"
#include "Foundation/NetController.h"
#include "Items/ItemModel.h"
#include "Shell/AppDelegate.h"
#include "device/AddressBook.h"
#include "device/Location.h"
#include "foundation/Memory.h"
#include "foundation/Paths.h"
#include "host/HeadlessRun.h"
#include "host/Options.h"
#include "host/ScriptRunner.h"
#include "host/WindowHost.h"
#include "ui/Application.h"
#include "ui/ImagePicker.h"

// fontconfig keeps its cache until the process ends; a sanitizer build would
// report it at every exit.
extern "C" const char* __lsan_default_suppressions() {
    // Each line of this text is one suppression: a leak is dropped when a frame of its allocation
    // stack matches the pattern, so leaks from other code are still reported.
    return "leak:libfontconfig.so\n";
}

// Returns 2 when the command line is refused, 1 when the window fails to open and 0 after help or
// version; otherwise the result of the window's or the headless run.
int main(int argc, char** argv) {
    kv::setUpProcessAllocator();
    const std::vector<std::string> args(argv + 1, argv + argc);
    kv::Result<kv::app::Options> parsed = kv::app::parseOptions(args);
    if (!parsed) {
        std::fprintf(stderr, "%s\n", parsed.error().localizedDescription.c_str());
        return 2;
    }
    const kv::app::Options& options = *parsed;
    if (options.action == kv::app::Options::Action::ShowHelp) {
        std::fputs(kv::app::usageText().c_str(), stdout);
        return 0;
    }
    if (options.action == kv::app::Options::Action::ShowVersion) {
        std::printf("kovanto %s\n", KV_VERSION);
        return 0;
    }

    // An empty option leaves the existing setting alone. The overrides come before main asks for
    // the application and its delegate, so code run by those calls already sees them.
    if (!options.home.empty()) kv::AppHome::setPath(options.home);
    if (!options.apiUrl.empty()) kv::NetController::setApiBaseAddress(options.apiUrl);
    if (!options.webUrl.empty()) kv::ItemModel::setWebBaseAddress(options.webUrl);
    if (!options.chatServer.empty()) kv::XMPPDelegate::setServerOverride(options.chatServer);
    if (!options.location.empty()) (void)kv::LocationServices::shared()->applySetting(options.location);
    if (!options.contactsPath.empty()) (void)kv::AddressBook::shared()->loadFile(options.contactsPath);
    if (!options.photosDir.empty()) kv::ImagePickerController::setPhotoFolder(options.photosDir);
    if (!options.chatTrustStore.empty()) kv::XMPPDelegate::setTrustStoreFile(options.chatTrustStore);

    std::shared_ptr<kv::Application> application = kv::Application::shared();
    application->setDelegate(kv::AppDelegate::shared());

    const char* display = std::getenv("DISPLAY");
    // Without a non-empty DISPLAY the program runs headless even when --headless was not given.
    if (!options.headless && display && *display) {
        const char* trace = std::getenv("KOVANTO_TRACE");
        // Tracing is off when the variable is unset, empty or "0", and on for any other text, "no"
        // included. The pointer is tested first because a std::string cannot be built from null.
        auto host = kv::app::WindowHost::open({trace && *trace && std::string(trace) != "0"});
        if (!host) {
            std::fprintf(stderr, "%s (use --headless to run without a window)\n",
                         host.error().localizedDescription.c_str());
            return 1;
        }
        application->launch();
        if (!options.pushPath.empty()) {
            // A push file that cannot be delivered is only reported; the window still runs.
            if (kv::Status status = kv::app::deliverPushFile(options.pushPath); !status)
                std::fprintf(stderr, "kovanto: %s\n", status.error().localizedDescription.c_str());
        }
        return (*host)->run();
    }
    // On this path main neither launches the application nor delivers the push file itself;
    // runHeadless receives the path instead.
    return kv::app::runHeadless({options.scriptPath, options.screenshotsDir, options.pushPath});
}
