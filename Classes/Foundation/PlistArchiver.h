// A dictionary kept as a keyed archive in a file of the documents directory
// (the share form's last delivery address, for one).
#pragma once

#include <string_view>

#include "foundation/Value.h"

namespace kv {

// Archives the dictionary and writes it atomically to Documents/<name>; true
// only when the file was written.
bool writeToPlistFile(const Value& dictionary, std::string_view name);

// The dictionary archived in Documents/<name>; nil when the file is missing,
// is no archive, or holds something other than a dictionary.
Value readFromPlistFile(std::string_view name);

}  // namespace kv
