#include "net/HttpWorker.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "foundation/Format.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "net/CookieStore.h"
#include "net/HttpClient.h"

namespace kv::detail {

namespace {

// Every worker alive, so that the process's exit can stop their threads.
std::mutex& liveWorkersMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::set<HttpWorker*>& liveWorkers() {
    static auto* workers = new std::set<HttpWorker*>;
    return *workers;
}

// A client kept for the life of the process (the app's, an image loader's) is
// never destroyed, so its thread would still be inside libcurl while exit runs
// OpenSSL's clean-up under it and crash the ending process. Registered after
// curl_global_init, this handler runs before that clean-up; registered with the
// first worker too, it also stops a thread that is still loading libcurl.
void stopLiveWorkersAtExit() {
    std::lock_guard lock(liveWorkersMutex());
    for (HttpWorker* worker : liveWorkers()) worker->shutdown();
}

void stopLiveWorkersAtExitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(stopLiveWorkersAtExit); });
}

// The libcurl functions the worker calls.
#define KV_CURL_FUNCTIONS(X)                                                                                   \
    X(global_init)                                                                                             \
    X(easy_init) X(easy_reset) X(easy_setopt) X(easy_getinfo) X(easy_cleanup) X(easy_strerror)                 \
    X(slist_append) X(slist_free_all) X(mime_init) X(mime_addpart) X(mime_name) X(mime_data)                   \
    X(mime_filedata) X(mime_filename) X(mime_type) X(mime_free) X(multi_init) X(multi_cleanup)                 \
    X(multi_add_handle) X(multi_remove_handle) X(multi_perform) X(multi_info_read) X(multi_poll)               \
    X(multi_wakeup)

struct Curl {
#define KV_CURL_SLOT(name) decltype(&::curl_##name) name = nullptr;
    KV_CURL_FUNCTIONS(KV_CURL_SLOT)
#undef KV_CURL_SLOT
};

