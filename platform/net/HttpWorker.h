// The client's worker: one thread driving one libcurl multi handle, with a
// queue of operations waiting for a free transfer slot. The thread loads
// libcurl itself, so the program starts without it. Internal to net/.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/HttpOperation.h"

struct curl_slist;

namespace kv::detail {

class HttpWorker : public std::enable_shared_from_this<HttpWorker> {
  public:
    HttpWorker();
    ~HttpWorker();
    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;

    void start();
    // Stops the thread and drops every operation without completing it.
    void shutdown();

    void add(std::shared_ptr<HttpOperation> operation);
    // Drops the transfer of an operation that has already ended (cancelled).
    void abort(std::shared_ptr<HttpOperation> operation);
    // Cancels every queued and running operation.
    void cancelAll();
    void setMaxConcurrent(std::size_t count);
    std::size_t count() const;

  private:
    struct Transfer;
    void run();
    void wake();
    void applyAborts(std::vector<std::shared_ptr<HttpOperation>>& aborts);
    void startWaiting();
    void complete(void* easy, int code);
    void failWithoutCurl();
    // Easy handles (CURL*) of ended transfers, reset, for the next ones.
    void* takeHandle();
    void giveBackHandle(void* easy);
    // The boundary for a form of text and byte parts, one none of them contains.
    const std::string& formBoundary(const std::vector<FormPart>& parts);
    // The header list for these fields (and a form's boundary, if any).
    std::shared_ptr<curl_slist> headerList(const HeaderFields& fields, const std::string& boundary);

    mutable std::mutex mutex_;
    std::deque<std::shared_ptr<HttpOperation>> pending_;
    std::vector<std::shared_ptr<HttpOperation>> running_;
    std::vector<std::shared_ptr<HttpOperation>> aborts_;
    std::size_t maxConcurrent_;
    bool stopping_ = false;
    void* multi_ = nullptr;  // CURLM*, made by the worker thread once libcurl is loaded; set under mutex_
    std::condition_variable withoutCurl_;               // wakes failWithoutCurl
    std::vector<std::unique_ptr<Transfer>> transfers_;  // worker thread only
    std::vector<void*> idleHandles_;                    // worker thread only
    // Worker thread only: the last header list and what it was made of; the form boundary.
    std::shared_ptr<curl_slist> headerList_;
    HeaderFields headerListFields_;
    std::string headerListBoundary_;
    std::string formBoundary_;
    std::thread thread_;
};

}  // namespace kv::detail
