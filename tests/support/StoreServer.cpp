/*
 * Serves pictures, image information and uploads over local HTTP, with answers a test can script.
 * A GET or POST is recorded first, then waits if its path is held, and is then answered from the
 * upload rules, the scripted answers or the objects uploaded earlier. The server's handlers and
 * the test's calls share the state in Impl under one mutex. Stopping raises a flag and wakes the
 * held requests before the listener is stopped.
 */
#include "StoreServer.h"

#include "LoopbackListener.h"

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "foundation/Crypto.h"
#include "foundation/Json.h"

namespace kv::test {

namespace {

// Brings the test's paths into the form request paths have, so "a/b.jpg" and "/a/b.jpg" name the
// same entry.
std::string withSlash(std::string path) {
    if (path.empty() || path.front() != '/') path.insert(0, "/");
    return path;
}

ScriptedAnswer jsonAnswer(int status, const Value& body) {
    ScriptedAnswer answer = ScriptedAnswer::json(writeJSON(body).valueOr("{}"));
    answer.status = status;
    return answer;
}

}  // namespace

struct StoreServer::Impl {
    Options options;
    httplib::Server server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    // One condition serves all held paths and the stop, so waiters are woken together and each
    // checks its own case again.
    std::condition_variable released;
    bool stopping = false;
    std::map<std::string, ScriptedAnswer> pictures;
    std::map<std::string, ScriptedAnswer> infos;
    std::set<std::string> rejectedTokens;
    std::deque<ScriptedAnswer> nextUploads;
    std::vector<StoredObject> objects;
    std::set<std::string> held;
    // How many requests are blocked on each path now; an entry stays, at zero, once they have gone
    // on.
    std::map<std::string, std::size_t> waiting;
    std::vector<StoreRequest> records;

    // Waits while the path is held; false when the server stops meanwhile.
    bool waitIfHeld(const std::string& path) {
        std::unique_lock lock(mutex);
        if (!held.count(path)) return true;
        ++waiting[path];
        // The wait gives up the mutex, so other requests are answered and release() can get in
        // meanwhile.
        released.wait(lock, [&] { return stopping || !held.count(path); });
        --waiting[path];
        return !stopping;
    }

    ScriptedAnswer upload(const httplib::Request& request) {
        std::lock_guard lock(mutex);
        // Queued answers go out in order, one per upload, ahead of the token and file checks, and
        // such an upload is not stored.
        if (!nextUploads.empty()) {
            ScriptedAnswer answer = std::move(nextUploads.front());
            nextUploads.pop_front();
            return answer;
        }
        const std::string token = request.has_file("token") ? request.get_file_value("token").content : "";
        const std::string key = request.has_file("key") ? request.get_file_value("key").content : "";
        if (token.empty() || rejectedTokens.count(token))
            return jsonAnswer(401, Value::dictionary({{"error", "bad token"}}));
        if (!request.has_file("file"))
            return jsonAnswer(400, Value::dictionary({{"error", "file is empty"}}));
        const httplib::MultipartFormData file = request.get_file_value("file");
        const std::string& content = file.content;
        // Without keepContent only the size is remembered, and answerFor then passes the object
        // over. The hash in the answer is still taken from the full bytes.
        objects.push_back({key, token, options.keepContent ? content : std::string(), content.size()});
        return jsonAnswer(200, Value::dictionary({{"hash", md5Hex(content)}, {"key", key}}));
    }

    ScriptedAnswer answerFor(const httplib::Request& request, const StoreRequest& record) {
        if (request.method == "POST" && record.path == "/upload") return upload(request);
        std::lock_guard lock(mutex);
        // The query must be exactly this word; with anything added, the request is looked up as a
        // picture.
        if (record.query == "imageInfo") {
            if (auto it = infos.find(record.path); it != infos.end()) return it->second;
            return jsonAnswer(404, Value::dictionary({{"error", "Document not found"}}));
        }
        if (auto it = pictures.find(record.path); it != pictures.end()) return it->second;
        // An uploaded object is served under its key, the latest upload of a key winning, as the
        // picture store shows a member's own photo once it is stored.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            // Keys are compared with a slash put in front, so the key "a/b.png" answers
            // "/a/b.png". An upload without kept bytes is skipped, and an older one of the same
            // key may answer instead.
            if ("/" + it->key != record.path || it->content.empty()) continue;
            // The length is tested first because size() - 4 would wrap around for a shorter key
            // and compare would throw. "a.png" has 5 characters and is compared from index 1.
            const bool png = it->key.size() > 4 && it->key.compare(it->key.size() - 4, 4, ".png") == 0;
            ScriptedAnswer answer = ScriptedAnswer::statusCode(200, it->content);
            answer.contentType = png ? "image/png" : "image/jpeg";
            return answer;
        }
        return ScriptedAnswer::statusCode(404, "Not Found");
    }

