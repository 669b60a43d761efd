#include "foundation/Singleton.h"

#include <algorithm>
#include <vector>

#include "foundation/Log.h"

namespace kv {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<void (*)()> resets;  // in order of creation
};

Registry& registry() {
    static auto* r = new Registry;
    return *r;
}

}  // namespace

void detail::registerSingletonReset(void (*reset)()) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase(r.resets, reset);
    r.resets.push_back(reset);
}

void resetAllSingletons() {
    Registry& r = registry();
    // A destructor may create another instance, which registers again; the
    // bound stops a pair of instances that keep recreating each other.
    for (int i = 0; i < 10'000; ++i) {
        void (*reset)() = nullptr;
        {
            std::lock_guard lock(r.mutex);
            if (r.resets.empty()) return;
            reset = r.resets.back();
            r.resets.pop_back();
        }
        reset();
    }
    logError("resetAllSingletons: instances keep recreating each other on reset");
}

}  // namespace kv
