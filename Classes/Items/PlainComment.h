// A plain comment on an item (API type 41): the kind of item, its id, the
// text and the current member, as the request, campaign and activity records
// post theirs.
#pragma once

#include <cstddef>
#include <string>

#include "Items/ItemModel.h"

namespace kv::items {

// Posts `text` as a comment of `type` on `key`; a text over `limit` characters
// is cut on a whole character and ends in "...". Without a member or a text
// the finish hears a refusal; otherwise (answer, nothing) or (nothing, error).
void postPlainComment(const char* type, const Text& key, const std::string& text, std::size_t limit,
                      ItemModel::ResultErrorBlock finish);

}  // namespace kv::items
