// The notification centre: synchronous broadcast of named notifications to the
// observers of that name, optionally only those from one sender.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/Value.h"

namespace kv {

struct Notification {
    std::string name;
    const void* object = nullptr;  // the sender
    Value userInfo;                // a dictionary or nil
};

using ObserverToken = std::uint64_t;

// Centres are always held by shared_ptr (the default one is a resettable shared instance).
class NotificationCenter : public std::enable_shared_from_this<NotificationCenter> {
  public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // Calls, on the calling thread, every observer registered for the name
    // when the post starts, in the order they were added. An observer removed
    // during the post is not called afterwards; one added during it is not called for it.
    void post(std::string name, const void* object = nullptr, Value userInfo = Value());
    void post(const Notification& notification);

    // An empty name observes every notification; a sender limits it to that object's posts.
    ObserverToken addObserver(const void* observer, std::string name, Handler fn,
                              const void* sender = nullptr);

    // Tracks the owner weakly: once it is destroyed it is never called (and its
    // entry is dropped). The handler receives the owner, kept alive for the call.
    template <class T>
    ObserverToken addObserver(const std::shared_ptr<T>& owner, std::string name,
                              std::type_identity_t<std::function<void(T&, const Notification&)>> fn,
                              const void* sender = nullptr) {
        std::weak_ptr<T> weak = owner;
        Handler call = [weak, fn = std::move(fn)](const Notification& n) {
            if (auto strong = weak.lock()) fn(*strong, n);
        };
        return add(owner.get(), std::move(name), std::move(call), sender, std::weak_ptr<const void>(owner));
    }

    void removeObserver(ObserverToken token);
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, std::string_view name);
    void removeAllObservers();

    // Live registrations for a name (all names when empty).
    std::size_t observerCount(std::string_view name = {}) const;

  private:
    struct Entry;
    ObserverToken add(const void* observer, std::string name, Handler fn, const void* sender,
                      std::weak_ptr<const void> owner);
    template <class Match>
    void removeIf(Match match);

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
    ObserverToken nextToken_ = 0;
};

// The registrations of one owner (a screen keeps it as a member); removes them
// all when destroyed, so a closed screen is never called.
class ObserverSet {
  public:
    // `observer` is the identity the registrations carry (for removeObserver(observer));
    // the set itself when none is given.
    explicit ObserverSet(const void* observer = nullptr) : observer_(observer ? observer : this) {}
    ~ObserverSet() { removeAll(); }
    ObserverSet(const ObserverSet&) = delete;
    ObserverSet& operator=(const ObserverSet&) = delete;

    ObserverToken observe(std::string name, NotificationCenter::Handler fn, const void* sender = nullptr);
    ObserverToken observe(NotificationCenter& center, std::string name, NotificationCenter::Handler fn,
                          const void* sender = nullptr);
    // Adopts a token registered elsewhere.
    void add(NotificationCenter& center, ObserverToken token);
    void removeAll();
    std::size_t size() const { return tokens_.size(); }

  private:
    const void* observer_;
    std::vector<std::pair<std::weak_ptr<NotificationCenter>, ObserverToken>> tokens_;
};

}  // namespace kv
