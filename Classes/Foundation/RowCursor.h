// Reads a row dictionary's values by name for a reader that asks for them
// in the order the row keeps them (a table's column order): each name is
// first looked for just after the last one found, so such a reader finds
// every column at once instead of searching the row from its start for each.
// Any other order finds the same values (a row's keys are distinct), only
// by searching.
#pragma once

#include <string_view>

#include "foundation/Value.h"

namespace kv {

class RowCursor {
  public:
    // Not a dictionary: every name reads nil. The row must outlive the cursor.
    explicit RowCursor(const Value& row) : row_(row.asDictionary()), next_(row_.begin()) {}

    // The value under the name, as row[name] gives it; nil when there is none.
    const Value& operator[](std::string_view name);

  private:
    const Dictionary& row_;
    Dictionary::const_iterator next_;
};

}  // namespace kv