// libcurl is opened by the first worker's thread, not by the program's
// loader: with the two dozen libraries it brings (TLS, Kerberos, LDAP, SSH,
// HTTP/2, IDN), loading and binding it was a large part of a launch, all of it
// on the main thread before the first screen. Opened here it overlaps the
// launch, and a request waits for it no longer than it took before.
// Null when the library or one of its functions is missing.
const Curl* curlLibrary() {
    static const Curl* const loaded = []() -> const Curl* {
        void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            logError(std::string("libcurl cannot be loaded: ") + (why ? why : "unknown"));
            return nullptr;
        }
        auto curl = std::make_unique<Curl>();
#define KV_CURL_BIND(name)                                                                 \
    curl->name = reinterpret_cast<decltype(curl->name)>(dlsym(handle, "curl_" #name)); \
    if (!curl->name) {                                                                     \
        logError("libcurl lacks curl_" #name);                                             \
        return nullptr;                                                                    \
    }
        KV_CURL_FUNCTIONS(KV_CURL_BIND)
#undef KV_CURL_BIND
        curl->global_init(CURL_GLOBAL_DEFAULT);
        std::atexit(stopLiveWorkersAtExit);
        return curl.release();
    }();
    return loaded;
}

// Once a worker holds a multi handle the library is loaded.
const Curl& curl() {
    return *curlLibrary();
}

Error urlError(long code, std::string message, const std::string& detail = {}) {
    Value info = Value::dictionary();
    if (!detail.empty()) info.set("detail", detail);
    return Error(kURLErrorDomain, code, std::move(message), info);
}

Error errorForCurlCode(CURLcode code, const char* detail) {
    const std::string text = detail && *detail ? detail : curl().easy_strerror(code);
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return urlError(kURLErrorTimedOut, "The request timed out.", text);
        case CURLE_COULDNT_CONNECT:
            return urlError(kURLErrorCannotConnectToHost, "Could not connect to the server.", text);
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return urlError(kURLErrorCannotFindHost,
                            "A server with the specified hostname could not be found.", text);
        case CURLE_URL_MALFORMAT:
            return urlError(kURLErrorBadURL, "bad URL", text);
        case CURLE_UNSUPPORTED_PROTOCOL:
            return urlError(kURLErrorUnsupportedURL, "unsupported URL", text);
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
            return urlError(kURLErrorNetworkConnectionLost, "The network connection was lost.", text);
        case CURLE_READ_ERROR:
        case CURLE_FILE_COULDNT_READ_FILE:
            return urlError(kURLErrorCannotOpenFile, "The file could not be opened.", text);
        default:
            return urlError(kURLErrorUnknown, "An unknown error occurred.", text);
    }
}

bool isLoopbackHost(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

constexpr std::string_view kFormContentType = "Content-Type: multipart/form-data; boundary=";

// A multipart/form-data body laid out byte for byte as libcurl's form object
// lays out text and byte parts: no type per part, and a name's quote, carriage
// return and line feed written as %22, %0D and %0A.
std::string formBody(const std::vector<FormPart>& parts, const std::string& boundary) {
    static constexpr std::string_view kDisposition = "Content-Disposition: form-data; name=\"";
    std::size_t size = boundary.size() + 6;
    for (const FormPart& part : parts) {
        size += boundary.size() + kDisposition.size() + part.name.size() * 3 + 13 +
                (part.kind == FormPart::Kind::Data ? part.data.size() : part.text.size());
    }
    std::string body;
    body.reserve(size);
    for (const FormPart& part : parts) {
        body += "--";
        body += boundary;
        body += "\r\n";
        body += kDisposition;
        for (const char c : part.name) {
            switch (c) {
                case '"':
                    body += "%22";
                    break;
                case '\r':
                    body += "%0D";
                    break;
                case '\n':
                    body += "%0A";
                    break;
                default:
                    body += c;
            }
        }
        body += "\"\r\n\r\n";
        if (part.kind == FormPart::Kind::Data) {
            body.append(reinterpret_cast<const char*>(part.data.data()), part.data.size());
        } else {
            body += part.text;
        }
        body += "\r\n";
    }
    body += "--";
    body += boundary;
    body += "--\r\n";
    return body;
}

bool formContains(const std::vector<FormPart>& parts, std::string_view text) {
    return std::any_of(parts.begin(), parts.end(), [text](const FormPart& part) {
        const std::string_view data(reinterpret_cast<const char*>(part.data.data()), part.data.size());
        return part.name.find(text) != std::string::npos || part.text.find(text) != std::string::npos ||
               data.find(text) != std::string_view::npos;
    });
}

}  // namespace

struct HttpWorker::Transfer {
    explicit Transfer(HttpWorker& owner) : worker(owner) {}

    HttpWorker& worker;  // lends the handle and takes it back
    std::shared_ptr<HttpOperation> operation;
    CURL* easy = nullptr;
    std::shared_ptr<curl_slist> headers;  // shared with later requests that send the same fields
    curl_mime* mime = nullptr;
    std::string form;  // the body of a form without file parts
    std::string url;
    std::string body;
    std::size_t maxBody = 0;
    bool tooLong = false;
    // Only a reading request may go out again on its own (see onRequestGoing).
    bool mayGoAgain = false;
    bool awaitingAnswer = false;
    bool refusedToGoAgain = false;
    HeaderFields responseHeaders;
    std::vector<std::string> setCookies;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // Given back first: the reset unhooks the form, the body and the header
        // list before they are freed (the list with the last transfer that holds it).
        if (easy) worker.giveBackHandle(easy);
        if (mime) curl().mime_free(mime);
    }

    // Returning less than was given makes libcurl end the transfer at once.
    static size_t onBody(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        if (size * count > transfer->maxBody - transfer->body.size()) {
            transfer->tooLong = true;
            return 0;
        }
        transfer->body.append(data, size * count);
        return size * count;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        const std::string line = trimWhitespaceAndNewlines(std::string_view(data, size * count));
        if (hasPrefix(line, "HTTP/")) {
            transfer->awaitingAnswer = false;
            // A new response (after a redirect or an interim answer) starts over.
            transfer->responseHeaders.clear();
            transfer->setCookies.clear();
        } else if (const auto colon = line.find(':'); colon != std::string::npos) {
            const std::string_view field(line);
            std::string name = trimWhitespace(field.substr(0, colon));
            std::string value = trimWhitespace(field.substr(colon + 1));
            if (compareIgnoringCase(name, "Set-Cookie") == 0) transfer->setCookies.push_back(value);
            transfer->responseHeaders.emplace_back(std::move(name), std::move(value));
        }
        return size * count;
    }

    // libcurl sends a request again, on a fresh connection, when a reused
    // connection closes before any answer came: the service may well have
    // acted on the first one. A request that changes something goes out once;
    // its member sees the lost connection and decides whether to try again. A
    // redirect or an answer in between makes the next request a new one.
    static int onRequestGoing(void* self, char*, char*, int, int) {
        auto* transfer = static_cast<Transfer*>(self);
        if (transfer->awaitingAnswer && !transfer->mayGoAgain) {
            transfer->refusedToGoAgain = true;
            return CURL_PREREQFUNC_ABORT;
        }
        transfer->awaitingAnswer = true;
        return CURL_PREREQFUNC_OK;
    }

    // False when the request cannot be handed to libcurl.
    bool prepare() {
        const HttpRequest& request = operation->request();
        easy = static_cast<CURL*>(worker.takeHandle());
        if (!easy) return false;
        url = request.url.absoluteString();
        if (const auto hash = url.find('#'); hash != std::string::npos) url.resize(hash);
        curl().easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl().easy_setopt(easy, CURLOPT_PRIVATE, this);
        curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
        curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        curl().easy_setopt(easy, CURLOPT_WRITEDATA, this);
        maxBody = request.maxResponseLength;
        // A declared length past the limit fails before the body is read.
        if (maxBody < static_cast<std::size_t>(std::numeric_limits<curl_off_t>::max()))
            curl().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody));
        curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl().easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl().easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
        const auto timeoutMs = static_cast<long>(std::max(request.timeoutInterval, 0.001) * 1000);
        curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
        curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
        // A proxy from the environment must not catch the loopback sandbox.
        if (isLoopbackHost(request.url.host())) curl().easy_setopt(easy, CURLOPT_NOPROXY, "*");

        const std::string method = toUpper(request.method);
        mayGoAgain = method == "GET" || method == "HEAD";
        curl().easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Transfer::onRequestGoing);
        curl().easy_setopt(easy, CURLOPT_PREREQDATA, this);
        const std::string* boundary = nullptr;
        if (request.multipart && !request.multipart->empty() && !request.header("Content-Type") &&
            std::none_of(request.multipart->begin(), request.multipart->end(),
                         [](const FormPart& part) { return part.kind == FormPart::Kind::File; })) {
            boundary = &worker.formBoundary(*request.multipart);
            form = formBody(*request.multipart, *boundary);
        }
        headers = worker.headerList(request.headers, boundary ? *boundary : std::string());
        curl().easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());

        if (boundary) {
            curl().easy_setopt(easy, CURLOPT_POSTFIELDS, form.data());
            curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form.size()));
            if (method != "POST") curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        } else if (request.multipart && request.multipart->empty()) {
            // A form without fields: an empty body rather than a multipart body with no parts.
            curl().easy_setopt(easy, CURLOPT_POSTFIELDS, "");
            curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE, 0L);
            if (method != "POST") curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        } else if (request.multipart) {
            mime = curl().mime_init(easy);
            for (const FormPart& part : *request.multipart) {
                curl_mimepart* field = curl().mime_addpart(mime);
                curl().mime_name(field, part.name.c_str());
                switch (part.kind) {
                    case FormPart::Kind::Text:
                        curl().mime_data(field, part.text.data(), part.text.size());
                        break;
                    case FormPart::Kind::Data:
                        curl().mime_data(field, reinterpret_cast<const char*>(part.data.data()),
                                       part.data.size());
                        break;
                    case FormPart::Kind::File:
                        if (curl().mime_filedata(field, part.filePath.c_str()) != CURLE_OK) return false;
                        curl().mime_filename(field, part.fileName.c_str());
                        curl().mime_type(field, part.contentType.c_str());
                        break;
                }
            }
            curl().easy_setopt(easy, CURLOPT_MIMEPOST, mime);
            if (method != "POST") curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        } else if (method == "GET") {
            curl().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else if (method == "HEAD") {
            curl().easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else {
            curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
        return true;
    }
};

HttpWorker::HttpWorker() : maxConcurrent_(HttpClient::kDefaultMaxConcurrentOperations) {
    stopLiveWorkersAtExitOnce();
    std::lock_guard lock(liveWorkersMutex());
    liveWorkers().insert(this);
}

HttpWorker::~HttpWorker() {
    {
        std::lock_guard lock(liveWorkersMutex());
        liveWorkers().erase(this);
    }
    shutdown();
    if (multi_) curl().multi_cleanup(static_cast<CURLM*>(multi_));
    for (void* easy : idleHandles_) curl().easy_cleanup(static_cast<CURL*>(easy));
}

// One boundary serves every form until one of them contains it. libcurl's own
// form object drew a random one for each request and read every part back
// through callbacks: about 70k instructions for a small form, against a few
// thousand for the body built here.
const std::string& HttpWorker::formBoundary(const std::vector<FormPart>& parts) {
    while (formBoundary_.empty() || formContains(parts, formBoundary_)) {
        std::random_device random;
        const auto bits = (static_cast<std::uint64_t>(random()) << 32) | random();
        formBoundary_ = std::string(24, '-') + kv::format("%016llx", static_cast<unsigned long long>(bits));
    }
    return formBoundary_;
}

// Requests of one client send the same standing fields, so the list handed to
// libcurl is kept and shared while they stay the same.
std::shared_ptr<curl_slist> HttpWorker::headerList(const HeaderFields& fields, const std::string& boundary) {
    if (headerList_ && headerListFields_ == fields && headerListBoundary_ == boundary) return headerList_;
    curl_slist* list = nullptr;
    for (const auto& [name, value] : fields) {
        // "Name;" is libcurl's way to send a field with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        list = curl().slist_append(list, line.c_str());
    }
    // No "Expect: 100-continue" round trip before multipart bodies.
    list = curl().slist_append(list, "Expect:");
    if (!boundary.empty())
        list = curl().slist_append(list, (std::string(kFormContentType) + boundary).c_str());
    headerList_ =
        std::shared_ptr<curl_slist>(list, [](curl_slist* unused) { curl().slist_free_all(unused); });
    headerListFields_ = fields;
    headerListBoundary_ = boundary;
    return headerList_;
}

// A handle that ran a transfer before is set up again faster than a new one
// is made, as plain libcurl reuses its one handle from request to request.
// Reset, it keeps none of the last request's options; the connection it used
// stays in the multi handle's pool either way.
void* HttpWorker::takeHandle() {
    if (idleHandles_.empty()) return curl().easy_init();
    void* easy = idleHandles_.back();
    idleHandles_.pop_back();
    return easy;
}

void HttpWorker::giveBackHandle(void* easy) {
    if (idleHandles_.size() >= HttpClient::kDefaultMaxConcurrentOperations) {
        curl().easy_cleanup(static_cast<CURL*>(easy));
        return;
    }
    curl().easy_reset(static_cast<CURL*>(easy));
    idleHandles_.push_back(easy);
}

void HttpWorker::start() {
    thread_ = std::thread([this] { run(); });
}

void HttpWorker::shutdown() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && !thread_.joinable()) return;
        stopping_ = true;
    }
    wake();
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }
    std::deque<std::shared_ptr<HttpOperation>> pending;
    std::vector<std::shared_ptr<HttpOperation>> running;
    {
        std::lock_guard lock(mutex_);
        pending.swap(pending_);
        running.swap(running_);
        aborts_.clear();
    }
    // Ended without a completion: nothing may call into an owner that is going away.
    for (auto& operation : pending) operation->claimEnd();
    for (auto& operation : running) operation->claimEnd();
    for (auto& transfer : transfers_) {
        curl().multi_remove_handle(static_cast<CURLM*>(multi_), transfer->easy);
    }
    transfers_.clear();
}

