// What the message-centre records share about the service: the current
// member's id and ticket, answer texts read null-safe, the error of a
// request refused before sending, and the two plain request shapes (the
// answer or the error; success or not), each completing exactly once.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv::community {

std::string textOf(const Value& value);
std::string currentUserId();
std::string currentTicket();
// The failure of a request refused because nobody is logged in.
Error refusedError();

// The error on failure, else the answer envelope (exactly one is set).
using AnswerBlock = std::function<void(const std::optional<Error>& error, const Value& answer)>;
void postForAnswer(int type, const Value& parameters, AnswerBlock finished);
// Whether the request succeeded; nobody logged in fails without sending.
void postForSuccess(int type, const Value& parameters, std::function<void(bool)> finished);

}  // namespace kv::community
