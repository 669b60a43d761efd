// The HTTP request-operation client: a base address, standing header fields,
// request builders (GET with a query, multipart/form-data POST) and an
// operation queue served by one libcurl worker thread. Any thread may call it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"
#include "net/HttpOperation.h"
#include "net/HttpRequest.h"
#include "net/Url.h"

namespace kv {

namespace detail {
class HttpWorker;
}

class HttpClient {
  public:
    static constexpr double kDefaultTimeoutInterval = 30;
    static constexpr std::size_t kDefaultMaxConcurrentOperations = 4;

    // The base address gets a trailing "/" so that relative paths land below it.
    explicit HttpClient(Url baseURL);
    // Unfinished operations are dropped: their completions do not run.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    Url baseURL() const;
    void setBaseURL(Url baseURL);

    // Standing header fields copied into every request built afterwards.
    // No value removes the field.
    void setDefaultHeader(std::string_view name, std::optional<std::string> value);
    std::optional<std::string> defaultHeader(std::string_view name) const;
    HeaderFields defaultHeaders() const;

    // The time-out of requests built afterwards, in seconds (30 by default).
    void setTimeoutInterval(double seconds);
    double timeoutInterval() const;

    // How many transfers run at once; the others wait in order.
    void setMaxConcurrentOperationCount(std::size_t count);

    // `path` is relative to the base address, or an absolute address that
    // replaces it for this request. Nothing when no valid address results.
    // GET and HEAD put the parameters into the query (after any query of the
    // path); other methods send them as multipart/form-data text parts.
    std::optional<HttpRequest> requestWithMethod(std::string_view method, std::string_view path,
                                                 const Value& parameters) const;
    std::optional<HttpRequest> multipartFormRequestWithMethod(std::string_view method, std::string_view path,
                                                              std::vector<FormPart> parts) const;

    // Queues the operation. A request that should handle cookies takes the
    // shared store's cookies for its address unless it carries a "Cookie" field.
    void enqueue(const std::shared_ptr<HttpOperation>& operation);
    // A plain operation for the request, queued, with `done` on the main queue.
    std::shared_ptr<HttpOperation> send(HttpRequest request, std::function<void(HttpOperation&)> done);

    // Ends an operation that could not be sent with the error, without a
    // transfer; its answer is read and its completion runs as for any other.
    void fail(const std::shared_ptr<HttpOperation>& operation, Error error);

    // Cancels every queued or running operation (each completes with the cancel error).
    void cancelAllOperations();
    // Operations queued or running.
    std::size_t operationCount() const;

  private:
    std::optional<Url> urlForPath(std::string_view path) const;
    HttpRequest baseRequest(std::string_view method, Url url) const;

    mutable std::mutex mutex_;
    Url baseURL_;
    HeaderFields defaultHeaders_;
    double timeoutInterval_ = kDefaultTimeoutInterval;
    std::shared_ptr<detail::HttpWorker> worker_;
};

}  // namespace kv
