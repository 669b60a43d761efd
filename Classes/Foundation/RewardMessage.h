// The message a screen shows after an action that earned (or cost) points: its
// own success line, then what each reward record of the answer says.
#pragma once

#include <string>

#include "foundation/Value.h"

namespace kv {

// title + "\n" + the text of each record of the answer's "res.actionProps",
// in order, run together; the title alone when there is no record.
// `rewarded` says which.
std::string rewardMessage(const std::string& title, const Value& answer, bool* rewarded = nullptr);

}  // namespace kv
