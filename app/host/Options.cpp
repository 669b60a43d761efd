/*
 * Turns the command-line arguments into one Options value or one error line, and holds the text of
 * --help. parseOptions first walks the arguments from left to right and copies each value as text
 * into its field, then checks the filled fields in a fixed order. The first thing wrong ends the
 * work, so the caller gets either a complete Options or a single message. Files named on the
 * command line are looked at here only to refuse bad ones early; Options keeps their paths, not
 * their contents.
 */
#include "host/Options.h"

#include <cctype>
#include <string_view>

#include "device/AddressBook.h"
#include "device/Location.h"
#include "foundation/FileManager.h"
#include "net/Url.h"

namespace kv::app {

namespace {

// Wraps a message into the whole line the user reads: "unknown option '--foo'" becomes "kovanto:
// unknown option '--foo' (see kovanto --help)". Callers therefore pass neither the program name
// nor a final full stop.
Error optionError(std::string message) {
    return Error(kOptionsErrorDomain, 1, "kovanto: " + std::move(message) + " (see kovanto --help)");
}

// Empty text is no number, which is what refuses "host:" with nothing after the colon. The cast
// matters because isdigit is undefined for a negative char.
bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The optional is tested first, so text that does not parse gives false without being
// dereferenced. A URL with another scheme or with no host is refused as well.
bool validApiUrl(const std::string& text) {
    const std::optional<Url> url = Url::parse(text);
    return url && (url->scheme() == "http" || url->scheme() == "https") && !url->host().empty();
}

// "host:port" or "[v6 address]:port", port 1..65535.
bool validHostPort(std::string_view text) {
    // The last colon splits the text, since a v6 address holds colons of its own: "[::1]:5222"
    // gives the host "[::1]" and the port "5222".
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return false;
    std::string_view host = text.substr(0, colon);
    const std::string_view port = text.substr(colon + 1);
    // Only a matching outer pair of brackets is taken off. The size test keeps a lone "[" from
    // counting as both ends, and "[]:80" leaves an empty host, refused on the next line.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty()) return false;
    for (char c : host)
        if (std::isspace(static_cast<unsigned char>(c)) || std::iscntrl(static_cast<unsigned char>(c)) ||
            c == '/' || c == '[' || c == ']')
            return false;
    // At most five digits reach stol, so the number is no more than 99999 and the conversion can't
    // throw. "70000" passes this line and fails the range below.
    if (!allDigits(port) || port.size() > 5) return false;
    const long number = std::stol(std::string(port));
    return number >= 1 && number <= 65535;
}

}  // namespace

// --help and --version return at once: later arguments are not read and values already taken are
// not checked. An error that comes earlier still wins, so "--foo --help" reports the unknown
// option.
Result<Options> parseOptions(const std::vector<std::string>& args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.action = Options::Action::ShowHelp;
            return options;
        }
        if (arg == "--version") {
            options.action = Options::Action::ShowVersion;
            return options;
        }
        if (arg == "--headless") {
            options.headless = true;
            continue;
        }
        struct Valued {
            const char* name;
            const char* what;
            std::string* into;
        };
        // Each row ties an option to the field it fills and to the words that complete "NAME needs
        // ...". The pointers lead into the local `options`, so the table must not outlive this
        // call. A new option with a value needs a row here and a line in usageText.
        const Valued valued[] = {
            {"--api", "a URL", &options.apiUrl},
            {"--web", "a URL", &options.webUrl},
            {"--chat", "HOST:PORT", &options.chatServer},
            {"--chat-ca", "a PEM file", &options.chatTrustStore},
            {"--home", "a folder", &options.home},
            {"--script", "a script file", &options.scriptPath},
            {"--screenshots", "a folder", &options.screenshotsDir},
            {"--push", "a JSON file", &options.pushPath},
            {"--location", "LAT,LON, denied, restricted, undetermined, off or fail", &options.location},
            {"--contacts", "a vCard or JSON file", &options.contactsPath},
            {"--photos", "a folder", &options.photosDir},
        };
        const Valued* match = nullptr;
        for (const Valued& v : valued)
            if (arg == v.name) match = &v;
        if (!match) return optionError("unknown option '" + arg + "'");
        // An empty argument, or one that starts with "--", counts as a missing value: "--home
        // --headless" says that --home needs a folder. A single dash is let through, so a southern
        // latitude such as "-33.9,151.2" can follow --location. As empty values are refused, an
        // empty field below means the option was not given.
        if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].rfind("--", 0) == 0)
            return optionError(std::string(match->name) + " needs " + match->what);
        *match->into = args[++i];
    }

    // These checks wait until all arguments are read. When an option is repeated the last value
    // replaces the earlier ones, and only that last one is checked.
    if (!options.apiUrl.empty() && !validApiUrl(options.apiUrl))
        return optionError("--api needs an http or https URL, not '" + options.apiUrl + "'");
    if (!options.webUrl.empty() && !validApiUrl(options.webUrl))
        return optionError("--web needs an http or https URL, not '" + options.webUrl + "'");
    if (!options.chatServer.empty() && !validHostPort(options.chatServer))
        return optionError("--chat needs HOST:PORT with a port from 1 to 65535, not '" + options.chatServer +
                           "'");
    if (!options.chatTrustStore.empty() &&
        (!FileManager::exists(options.chatTrustStore) || FileManager::isDirectory(options.chatTrustStore)))
        return optionError("the chat trust store '" + options.chatTrustStore + "' does not exist");
    if (!options.scriptPath.empty()) {
        if (!FileManager::exists(options.scriptPath) || FileManager::isDirectory(options.scriptPath))
            return optionError("the script file '" + options.scriptPath + "' does not exist");
        options.headless = true;  // a script drives the app without a window
    }
    if (!options.pushPath.empty() &&
        (!FileManager::exists(options.pushPath) || FileManager::isDirectory(options.pushPath)))
        return optionError("the push file '" + options.pushPath + "' does not exist");
    if (!options.location.empty()) {
        // The parsed setting serves only as a test here; the field keeps the text as typed.
        if (auto setting = LocationServices::parseSetting(options.location); !setting)
            return optionError("--location: " + setting.error().localizedDescription);
    }
    if (!options.contactsPath.empty()) {
        if (!FileManager::exists(options.contactsPath) || FileManager::isDirectory(options.contactsPath))
            return optionError("the contacts file '" + options.contactsPath + "' does not exist");
        // Reads the file into an address book that is dropped at the end of this block, so a
        // malformed file is reported before anything starts.
        AddressBook check;
        if (Status read = check.loadFile(options.contactsPath); !read)
            return optionError("the contacts file '" + options.contactsPath + "': " + read.error().localizedDescription);
    }
    // The pictures folder must already exist, unlike the home and screenshots folders below, which
    // may be missing and are refused only when the path exists and is not a folder.
    if (!options.photosDir.empty() && !FileManager::isDirectory(options.photosDir))
        return optionError("--photos '" + options.photosDir + "' is not a folder");
    if (!options.home.empty() && FileManager::exists(options.home) && !FileManager::isDirectory(options.home))
        return optionError("--home '" + options.home + "' is a file, not a folder");
    if (!options.screenshotsDir.empty() && FileManager::exists(options.screenshotsDir) &&
        !FileManager::isDirectory(options.screenshotsDir))
        return optionError("--screenshots '" + options.screenshotsDir + "' is a file, not a folder");
    return options;
}

