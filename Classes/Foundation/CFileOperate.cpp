/*
 * Saves, reads and deletes files by bare name in the documents directory, and looks up files in
 * the bundle. The operations on documents first turn the name into a path through one function,
 * whose nil result stops them before the disk is touched. Arrays and dictionaries go through
 * shared property list helpers, while data and text are written directly. Failures come back as
 * false or nil, without a reason.
 */
#include "Foundation/CFileOperate.h"

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/Plist.h"

namespace kv {

// Nil for a name that is not a string or is empty, which keeps the other methods from working on
// the directory itself. The file need not exist.
Value CFileOperate::dataFilePath(const Value& name) const {
    if (!name.isString() || name.asString().empty()) return Value();
    return Value(AppHome::documents() + "/" + name.asString());
}

Value CFileOperate::fileInBundle(const Value& name, const Value& type) const {
    if (name.isNilOrNull() || type.isNilOrNull()) return Value();
    auto path = Bundle::main().pathForResource(name.stringValue(), type.stringValue());
    return path ? Value(*path) : Value();
}

// Empty data is refused before writing, so it can't be used to blank an existing file.
bool CFileOperate::saveDataToFile(const Value& data, const Value& name) {
    Value path = dataFilePath(name);
    if (path.isNil() || !data.isData() || data.asData().empty()) return false;
    return FileManager::writeAtomically(path.asString(), data.asData()).ok();
}

bool CFileOperate::savePropertyList(const Value& value, const Value& name) {
    Value path = dataFilePath(name);
    if (path.isNil()) return false;
    return writePropertyListFile(path.asString(), value).ok();
}

// Unlike a dictionary, an empty array is accepted and written.
bool CFileOperate::saveArrayToFile(const Value& array, const Value& name) {
    if (!array.isArray()) return false;
    return savePropertyList(array, name);
}

bool CFileOperate::saveDictionaryToFile(const Value& dictionary, const Value& name) {
    if (!dictionary.isDictionary() || dictionary.empty()) return false;
    return savePropertyList(dictionary, name);
}

bool CFileOperate::saveStringToFile(const Value& text, const Value& name) {
    Value path = dataFilePath(name);
    if (path.isNil() || !text.isString() || text.asString().empty()) return false;
    return FileManager::writeAtomically(path.asString(), std::string_view(text.asString())).ok();
}

Value CFileOperate::getDataFromFile(const Value& name) const {
    Value path = dataFilePath(name);
    if (path.isNil()) return Value();
    auto bytes = FileManager::readBytes(path.asString());
    return bytes.ok() ? Value(std::move(*bytes)) : Value();
}

// The root type must match exactly: a file holding a dictionary reads as nil when an array is
// asked for, just like a missing file.
Value CFileOperate::readPropertyListOfKind(const Value& name, Value::Type kind) const {
    Value path = dataFilePath(name);
    if (path.isNil()) return Value();
    auto value = readPropertyListFile(path.asString());
    if (!value.ok() || value->type() != kind) return Value();
    return std::move(*value);
}

Value CFileOperate::getArrayFromFile(const Value& name) const {
    return readPropertyListOfKind(name, Value::Type::Array);
}

Value CFileOperate::getDctionaryFromFile(const Value& name) const {
    return readPropertyListOfKind(name, Value::Type::Dictionary);
}

Value CFileOperate::getStringFromFile(const Value& name) const {
    Value path = dataFilePath(name);
    if (path.isNil()) return Value();
    auto text = FileManager::readText(path.asString());
    return text.ok() ? Value(std::move(*text)) : Value();
}

// The result of the removal is dropped, so the caller does not learn whether a file was deleted.
void CFileOperate::deleteFilePath(const Value& name) {
    Value path = dataFilePath(name);
    if (path.isNil()) return;
    (void)FileManager::removeItem(path.asString());
}

}  // namespace kv
