/*
 * Keeps scheduled notifications as run loop calls and fired ones in a ring of the newest 64. Each
 * notification passes through fire(), which records it and, when the app is active, queues it for
 * the app; otherwise it waits until open() hands it over. The opened flag on the record is what
 * keeps a notification from being handed over twice.
 */
#include "device/LocalNotifications.h"

#include "foundation/Clock.h"
#include "foundation/Dispatch.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Singleton.h"
#include "ui/Application.h"

namespace kv {

Value LocalNotification::dictionary() const {
    Value d = Value::dictionary();
    d.set("alertBody", alertBody);
    d.set("alertAction", alertAction);
    d.set("soundName", soundName);
    d.set("applicationIconBadgeNumber", applicationIconBadgeNumber);
    // The receiver finds a dictionary under "userInfo" even when none was given, whereas
    // "fireDate" is there only when set.
    d.set("userInfo", userInfo.isNil() ? Value::dictionary() : userInfo);
    if (fireDate) d.set("fireDate", *fireDate);
    return d;
}

const DeliveredNotification& DeliveredNotifications::operator[](std::size_t number) const {
    // Gives the reference something lasting to point to when the number is not listed.
    static const DeliveredNotification none;
    return isKept(number) ? ring_[number % kKept] : none;
}

DeliveredNotification* DeliveredNotifications::find(std::size_t number) {
    // The pointer is good until add() reuses the slot, 64 notifications later.
    return isKept(number) ? &ring_[number % kKept] : nullptr;
}

std::size_t DeliveredNotifications::add(DeliveredNotification record) {
    if (ring_.size() < kKept) {
        if (ring_.empty()) ring_.reserve(kKept);
        ring_.push_back(std::move(record));
    } else {
        // While the ring fills, number n lands at index n; from then on the newest takes the
        // oldest one's slot. Number 70 goes to slot 70 % 64 = 6, which held number 6, and
        // firstKept() becomes 71 - 64 = 7.
        ring_[fired_ % kKept] = std::move(record);
    }
    return fired_++;
}

std::shared_ptr<LocalNotificationCenter> LocalNotificationCenter::shared() {
    return SharedInstance<LocalNotificationCenter>::get();
}

LocalNotificationCenter::~LocalNotificationCenter() {
    // The calls sit in the main run loop, not here, so they have to be withdrawn one by one.
    for (const auto& s : scheduled_) RunLoop::main().cancel(s->call);
}

void LocalNotificationCenter::presentLocalNotificationNow(LocalNotification notification) {
    fire(std::move(notification));
}

void LocalNotificationCenter::scheduleLocalNotification(const LocalNotification& notification) {
    const double delay = notification.fireDate ? notification.fireDate->secondsSince(now()) : 0;
    if (delay <= 0) {
        fire(notification);
        return;
    }
    auto entry = std::make_shared<Scheduled>();
    entry->notification = notification;
    std::weak_ptr<Scheduled> weakEntry = entry;
    entry->call = RunLoop::main().performAfter(delay, [weakEntry] {
        auto entry = weakEntry.lock();
        // A cancelled entry is gone and its weak pointer fails. The exists() check comes before
        // shared(), which could otherwise bring a new centre into being.
        if (!entry || !SharedInstance<LocalNotificationCenter>::exists()) return;
        auto center = shared();
        // Off the list before it fires, so code that runs from fire() no longer sees it as
        // scheduled.
        std::erase(center->scheduled_, entry);
        center->fire(entry->notification);
    });
    scheduled_.push_back(entry);
}

std::vector<LocalNotification> LocalNotificationCenter::scheduledLocalNotifications() const {
    std::vector<LocalNotification> out;
    for (const auto& s : scheduled_) out.push_back(s->notification);
    return out;
}

void LocalNotificationCenter::cancelAllLocalNotifications() {
    for (const auto& s : scheduled_) RunLoop::main().cancel(s->call);
    scheduled_.clear();
}

void LocalNotificationCenter::fire(LocalNotification fired) {
    auto app = Application::shared();
    const bool active = app->isLaunched() && app->applicationState() == ApplicationState::Active;
    // Read here because the notification is moved into the list below.
    const long badge = fired.applicationIconBadgeNumber;
    // Made before the badge's setter runs: it may run code that fires another.
    Value dictionary = active ? fired.dictionary() : Value();
    // Not active: the phone shows it and plays its sound; the app hears of it when opened.
    delivered_.add({std::move(fired), active, active});
    // Comes after the record is added, so code run by the setter already finds this notification
    // listed.
    if (badge > 0) app->setApplicationIconBadgeNumber(badge);
    if (!active) return;
    // An active app receives it on the next turn, as a fired timer would deliver it.
    dispatch::main([dictionary = std::move(dictionary)] {
        Application::shared()->receiveLocalNotification(dictionary);
    });
}

std::vector<std::string> LocalNotificationCenter::soundsPlayed() const {
    std::vector<std::string> out;
    for (std::size_t n = delivered_.firstKept(); n < delivered_.size(); ++n) {
        const DeliveredNotification& d = delivered_[n];
        // Those that went straight to the active app made no sound on the phone.
        if (!d.whileActive && !d.notification.soundName.empty()) out.push_back(d.notification.soundName);
    }
    return out;
}

bool LocalNotificationCenter::open(std::size_t number) {
    auto app = Application::shared();
    DeliveredNotification* record = delivered_.find(number);
    if (!record || record->opened || app->isTerminated()) return false;
    // Marked before the hand-over, so code run by it cannot open the same one again. The
    // dictionary is copied out because notifications fired meanwhile may reuse the record's slot.
    record->opened = true;
    const Value dictionary = record->notification.dictionary();
    if (!app->isLaunched()) {
        app->launch(Value::dictionary({{kLaunchOptionsLocalNotificationKey, dictionary}}));
        return true;
    }
    if (app->applicationState() == ApplicationState::Background) {
        // Handed over while the app is still inactive: after it hears that it
        // enters the foreground, before it becomes active.
        NotificationCenter& centre = NotificationCenter::defaultCenter();
        // The observer has to remove itself, but its token exists only once addObserver() returns;
        // the shared holder lets the closure read it later.
        auto token = std::make_shared<ObserverToken>(0);
        *token = centre.addObserver(
            this, kApplicationWillEnterForegroundNotification,
            [app, dictionary, token](const Notification&) {
                NotificationCenter::defaultCenter().removeObserver(*token);
                app->receiveLocalNotification(dictionary);
            },
            app.get());
        app->enterForeground();
        // Should the observer not have run, it must not stay behind and deliver this notification
        // at some later return to the foreground.
        centre.removeObserver(*token);
        return true;
    }
    app->receiveLocalNotification(dictionary);
    // Delivery comes before activation here too, as on the way from the background.
    if (app->applicationState() == ApplicationState::Inactive) app->becomeActive();
    return true;
}

bool LocalNotificationCenter::openLatest() {
    // The decrement follows the comparison, so with 70 fired the body sees 69 down to 6, and an
    // empty list ends the loop at once.
    for (std::size_t n = delivered_.size(); n-- > delivered_.firstKept();)
        if (!delivered_[n].opened) return open(n);
    return false;
}

}  // namespace kv