// One literal joined from many lines. The step list under --script has to match the verbs
// parseScript accepts, and the option list the names parseOptions knows.
std::string usageText() {
    return "usage: kovanto [options]\n"
           "\n"
           "Starts Kovanto in a window (when DISPLAY is set) or headless.\n"
           "\n"
           "  --api URL          the service's base address (http or https)\n"
           "  --web URL          the web site of published photos (\"URL/imgserver/...\")\n"
           "  --chat HOST:PORT   the chat server, in place of the one the login names\n"
           "  --chat-ca FILE     the certificate authorities (PEM) the chat server's\n"
           "                     certificate must chain to (default: the system's)\n"
           "  --home DIR         the app home (documents, settings, caches)\n"
           "  --script FILE      run driver steps headless, one a line, # comments:\n"
           "                     tap TEXT, type TEXT, wait SECONDS, wait-for TEXT,\n"
           "                     screenshot NAME, swipe left|right|up|down,\n"
           "                     drag X,Y DX,DY, tap-at X,Y, long-press TEXT, shake,\n"
           "                     push FILE, open CLASS [KEY=VALUE ...], back,\n"
           "                     pick-photo NAME, locate LAT,LON,\n"
           "                     location denied|restricted|undetermined|off|fail,\n"
           "                     scan CODE, keyboard zh-Hans|en-US (the drawn\n"
           "                     keyboard's language: pinyin or English); each\n"
           "                     screenshot's texts must be whole,\n"
           "                     inside the screen and uncovered, unless a comment\n"
           "                     # layout: SHOT \"TEXT\" says why that text is right\n"
           "  --screenshots DIR  where headless screenshots go (default: a new folder\n"
           "                     the program names on standard output)\n"
           "  --push FILE        deliver the push payload in the JSON file after the launch\n"
           "  --location WHERE   where the phone is: LAT,LON (decimal degrees, location\n"
           "                     allowed), denied (the user refused), restricted,\n"
           "                     undetermined (never asked), off (switched off) or fail\n"
           "  --contacts FILE    the phone's address book: vCard, or a JSON array of\n"
           "                     {\"name\", \"phones\": [...]}\n"
           "  --photos DIR       the pictures (PNG, JPEG) the photo picker and the camera\n"
           "                     offer\n"
           "  --headless         no window; without --script, walks the start as a member\n"
           "                     would (past an alert, the guide or the splash) and\n"
           "                     writes a screenshot of each screen\n"
           "  --version          print the version\n"
           "  --help             print this text\n";
}

}  // namespace kv::app
