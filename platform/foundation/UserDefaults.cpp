/*
 * Keeps a dictionary of settings in memory and mirrors it to one property-list file, with a second
 * dictionary of fallbacks behind it. The typed readers go through objectForKey; the setters end in
 * setObject or removeObjectForKey, which rewrite the whole file. One mutex guards both
 * dictionaries and dirty_, which records a failed write so that a later set, remove or synchronize
 * tries again.
 */
#include "foundation/UserDefaults.h"

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Plist.h"
#include "foundation/Singleton.h"

namespace kv {

std::shared_ptr<UserDefaults> UserDefaults::standard() {
    return SharedInstance<UserDefaults>::get([] {
        std::string path = AppHome::preferences() + "/" + Bundle::main().bundleIdentifier() + ".plist";
        // The constructor is private, so make_shared could not reach it.
        return std::shared_ptr<UserDefaults>(new UserDefaults(std::move(path)));
    });
}

void UserDefaults::resetStandard() {
    SharedInstance<UserDefaults>::reset();
}

// values_ is replaced only once the file has been read and found to hold a dictionary, so every
// other outcome leaves it empty but usable.
UserDefaults::UserDefaults(std::string path) : path_(std::move(path)), values_(Value::dictionary()) {
    if (!FileManager::exists(path_)) return;
    Result<Value> stored = readPropertyListFile(path_);
    if (!stored) {
        // A damaged file must not stop the app: start empty; the next set
        // writes a sound file in its place.
        logError("User defaults: cannot read " + path_ + " (" + stored.error().localizedDescription +
                 "); starting empty");
        return;
    }
    if (!stored->isDictionary()) {
        logError("User defaults: " + path_ + " holds no dictionary; starting empty");
        return;
    }
    values_ = std::move(stored).value();
}

// The caller holds mutex_. When the write fails, values_ keeps the change and only the file lags
// behind.
Status UserDefaults::writeLocked() {
    Status written = writePropertyListFile(path_, values_, PropertyListFormat::Binary);
    dirty_ = !written.ok();
    if (!written)
        logError("User defaults: cannot write " + path_ + ": " + written.error().localizedDescription);
    return written;
}

// A stored value hides the fallback even when it is 0, false or an empty text.
Value UserDefaults::objectForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    if (const Value* stored = values_.asDictionary().find(key)) return *stored;
    return registered_[key];
}

// Nil is passed on before the lock is taken, because removeObjectForKey locks the same
// non-recursive mutex. The form is checked before values_ changes, so a refusal touches neither
// memory nor file.
Status UserDefaults::setObject(const Value& value, std::string_view key) {
    if (value.isNil()) return removeObjectForKey(key);
    if (!isPropertyList(value)) {
        logError("User defaults: the value for \"" + std::string(key) +
                 "\" has no property-list form; not stored");
        return Error(kFoundationErrorDomain, kPropertyListWriteInvalidError,
                     "The value for \"" + std::string(key) + "\" cannot be stored in user defaults");
    }
    std::lock_guard lock(mutex_);
    values_.set(key, value);
    return writeLocked();
}

Status UserDefaults::removeObjectForKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    // Removing an absent key changes nothing, so the file is written only if an earlier write is
    // still owed.
    if (!values_.contains(key)) return dirty_ ? writeLocked() : Status();
    values_.remove(key);
    return writeLocked();
}

std::string UserDefaults::stringForKey(std::string_view key) const {
    Value v = objectForKey(key);
    return v.isString() || v.isNumber() ? v.stringValue() : std::string();
}

bool UserDefaults::boolForKey(std::string_view key) const {
    return objectForKey(key).boolValue();
}

long UserDefaults::integerForKey(std::string_view key) const {
    return objectForKey(key).integerValue();
}

double UserDefaults::doubleForKey(std::string_view key) const {
    return objectForKey(key).doubleValue();
}

Value UserDefaults::arrayForKey(std::string_view key) const {
    Value v = objectForKey(key);
    return v.isArray() ? v : Value();
}

Value UserDefaults::dictionaryForKey(std::string_view key) const {
    Value v = objectForKey(key);
    return v.isDictionary() ? v : Value();
}

void UserDefaults::registerDefaults(const Value& dictionary) {
    if (!dictionary.isDictionary()) return;
    std::lock_guard lock(mutex_);
    // A key registered again takes the newer fallback; the others stay.
    for (const auto& [key, value] : dictionary.asDictionary()) registered_.set(key, value);
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    return dirty_ ? writeLocked().ok() : true;
}

std::string UserDefaults::path() const {
    return path_;
}

}  // namespace kv
