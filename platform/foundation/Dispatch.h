// The main and global queues: hop work onto the main run loop, run blocking
// work on a small thread pool, and bring results back to main.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace kv::dispatch {

// Runs fn on a later turn of the main run loop. Any thread.
void main(std::function<void()> fn);
// Runs fn on one of a few worker threads, for blocking work.
void global(std::function<void()> fn);
// Whether global work is queued or running: what a test waits out before it
// calls the app idle.
bool globalBusy();
// Runs fn on the main thread and waits for it; inline when called on main.
// False when the work was dropped (test reset, process exit) instead of run.
bool mainSync(std::function<void()> fn);

// Runs every job on the global queue, then hands their results, in the order
// of `jobs`, to `done` on the main thread. `done` runs exactly once, also for no jobs.
template <class T>
void globalJoin(std::vector<std::function<T()>> jobs, std::function<void(std::vector<T>)> done);

// Drops queued global work and waits for running work to end (releasing any
// worker waiting in mainSync, which may drop posted main-queue work too).
void resetForTests();

template <class T>
void globalJoin(std::vector<std::function<T()>> jobs, std::function<void(std::vector<T>)> done) {
    struct State {
        std::mutex mutex;
        std::vector<std::optional<T>> results;
        std::size_t remaining = 0;
        std::function<void(std::vector<T>)> done;
    };
    auto state = std::make_shared<State>();
    state->results.resize(jobs.size());
    state->remaining = jobs.size();
    state->done = std::move(done);
    auto finish = [state] {
        std::vector<T> out;
        out.reserve(state->results.size());
        for (auto& r : state->results) out.push_back(std::move(*r));
        if (state->done) state->done(std::move(out));
    };
    if (jobs.empty()) {
        main(finish);
        return;
    }
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        global([state, i, finish, job = std::move(jobs[i])] {
            T result = job();
            {
                std::lock_guard lock(state->mutex);
                state->results[i].emplace(std::move(result));
                if (--state->remaining != 0) return;
            }
            main(finish);
        });
    }
}

}  // namespace kv::dispatch
