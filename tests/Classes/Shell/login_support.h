// The login screen in tests: the application's own window and containers,
// the login screen presented over them in the app's navigation controller as
// the gate presents it, a record of what it reported, and finders for its
// views as a person sees them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/FingerTyping.h"
#include "../../support/TestEnvironment.h"
#include "Shell/AppDelegate.h"
#include "Shell/CustomedNavigationBarViewController.h"
#include "Shell/LoginViewController.h"
#include "Shell/RVSideMenu.h"
#include "Shell/TavorTabBarController.h"
#include "device/QQKit.h"
#include "device/WeChatKit.h"
#include "device/WeiboKit.h"
#include "foundation/RunLoop.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Driver.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Renderer.h"
#include "ui/TextDriving.h"
#include "ui/Toast.h"
#include "ui/Window.h"

namespace kv::login_test {

class LoginScreenFixture {
  public:
    void setUpWindow() {
        RunLoop::main().useManualClock();
        app = AppDelegate::shared();
        app->configGlobalUIAppearance();
        window = std::make_shared<Window>();
        app->window = window;
        window->setRootViewController(app->sideController());
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
        driver->settle();
    }
    void tearDownWindow() {
        driver.reset();
        if (window) window->setRootViewController(nullptr);
        if (app) app->window.reset();
        window.reset();
    }

    // The login screen presented over the window's root, as the gate does it.
    std::shared_ptr<LoginViewController> presentLogin() {
        login = LoginViewController::initWithResultBlock(
            [this](bool ok) { events.push_back(ok ? "YES" : "NO"); });
        login->closedBlock = [this] { events.push_back("closed"); };
        loginNavigation = CustomedNavigationBarViewController::initWithRootViewController(login);
        EXPECT_TRUE(window->rootViewController()->presentViewController(loginNavigation, true));
        driver->settle();
        return login;
    }
    bool loginShown() const { return window->rootViewController()->presentedViewController() != nullptr; }

    // Types into a field through a tap, as a finger would, on the drawn keys.
    void typeInto(const std::shared_ptr<TextField>& field, const std::string& text) {
        ASSERT_TRUE(test::writeInto(*driver, *field, text)) << text;
    }
    void tap(const std::string& text) { ASSERT_TRUE(driver->tap(text).ok()) << text; }
    void tap(const std::shared_ptr<View>& view) { ASSERT_TRUE(driver->tap(*view).ok()); }

    std::vector<std::string> toastTexts() const {
        std::vector<std::string> texts;
        for (const auto& toast : Toast::toastsOn(*window)) texts.push_back(toast->text());
        return texts;
    }
    bool windowOverlayShown() const { return ProgressOverlay::overlayFor(*window) != nullptr; }

    void screenshot(const std::string& name) {
        ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/" + name + ".png").ok());
    }

    std::shared_ptr<AppDelegate> app;
    std::shared_ptr<Window> window;
    std::unique_ptr<Driver> driver;
    std::shared_ptr<LoginViewController> login;
    std::shared_ptr<NavigationController> loginNavigation;
    // "YES" / "NO" for each result, "closed" when the screen went away.
    std::vector<std::string> events;
};

}  // namespace kv::login_test
