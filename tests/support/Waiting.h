// Waits of a test that name the state they wait for. The main loop runs
// (answers from the loopback servers land, posted work runs) while the manual
// clock stands still; the limit in real time only keeps a broken test from
// hanging, however slow a loaded machine is.
#pragma once

#include <cstddef>
#include <functional>

#include "ApiServer.h"

namespace kv::test {

inline constexpr double kWaitLimit = 30;

// Until the predicate holds.
bool waitUntil(const std::function<bool()>& done, double limit = kWaitLimit);
// Until every HTTP request sent (API calls, pictures, uploads) has been answered
// and its completion has run, no work runs off the main thread, and nothing
// more is ready on the loop. Also
// what a test waits for to see that nothing more arrives.
bool waitForAnswers(double limit = kWaitLimit);
// The same, but the requests whose answers the server holds behind a gate now stay in flight.
bool waitForAnswers(const ApiServer& server, double limit = kWaitLimit);
// The same, but `held()` requests (held by another server) stay in flight.
bool waitForAnswersExcept(const std::function<std::size_t()>& held, double limit = kWaitLimit);
// Until the server has received `count` requests of the type whose fields match.
bool waitForRequests(const ApiServer& server, int apiType, std::size_t count, const FieldMatch& fields = {},
                     double limit = kWaitLimit);

}  // namespace kv::test
