// The three ways a request of the friend screens fails, for failure tables:
// the service refuses ("flg" 0), the connection drops, the answer is unreadable.
#pragma once

#include <utility>
#include <vector>

#include "../../../support/ApiServer.h"
#include "../../../support/Waiting.h"
#include "foundation/Value.h"

namespace kv::friends_test {

inline std::vector<std::pair<const char*, test::ScriptedAnswer>> failedAnswers() {
    return {{"flg 0", test::ScriptedAnswer::envelope(Value::dictionary(), 0, "服务繁忙")},
            {"no connection", test::ScriptedAnswer::reset()},
            {"unparsable", test::ScriptedAnswer::truncatedJson()}};
}

}  // namespace kv::friends_test
