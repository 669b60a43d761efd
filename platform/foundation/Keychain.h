// The keychain: generic-password items, one per (account, service), kept in a
// file of the app home that only the owner can read. Passwords are never logged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/Error.h"

namespace kv {

// Error code of a missing item (domain kFoundationErrorDomain), as the platform numbers it.
inline constexpr long kKeychainItemNotFoundError = -25300;

class Keychain {
  public:
    // Adds the item or replaces its password.
    static Status setPassword(std::string_view password, std::string_view account, std::string_view service);
    // Nothing when there is no such item or the store cannot be read.
    static std::optional<std::string> password(std::string_view account, std::string_view service);
    // kKeychainItemNotFoundError when there is no such item.
    static Status deletePassword(std::string_view account, std::string_view service);

    // <home>/Library/Keychains/items.plist: mode 0600 in a folder of mode 0700.
    static std::string path();
};

}  // namespace kv