void HttpWorker::add(std::shared_ptr<HttpOperation> operation) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            operation->claimEnd();
            return;
        }
        operation->worker_ = weak_from_this();
        pending_.push_back(std::move(operation));
    }
    wake();
}

void HttpWorker::abort(std::shared_ptr<HttpOperation> operation) {
    {
        std::lock_guard lock(mutex_);
        aborts_.push_back(std::move(operation));
    }
    wake();
}

void HttpWorker::cancelAll() {
    std::vector<std::shared_ptr<HttpOperation>> all;
    {
        std::lock_guard lock(mutex_);
        all.assign(pending_.begin(), pending_.end());
        all.insert(all.end(), running_.begin(), running_.end());
    }
    for (auto& operation : all) operation->cancel();
}

void HttpWorker::setMaxConcurrent(std::size_t count) {
    {
        std::lock_guard lock(mutex_);
        maxConcurrent_ = std::max<std::size_t>(count, 1);
    }
    wake();
}

std::size_t HttpWorker::count() const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& operation : pending_) n += operation->isFinished() ? 0 : 1;
    return n + running_.size();
}

void HttpWorker::wake() {
    void* multi = nullptr;
    {
        std::lock_guard lock(mutex_);
        multi = multi_;
        if (!multi) withoutCurl_.notify_all();
    }
    // Outside the lock: the woken thread takes the lock first thing, and would
    // otherwise sleep again until this one lets go. The multi handle lives as
    // long as the worker.
    if (multi) curl().multi_wakeup(static_cast<CURLM*>(multi));
}

