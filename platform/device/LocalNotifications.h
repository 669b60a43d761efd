// Local notifications: the app schedules an alert (body, action, sound,
// badge, user info) now or for a moment on the clock. When it fires while the
// app is active it goes straight to the app delegate; otherwise it waits in
// the phone's notification list (the badge and sound apply at once) until the
// user opens it, which brings the app to the foreground (or launches it) and
// hands the notification over. Fired notifications are recorded as the phone
// lists them, newest kept, so tests and the command line can see and open them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "foundation/Value.h"

namespace kv {

inline constexpr const char kLocalNotificationDefaultSoundName[] = "UILocalNotificationDefaultSoundName";

struct LocalNotification {
    std::optional<Date> fireDate;  // none: at once
    std::string alertBody;
    std::string alertAction;
    std::string soundName;  // empty: silent
    long applicationIconBadgeNumber = 0;  // 0 leaves the badge alone
    Value userInfo;

    // The dictionary the app delegate receives ("alertBody", "alertAction",
    // "soundName", "applicationIconBadgeNumber", "userInfo").
    Value dictionary() const;
};

struct DeliveredNotification {
    LocalNotification notification;
    bool whileActive = false;  // went straight to the app
    bool opened = false;       // handed over (at once when active, else when opened)
};

// The fired notifications the phone still lists. Each is known by its number
// in firing order, which stays its own when older ones drop off. A phone keeps
// only an app's newest few, and so does this list: an app that runs for weeks
// and is sent a notification per chat message must not keep them all.
class DeliveredNotifications {
  public:
    static constexpr std::size_t kKept = 64;

    // How many were ever fired, dropped ones too: the next one's number.
    std::size_t size() const { return fired_; }
    bool empty() const { return fired_ == 0; }
    // The oldest number still listed.
    std::size_t firstKept() const { return fired_ - ring_.size(); }
    bool isKept(std::size_t number) const { return number >= firstKept() && number < fired_; }
    // The one of that number; an empty record for one dropped or not fired.
    const DeliveredNotification& operator[](std::size_t number) const;

  private:
    friend class LocalNotificationCenter;
    // Lists it, dropping the oldest when full; its number.
    std::size_t add(DeliveredNotification record);
    DeliveredNotification* find(std::size_t number);

    std::vector<DeliveredNotification> ring_;  // number n at n % kKept
    std::size_t fired_ = 0;
};

class LocalNotificationCenter {
  public:
    static std::shared_ptr<LocalNotificationCenter> shared();
    ~LocalNotificationCenter();

    // The application's calls.
    // Taken by value: a caller done with its notification moves it in.
    void presentLocalNotificationNow(LocalNotification notification);
    // A fire date not in the future fires at once; without one, too.
    void scheduleLocalNotification(const LocalNotification& notification);
    std::vector<LocalNotification> scheduledLocalNotifications() const;
    void cancelAllLocalNotifications();

    // What was fired, by number in firing order (the newest still listed).
    const DeliveredNotifications& delivered() const { return delivered_; }
    // Sounds the phone played for the notifications still listed (their
    // sound names), in order.
    std::vector<std::string> soundsPlayed() const;

    // The user opens a waiting notification from the list: the app comes to
    // the foreground (or is launched with it in its options) and the delegate
    // receives it, once. False for no such notification, one dropped from the
    // list, or one already opened.
    bool open(std::size_t number);
    // The newest waiting one.
    bool openLatest();

  private:
    struct Scheduled {
        LocalNotification notification;
        RunLoop::CallId call = 0;
    };
    void fire(LocalNotification notification);

    std::vector<std::shared_ptr<Scheduled>> scheduled_;
    DeliveredNotifications delivered_;
};

}  // namespace kv
