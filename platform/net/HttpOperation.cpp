#include "net/HttpOperation.h"

#include "foundation/Dispatch.h"
#include "net/HttpWorker.h"
#include "net/NetworkActivityIndicator.h"

namespace kv {

HttpOperation::HttpOperation(HttpRequest request) : request_(std::move(request)) {}

namespace {
std::atomic<std::size_t> operationsInFlight{0};
}  // namespace

// An operation dropped without a completion (its worker shut down) leaves here.
HttpOperation::~HttpOperation() {
    leaveFlight();
}

std::size_t HttpOperation::inFlightCount() {
    return operationsInFlight.load();
}

void HttpOperation::enterFlight() {
    if (!inFlight_.exchange(true)) ++operationsInFlight;
}

void HttpOperation::leaveFlight() {
    if (inFlight_.exchange(false)) --operationsInFlight;
}

void HttpOperation::cancel() {
    if (!claimEnd()) return;
    cancelled_ = true;
    httpError_ = Error(kURLErrorDomain, kURLErrorCancelled, "cancelled");
    if (auto worker = worker_.lock()) worker->abort(shared_from_this());
    deliver(false);
}

void HttpOperation::finishTransfer(int status, HeaderFields headers, std::string body,
                                   std::optional<Error> error, bool onWorker) {
    statusCode_ = status;
    responseHeaders_ = std::move(headers);
    responseBody_ = std::move(body);
    httpError_ = std::move(error);
    deliver(onWorker && responseBody_.size() <= kReadOnWorkerLimit);
}

void HttpOperation::deliver(bool readHere) {
    auto complete = [self = shared_from_this()] {
        self->processResponse();
        dispatch::main([self] {
            if (self->showsActivity_) NetworkActivityIndicator::shared()->end();
            auto completion = std::move(self->completion_);
            self->completion_ = nullptr;
            if (completion) completion();
            self->leaveFlight();
        });
    };
    // Reading the answer stays off the main thread: a small one right on the
    // worker (one thread hop less), a large one on the global queue so that it
    // never holds up the other transfers.
    if (readHere) {
        complete();
    } else {
        dispatch::global(std::move(complete));
    }
}

}  // namespace kv