void HttpWorker::applyAborts(std::vector<std::shared_ptr<HttpOperation>>& aborts) {
    for (const auto& operation : aborts) {
        auto it = std::find_if(transfers_.begin(), transfers_.end(),
                               [&](const auto& t) { return t->operation == operation; });
        if (it == transfers_.end()) continue;
        curl().multi_remove_handle(static_cast<CURLM*>(multi_), (*it)->easy);
        transfers_.erase(it);
    }
    std::lock_guard lock(mutex_);
    for (const auto& operation : aborts) {
        std::erase(running_, operation);
        std::erase(pending_, operation);
    }
}

void HttpWorker::startWaiting() {
    for (;;) {
        std::shared_ptr<HttpOperation> operation;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty() || running_.size() >= maxConcurrent_) return;
            operation = std::move(pending_.front());
            pending_.pop_front();
            if (operation->isFinished()) continue;  // cancelled while it waited
            running_.push_back(operation);
        }
        auto transfer = std::make_unique<Transfer>(*this);
        transfer->operation = operation;
        if (!transfer->prepare() ||
            curl().multi_add_handle(static_cast<CURLM*>(multi_), transfer->easy) != CURLM_OK) {
            {
                std::lock_guard lock(mutex_);
                std::erase(running_, operation);
            }
            if (operation->claimEnd()) {
                operation->finishTransfer(
                    0, {}, {}, urlError(kURLErrorBadURL, "The request could not be sent.", transfer->url));
            }
            continue;
        }
        transfers_.push_back(std::move(transfer));
    }
}

