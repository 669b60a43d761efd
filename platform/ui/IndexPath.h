// The place of a row in a sectioned list (table and collection views): a
// section number and a row (item) number within it, ordered section first.
#pragma once

#include <compare>

namespace kv {

struct IndexPath {
    long section = 0;
    long row = 0;

    static IndexPath forRow(long row, long section) { return {section, row}; }
    // The collection view's name for the row.
    long item() const { return row; }

    auto operator<=>(const IndexPath&) const = default;
};

}  // namespace kv
