// The message a screen shows after an action that earned (or cost) points: its
// own success line, then what each reward record of the answer says.
#pragma once

#include <string>

#include "foundation/Value.h"

namespace kv {

// `line` ("申请成功\n") followed by the text of each entry of the answer's
// "res.actionProps", in order, run together; an answer without such a list
// gives the line alone.
std::string rewardMessage(const std::string& line, const Value& answer);

}  // namespace kv
