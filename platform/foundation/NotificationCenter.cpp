/*
 * Keeps registrations in the order they were added and calls the matching handlers directly on the
 * posting thread. A post copies the matching entries under the mutex and calls them without it, so
 * a handler may add, remove or post in turn. Entries are shared pointers: one removed during a
 * post stays alive in that copy, and its removed flag stops a call that hasn't begun. ObserverSet
 * builds on this by collecting tokens, so that one owner's registrations can be removed together.
 */
#include "foundation/NotificationCenter.h"

#include <algorithm>

#include "foundation/Singleton.h"

namespace kv {

struct NotificationCenter::Entry {
    ObserverToken token = 0;
    const void* observer = nullptr;
    std::string name;
    const void* sender = nullptr;
    Handler fn;
    bool tracksOwner = false;
    std::weak_ptr<const void> owner;
    bool removed = false;  // guarded by the centre's mutex

    bool expired() const { return tracksOwner && owner.expired(); }
    bool matches(const Notification& n) const {
        return (name.empty() || name == n.name) && (!sender || sender == n.object);
    }
};

NotificationCenter& NotificationCenter::defaultCenter() {
    return *SharedInstance<NotificationCenter>::get();
}

ObserverToken NotificationCenter::add(const void* observer, std::string name, Handler fn, const void* sender,
                                      std::weak_ptr<const void> owner) {
    if (!fn) return 0;
    auto entry = std::make_shared<Entry>();
    entry->observer = observer;
    entry->name = std::move(name);
    entry->sender = sender;
    entry->fn = std::move(fn);
    // An empty weak_ptr also counts as expired, so this flag tells an entry that never had an
    // owner from one whose owner has died; without it, plain observers would be dropped at the
    // next post.
    entry->tracksOwner = !owner.expired();
    entry->owner = std::move(owner);
    std::lock_guard lock(mutex_);
    // Counting starts at 1, which leaves 0 free to mean that nothing was registered.
    entry->token = ++nextToken_;
    entries_.push_back(entry);
    return entry->token;
}

ObserverToken NotificationCenter::addObserver(const void* observer, std::string name, Handler fn,
                                              const void* sender) {
    return add(observer, std::move(name), std::move(fn), sender, {});
}

// Entries are destroyed after the lock is released: a handler's captures may
// remove observers themselves when they die.
template <class Match>
void NotificationCenter::removeIf(Match match) {
    // Has to be declared before the lock: locals are destroyed in reverse order, so the mutex is
    // released first.
    std::vector<std::shared_ptr<Entry>> dropped;
    std::lock_guard lock(mutex_);
    // The stable partition keeps the remaining observers in calling order and, unlike remove_if,
    // leaves the dropped entries intact at the end, ready to be marked and moved out.
    auto keep = std::stable_partition(entries_.begin(), entries_.end(),
                                      [&](const std::shared_ptr<Entry>& e) { return !match(*e); });
    for (auto it = keep; it != entries_.end(); ++it) {
        (*it)->removed = true;
        dropped.push_back(std::move(*it));
    }
    entries_.erase(keep, entries_.end());
}

void NotificationCenter::removeObserver(ObserverToken token) {
    if (token == 0) return;
    removeIf([&](const Entry& e) { return e.token == token; });
}

void NotificationCenter::removeObserver(const void* observer) {
    // Entries can be registered with a null observer; without this check, a null argument would
    // remove all of those.
    if (!observer) return;
    removeIf([&](const Entry& e) { return e.observer == observer; });
}

void NotificationCenter::removeObserver(const void* observer, std::string_view name) {
    if (!observer) return;
    removeIf([&](const Entry& e) { return e.observer == observer && (name.empty() || e.name == name); });
}

void NotificationCenter::removeAllObservers() {
    removeIf([](const Entry&) { return true; });
}

std::size_t NotificationCenter::observerCount(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const auto& e) {
        // An entry whose owner has died can stay in the list until the next post, so it is left
        // out of the count here.
        return !e->expired() && (name.empty() || e->name == name);
    }));
}

void NotificationCenter::post(std::string name, const void* object, Value userInfo) {
    post(Notification{std::move(name), object, std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
    // Keeps this centre alive through the post even if a handler resets it.
    auto self = weak_from_this().lock();
    removeIf([](const Entry& e) { return e.expired(); });
    std::vector<std::shared_ptr<Entry>> targets;
    {
        std::lock_guard lock(mutex_);
        for (const auto& e : entries_) {
            if (e->matches(notification)) targets.push_back(e);
        }
    }
    for (const auto& e : targets) {
        {
            // An earlier handler may have removed this entry since the copy was made. The lock
            // ends before the call, because a handler that adds or removes observers locks the
            // same non-recursive mutex.
            std::lock_guard lock(mutex_);
            if (e->removed) continue;
        }
        e->fn(notification);
    }
}

// --- ObserverSet ------------------------------------------------------------

ObserverToken ObserverSet::observe(std::string name, NotificationCenter::Handler fn, const void* sender) {
    return observe(NotificationCenter::defaultCenter(), std::move(name), std::move(fn), sender);
}

ObserverToken ObserverSet::observe(NotificationCenter& center, std::string name,
                                   NotificationCenter::Handler fn, const void* sender) {
    ObserverToken token = center.addObserver(observer_, std::move(name), std::move(fn), sender);
    add(center, token);
    return token;
}

void ObserverSet::add(NotificationCenter& center, ObserverToken token) {
    // The weak reference means that the set doesn't keep the centre alive; removeAll skips a
    // centre that is gone.
    if (token != 0) tokens_.emplace_back(center.weak_from_this(), token);
}

void ObserverSet::removeAll() {
    // The list is moved out first, since removing an entry can destroy a handler whose captures
    // call back into this set and would change the vector during the loop.
    auto tokens = std::move(tokens_);
    tokens_.clear();
    for (auto& [center, token] : tokens) {
        if (auto c = center.lock()) c->removeObserver(token);
    }
}

}  // namespace kv
