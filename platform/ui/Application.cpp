/*
 * Drives the application through its states and passes outside events to the delegate. The
 * launched and terminated flags together with the current state gate each transition, so a call
 * that does not fit is ignored. A transition updates its state first, then calls the delegate,
 * then posts the notification, so observers of either kind see the new state. Windows are held
 * weakly, and their order and the effective key window are worked out on each request.
 */
#include "ui/Application.h"

#include <algorithm>

#include "foundation/NotificationCenter.h"
#include "foundation/Singleton.h"
#include "ui/Screen.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace kv {

std::shared_ptr<Application> Application::shared() {
    return SharedInstance<Application>::get();
}

Application::Application() = default;
Application::~Application() = default;

void Application::post(const char* name) {
    NotificationCenter::defaultCenter().post(name, this);
}

// --- Life cycle ------------------------------------------------------------------------------------

bool Application::launch(const Value& options) {
    if (launched_ || terminated_) return false;
    // Set before the delegate runs, so a nested launch from its callback returns false.
    launched_ = true;
    state_ = ApplicationState::Inactive;
    std::shared_ptr<ApplicationDelegate> d = delegate_;  // the delegate may replace itself
    bool handled = d ? d->didFinishLaunching(*this, options) : true;
    post(kApplicationDidFinishLaunchingNotification);
    const Value& url = options[kLaunchOptionsURLKey];
    if (handled && url.isString()) {
        const Value& source = options[kLaunchOptionsSourceApplicationKey];
        openURL(url.asString(), source.isString() ? source.asString() : std::string());
    }
    // Runs even when the delegate answered false; it does nothing if a callback has already
    // activated or terminated the application.
    becomeActive();
    return handled;
}

void Application::becomeActive() {
    if (!launched_ || terminated_ || state_ != ApplicationState::Inactive) return;
    state_ = ApplicationState::Active;
    if (auto d = delegate_) d->didBecomeActive(*this);
    post(kApplicationDidBecomeActiveNotification);
}

void Application::resignActive() {
    if (!launched_ || terminated_ || state_ != ApplicationState::Active) return;
    state_ = ApplicationState::Inactive;
    if (auto d = delegate_) d->willResignActive(*this);
    post(kApplicationWillResignActiveNotification);
}

