// What a tap on the launch splash opens, per template type: outside
// addresses at once, the detail screens only for a logged-in member.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Shell/ExpandSplashViewController.h"
#include "Shell/LoginViewController.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "gate_support.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Driver.h"

namespace kv {
namespace {

// A detail screen opened here loads its item without a service; the alert of
// that failed load is closed so the next case's tap reaches the splash.
void closeDetailAlerts() {
    for (const auto& alert : AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
}


using gate_test::describeTarget;
using gate_test::makeTemplate;

class GateTemplateTapTest : public testing::Test {
  protected:
    void SetUp() override {
        Application::shared()->forgetURLsOpenedOutside();
        window = gate_test::shownDelegateWindow();
        driver = std::make_unique<Driver>(window);
        gate = std::make_shared<CheckUpdateSysConstant>();
        gate->windowView = window;
        gate->checkUpdateResultBlock = [this] { ++resultRuns; };
    }
    void TearDown() override {
        driver.reset();
        window->setRootViewController(nullptr);
        Application::shared()->forgetURLsOpenedOutside();
    }
    static void logIn() {
        UserModel::sharedUser()->setUserId("u1");
        UserModel::sharedUser()->setTicket("t1");
    }
    std::shared_ptr<ViewController> topOfTab() const {
        auto navigation = AppDelegate::shared()->navigationController();
        return navigation ? navigation->topViewController() : nullptr;
    }
    std::shared_ptr<ExpandSplashViewController> presentedSplash() const {
        auto root = window->rootViewController();
        return root ? std::dynamic_pointer_cast<ExpandSplashViewController>(root->presentedViewController())
                    : nullptr;
    }

    std::shared_ptr<Window> window;
    std::unique_ptr<Driver> driver;
    std::shared_ptr<CheckUpdateSysConstant> gate;
    int resultRuns = 0;
};

// A tap on the splash of each type, by a member who is logged in.
TEST_F(GateTemplateTapTest, SplashTapOpensTheTargetOfItsType) {
    struct Case {
        const char* type;
        const char* reqRedirectStatus;
        std::vector<std::string> openedURLs;
        std::string pushed;  // describeTarget of the new top of the tab; "" for nothing
    };
    const std::vector<Case> cases = {
        {"ADV", "", {"http://promo.example/ADV"}, ""},
        {"DEF", "", {}, ""},
        {"DIY", "1", {"http://apply.example/88"}, ""},
        {"DIY", "1abc", {"http://apply.example/88"}, ""},
        {"DIY", "0", {}, ""},
        {"DIY", "", {}, ""},
        {"SHA", "", {}, "share:88"},
        {"REQ", "", {}, "request:88"},
        {"SUC", "", {}, "success:88"},
        {"ACT", "", {}, "activity:88"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " status " + c.reqRedirectStatus);
        logIn();
        Application::shared()->forgetURLsOpenedOutside();
        resultRuns = 0;
        gate->checkUpdateResultBlock = [this] { ++resultRuns; };
        auto model = makeTemplate(c.type);
        model->reqRedirectStatus = c.reqRedirectStatus;
        gate->handleSysConstantTypeWithTemplateModel(model);
        const auto before = topOfTab();
        ASSERT_NE(before, nullptr);
        EXPECT_EQ(window->rootViewController(), AppDelegate::shared()->sideController());
        // The callback runs as the splash appears, not when it closes.
        EXPECT_EQ(resultRuns, 1);
        driver->runUntilIdle();
        auto splash = presentedSplash();
        ASSERT_NE(splash, nullptr);
        EXPECT_EQ(splash->templateModel, model);

        ASSERT_TRUE(driver->tapAt({160, 200}).ok());
        RunLoop::main().advance(1);
        EXPECT_EQ(Application::shared()->urlsOpenedOutside(), c.openedURLs);
        if (c.pushed.empty()) {
            EXPECT_EQ(topOfTab(), before);
        } else {
            EXPECT_EQ(describeTarget(topOfTab()), c.pushed);
            AppDelegate::shared()->navigationController()->popToRootViewControllerAnimated(false);
            closeDetailAlerts();
        }
        EXPECT_EQ(presentedSplash(), nullptr) << "a tap closes the splash";
        EXPECT_EQ(resultRuns, 1);
    }
}

// A guest must log in before a detail screen opens; refusing leaves the tab as it was.
TEST_F(GateTemplateTapTest, DetailTargetsAskAGuestToLogInFirst) {
    struct Case {
        const char* type;
        bool logsIn;
        std::string pushed;
    };
    const std::vector<Case> cases = {
        {"SHA", true, "share:7"},   {"SHA", false, ""}, {"REQ", true, "request:7"},  {"REQ", false, ""},
        {"SUC", true, "success:7"}, {"SUC", false, ""}, {"ACT", true, "activity:7"}, {"ACT", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.logsIn ? " logs in" : " refuses"));
        UserModel::sharedUser()->setTicket(std::nullopt);
        gate->handleSysConstantTypeWithTemplateModel(makeTemplate(c.type, "7"));
        driver->runUntilIdle();
        const auto before = topOfTab();
        ASSERT_TRUE(driver->tapAt({160, 200}).ok());
        // The splash leaves first, then the login screen comes up.
        RunLoop::main().advance(1);
        EXPECT_EQ(presentedSplash(), nullptr);
        auto login = UserModel::sharedUser()->presentedLoginViewController();
        ASSERT_NE(login, nullptr);
        EXPECT_EQ(topOfTab(), before) << "nothing opens before the login";
        if (c.logsIn) {
            logIn();
            // A failed attempt first, then a success: the target opens once.
            login->resultBlock(false);
            login->resultBlock(true);
            login->dismissViewControllerAnimated(false);
        } else {
            login->backBarBtnDidTapped();
        }
        RunLoop::main().advance(1);
        if (c.pushed.empty()) {
            EXPECT_EQ(topOfTab(), before);
        } else {
            ASSERT_EQ(AppDelegate::shared()->navigationController()->viewControllers().size(), 2u);
            EXPECT_EQ(describeTarget(topOfTab()), c.pushed);
            AppDelegate::shared()->navigationController()->popToRootViewControllerAnimated(false);
            closeDetailAlerts();
        }
        EXPECT_TRUE(Application::shared()->urlsOpenedOutside().empty());
    }
}

// No template, or a type the splash does not know: the side menu at once, no splash.
TEST_F(GateTemplateTapTest, NoSplashWithoutAKnownType) {
    for (const char* type : {"", "COLL", "adv", "SAI"}) {
        SCOPED_TRACE(type);
        resultRuns = 0;
        gate->checkUpdateResultBlock = [this] { ++resultRuns; };
        gate->handleSysConstantTypeWithTemplateModel(*type ? makeTemplate(type) : nullptr);
        driver->runUntilIdle();
        EXPECT_EQ(window->rootViewController(), AppDelegate::shared()->sideController());
        EXPECT_EQ(presentedSplash(), nullptr);
        EXPECT_EQ(resultRuns, 1);
        // A second pass finds the callback already spent.
        gate->handleSysConstantTypeWithTemplateModel(nullptr);
        EXPECT_EQ(resultRuns, 1);
    }
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// Every type lets the member in exactly once; only the splash's own types show it.
TEST_F(GateTemplateTapTest, TheResultBlockRunsOnceForEveryTypeAndOnlyKnownTypesShowTheSplash) {
    struct Case {
        const char* type;
        bool splash;
    };
    const Case cases[] = {{"ADV", true}, {"DEF", true}, {"ACT", true},  {"SHA", true},  {"REQ", true},
                          {"SUC", true}, {"DIY", true}, {"COLL", false}, {"LOT", false}, {"SAI", false},
                          {"NEW", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        resultRuns = 0;
        gate->checkUpdateResultBlock = [this] { ++resultRuns; };
        gate->handleSysConstantTypeWithTemplateModel(gate_test::makeTemplate(c.type));
        driver->runUntilIdle();
        EXPECT_EQ(resultRuns, 1);
        EXPECT_EQ(presentedSplash() != nullptr, c.splash);
        if (auto splash = presentedSplash()) splash->dismissViewControllerAnimated(false);
        driver->runUntilIdle();
    }
}

}  // namespace
}  // namespace kv
