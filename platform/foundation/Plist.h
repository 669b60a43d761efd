// Property lists: XML and binary files of dictionaries, arrays, strings,
// numbers, booleans, data and dates, read into and written from kv::Value.
#pragma once

#include <string>
#include <string_view>

#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

enum class PropertyListFormat { Xml, Binary };

// Error codes (domain kFoundationErrorDomain), as the platform numbers them.
inline constexpr long kPropertyListReadCorruptError = 3840;
inline constexpr long kPropertyListWriteInvalidError = 3852;

// True when the value can be written: nil and null have no property-list form,
// at any depth, texts must be valid UTF-8 without NUL characters and dates
// must lie in the years 1933 to 2069.
bool isPropertyList(const Value& value);

// Reads either format (told apart by the binary header). Integers, reals and
// booleans stay apart; dictionaries keep the file's key order. Malformed,
// truncated, cyclic or absurdly nested input gives kPropertyListReadCorruptError.
// Dates: XML keeps whole seconds; binary keeps microseconds (give or take one)
// between the years 1933 and 2069, the range the file library can express.
Result<Value> readPropertyList(const Bytes& data);
Result<Value> readPropertyList(std::string_view data);

// kPropertyListWriteInvalidError when the value is not a property list or
// holds a date outside the expressible range.
Result<Bytes> writePropertyList(const Value& value, PropertyListFormat format);

Result<Value> readPropertyListFile(const std::string& path);
// Written atomically (see FileManager::writeAtomically); `mode` as there.
Status writePropertyListFile(const std::string& path, const Value& value,
                             PropertyListFormat format = PropertyListFormat::Xml, unsigned mode = 0666);

// The keyed archive of a dictionary (or any value) for files only the app
// reads back: a binary property list that can also hold null.
Result<Bytes> archive(const Value& root);
// Fails for data that is not such an archive.
Result<Value> unarchive(const Bytes& data);

}  // namespace kv
