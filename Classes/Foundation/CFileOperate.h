// Small files directly in the documents directory, named by the caller: data,
// texts (UTF-8), and arrays and dictionaries as property lists. Saves are
// atomic and report whether the file was really written.
#pragma once

#include <string>

#include "foundation/Value.h"

namespace kv {

class CFileOperate {
  public:
    // Documents/<name>; nil for a nil, null or empty name.
    Value dataFilePath(const Value& name) const;
    // The path of a bundle resource; nil when an argument is nil or null or
    // there is no such resource.
    Value fileInBundle(const Value& name, const Value& type) const;

    // False for a missing path, for nil, null or empty data, and when the
    // write fails.
    bool saveDataToFile(const Value& data, const Value& name);
    // An empty array is written; false for a missing path, nil or null, a
    // value that is no array or has no property-list form, or a failed write.
    bool saveArrayToFile(const Value& array, const Value& name);
    // False also for a dictionary without keys (nothing is written then).
    bool saveDictionaryToFile(const Value& dictionary, const Value& name);
    // False for nil, null or empty text.
    bool saveStringToFile(const Value& text, const Value& name);

    // Nil when the name is missing or no file exists; the array / dictionary
    // readers also answer nil for a file that holds no property list of that kind.
    Value getDataFromFile(const Value& name) const;
    Value getArrayFromFile(const Value& name) const;
    Value getDctionaryFromFile(const Value& name) const;
    Value getStringFromFile(const Value& name) const;

    // Removes the file; a missing file or any error is ignored.
    void deleteFilePath(const Value& name);

  private:
    Value readPropertyListOfKind(const Value& name, Value::Type kind) const;
    bool savePropertyList(const Value& value, const Value& name);
};

}  // namespace kv