void HttpWorker::complete(void* easy, int code) {
    auto it =
        std::find_if(transfers_.begin(), transfers_.end(), [&](const auto& t) { return t->easy == easy; });
    if (it == transfers_.end()) return;
    std::unique_ptr<Transfer> transfer = std::move(*it);
    transfers_.erase(it);
    curl().multi_remove_handle(static_cast<CURLM*>(multi_), transfer->easy);
    {
        std::lock_guard lock(mutex_);
        std::erase(running_, transfer->operation);
    }
    long status = 0;
    curl().easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    std::optional<Error> error;
    const auto result = static_cast<CURLcode>(code);
    if (transfer->tooLong || result == CURLE_FILESIZE_EXCEEDED) {
        transfer->body.clear();
        transfer->body.shrink_to_fit();
        error = urlError(kURLErrorDataLengthExceedsMaximum, "The answer is too large.",
                         kv::format("more than %zu bytes", transfer->maxBody));
    } else if (transfer->refusedToGoAgain) {
        error = urlError(kURLErrorNetworkConnectionLost, "The network connection was lost.",
                         "the connection closed before an answer; the request is not sent again");
    } else if (result != CURLE_OK) {
        error = errorForCurlCode(result, transfer->errorBuffer);
    } else if (status < 200 || status > 299) {
        error = Error(
            kHTTPErrorDomain, kHTTPErrorBadServerResponse,
            kv::format("Expected status code in (200-299), got %ld", status),
            Value::dictionary({{"statusCode", Value(status)}, {"responseString", Value(transfer->body)}}));
    }
    HttpOperation& operation = *transfer->operation;
    if (!operation.claimEnd()) return;  // cancelled meanwhile
    if (operation.request().shouldHandleCookies && !transfer->setCookies.empty()) {
        CookieStore::shared()->setCookiesFromResponseHeaders(transfer->setCookies, operation.request().url);
    }
    operation.finishTransfer(static_cast<int>(status), std::move(transfer->responseHeaders),
                             std::move(transfer->body), std::move(error), true);
}

