/*
 * Builds requests from a base address and standing settings, and passes operations to a worker
 * that transfers them. The builders resolve the path, then copy the current headers and time-out
 * into the request, so later changes to the settings do not reach it. Everything that is sent goes
 * through enqueue, which adds cookies and marks the operation as in flight before the worker gets
 * it. The mutex guards the base address, headers and time-out; worker_ is set once in the
 * constructor and used without it.
 */
#include "net/HttpClient.h"

#include <algorithm>

#include "foundation/Bundle.h"
#include "foundation/Text.h"
#include "net/CookieStore.h"
#include "net/HttpWorker.h"
#include "net/NetworkActivityIndicator.h"

namespace kv {

namespace {

// Resolving a relative path drops whatever follows the last "/" of the base: "login" against
// "/api" gives "/login", against "/api/" it gives "/api/login". An empty path is left alone.
Url withTrailingSlash(Url url) {
    if (url.path().empty() || url.path().back() == '/') return url;
    return url.appendingPathComponent("");
}

}  // namespace

HttpClient::HttpClient(Url baseURL) : baseURL_(withTrailingSlash(std::move(baseURL))) {
    const std::string version = Bundle::main().shortVersion();
    defaultHeaders_ = {
        {"Accept-Language", "zh-Hans;q=1"},
        {"User-Agent", "Kovanto/" + (version.empty() ? std::string("1.0") : version) + " (Linux)"},
    };
    worker_ = std::make_shared<detail::HttpWorker>();
    worker_->start();
}

HttpClient::~HttpClient() {
    worker_->shutdown();
}

Url HttpClient::baseURL() const {
    std::lock_guard lock(mutex_);
    return baseURL_;
}

void HttpClient::setBaseURL(Url baseURL) {
    std::lock_guard lock(mutex_);
    baseURL_ = withTrailingSlash(std::move(baseURL));
}

void HttpClient::setDefaultHeader(std::string_view name, std::optional<std::string> value) {
    std::lock_guard lock(mutex_);
    setHeaderValue(defaultHeaders_, name, std::move(value));
}

std::optional<std::string> HttpClient::defaultHeader(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return headerValue(defaultHeaders_, name);
}

HeaderFields HttpClient::defaultHeaders() const {
    std::lock_guard lock(mutex_);
    return defaultHeaders_;
}

void HttpClient::setTimeoutInterval(double seconds) {
    std::lock_guard lock(mutex_);
    // Zero, negative numbers and NaN all fail the comparison and bring back the default.
    timeoutInterval_ = seconds > 0 ? seconds : kDefaultTimeoutInterval;
}

double HttpClient::timeoutInterval() const {
    std::lock_guard lock(mutex_);
    return timeoutInterval_;
}

void HttpClient::setMaxConcurrentOperationCount(std::size_t count) {
    worker_->setMaxConcurrent(count);
}

// Locks the mutex itself, as baseRequest does, so callers must not hold it.
std::optional<Url> HttpClient::urlForPath(std::string_view path) const {
    std::lock_guard lock(mutex_);
    auto url = Url::resolve(path, baseURL_);
    // An absolute `path` replaces the base, scheme included, so the scheme is checked on the
    // result.
    if (!url || (url->scheme() != "http" && url->scheme() != "https")) return std::nullopt;
    return url;
}

HttpRequest HttpClient::baseRequest(std::string_view method, Url url) const {
    std::lock_guard lock(mutex_);
    HttpRequest request;
    request.method = toUpper(method);
    request.url = std::move(url);
    request.headers = defaultHeaders_;
    request.timeoutInterval = timeoutInterval_;
    return request;
}

// For GET and HEAD, "list?page=2" with q = x ends up with the query "page=2&q=x". Other methods
// turn each flattened parameter into a form part and leave the rest to
// multipartFormRequestWithMethod.
std::optional<HttpRequest> HttpClient::requestWithMethod(std::string_view method, std::string_view path,
                                                         const Value& parameters) const {
    auto url = urlForPath(path);
    // For methods with a body this is only an early exit: the multipart builder resolves the path
    // again and uses its own result.
    if (!url) return std::nullopt;
    const std::string upper = toUpper(method);
    if (upper == "GET" || upper == "HEAD") {
        const std::string query = queryString(parameters);
        if (!query.empty()) {
            const std::string existing = url->query().value_or("");
            url = url->withQuery(existing.empty() ? query : existing + "&" + query);
        }
        return baseRequest(upper, *url);
    }
    std::vector<FormPart> parts;
    for (auto& [name, value] : flattenParameters(parameters)) {
        // Binary values keep their bytes as a data part; everything else is sent as its string
        // form.
        if (value.isData()) {
            parts.push_back(FormPart::dataPart(name, value.asData()));
        } else {
            parts.push_back(FormPart::textPart(name, value.stringValue()));
        }
    }
    return multipartFormRequestWithMethod(upper, path, std::move(parts));
}

std::optional<HttpRequest> HttpClient::multipartFormRequestWithMethod(std::string_view method,
                                                                      std::string_view path,
                                                                      std::vector<FormPart> parts) const {
    auto url = urlForPath(path);
    if (!url) return std::nullopt;
    HttpRequest request = baseRequest(method, *url);
    request.multipart = std::move(parts);
    return request;
}

// Cookies are looked up here rather than when the request is built, so a request made earlier
// still gets those stored since.
void HttpClient::enqueue(const std::shared_ptr<HttpOperation>& operation) {
    HttpRequest& request = operation->request_;
    // A "Cookie" field already on the request wins, including one copied from the default headers;
    // the two sets are not merged.
    if (request.shouldHandleCookies && !request.header("Cookie")) {
        for (auto& [name, value] :
             CookieStore::requestHeaderFieldsWithCookies(CookieStore::shared()->cookiesForURL(request.url))) {
            request.setHeader(name, value);
        }
    }
    operation->showsActivity_ = NetworkActivityIndicator::shared()->begin();
    operation->enterFlight();
    // Must come last: from here on the worker's thread may use the operation, so its request and
    // state have to be complete.
    worker_->add(operation);
}

std::shared_ptr<HttpOperation> HttpClient::send(HttpRequest request,
                                                std::function<void(HttpOperation&)> done) {
    auto operation = std::make_shared<HttpOperation>(std::move(request));
    // The block is stored in the operation itself; capturing a strong pointer would form a cycle
    // and keep the operation alive. If the operation is gone by then, `done` is skipped.
    std::weak_ptr<HttpOperation> weak = operation;
    operation->setCompletionBlock([weak, done = std::move(done)] {
        if (auto strong = weak.lock(); strong && done) done(*strong);
    });
    enqueue(operation);
    return operation;
}

void HttpClient::fail(const std::shared_ptr<HttpOperation>& operation, Error error) {
    // claimEnd decides who may end the operation. When it returns false, the error is dropped and
    // nothing is finished a second time.
    if (operation->claimEnd()) operation->finishTransfer(0, {}, {}, std::move(error));
}

void HttpClient::cancelAllOperations() {
    worker_->cancelAll();
}

std::size_t HttpClient::operationCount() const {
    return worker_->count();
}

}  // namespace kv
