// The friend screens in tests: the loopback service, the logged-in member
// 10001, a shown window whose navigation controller gets the screen pushed
// as its openers push it, a finger on it, and the screenshots.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../../support/TestEnvironment.h"
#include "../../Foundation/integration/api_client_support.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Friends/FriendBookUserModel.h"
#include "Shell/AppDelegate.h"
#include "foundation/RunLoop.h"
#include "ui/AlertView.h"
#include "ui/Driver.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

namespace kv::friends_test {

using test::ScriptedAnswer;

inline constexpr const char* kMe = "10001";

class FriendScreenFixture : public test::ApiClientFixture {
  protected:
    void SetUp() override {
        ApiClientFixture::SetUp();
        AppDelegate::shared()->configGlobalUIAppearance();
        // As the launch does: API errors reach the screen as an alert.
        NetController::presentAlertsOnScreen();
        window = std::make_shared<Window>();
        home = std::make_shared<ViewController>();
        navigation = NavigationController::initWithRootViewController(home);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
        driver->settle();
        // Stored, as a login leaves it: the chat connection reloads the member.
        logInStored(kMe, "t1");
    }
    void TearDown() override {
        NetController::setAlertPresenter(nullptr);
        driver.reset();
        if (window) window->setRootViewController(nullptr);
        window.reset();
        ApiClientFixture::TearDown();
    }
    void push(const std::shared_ptr<ViewController>& screen) {
        ASSERT_TRUE(navigation->pushViewController(screen, true));
        driver->settle();
    }
    // Runs the loop until the condition holds (network answers included).
    bool until(const std::function<bool()>& condition) {
        const bool ok = waitFor([&] {
            driver->settle();
            return condition();
        });
        driver->settle();
        return ok;
    }
    void screenshot(const std::string& name) {
        ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/friends-" + name + ".png").ok());
    }
    // A friend row of the current member.
    static std::shared_ptr<FriendBookUserModel> storeFriend(const std::string& jid, const std::string& name,
                                                            const std::string& id, const std::string& symbol = "0",
                                                            const std::string& unread = "0") {
        auto f = std::make_shared<FriendBookUserModel>();
        f->jidStr = jid;
        f->true_name = name;
        f->setUserId(id);
        f->symbol = symbol;
        f->unreadMessageCount = unread;
        f->masterUserId = kMe;
        EXPECT_TRUE(f->insertOrUpdateInDatabase());
        return f;
    }
    static Value friendEntry(const std::string& id, const std::string& name, const std::string& jid,
                             const std::string& symbol = "0") {
        return Value::dictionary(
            {{"userid", id}, {"username", "u" + id}, {"true_name", name}, {"jid", jid}, {"symbol", symbol}});
    }
    static ScriptedAnswer friendsAnswer(const Array& friends) {
        return ScriptedAnswer::envelope(Value::dictionary({{"friends", Value(friends)}}));
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> home;
    std::shared_ptr<NavigationController> navigation;
    std::unique_ptr<Driver> driver;
};

}  // namespace kv::friends_test
