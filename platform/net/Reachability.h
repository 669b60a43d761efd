// Network reachability of a host. Nothing is probed: the device's network
// state is simulated (reachable unless a test or the command line says
// otherwise), and changes reach started monitors on the main queue.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kv {

class Reachability : public std::enable_shared_from_this<Reachability> {
  public:
    using Callback = std::function<void(Reachability&)>;

    static std::shared_ptr<Reachability> reachabilityWithHostName(std::string host);
    ~Reachability();

    const std::string& host() const { return host_; }
    bool isReachable() const;

    // Called on the main queue when the host becomes reachable or unreachable
    // while the notifier runs. Set them before starting it.
    Callback reachableBlock;
    Callback unreachableBlock;

    bool startNotifier();
    void stopNotifier();
    bool isNotifying() const { return notifying_; }

    // The simulated state: the whole network, and per host (a host setting
    // wins over the network's until cleared). Started monitors whose answer
    // changes are told on the main queue. Reset between tests.
    static void setNetworkReachable(bool reachable);
    static void setHostReachable(const std::string& host, bool reachable);
    static void clearHostSetting(const std::string& host);

  private:
    explicit Reachability(std::string host) : host_(std::move(host)) {}
    void notifyIfChanged();
    static void announceChange();

    const std::string host_;
    bool notifying_ = false;
    bool lastReported_ = true;
};

}  // namespace kv