void Application::enterBackground() {
    if (!launched_ || terminated_ || state_ == ApplicationState::Background) return;
    // From Active this reports the resignation before the background step; from Inactive it does
    // nothing, so only the background step is reported.
    resignActive();
    state_ = ApplicationState::Background;
    if (auto d = delegate_) d->didEnterBackground(*this);
    post(kApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground() {
    if (!launched_ || terminated_ || state_ != ApplicationState::Background) return;
    // Inactive has to come first, because becomeActive accepts no other state.
    state_ = ApplicationState::Inactive;
    if (auto d = delegate_) d->willEnterForeground(*this);
    post(kApplicationWillEnterForegroundNotification);
    becomeActive();
}

void Application::terminate() {
    if (!launched_ || terminated_) return;
    resignActive();
    // Must follow resignActive, which returns early once this flag is set.
    terminated_ = true;
    if (auto d = delegate_) d->willTerminate(*this);
    post(kApplicationWillTerminateNotification);
}

void Application::receiveMemoryWarning() {
    if (!launched_ || terminated_) return;
    post(kApplicationDidReceiveMemoryWarningNotification);
    ViewController::broadcastMemoryWarning();
}

bool Application::openURLOutside(const std::string& url) {
    if (url.empty()) return false;
    openedOutside_.push_back(url);
    return true;
}

bool Application::openURL(const std::string& url, const std::string& sourceApplication,
                          const Value& annotation) {
    // Only termination blocks a URL here, which lets launch deliver one while the state is still
    // Inactive.
    if (terminated_) return false;
    auto d = delegate_;
    return d && d->openURL(*this, url, sourceApplication, annotation);
}

// --- Notifications ---------------------------------------------------------------------------------

void Application::registerForRemoteNotificationTypes(RemoteNotificationType types) {
    registerUserNotificationSettings(types);
    registerForRemoteNotifications();
}

bool Application::answerRemoteNotificationRegistration(const Result<Bytes>& answer) {
    if (!registering_) return false;
    // Cleared before the delegate is told, so a new registration made from its callback stays
    // pending. Without a delegate the answer still uses up the request.
    registering_ = false;
    auto d = delegate_;
    if (!d) return true;
    if (answer.ok()) {
        d->didRegisterForRemoteNotifications(*this, answer.value());
    } else {
        d->didFailToRegisterForRemoteNotifications(*this, answer.error());
    }
    return true;
}

namespace {
// Calls the caller's completion at most once; if every copy is dropped
// uncalled, calls it with Failed then.
struct OnceFetch {
    FetchCompletion completion;
    bool called = false;
    ~OnceFetch() {
        if (!called && completion) completion(BackgroundFetchResult::Failed);
    }
};
}  // namespace

void Application::receiveRemoteNotification(const Value& userInfo, FetchCompletion completion) {
    // Copies of the completion share this one object, so a call through one copy silences the
    // others.
    auto once = std::make_shared<OnceFetch>();
    once->completion = std::move(completion);
    FetchCompletion guarded = [once](BackgroundFetchResult result) {
        if (once->called) return;
        // Marked before the call, so a completion that re-enters the guard is not run twice.
        once->called = true;
        if (once->completion) once->completion(result);
    };
    auto d = delegate_;
    if (terminated_ || !d) {
        guarded(BackgroundFetchResult::NoData);
        return;
    }
    // The local pointer outlives this call: if the delegate drops the completion at once, Failed
    // is reported as this method returns, not inside the delegate.
    d->didReceiveRemoteNotification(*this, userInfo, std::move(guarded));
}

void Application::receiveLocalNotification(const Value& notification) {
    if (terminated_) return;
    if (auto d = delegate_) d->didReceiveLocalNotification(*this, notification);
}

// --- Status bar ----------------------------------------------------------------------------------------

void Application::setStatusBarStyle(StatusBarStyle style, bool) {
    statusBarStyle_ = style;
}

void Application::setStatusBarHidden(bool hidden, bool) {
    statusBarHidden_ = hidden;
}

Rect Application::statusBarFrame() const {
    if (statusBarHidden_) return {};
    return {0, 0, Screen::size().width, inCall_ ? kInCallStatusBarHeight : kStatusBarHeight};
}

void Application::setInCallStatusBar(bool inCall) {
    inCall_ = inCall;
}

// --- Windows ----------------------------------------------------------------------------------------------

std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> out;
    for (const auto& weak : windows_) {
        if (auto w = weak.lock()) out.push_back(std::move(w));
    }
    // Stability keeps the list order within a level: A at 0, B at 1 and C at 0 come out as A, C,
    // B.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a->windowLevel() < b->windowLevel(); });
    return out;
}

std::shared_ptr<Window> Application::keyWindow() const {
    // A key window that was hidden gives up being key, as on the phone: the
    // topmost window still showing takes over, so alerts keep a screen.
    std::shared_ptr<Window> key = key_.lock();
    // The stored key window is not changed by the fallback, so it takes over again once it is
    // visible.
    if (key && key->isVisible()) return key;
    const std::vector<std::shared_ptr<Window>> shown = windows();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if ((*it)->isVisible()) return *it;
    // With no window visible this is the hidden key window, or null if none is alive, so callers
    // must check both.
    return key;
}

void Application::addWindow(const std::shared_ptr<Window>& window) {
    // Removing before appending keeps each window listed once and moves one shown again to the
    // end: [A, B] becomes [B, A] when A is added. Expired entries are pruned in the same pass.
    std::erase_if(windows_, [&](const std::weak_ptr<Window>& w) {
        auto s = w.lock();
        return !s || s == window;
    });
    windows_.push_back(window);
}

void Application::setKeyWindow(const std::shared_ptr<Window>& window) {
    key_ = window;
}

}  // namespace kv
