/*
 * Builds an owned dictionary from a writer's column views, one entry per column.
 */
#include "Foundation/RowColumns.h"

namespace kv {

Value rowDictionary(std::span<const RowColumn> columns) {
    Value row = Value::dictionary();
    Dictionary& entries = row.mutableDictionary();
    entries.reserve(columns.size());
    for (const RowColumn& column : columns) {
        Value value = std::visit(
            [](const auto& v) -> Value {
                using T = std::decay_t<decltype(v)>;
                // A null pointer becomes an empty Value, so the column's key still appears in the
                // row.
                if constexpr (std::is_same_v<T, const Value*>) {
                    return v ? *v : Value();
                } else {
                    return Value(v);
                }
            },
            column.value);
        entries.appendUnchecked(std::string(column.name), std::move(value));
    }
    return row;
}

}  // namespace kv
