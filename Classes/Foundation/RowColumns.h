// A row to write, given as views of the writer's own fields: each column's
// name and its text, whole number, real or value, nothing copied. A page of
// records writes hundreds of rows, and copying every field into a dictionary
// first cost more than SQLite's own insert. The writer keeps the fields alive
// and unchanged until the statement has run. The same row as a dictionary
// (for an update or a log line) is rowDictionary's.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/Value.h"

namespace kv {

struct RowColumn {
    std::string_view name;
    // A text, an integer, a real, or any value bound as a dictionary's value is.
    std::variant<std::string_view, std::int64_t, double, const Value*> value;
};
using RowColumns = std::vector<RowColumn>;

// The row as a dictionary, keys in column order (the names are distinct):
// a text as a string, an integer or a real as a number, a value as itself.
Value rowDictionary(std::span<const RowColumn> columns);

}  // namespace kv
