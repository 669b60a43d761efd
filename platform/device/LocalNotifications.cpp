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
    d.set("userInfo", userInfo.isNil() ? Value::dictionary() : userInfo);
    if (fireDate) d.set("fireDate", *fireDate);
    return d;
}

std::shared_ptr<LocalNotificationCenter> LocalNotificationCenter::shared() {
    return SharedInstance<LocalNotificationCenter>::get();
}

LocalNotificationCenter::~LocalNotificationCenter() {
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
        if (!entry || !SharedInstance<LocalNotificationCenter>::exists()) return;
        auto center = shared();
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
    const std::size_t index = delivered_.size();
    delivered_.push_back({std::move(fired), active, active});
    // Read from the record by place: the badge's setter may run code that fires another.
    if (const long badge = delivered_[index].notification.applicationIconBadgeNumber; badge > 0)
        app->setApplicationIconBadgeNumber(badge);
    const LocalNotification& notification = delivered_[index].notification;
    if (!active) {
        // The phone shows it and plays its sound; the app hears of it when opened.
        if (!notification.soundName.empty()) sounds_.push_back(notification.soundName);
        return;
    }
    // An active app receives it on the next turn, as a fired timer would deliver it.
    dispatch::main([dictionary = notification.dictionary()] {
        Application::shared()->receiveLocalNotification(dictionary);
    });
}

bool LocalNotificationCenter::open(std::size_t index) {
    auto app = Application::shared();
    if (index >= delivered_.size() || delivered_[index].opened || app->isTerminated()) return false;
    delivered_[index].opened = true;
    const Value dictionary = delivered_[index].notification.dictionary();
    if (!app->isLaunched()) {
        app->launch(Value::dictionary({{kLaunchOptionsLocalNotificationKey, dictionary}}));
        return true;
    }
    if (app->applicationState() == ApplicationState::Background) {
        // Handed over while the app is still inactive: after it hears that it
        // enters the foreground, before it becomes active.
        NotificationCenter& centre = NotificationCenter::defaultCenter();
        auto token = std::make_shared<ObserverToken>(0);
        *token = centre.addObserver(
            this, kApplicationWillEnterForegroundNotification,
            [app, dictionary, token](const Notification&) {
                NotificationCenter::defaultCenter().removeObserver(*token);
                app->receiveLocalNotification(dictionary);
            },
            app.get());
        app->enterForeground();
        centre.removeObserver(*token);
        return true;
    }
    app->receiveLocalNotification(dictionary);
    if (app->applicationState() == ApplicationState::Inactive) app->becomeActive();
    return true;
}

bool LocalNotificationCenter::openLatest() {
    for (std::size_t i = delivered_.size(); i-- > 0;)
        if (!delivered_[i].opened) return open(i);
    return false;
}

}  // namespace kv
