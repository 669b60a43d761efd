// The push tests' fixture: a launched, active application whose delegate is
// the app delegate, its window showing the root containers, a logged-in
// member, and a record of the notifications the dispatch posts.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/ShareDatabaseManager.h"
#include "Shell/AppDelegate.h"
#include "Shell/BadgeCounters.h"
#include "Shell/TavorTabBar.h"
#include "Shell/UserModel.h"
#include "foundation/FileManager.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "ui/Application.h"
#include "ui/Driver.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace kv::push_test {

// The notifications the dispatch posts, the only ones recorded.
inline const std::vector<std::string>& dispatchNotifications() {
    // Built once and then shared. SetUp subscribes to these names one by one, so a name added here
    // also starts to appear in postedNames(), which tests compare as a whole ordered list.
    static const std::vector<std::string> names = {"refreshDataMassages",
                                                   "chatBadgeNSNotification",
                                                   "kRefreshMessageUnreadCountNotification",
                                                   "refreshDataMassageCount",
                                                   "refrashSharingView",
                                                   "followRefrashViewController",
                                                   "receiveRelativeMeNotificationKey",
                                                   "refreshCathDataNotification",
                                                   "releflashTDataNotification"};
    return names;
}

// The sample payload of a type from the sandbox data.
inline Value samplePush(const std::string& type) {
    // The path starts from this header's own folder, not from the working directory: "MSG" leads
    // two folders up and then to support/sandbox-data/pushes/MSG.json. lexically_normal folds the
    // ".." parts by text alone, without looking at the disk.
    const std::filesystem::path here(__FILE__);
    const std::string path = (here.parent_path() / "../../support/sandbox-data/pushes" / (type + ".json"))
                                 .lexically_normal()
                                 .string();
    Result<std::string> text = FileManager::readText(path);
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void. An
    // unreadable file therefore marks the test failed and the caller goes on with a nil Value.
    EXPECT_TRUE(text.ok()) << path;
    if (!text) return Value();
    Result<Value> payload = parseJSON(*text);
    EXPECT_TRUE(payload.ok() && payload->isDictionary()) << path;
    return payload ? *payload : Value();
}

struct Posted {
    std::string name;
    // Compared by address with the fixture's app, so it tells who posted, not what was posted.
    bool fromApp = false;  // the application delegate as object
    Value userInfo;
};

class PushTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RunLoop::main().useManualClock();
        // Launched without a delegate, so no launch steps run; active from here on.
        auto application = Application::shared();
        application->launch();
        app = AppDelegate::shared();
        application->setDelegate(app);
        app->window = std::make_shared<Window>(Screen::bounds());
        app->window->makeKeyAndVisible();
        app->window->setRootViewController(app->sideController());
        driver = std::make_unique<Driver>(app->window);
        driver->settle();
        // Subscribed only after the window has settled, so notifications posted while the
        // containers come up are not in the record.
        for (const std::string& name : dispatchNotifications()) {
            NotificationCenter::defaultCenter().addObserver(this, name, [this](const Notification& n) {
                posted.push_back({n.name, n.object == app.get(), n.userInfo});
            });
        }
    }
    void TearDown() override {
        // The observer blocks hold a bare pointer to this fixture, so they must go before it does.
        // Removing them first also keeps the window's teardown out of the record.
        NotificationCenter::defaultCenter().removeObserver(this);
        driver.reset();
        // The app delegate is shared and outlives the test, so its window is taken down by hand
        // instead of being left to the fixture's destructor.
        app->window->setRootViewController(nullptr);
        app->window.reset();
    }

    // A member as a past login left one: the gate lets them through at once.
    static void logIn() {
        // Writes the stored state directly, with no login request. The row's loginName and the
        // cached login name below are the same "xiaoming", and the two should be changed together.
        ShareDatabaseManager::sharedDBManager()->insert(
            "User", Value::dictionary({{"userId", Value("7")},
                                       {"ticket", Value("T7")},
                                       {"nickName", Value("小明")},
                                       {"loginName", Value("xiaoming")},
                                       {"xmppServerAddress", Value("chat.example:5222")}}));
        UserDefaults::standard()->setObject(Value("xiaoming"), kUserDefaultCachedLoginNameKey);
    }

    // Takes the application's route to the delegate set in SetUp instead of calling the delegate
    // directly. Tests read the record right after this call, without settling the driver.
    void deliver(const Value& payload) { Application::shared()->receiveRemoteNotification(payload); }

    // Keeps posting order and repeats, so a comparison also catches a notification sent twice or
    // too early.
    std::vector<std::string> postedNames() const {
        std::vector<std::string> names;
        for (const Posted& p : posted) names.push_back(p.name);
        return names;
    }
    // Tabs 1 to 3 whose badge dot shows.
    std::vector<long> dots() {
        auto bar = app->tab()->tabBar();
        std::vector<long> shown;
        // Reads only whether each dot is hidden, not its number. With the first and third visible
        // the result is {1, 3}.
        if (!bar->friendMessageTapLaber()->isHidden()) shown.push_back(1);
        if (!bar->messageTapLaber()->isHidden()) shown.push_back(2);
        if (!bar->personCenterMessageTapLaber()->isHidden()) shown.push_back(3);
        return shown;
    }
    std::shared_ptr<ViewController> topOfTab(std::size_t index) {
        auto navigation =
            std::dynamic_pointer_cast<NavigationController>(app->tab()->viewControllers().at(index));
        // Null when the tab's controller is not a navigation controller. Otherwise its stack must
        // not be empty, since back() has no check.
        return navigation ? navigation->viewControllers().back() : nullptr;
    }
    // Reads the stored number itself, not through BadgeCounters::sum, which gives 0 for a stored
    // -9.
    static long letterSum() { return UserDefaults::standard()->integerForKey(kLetterCounters.sumKey); }

    std::shared_ptr<AppDelegate> app;
    std::unique_ptr<Driver> driver;
    // Grows through the whole test. A test that checks several pushes one by one clears it before
    // each.
    std::vector<Posted> posted;
};

}  // namespace kv::push_test
