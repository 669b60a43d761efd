// The least of the application delegate, until the app shell is built: the
// push token text, and stand-ins for the visible tab's navigation stack and
// the tab bar, as far as the API client's ticket-expiry road needs them.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {

// The navigation stack of the visible tab: how deep it is, whether a screen
// is presented over it, and what was done to it (for tests).
class NavigationControllerStandIn {
  public:
    std::size_t stackDepth = 1;  // the root included
    bool presenting = false;
    std::vector<std::string> actions;

    bool presentedViewController() const { return presenting; }
    // The completion runs on a later pass of the main queue, once the screen is gone.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion);
    void popToRootViewControllerAnimated(bool animated);
};

class TabBarControllerStandIn {
  public:
    int selectedIndex = 0;
    void setSelectedIndex(int index) { selectedIndex = index; }
};

class AppDelegate {
  public:
    static std::shared_ptr<AppDelegate> shared();

    // The push token as text; empty until the platform registered the app.
    const std::string& deviceToken() const { return deviceToken_; }
    void setDeviceToken(std::string token) { deviceToken_ = std::move(token); }

    // The navigation controller of the visible tab, and the tab bar.
    std::shared_ptr<NavigationControllerStandIn> navigationController() { return navigationController_; }
    std::shared_ptr<TabBarControllerStandIn> tab() { return tab_; }

  private:
    std::string deviceToken_;
    std::shared_ptr<NavigationControllerStandIn> navigationController_ =
        std::make_shared<NavigationControllerStandIn>();
    std::shared_ptr<TabBarControllerStandIn> tab_ = std::make_shared<TabBarControllerStandIn>();
};

}  // namespace kv
