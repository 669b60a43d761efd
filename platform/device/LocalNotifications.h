// Local notifications: the app schedules an alert (body, action, sound,
// badge, user info) now or for a moment on the clock. When it fires while the
// app is active it goes straight to the app delegate; otherwise it waits in
// the phone's notification list (the badge and sound apply at once) until the
// user opens it, which brings the app to the foreground (or launches it) and
// hands the notification over. Every fired notification is recorded, so tests
// and the command line can see it and open it.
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

    // Everything fired, in order.
    const std::vector<DeliveredNotification>& delivered() const { return delivered_; }
    // Sounds played for notifications (their sound names), in order.
    const std::vector<std::string>& soundsPlayed() const { return sounds_; }

    // The user opens a waiting notification from the list: the app comes to
    // the foreground (or is launched with it in its options) and the delegate
    // receives it, once. False for no such notification or one already opened.
    bool open(std::size_t index);
    // The newest waiting one.
    bool openLatest();

  private:
    struct Scheduled {
        LocalNotification notification;
        RunLoop::CallId call = 0;
    };
    void fire(LocalNotification notification);

    std::vector<std::shared_ptr<Scheduled>> scheduled_;
    std::vector<DeliveredNotification> delivered_;
    std::vector<std::string> sounds_;
};

}  // namespace kv
