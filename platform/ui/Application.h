// The application object: its life cycle (launch, active, inactive,
// background, terminate) told to its delegate and posted as the platform's
// notifications, opened URLs, remote-notification registration and payloads,
// local notifications, the icon badge, the status bar and the window list.
//
// Nothing outside drives it here: the app's entry point, a test or the
// command line calls launch(), enterBackground(), answerRemoteNotificationRegistration()
// and the like, and the application does what the phone would.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Error.h"
#include "foundation/Value.h"
#include "ui/Geometry.h"
#include "ui/Responder.h"

namespace kv {

class Window;

// Posted on the default notification centre with the application as sender.
inline constexpr const char kApplicationDidFinishLaunchingNotification[] =
    "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char kApplicationDidBecomeActiveNotification[] =
    "UIApplicationDidBecomeActiveNotification";
inline constexpr const char kApplicationWillResignActiveNotification[] =
    "UIApplicationWillResignActiveNotification";
inline constexpr const char kApplicationDidEnterBackgroundNotification[] =
    "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char kApplicationWillEnterForegroundNotification[] =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char kApplicationDidReceiveMemoryWarningNotification[] =
    "UIApplicationDidReceiveMemoryWarningNotification";
inline constexpr const char kApplicationWillTerminateNotification[] =
    "UIApplicationWillTerminateNotification";

// Keys of the launch options.
inline constexpr const char kLaunchOptionsURLKey[] = "UIApplicationLaunchOptionsURLKey";
inline constexpr const char kLaunchOptionsSourceApplicationKey[] =
    "UIApplicationLaunchOptionsSourceApplicationKey";
inline constexpr const char kLaunchOptionsRemoteNotificationKey[] =
    "UIApplicationLaunchOptionsRemoteNotificationKey";
inline constexpr const char kLaunchOptionsLocalNotificationKey[] =
    "UIApplicationLaunchOptionsLocalNotificationKey";

enum class ApplicationState { Active, Inactive, Background };

// The status bar's look: dark text (Default) or light text.
enum class StatusBarStyle { Default, LightContent };

inline constexpr double kStatusBarHeight = 20;
inline constexpr double kInCallStatusBarHeight = 40;

// Remote-notification types, as bit flags.
enum class RemoteNotificationType : unsigned { None = 0, Badge = 1u << 0, Sound = 1u << 1, Alert = 1u << 2 };
constexpr RemoteNotificationType operator|(RemoteNotificationType a, RemoteNotificationType b) {
    return static_cast<RemoteNotificationType>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// What a remote notification's handler fetched (its completion's argument).
enum class BackgroundFetchResult { NewData, NoData, Failed };
using FetchCompletion = std::function<void(BackgroundFetchResult)>;

class Application;

// The app's side of the life cycle. Every method has a do-nothing default.
class ApplicationDelegate {
  public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunching(Application&, const Value& /*options*/) { return true; }
    virtual void didBecomeActive(Application&) {}
    virtual void willResignActive(Application&) {}
    virtual void didEnterBackground(Application&) {}
    virtual void willEnterForeground(Application&) {}
    virtual void willTerminate(Application&) {}
    // True when the app handled the URL.
    virtual bool openURL(Application&, const std::string& /*url*/, const std::string& /*sourceApplication*/,
                         const Value& /*annotation*/) {
        return false;
    }
    virtual void didRegisterForRemoteNotifications(Application&, const Bytes& /*deviceToken*/) {}
    virtual void didFailToRegisterForRemoteNotifications(Application&, const Error&) {}
    // The payload; the delegate calls `completion` once when it has handled it
    // (the default calls it with NoData). One the delegate drops uncalled is
    // called with Failed, so the caller always hears back.
    virtual void didReceiveRemoteNotification(Application&, const Value& /*userInfo*/,
                                              FetchCompletion completion) {
        completion(BackgroundFetchResult::NoData);
    }
    // `notification` is a dictionary: "alertBody", "alertAction", "soundName",
    // "applicationIconBadgeNumber", "userInfo".
    virtual void didReceiveLocalNotification(Application&, const Value& /*notification*/) {}
};

class Application : public Responder {
  public:
    // The one application; the test fixture resets it (a fresh one is Inactive, not launched).
    static std::shared_ptr<Application> shared();

    Application();
    ~Application() override;

    // The application keeps its delegate alive.
    const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

    // --- Life cycle ----------------------------------------------------------------
    // Finishes launching with `options` (a dictionary or nil), then becomes
    // active. A second launch does nothing and answers false; otherwise it
    // answers the delegate's didFinishLaunching. Options naming a URL are
    // also handed to openURL when the delegate's launch answered true.
    bool launch(const Value& options = Value());
    bool isLaunched() const { return launched_; }
    ApplicationState applicationState() const { return state_; }
    // Each moves through the states in the platform's order (entering the
    // background from active resigns first; entering the foreground ends
    // active); calls that do not fit the current state do nothing.
    void resignActive();
    void becomeActive();
    void enterBackground();
    void enterForeground();
    void terminate();
    bool isTerminated() const { return terminated_; }
    // The system is short of memory: posts the notification and lets every
    // controller drop what it can rebuild.
    void receiveMemoryWarning();

    // --- Opening URLs --------------------------------------------------------------
    // Another app asks this one to open `url`; the delegate's answer.
    bool openURL(const std::string& url, const std::string& sourceApplication = {},
                 const Value& annotation = Value());

    // The app asks the system to open `url` in another app (the store page,
    // the browser). Nothing else runs here: the address is recorded for
    // tests and the command line. False for an empty address.
    bool openURLOutside(const std::string& url);
    const std::vector<std::string>& urlsOpenedOutside() const { return openedOutside_; }
    void forgetURLsOpenedOutside() { openedOutside_.clear(); }

    // --- Notifications ---------------------------------------------------------------
    // The alert types the user allows (the newer systems' settings step).
    void registerUserNotificationSettings(RemoteNotificationType types) { types_ = types; }
    // Asks for a device token. The answer comes later from the test or the
    // command line through answerRemoteNotificationRegistration.
    void registerForRemoteNotifications() { registering_ = true; }
    // The older systems' single call: the types and the token request.
    void registerForRemoteNotificationTypes(RemoteNotificationType types);
    bool isWaitingForRemoteNotificationToken() const { return registering_; }
    RemoteNotificationType enabledRemoteNotificationTypes() const { return types_; }
    // Answers a pending registration exactly once (a token, or an error);
    // false when none was pending.
    bool answerRemoteNotificationRegistration(const Result<Bytes>& answer);
    // Payloads arriving from the push service / a fired local notification.
    // `completion` (optional) hears the delegate's fetch result exactly once.
    void receiveRemoteNotification(const Value& userInfo, FetchCompletion completion = {});
    void receiveLocalNotification(const Value& notification);

    long applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(long n) { badge_ = n < 0 ? 0 : n; }

    // --- Status bar --------------------------------------------------------------------
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle style, bool animated = false);
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, bool animated = false);
    // Across the top of the screen, 20 points high (40 during a call); empty when hidden.
    Rect statusBarFrame() const;
    // The double-height bar of a call in progress (tests and the command line).
    void setInCallStatusBar(bool inCall);

    // --- Windows ---------------------------------------------------------------------------
    // Windows that have been shown and still exist, bottom to top (by level,
    // then by when they were shown).
    std::vector<std::shared_ptr<Window>> windows() const;
    // The window made key last; once hidden, the topmost window still showing.
    std::shared_ptr<Window> keyWindow() const;

  private:
    friend class Window;
    void addWindow(const std::shared_ptr<Window>& window);
    void setKeyWindow(const std::shared_ptr<Window>& window);
    void post(const char* name);

    std::shared_ptr<ApplicationDelegate> delegate_;
    std::vector<std::weak_ptr<Window>> windows_;
    std::vector<std::string> openedOutside_;
    std::weak_ptr<Window> key_;
    ApplicationState state_ = ApplicationState::Inactive;
    RemoteNotificationType types_ = RemoteNotificationType::None;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    long badge_ = 0;
    bool launched_ = false;
    bool terminated_ = false;
    bool registering_ = false;
    bool statusBarHidden_ = false;
    bool inCall_ = false;
};

}  // namespace kv
