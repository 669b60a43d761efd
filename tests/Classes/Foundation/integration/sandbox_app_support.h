// The app's own window (the side menu around the tab bar) against the
// sandbox's sample answers, with the sample member 小林 logged in as a past
// login left him: a test walks from a tab to the screen it looks at, by taps,
// and a test's own answers take the place of the samples where it sets them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "../../../support/TestEnvironment.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/ScreenRegistry.h"
#include "Shell/AppDelegate.h"
#include "Shell/TavorTabBarController.h"
#include "Shell/UserSettingsViewController.h"
#include "api_client_support.h"
#include "foundation/Singleton.h"
#include "ui/Keyboard.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

namespace kv::test {

class SandboxAppTest : public ApiClientFixture {
  protected:
    void SetUp() override {
        ApiServer::Options options;
        options.dataDir = std::string(KV_SOURCE_DIR) + "/tests/support/sandbox-data";
        server = std::make_unique<ApiServer>(options);
        ASSERT_TRUE(server->start());
        NetController::setApiBaseAddress(server->baseUrl());
        net = NetController::sharedNetController();
        AppDelegate::shared()->configGlobalUIAppearance();
    }
    void TearDown() override {
        app.reset();
        ApiClientFixture::TearDown();
    }
    // The member as his last login left him; `member` may change him first.
    void showApp(const std::function<void(UserModel&)>& member = {}) {
        logIn("10001", "sandbox-ticket-10001");
        auto user = UserModel::sharedUser();
        user->nickName = std::string("小林");
        user->true_name = std::string("小林");
        if (member) member(*user);
        logInStored("10001", "sandbox-ticket-10001");
        app = std::make_unique<AppWindow>();
        app->driver->settle();
    }
    // The app started afresh (its tabs and their pages made anew), the member
    // still logged in: for a load a page makes only as it first shows.
    void relaunch(const std::function<void(UserModel&)>& member = {}) {
        app.reset();
        SharedInstance<AppDelegate>::reset();
        AppDelegate::shared()->configGlobalUIAppearance();
        showApp(member);
    }
    Driver& finger() { return *app->driver; }
    // The shown tab's navigation stack.
    std::shared_ptr<NavigationController> shownStack() {
        return std::dynamic_pointer_cast<NavigationController>(
            AppDelegate::shared()->tab()->selectedViewController());
    }
    // The answers on their way landed, the screen at rest.
    void answersLanded() {
        ASSERT_TRUE(waitForAnswers(*server));
        finger().settle();
    }
    // On 首页, the drawer by its 频道 button, then the drawer's row that reads
    // `row` at a member's pace; its answers landed.
    void tapDrawerRow(std::string_view row) {
        auto drawer = finger().findByAccessibilityLabel("频道");
        ASSERT_TRUE(drawer) << "no drawer button";
        ASSERT_TRUE(finger().tap(*drawer).ok());
        finger().settle();
        finger().waitSinceLastTap(Driver::kMemberPace);
        ASSERT_TRUE(finger().tap(row).ok()) << row;
        answersLanded();
    }
    // The screen on top of the selected tab's stack.
    template <class Screen>
    std::shared_ptr<Screen> top() {
        auto stack = std::dynamic_pointer_cast<NavigationController>(
            AppDelegate::shared()->tab()->selectedViewController());
        return stack ? std::dynamic_pointer_cast<Screen>(stack->topViewController()) : nullptr;
    }
    template <class Screen>
    std::shared_ptr<Screen> waitForTop() {
        std::shared_ptr<Screen> screen;
        finger().waitUntil([&] { return (screen = top<Screen>()) != nullptr; });
        finger().settle();
        return screen;
    }
    // The member's profile settings, by the head of his personal centre.
    std::shared_ptr<UserSettingsViewController> openSettings() {
        Driver& driver = finger();
        EXPECT_TRUE(driver.tap("个人中心").ok());
        std::shared_ptr<View> head;
        EXPECT_TRUE(driver.waitUntil(
            [&] { return (head = driver.findByAccessibilityLabel("编辑个人资料")) != nullptr; }));
        if (!head) return nullptr;
        EXPECT_TRUE(driver.tap(*head).ok());
        return waitForTop<UserSettingsViewController>();
    }
    // A screen with no control leading to it here (the tours open it by
    // name), pushed on the shown tab's stack as its opener would.
    void openByName(const std::string& name, std::vector<std::pair<std::string, std::string>> arguments) {
        auto made = ScreenRegistry::shared().make(name, ScreenArguments(std::move(arguments)));
        ASSERT_TRUE(made.ok()) << name;
        auto stack = std::dynamic_pointer_cast<NavigationController>(
            AppDelegate::shared()->tab()->selectedViewController());
        ASSERT_TRUE(stack);
        stack->pushViewController(made->controller, true);
        finger().waitUntil([&] { return stack->topViewController() == made->controller; });
        finger().settle();
    }
    void shot(const std::string& name) {
        ASSERT_TRUE(finger().screenshot(outputDirectory() + "/" + name + ".png").ok());
    }
    // Where the keys begin, in window points (the screen's bottom when none are up).
    static double keysTop() {
        auto keyboard = Keyboard::shared();
        return keyboard->isVisible() ? keyboard->frame().minY() : Screen::size().height;
    }
    static Rect inWindow(const View& view) { return view.convertRectTo(view.bounds(), nullptr); }

    std::unique_ptr<AppWindow> app;
};

}  // namespace kv::test