void HttpWorker::run() {
    // A woken batch thread does not preempt the thread that woke it: a server
    // sending an answer's header and body in two writes finishes both before
    // the worker reads, instead of switching to the worker and back for each.
    // The thread still gets its fair share of the processor.
    const sched_param normal{};
    sched_setscheduler(0, SCHED_BATCH, &normal);
    const Curl* library = curlLibrary();
    CURLM* multi = library ? library->multi_init() : nullptr;
    {
        // Operations added meanwhile are in the queue; the loop takes them first.
        std::lock_guard lock(mutex_);
        multi_ = multi;
    }
    if (!multi) {
        failWithoutCurl();
        return;
    }
    for (;;) {
        std::vector<std::shared_ptr<HttpOperation>> aborts;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            aborts.swap(aborts_);
        }
        applyAborts(aborts);
        startWaiting();

        int running = 0;
        curl().multi_perform(multi, &running);
        int left = 0;
        bool completed = false;
        while (CURLMsg* message = curl().multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            complete(message->easy_handle, message->data.result);
            completed = true;
        }
        // A freed slot takes the next waiting operation at once.
        if (completed) continue;
        curl().multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
}

// Nothing can be sent: each operation fails as it comes, so that its
// completion still runs.
void HttpWorker::failWithoutCurl() {
    for (;;) {
        std::deque<std::shared_ptr<HttpOperation>> failing;
        {
            std::unique_lock lock(mutex_);
            withoutCurl_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            if (stopping_) return;
            failing.swap(pending_);
            aborts_.clear();
        }
        for (auto& operation : failing) {
            if (!operation->claimEnd()) continue;
            operation->finishTransfer(0, {}, {},
                                      urlError(kURLErrorBadURL, "The request could not be sent.",
                                               operation->request().url.absoluteString()));
        }
    }
}

}  // namespace kv::detail
