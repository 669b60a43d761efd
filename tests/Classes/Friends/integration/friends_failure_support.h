// The ways a request of the friend screens fails, for failure tables: every
// answer of the shared fault table (a 500, an HTML page, an unreadable body,
// "flg" 0 with and without "msg", the service's 1000) and a connection the
// service drops mid-answer or resets.
#pragma once

#include <utility>
#include <vector>

#include "../../../support/ApiServer.h"
#include "../../../support/Waiting.h"
#include "../../Foundation/integration/fault_table.h"
#include "foundation/Value.h"

namespace kv::friends_test {

inline std::vector<std::pair<const char*, test::ScriptedAnswer>> failedAnswers() {
    std::vector<std::pair<const char*, test::ScriptedAnswer>> answers;
    for (const test::Fault& fault : test::faultTable())
        if (fault.kind == test::Fault::Kind::Answer) answers.emplace_back(fault.name, fault.answer);
    answers.emplace_back("connection dropped", test::ScriptedAnswer::drop());
    answers.emplace_back("connection reset", test::ScriptedAnswer::reset());
    return answers;
}

}  // namespace kv::friends_test
