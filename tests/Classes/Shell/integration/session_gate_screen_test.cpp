// The login gate for a guest, on the real login screen against the loopback
// server: NO after a wrong password, YES after the right one; closing gives
// NO; callers who arrive while the screen is up hear the same results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../Foundation/integration/api_client_support.h"
#include "Foundation/ApiTypes.h"
#include "Shell/CustomedNavigationBarViewController.h"
#include "Shell/RVSideMenu.h"
#include "ui/NavigationController.h"

namespace kv::session_test {
namespace {

using test::ScriptedAnswer;

class SessionGateScreen : public test::ApiClientFixture {
  protected:
    void SetUp() override {
        ApiClientFixture::SetUp();
        app = std::make_unique<test::AppWindow>();
    }
    void TearDown() override {
        app.reset();
        ApiClientFixture::TearDown();
    }
    std::function<void(bool)> record(const std::string& who) {
        return [this, who](bool ok) { events.push_back(who + (ok ? " YES" : " NO")); };
    }
    std::function<void()> closed(const std::string& who) {
        return [this, who] { events.push_back(who + " closed"); };
    }
    // Submits the screen and waits for the service's answer to reach it.
    void submit(LoginViewController& screen, const std::string& name, const std::string& password,
                const ScriptedAnswer& answer) {
        server->answerOnce(ApiType::Login, answer);
        const std::size_t before = events.size();
        app->submitLogin(screen, name, password);
        ASSERT_TRUE(waitFor([&] { return events.size() > before; }));
        test::AppWindow::settleAnimations();
    }

    std::unique_ptr<test::AppWindow> app;
    std::shared_ptr<UserModel> user = UserModel::sharedUser();
    std::vector<std::string> events;
};

TEST_F(SessionGateScreen, AWrongPasswordGivesNoThenTheRightOneYesForEveryCaller) {
    user->operationAuthorizeWithFinishBlock(record("a"), closed("a"));
    EXPECT_FALSE(user->presentedLoginViewController());  // a later pass of the main queue
    auto screen = app->loginScreen();
    ASSERT_TRUE(screen);
    // Root of the app's own navigation controller, presented over the window's root.
    auto* navigation = dynamic_cast<CustomedNavigationBarViewController*>(screen->navigationController());
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->viewControllers().front(), screen);
    EXPECT_EQ(navigation->delegate(), AppDelegate::shared().get());
    EXPECT_EQ(AppDelegate::shared()->sideController()->presentedViewController().get(), navigation);

    // A second caller while the screen is up joins it.
    user->operationAuthorizeWithFinishBlock(record("b"), closed("b"));
    EXPECT_EQ(app->loginScreen(), screen);

    submit(*screen, "member7", "wrong", ScriptedAnswer::envelope(Value::dictionary(), 1001, "密码错误"));
    EXPECT_EQ(events, (std::vector<std::string>{"a NO", "b NO"}));
    EXPECT_EQ(user->presentedLoginViewController(), screen);  // the screen stays for another try
    EXPECT_FALSE(user->ticket());

    submit(*screen, "member7", "right",
           ScriptedAnswer::envelope(test::ApiClientFixture::passwordLoginAnswer("7", "T7")));
    settle();
    test::AppWindow::settleAnimations();
    EXPECT_EQ(events, (std::vector<std::string>{"a NO", "b NO", "a YES", "b YES", "a closed", "b closed"}));
    EXPECT_EQ(user->ticket(), "T7");
    EXPECT_FALSE(user->presentedLoginViewController());
    EXPECT_FALSE(AppDelegate::shared()->sideController()->presentedViewController());

    // Logged in now: the gate passes at once.
    user->operationAuthorizeWithFinishBlock(record("c"));
    EXPECT_EQ(events.back(), "c YES");
}

TEST_F(SessionGateScreen, ClosingTheScreenGivesNoOnce) {
    user->operationAuthorizeWithFinishBlock(record("a"), closed("a"));
    auto screen = app->loginScreen();
    ASSERT_TRUE(screen);
    app->cancel(*screen);
    test::AppWindow::settleAnimations();
    settle();
    EXPECT_EQ(events, (std::vector<std::string>{"a NO", "a closed"}));
    EXPECT_FALSE(user->presentedLoginViewController());
    EXPECT_TRUE(server->requestsOfType(ApiType::Login).empty());

    // The next gate call brings a new screen.
    user->operationAuthorizeWithFinishBlock(record("b"));
    auto again = app->loginScreen();
    ASSERT_TRUE(again);
    EXPECT_NE(again, screen);
}

}  // namespace
}  // namespace kv::session_test
