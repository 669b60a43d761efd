// Process-wide shared instances: created lazily under a lock (workers reach
// some of them) and resettable by the test fixture, so no test leaks state.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace kv {

// Resets every shared instance created so far, newest first. Instances made
// afterwards are fresh.
void resetAllSingletons();

namespace detail {
// Called on each creation, so that resetAllSingletons reaches the instance.
void registerSingletonReset(void (*reset)());
}  // namespace detail

// One lazily made instance of T, e.g. `SharedInstance<NetController>::get()`.
template <class T>
class SharedInstance {
  public:
    static std::shared_ptr<T> get() {
        return get([] { return std::make_shared<T>(); });
    }

    // The factory runs once, under the lock, when no instance exists.
    template <class Factory>
    static std::shared_ptr<T> get(Factory&& factory) {
        Slot& s = slot();
        std::lock_guard lock(s.mutex);
        if (!s.instance) {
            s.instance = std::forward<Factory>(factory)();
            if (s.instance) detail::registerSingletonReset(&SharedInstance::reset);
        }
        return s.instance;
    }

    static bool exists() {
        Slot& s = slot();
        std::lock_guard lock(s.mutex);
        return s.instance != nullptr;
    }

    // Drops the instance; holders of a shared_ptr keep theirs until they let go.
    static void reset() {
        std::shared_ptr<T> old;
        Slot& s = slot();
        std::lock_guard lock(s.mutex);
        old.swap(s.instance);
        // `old` is declared before the lock, so its destructor (which may reach
        // other singletons) runs after the lock is released.
    }

  private:
    struct Slot {
        std::mutex mutex;
        std::shared_ptr<T> instance;
    };
    // Never destroyed: the instance may be reached while the process exits.
    static Slot& slot() {
        static Slot* s = new Slot;
        return *s;
    }
};

}  // namespace kv
