#include "Waiting.h"

#include "foundation/Dispatch.h"
#include "foundation/RunLoop.h"
#include "net/HttpOperation.h"

namespace kv::test {

bool waitUntil(const std::function<bool()>& done, double limit) {
    return RunLoop::main().runUntil(done, limit);
}

bool waitForAnswersExcept(const std::function<std::size_t()>& held, double limit) {
    RunLoop& loop = RunLoop::main();
    // A completion may send the next request: idle only when none is left.
    return loop.runUntil(
        [&] {
            // Work off the main thread (a disk-cache lookup before a picture
            // is asked for) may still send a request or post its result.
            if (HttpOperation::inFlightCount() > held() || dispatch::globalBusy()) return false;
            loop.runUntilIdle();
            return HttpOperation::inFlightCount() <= held() && !dispatch::globalBusy();
        },
        limit);
}

bool waitForAnswers(double limit) {
    return waitForAnswersExcept([] { return std::size_t{0}; }, limit);
}

bool waitForAnswers(const ApiServer& server, double limit) {
    return waitForAnswersExcept([&server] { return server.heldCount(); }, limit);
}

bool waitForRequests(const ApiServer& server, int apiType, std::size_t count, const FieldMatch& fields,
                     double limit) {
    return waitUntil([&] { return server.requestsWhere(apiType, fields).size() >= count; }, limit);
}

}  // namespace kv::test
