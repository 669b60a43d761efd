/*
 * Keeps passwords as dictionaries in one property list file and works on the whole list each time.
 * Every public call except path() takes one process-wide mutex, reads the file and looks the item
 * up by account and service; a change then writes the complete list back. Nothing is cached
 * between calls, so the mutex has to cover the read and the write together, or two threads storing
 * at once could lose one another's items.
 */
#include "foundation/Keychain.h"

#include <sys/stat.h>

#include <mutex>

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Plist.h"

namespace kv {
namespace {

constexpr const char* kAccountKey = "account";
constexpr const char* kServiceKey = "service";
constexpr const char* kPasswordKey = "password";

std::mutex& keychainMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string folderPath() {
    return AppHome::library() + "/Keychains";
}

// The stored items (an array of dictionaries); empty when there is no store.
// A damaged store reads as empty; the message names the file, never its contents.
Value readItems(const std::string& path) {
    // A missing file is the normal state before the first write, so it gives an empty list without
    // the log message.
    if (!FileManager::exists(path)) return Value::array();
    Result<Value> items = readPropertyListFile(path);
    if (!items || !items->isArray()) {
        logError("Keychain: the item store " + path + " is damaged; it reads as empty");
        return Value::array();
    }
    return std::move(items).value();
}

Status writeItems(const std::string& path, const Value& items) {
    std::string folder = folderPath();
    // The folder has to exist before the mode and the file can be set, so a failure here ends the
    // write with its own status.
    if (Status made = FileManager::createDirectory(folder, true); !made) return made;
    ::chmod(folder.c_str(), 0700);
    Status written = writePropertyListFile(path, items, PropertyListFormat::Binary, 0600);
    if (!written) logError("Keychain: cannot write the item store " + path);
    return written;
}

// Both account and service must match. setPassword appends only when this gives -1, so it never
// adds a second item for a pair.
long indexOf(const Value& items, std::string_view account, std::string_view service) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Value& item = items[i];
        if (item[kAccountKey].asString() == account && item[kServiceKey].asString() == service) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

Error notFound() {
    return Error(kFoundationErrorDomain, kKeychainItemNotFoundError, "The keychain item was not found");
}

}  // namespace

std::string Keychain::path() {
    return folderPath() + "/items.plist";
}

Status Keychain::setPassword(std::string_view password, std::string_view account, std::string_view service) {
    std::lock_guard lock(keychainMutex());
    const std::string file = path();
    Value items = readItems(file);
    // The password is stored as bytes, not text, so zero bytes or invalid UTF-8 need no special
    // handling.
    Value secret(Bytes(password.begin(), password.end()));
    long at = indexOf(items, account, service);
    if (at >= 0) {
        // The changed item goes back to the same index, so replacing a password doesn't reorder
        // the list.
        Value item = items[static_cast<std::size_t>(at)];
        item.set(kPasswordKey, secret);
        items.mutableArray()[static_cast<std::size_t>(at)] = item;
    } else {
        items.append(Value::dictionary({{kAccountKey, std::string(account)},
                                        {kServiceKey, std::string(service)},
                                        {kPasswordKey, secret}}));
    }
    return writeItems(file, items);
}

std::optional<std::string> Keychain::password(std::string_view account, std::string_view service) {
    std::lock_guard lock(keychainMutex());
    Value items = readItems(path());
    long at = indexOf(items, account, service);
    if (at < 0) return std::nullopt;
    const Bytes& secret = items[static_cast<std::size_t>(at)][kPasswordKey].asData();
    return std::string(secret.begin(), secret.end());
}

Status Keychain::deletePassword(std::string_view account, std::string_view service) {
    std::lock_guard lock(keychainMutex());
    const std::string file = path();
    Value items = readItems(file);
    long at = indexOf(items, account, service);
    // Returns before the write, so the file isn't touched when there is nothing to delete.
    if (at < 0) return notFound();
    items.removeAt(static_cast<std::size_t>(at));
    return writeItems(file, items);
}

}  // namespace kv
