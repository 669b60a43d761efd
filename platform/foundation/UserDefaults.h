// User defaults: small values kept between launches in a property list under
// Library/Preferences, with registered fallbacks and the platform's readings.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

class UserDefaults {
  public:
    // The shared instance, loaded from <home>/Library/Preferences/<bundle id>.plist
    // when first asked for. Any thread.
    static std::shared_ptr<UserDefaults> standard();
    // Drops the shared instance (resetAllSingletons does too): the next
    // standard() reads the file again, of the app home in force then, and has
    // no registered fallbacks, as in a new process.
    static void resetStandard();

    // The stored value, else the registered fallback, else nil.
    Value objectForKey(std::string_view key) const;
    // Stores the value and writes the file before returning, so nothing set is
    // lost if the process ends right after. Nil removes the key. A value with
    // no property-list form (null inside, say) is refused with an error and the
    // old value stays.
    Status setObject(const Value& value, std::string_view key);
    Status removeObjectForKey(std::string_view key);
    Status setBool(bool value, std::string_view key) { return setObject(Value(value), key); }
    Status setInteger(long value, std::string_view key) { return setObject(Value(value), key); }
    Status setDouble(double value, std::string_view key) { return setObject(Value(value), key); }

    // Readings as on the platform: a text, or a number's text ("12", "1" for
    // true), else empty.
    std::string stringForKey(std::string_view key) const;
    // Numbers and texts read by their leading number or truth ("12abc" is 12,
    // "YES" is true); anything else 0 / false.
    bool boolForKey(std::string_view key) const;
    long integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    // The value when it is an array / a dictionary, else nil.
    Value arrayForKey(std::string_view key) const;
    Value dictionaryForKey(std::string_view key) const;

    // Fallbacks for absent keys, merged into those registered before. They
    // live in memory only and are never written.
    void registerDefaults(const Value& dictionary);

    // Writes the file again if an earlier write failed. False when it still fails.
    bool synchronize();

    // The preferences file.
    std::string path() const;

  private:
    explicit UserDefaults(std::string path);
    Status writeLocked();

    mutable std::mutex mutex_;
    const std::string path_;
    Value values_;  // a dictionary
    Value registered_;
    bool dirty_ = false;  // set when the last write failed
};

}  // namespace kv
