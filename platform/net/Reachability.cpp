/*
 * Keeps one process-wide record of simulated reachability and tells started monitors when their
 * own answer changes. A setter alters the record under its mutex, releases it, then queues a check
 * for each registered monitor. The check reads the record afresh and compares it with what that
 * monitor last reported, so callbacks follow net changes, not setter calls.
 */
#include "net/Reachability.h"

#include <map>
#include <mutex>
#include <vector>

#include "foundation/Dispatch.h"
#include "foundation/Singleton.h"

namespace kv {

namespace {

// The simulated network and the monitors that listen to it.
struct NetworkState {
    std::mutex mutex;
    bool networkReachable = true;
    std::map<std::string, bool> hosts;
    std::vector<std::weak_ptr<Reachability>> monitors;

    bool reachable(const std::string& host) {
        std::lock_guard lock(mutex);
        // A host entry wins even when it says reachable while the network is down.
        if (auto it = hosts.find(host); it != hosts.end()) return it->second;
        return networkReachable;
    }
};

std::shared_ptr<NetworkState> state() {
    return SharedInstance<NetworkState>::get();
}

}  // namespace

std::shared_ptr<Reachability> Reachability::reachabilityWithHostName(std::string host) {
    return std::shared_ptr<Reachability>(new Reachability(std::move(host)));
}

Reachability::~Reachability() = default;

void Reachability::announceChange() {
    auto network = state();
    std::vector<std::weak_ptr<Reachability>> listeners;
    {
        std::lock_guard lock(network->mutex);
        std::erase_if(network->monitors, [](const auto& weak) { return weak.expired(); });
        listeners = network->monitors;
    }
    for (auto& weak : listeners) {
        // Each monitor reads the state when its turn on the main queue comes.
        dispatch::main([weak] {
            if (auto monitor = weak.lock()) monitor->notifyIfChanged();
        });
    }
}

bool Reachability::isReachable() const {
    return state()->reachable(host_);
}

bool Reachability::startNotifier() {
    if (notifying_) return true;
    notifying_ = true;
    // Must run before the lock below: isReachable() takes the same mutex, which is not recursive.
    // The value is the baseline, so the state at the start is not itself reported.
    lastReported_ = isReachable();
    auto network = state();
    std::lock_guard lock(network->mutex);
    network->monitors.push_back(weak_from_this());
    return true;
}

void Reachability::stopNotifier() {
    // The monitor stays in the list and is only muted; a check already queued returns early in
    // notifyIfChanged().
    notifying_ = false;
}

void Reachability::notifyIfChanged() {
    if (!notifying_) return;
    const bool now = isReachable();
    // Going down and up again before this check runs leaves the answer equal, and no callback
    // fires.
    if (now == lastReported_) return;
    lastReported_ = now;
    const Callback& callback = now ? reachableBlock : unreachableBlock;
    if (callback) callback(*this);
}

void Reachability::setNetworkReachable(bool reachable) {
    {
        auto network = state();
        std::lock_guard lock(network->mutex);
        network->networkReachable = reachable;
    }
    // The lock's block has to end first, because announceChange() takes the mutex again.
    announceChange();
}

void Reachability::setHostReachable(const std::string& host, bool reachable) {
    {
        auto network = state();
        std::lock_guard lock(network->mutex);
        network->hosts[host] = reachable;
    }
    announceChange();
}

void Reachability::clearHostSetting(const std::string& host) {
    {
        auto network = state();
        std::lock_guard lock(network->mutex);
        network->hosts.erase(host);
    }
    announceChange();
}

}  // namespace kv