    void handle(const httplib::Request& request, httplib::Response& response) {
        StoreRequest record{request.method, request.path, ""};
        // The path carries no query, so it is cut from the raw target: "/a.jpg?imageInfo" is
        // recorded as "/a.jpg" with "imageInfo".
        if (const auto question = request.target.find('?'); question != std::string::npos) {
            record.query = request.target.substr(question + 1);
        }
        {
            std::lock_guard lock(mutex);
            // Recorded before the hold, so a test can see a request that is still waiting for its
            // answer.
            records.push_back(record);
        }
        if (!waitIfHeld(record.path)) {
            response.status = 503;
            return;
        }
        const ScriptedAnswer answer = answerFor(request, record);
        response.status = answer.status;
        for (const auto& [name, value] : answer.headers) response.set_header(name, value);
        if (answer.dropConnection) {
            // Returning false makes httplib give up the body, so the client has the answer break
            // off instead of ending properly.
            response.set_chunked_content_provider(answer.contentType,
                                                  [](std::size_t, httplib::DataSink&) { return false; });
            return;
        }
        response.set_content(answer.body, answer.contentType);
    }
};

StoreServer::StoreServer() : StoreServer(Options{}) {}

StoreServer::StoreServer(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->options = options;
    auto handler = [impl = impl_.get()](const httplib::Request& request, httplib::Response& response) {
        impl->handle(request, response);
    };
    impl_->server.Get(".*", handler);
    impl_->server.Post(".*", handler);
    impl_->server.set_payload_max_length(64 * 1024 * 1024);
}

StoreServer::~StoreServer() {
    // The handlers reach Impl through a raw pointer, so the server is stopped while impl_ still
    // exists.
    stop();
}

bool StoreServer::start() {
    // A thread already held means the server was started, so a second call opens no other
    // listener.
    if (impl_->thread.joinable()) return true;
    impl_->port = startLoopbackListener(impl_->server, impl_->options.port, impl_->thread,
                                         impl_->options.keepConnections);
    return impl_->port > 0;
}

void StoreServer::stop() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    // Held requests are woken first, because the server waits for its running handlers when it
    // ends, and those would otherwise sit in waitIfHeld.
    impl_->released.notify_all();
    stopLoopbackListener(impl_->server, impl_->thread);
}

int StoreServer::port() const {
    return impl_->port;
}

std::string StoreServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port) + "/";
}

std::string StoreServer::uploadUrl() const {
    return baseUrl() + "upload";
}

std::string StoreServer::urlOf(const std::string& path) const {
    // baseUrl() already ends in a slash, so the path's own is taken off.
    return baseUrl() + withSlash(path).substr(1);
}

void StoreServer::putPicture(std::string path, std::string bytes, std::string contentType) {
    ScriptedAnswer answer;
    answer.body = std::move(bytes);
    answer.contentType = std::move(contentType);
    std::lock_guard lock(impl_->mutex);
    impl_->pictures.insert_or_assign(withSlash(std::move(path)), std::move(answer));
}

void StoreServer::putImageInfo(std::string path, const Value& info) {
    answerImageInfo(std::move(path), jsonAnswer(200, info));
}

void StoreServer::answerImageInfo(std::string path, ScriptedAnswer answer) {
    std::lock_guard lock(impl_->mutex);
    impl_->infos.insert_or_assign(withSlash(std::move(path)), std::move(answer));
}

// Shares its map with putPicture, so the later call for a path wins. The answer goes ahead of an
// uploaded object with that key, but is not used for the imageInfo query.
void StoreServer::answerPath(std::string path, ScriptedAnswer answer) {
    std::lock_guard lock(impl_->mutex);
    impl_->pictures.insert_or_assign(withSlash(std::move(path)), std::move(answer));
}

void StoreServer::rejectToken(std::string token) {
    std::lock_guard lock(impl_->mutex);
    impl_->rejectedTokens.insert(std::move(token));
}

void StoreServer::answerNextUpload(ScriptedAnswer answer) {
    std::lock_guard lock(impl_->mutex);
    impl_->nextUploads.push_back(std::move(answer));
}

std::vector<StoredObject> StoreServer::storedObjects() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->objects;
}

void StoreServer::hold(std::string path) {
    std::lock_guard lock(impl_->mutex);
    impl_->held.insert(withSlash(std::move(path)));
}

void StoreServer::release(std::string path) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->held.erase(withSlash(std::move(path)));
    }
    impl_->released.notify_all();
}

// Lets a test wait until a request has really reached the hold before it calls release.
std::size_t StoreServer::waitingCount(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->waiting.find(withSlash(path));
    return it == impl_->waiting.end() ? 0 : it->second;
}

std::vector<StoreRequest> StoreServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->records;
}

std::size_t StoreServer::requestCount(const std::string& path, const std::string& query) const {
    const std::string wanted = withSlash(path);
    std::lock_guard lock(impl_->mutex);
    std::size_t count = 0;
    // Path and query must both match exactly, so an empty query counts only requests that came
    // without query text.
    for (const StoreRequest& r : impl_->records) count += r.path == wanted && r.query == query;
    return count;
}

void StoreServer::clearRecords() {
    std::lock_guard lock(impl_->mutex);
    // Only the request log is emptied; stored objects, scripted answers and holds stay.
    impl_->records.clear();
}

}  // namespace kv::test
