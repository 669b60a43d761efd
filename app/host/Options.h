// The kovanto program's command line: what it reads and how bad input is told.
#pragma once

#include <string>
#include <vector>

#include "foundation/Error.h"

namespace kv::app {

inline constexpr const char kOptionsErrorDomain[] = "KVAppOptionsErrorDomain";

struct Options {
    enum class Action { Run, ShowVersion, ShowHelp };
    Action action = Action::Run;
    std::string apiUrl;          // --api: the service's base address
    std::string webUrl;          // --web: the web site before "/imgserver/" of published photos
    std::string chatServer;      // --chat: "host:port"
    std::string chatTrustStore;  // --chat-ca: PEM file of the chat server's certificate authorities
    std::string home;            // --home: the app home folder
    std::string scriptPath;      // --script: driver steps to run headless
    std::string screenshotsDir;  // --screenshots: where screenshots go
    std::string pushPath;        // --push: a push payload (JSON) delivered after the launch
    std::string location;        // --location: "LAT,LON", "denied" or "off"
    std::string contactsPath;    // --contacts: the address book (vCard or JSON)
    std::string photosDir;       // --photos: the pictures the photo picker and the camera offer
    bool headless = false;       // --headless, or implied by --script
};

// The arguments after the program name. An error's description is the line
// to print on standard error; the program then exits with code 2.
Result<Options> parseOptions(const std::vector<std::string>& args);

// The text --help prints.
std::string usageText();

}  // namespace kv::app
