// What the friend circle page and a post's detail share about a praise,
// withdraw or delete: the confirmation before a delete, and what an answer
// shows.
#pragma once

#include <functional>
#include <optional>

#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

class View;

// Asks "确定删除此条分享？" in `view`; `confirmed` runs on "确定" only.
void confirmSnapshotDelete(View& view, std::function<void()> confirmed);
// The overlays of `view` go; a failed praise shows the service's reason, a
// praise that earned rewards shows them. True when the change succeeded.
bool settleCircleChange(View& view, const std::optional<Error>& error, const Value& answer, bool praise);

}  // namespace kv
