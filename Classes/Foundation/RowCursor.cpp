/*
 * Looks a name up from a remembered position that moves only on a hit, so a missing column doesn't
 * cost the next one its place.
 */
#include "Foundation/RowCursor.h"

namespace kv {

const Value& RowCursor::operator[](std::string_view name) {
    if (next_ != row_.end() && next_->first == name) return (next_++)->second;
    for (auto entry = row_.begin(); entry != row_.end(); ++entry) {
        if (entry->first == name) {
            next_ = entry + 1;
            return entry->second;
        }
    }
    return nilValue();
}

}  // namespace kv
