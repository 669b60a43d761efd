// The cloud stores on loopback: the image store, which serves pictures by
// path and answers "<path>?imageInfo" with their size, and the object store,
// which takes form uploads ("token", "key", "file") and answers with the key.
// Records every request; a path can be held until the test releases it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "ApiServer.h"
#include "foundation/Value.h"

namespace kv::test {

struct StoreRequest {
    std::string method;
    std::string path;   // decoded, with its leading "/"
    std::string query;  // as requested ("imageInfo")
};

struct StoredObject {
    std::string key;
    std::string token;
    std::string content;  // empty when the server keeps no content
    std::size_t size = 0;
};

class StoreServer {
  public:
    struct Options {
        int port = 0;  // 0 picks a free port
        // Off: stored objects keep their key, token and size but not their
        // bytes (for long runs that only count).
        bool keepContent = true;
        // Connections stay open between requests (see startLoopbackListener).
        bool keepConnections = false;
    };

    StoreServer();
    explicit StoreServer(Options options);
    // Stops serving; held requests are let go.
    ~StoreServer();
    StoreServer(const StoreServer&) = delete;
    StoreServer& operator=(const StoreServer&) = delete;

    bool start();
    void stop();
    int port() const;
    std::string baseUrl() const;    // "http://127.0.0.1:PORT/"
    std::string uploadUrl() const;  // baseUrl() + "upload"
    std::string urlOf(const std::string& path) const;

    // Image store. A picture's bytes at a path; its "?imageInfo" answer (by
    // default status 404 with {"error": "..."}).
    void putPicture(std::string path, std::string bytes, std::string contentType = "image/jpeg");
    void putImageInfo(std::string path, const Value& info);
    void answerImageInfo(std::string path, ScriptedAnswer answer);
    // Replaces whatever the path serves (a bad status, a dropped or truncated body).
    void answerPath(std::string path, ScriptedAnswer answer);

    // Object store. Uploads with one of these tokens are refused with 401
    // {"error": "bad token"}; an empty token or no file always are.
    void rejectToken(std::string token);
    // The next upload gets this answer instead (and is not stored).
    void answerNextUpload(ScriptedAnswer answer);
    std::vector<StoredObject> storedObjects() const;

    // Requests to the path wait until released (or the server stops).
    void hold(std::string path);
    void release(std::string path);
    // How many requests of that path are waiting now.
    std::size_t waitingCount(const std::string& path) const;

    std::vector<StoreRequest> requests() const;
    std::size_t requestCount(const std::string& path, const std::string& query = "") const;
    void clearRecords();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kv::test
