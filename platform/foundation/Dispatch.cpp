#include "foundation/Dispatch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>

#include "foundation/Log.h"
#include "foundation/RunLoop.h"

namespace kv::dispatch {

namespace {

// Set once the process is exiting; a worker waiting in mainSync then gives up.
std::atomic<bool> gShuttingDown{false};

class Pool {
  public:
    Pool() {
        const unsigned n = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
        for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { work(); });
    }

    void push(std::function<void()> fn) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;  // the process is exiting; the work is dropped
            queue_.push_back(std::move(fn));
        }
        ready_.notify_one();
    }

    void dropQueued() {
        std::deque<std::function<void()>> dropped;
        std::lock_guard lock(mutex_);
        dropped.swap(queue_);
    }

    bool busy() {
        std::lock_guard lock(mutex_);
        return active_ > 0 || !queue_.empty();
    }

    bool waitIdle(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return idle_.wait_for(lock, limit, [&] { return active_ == 0 && queue_.empty(); });
    }

    // At exit: queued work is dropped, running work finishes, threads end.
    void shutdown() {
        gShuttingDown.store(true);
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            dropped.swap(queue_);
        }
        ready_.notify_all();
        for (auto& t : threads_) {
            if (t.joinable()) t.join();
        }
    }

  private:
    void work() {
        for (;;) {
            std::function<void()> fn;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                if (stopping_) return;
                fn = std::move(queue_.front());
                queue_.pop_front();
                ++active_;
            }
            fn();
            fn = nullptr;  // captures die on the worker, before it reports idle
            std::lock_guard lock(mutex_);
            --active_;
            if (active_ == 0 && queue_.empty()) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    int active_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

struct ShutdownAtExit {
    Pool* pool;
    ~ShutdownAtExit() { pool->shutdown(); }
};

Pool& pool() {
    // The pool itself is never destroyed, so a late call after exit began is
    // safe; its threads are stopped and joined when the process exits.
    static Pool* p = new Pool;
    static ShutdownAtExit atExit{p};
    return *p;
}

// Signals the waiting worker when the posted work is destroyed, whether it ran or was dropped.
struct SyncState {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    bool ran = false;
};

struct SyncGuard {
    explicit SyncGuard(std::shared_ptr<SyncState> s) : state(std::move(s)) {}
    SyncGuard(const SyncGuard&) = delete;
    SyncGuard& operator=(const SyncGuard&) = delete;
    std::shared_ptr<SyncState> state;
    ~SyncGuard() {
        {
            std::lock_guard lock(state->mutex);
            state->done = true;
        }
        state->cv.notify_all();
    }
};

}  // namespace

void main(std::function<void()> fn) {
    RunLoop::main().post(std::move(fn));
}

void global(std::function<void()> fn) {
    if (fn) pool().push(std::move(fn));
}

bool globalBusy() {
    return pool().busy();
}

bool mainSync(std::function<void()> fn) {
    if (!fn) return false;
    if (RunLoop::isMainThread()) {
        fn();
        return true;
    }
    auto state = std::make_shared<SyncState>();
    {
        auto guard = std::make_shared<SyncGuard>(state);
        RunLoop::main().post([guard, fn = std::move(fn)] {
            fn();
            std::lock_guard lock(guard->state->mutex);
            guard->state->ran = true;
        });
    }
    std::unique_lock lock(state->mutex);
    while (!state->done) {
        if (gShuttingDown.load()) return false;
        state->cv.wait_for(lock, std::chrono::milliseconds(50));
    }
    return state->ran;
}

void resetForTests() {
    Pool& p = pool();
    p.dropQueued();
    // A running job may be waiting in mainSync for the main loop, which is not
    // turning now; dropping the main queue releases it.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!p.waitIdle(std::chrono::milliseconds(10))) {
        RunLoop::main().resetForTests();
        if (std::chrono::steady_clock::now() > giveUp) {
            logError("dispatch: global work still running after 30 s; reset goes on without it");
            return;
        }
    }
}

}  // namespace kv::dispatch
