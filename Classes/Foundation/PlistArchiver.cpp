/*
 * Saves a dictionary as an archive in the documents directory and reads it back; every failure
 * comes out as false or a nil Value, without its cause.
 */
#include "Foundation/PlistArchiver.h"

#include <string>

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/Plist.h"

namespace kv {
namespace {

std::string documentPath(std::string_view name) {
    return AppHome::documents() + "/" + std::string(name);
}

}  // namespace

bool writeToPlistFile(const Value& dictionary, std::string_view name) {
    if (name.empty() || !dictionary.isDictionary()) return false;
    auto archived = archive(dictionary);
    // Nothing is written until archiving has succeeded, so a failure here leaves an earlier file
    // as it was.
    if (!archived.ok()) return false;
    return FileManager::writeAtomically(documentPath(name), *archived).ok();
}

Value readFromPlistFile(std::string_view name) {
    if (name.empty()) return Value();
    auto bytes = FileManager::readBytes(documentPath(name));
    if (!bytes.ok()) return Value();
    auto value = unarchive(*bytes);
    if (!value.ok() || !value->isDictionary()) return Value();
    return std::move(*value);
}

}  // namespace kv
