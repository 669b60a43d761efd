/*
 * Resolves where the app keeps its files and makes the folders on demand. AppHome::path() returns
 * an override shared by the whole process or, without one, works out a default afresh from the
 * environment; the folder getters append their part to it and hand the result to ensureFolder. The
 * mutex guards the override, so path() and setPath() hold it, and it is released before a folder
 * is made.
 */
#include "foundation/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "foundation/Log.h"

namespace kv {
namespace {

std::mutex& homeMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& homeOverride() {
    static std::string home;
    return home;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// HOME wins over the password database, whose entry serves a process started without that
// variable. The temporary folder comes last.
std::string userHomeFolder() {
    std::string home = environment("HOME");
    if (!home.empty()) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return std::filesystem::temp_directory_path().string();
}

std::string defaultHome() {
    if (std::string home = environment("KOVANTO_HOME"); !home.empty()) return home;
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (std::string data = environment("XDG_DATA_HOME"); !data.empty() && data.front() == '/') {
        return data + "/kovanto";
    }
    return userHomeFolder() + "/.local/share/kovanto";
}

// A failure is logged, not returned: the caller gets the path either way and meets the error on
// using the folder.
std::string ensureFolder(std::string path) {
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) {
        std::filesystem::create_directories(path, ec);
        if (ec) logError("Cannot create the folder " + path + ": " + ec.message());
    }
    return path;
}

}  // namespace

std::string AppHome::path() {
    std::lock_guard lock(homeMutex());
    return homeOverride().empty() ? defaultHome() : homeOverride();
}

// Trailing slashes go, so "/data//" is kept as "/data"; the size check stops at one character,
// which leaves "/" whole.
void AppHome::setPath(std::string home) {
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    std::lock_guard lock(homeMutex());
    homeOverride() = std::move(home);
}

std::string AppHome::documents() {
    return ensureFolder(path() + "/Documents");
}
std::string AppHome::library() {
    return ensureFolder(path() + "/Library");
}
std::string AppHome::caches() {
    return ensureFolder(path() + "/Library/Caches");
}
std::string AppHome::preferences() {
    return ensureFolder(path() + "/Library/Preferences");
}
std::string AppHome::tmp() {
    return ensureFolder(path() + "/tmp");
}

}  // namespace kv
