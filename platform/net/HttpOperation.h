// One request in flight: the transfer runs on the client's worker, the answer
// is read off the main thread (processResponse), and the completion block runs
// exactly once on the main queue, after success, failure or cancel.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Error.h"
#include "net/HttpRequest.h"

namespace kv {

// Errors of the HTTP layer that are not transport failures.
inline constexpr const char* kHTTPErrorDomain = "KVHTTPErrorDomain";
// An answer with a status outside 200-299 (userInfo "statusCode", "responseString").
inline constexpr long kHTTPErrorBadServerResponse = -1011;

// Transport failures, in kURLErrorDomain, numbered as the platform numbers them.
inline constexpr long kURLErrorUnknown = -1;
inline constexpr long kURLErrorCancelled = -999;
inline constexpr long kURLErrorBadURL = -1000;
inline constexpr long kURLErrorTimedOut = -1001;
inline constexpr long kURLErrorUnsupportedURL = -1002;
inline constexpr long kURLErrorCannotFindHost = -1003;
inline constexpr long kURLErrorCannotConnectToHost = -1004;
inline constexpr long kURLErrorNetworkConnectionLost = -1005;
inline constexpr long kURLErrorDataLengthExceedsMaximum = -1103;
inline constexpr long kURLErrorCannotOpenFile = -3001;

namespace detail {
class HttpWorker;
}

class HttpOperation : public std::enable_shared_from_this<HttpOperation> {
  public:
    explicit HttpOperation(HttpRequest request);
    virtual ~HttpOperation();
    HttpOperation(const HttpOperation&) = delete;
    HttpOperation& operator=(const HttpOperation&) = delete;

    const HttpRequest& request() const { return request_; }

    // The answer; read them in processResponse and in the completion block.
    int statusCode() const { return statusCode_; }
    const HeaderFields& responseHeaders() const { return responseHeaders_; }
    std::optional<std::string> responseHeader(std::string_view name) const {
        return headerValue(responseHeaders_, name);
    }
    // The body as received.
    const std::string& responseString() const { return responseBody_; }
    // A transport failure or the cancel (kURLErrorDomain), or a status outside
    // 200-299 (kHTTPErrorDomain); nothing for a good answer.
    const std::optional<Error>& httpError() const { return httpError_; }

    bool isCancelled() const { return cancelled_.load(); }
    // True once the transfer has ended in any way (the completion may still be on its way).
    bool isFinished() const { return ended_.load(); }

    // Ends the operation with the cancel error unless it has ended already.
    // The completion block still runs once, on the main queue. Any thread.
    void cancel();

    // Runs once on the main queue when the operation has ended. Set before enqueueing.
    void setCompletionBlock(std::function<void()> block) { completion_ = std::move(block); }

    // Operations of every client queued, running or with their completion still
    // on its way to the main queue: a scripted run waits for these to land
    // before it moves its clock on, however slow the machine.
    static std::size_t inFlightCount();

  protected:
    // Runs once off the main thread after the transfer has ended, before the
    // completion block, also after a failure or a cancel: the place to read
    // and parse the answer. Does nothing by default.
    virtual void processResponse() {}

  private:
    friend class HttpClient;
    friend class detail::HttpWorker;

    // True for the one caller that ends the operation.
    bool claimEnd() { return !ended_.exchange(true); }
    // Answers up to this size are read on the worker thread itself.
    static constexpr std::size_t kReadOnWorkerLimit = 64 * 1024;

    // Records the outcome and delivers it; `onWorker` when the worker thread calls.
    void finishTransfer(int status, HeaderFields headers, std::string body, std::optional<Error> error,
                        bool onWorker = false);
    void deliver(bool readHere);

    HttpRequest request_;
    int statusCode_ = 0;
    HeaderFields responseHeaders_;
    std::string responseBody_;
    std::optional<Error> httpError_;
    std::function<void()> completion_;
    std::atomic<bool> ended_{false};
    std::atomic<bool> cancelled_{false};
    std::weak_ptr<detail::HttpWorker> worker_;
    // Counted by the network-activity indicator; read on the main queue only.
    bool showsActivity_ = false;
    // Counted in inFlightCount() until its completion has run.
    std::atomic<bool> inFlight_{false};
    void enterFlight();
    void leaveFlight();
};

}  // namespace kv
