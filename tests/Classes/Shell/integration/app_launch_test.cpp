// The launch against the loopback service: the steps in their order across
// the outside kits, what the platform was asked, the window without a root
// until the launch gate answers, and the channel codes of each activation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../support/ApiServer.h"
#include "../../../support/Waiting.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/NetController.h"
#include "Home/SystemSectionCodeModel.h"
#include "Shell/AppDelegate.h"
#include "Shell/WelComeViewController.h"
#include "device/Analytics.h"
#include "device/DeviceInfo.h"
#include "device/Recorder.h"
#include "foundation/Bundle.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "foundation/UserDefaults.h"
#include "net/NetworkActivityIndicator.h"
#include "ui/Window.h"

namespace kv {
namespace {

using test::ApiServer;
using test::ScriptedAnswer;

// Launches the app delegate against a scripted local server and checks what it leaves behind: the
// calls noted by the outside kits, the application's state, the window, the section codes and the
// session caches. SetUp() puts the server address and the SystemCheck answer in place before a
// test calls launch(), because the requests that follow the launch depend on both. Answers are
// taken in while the main loop runs, so a test that needs one goes through waitFor(). Later
// activations and the trip to the background are driven through the shared Application.
class AppLaunch : public ::testing::Test {
  protected:
    void SetUp() override {
        server = std::make_unique<ApiServer>();
        ASSERT_TRUE(server->start());
        NetController::setApiBaseAddress(server->baseUrl());
        // The installed version is current, and the section codes come along.
        server->answer(ApiType::SystemCheck,
                       ScriptedAnswer::envelope(Value::dictionary(
                           {{"sc", Value::dictionary({{"ios_ver", Value(Bundle::main().shortVersion())},
                                                      {"tel_val", Value("^1\\d{10}$")},
                                                      {"CH01", Value("衣物")}})}})));
        app = AppDelegate::shared();
        Application::shared()->setDelegate(app);
    }
    // The shared network controller goes before the server it talks to, and the address is cleared
    // so that later tests don't inherit it.
    void TearDown() override {
        app.reset();
        SharedInstance<NetController>::reset();
        NetController::setApiBaseAddress("");
        server.reset();
    }
    static bool waitFor(const std::function<bool()>& predicate) {
        return RunLoop::main().runUntil(predicate, 30);
    }

    std::unique_ptr<ApiServer> server;
    std::shared_ptr<AppDelegate> app;
};

TEST_F(AppLaunch, RunsItsStepsInOrderAndLeavesTheWindowBareUntilTheGateAnswers) {
    const Value options =
        Value::dictionary({{"UIApplicationLaunchOptionsRemoteNotificationKey", Value("p")}});
    ASSERT_TRUE(Application::shared()->launch(options));

    const std::vector<std::string> expected{
        "Analytics: startWithAppkey 5f1c2a7e9b3d4c60a8e2f014",
        "Analytics: setCrashReportEnabled YES",
        "Analytics: beginEvent usetimetotal",
        "WeChatKit: registerApp wx4a6b1c2d3e5f7081",
        "WeiboKit: enableDebugMode YES",
        "WeiboKit: registerApp 2045436852",
    };
    const auto& journal = RecorderJournal::shared()->lines();
    // Six expected lines plus the three of the push service: with at least 9, the slice from the
    // front and the one from the back both stay in range and can't overlap.
    ASSERT_GE(journal.size(), expected.size() + 3);
    EXPECT_EQ(std::vector<std::string>(journal.begin(), journal.begin() + expected.size()), expected);
    // The push service comes last: tags with the (absent) member as alias, the types, the start.
    const std::vector<std::string> tail(journal.end() - 3, journal.end());
    // rfind() with position 0 can match at the very start only, so this is a prefix test that
    // leaves the arguments after the name open.
    EXPECT_EQ(tail[0].rfind("PushService: setTags", 0), 0u) << tail[0];
    EXPECT_EQ(tail[1].rfind("PushService: registerForRemoteNotificationTypes", 0), 0u) << tail[1];
    EXPECT_EQ(tail[2].rfind("PushService: setupWithOption", 0), 0u) << tail[2];

    auto application = Application::shared();
    EXPECT_EQ(application->statusBarStyle(), StatusBarStyle::LightContent);
    EXPECT_TRUE(application->isWaitingForRemoteNotificationToken());
    EXPECT_EQ(application->applicationIconBadgeNumber(), 0);
    EXPECT_TRUE(NetworkActivityIndicator::shared()->isEnabled());
    EXPECT_TRUE(CUserInfoDTO::instance()->getChannelState()) << "no channel chosen yet";
    EXPECT_EQ(UserDefaults::standard()->objectForKey("setBeansTypeId"), Value(""));
    EXPECT_EQ(UserDefaults::standard()->objectForKey("forwardInfo"), Value(""));

    ASSERT_TRUE(app->window);
    EXPECT_TRUE(app->window->isKeyWindow());
    // Has to stay ahead of the first waitFor(), which runs the loop and lets the gate's answer set
    // the root.
    EXPECT_FALSE(app->window->rootViewController());

    // First launch of this version: the side menu becomes root with the guide over it.
    ASSERT_TRUE(waitFor([&] { return app->window->rootViewController() != nullptr; }));
    EXPECT_EQ(app->window->rootViewController(), app->sideController());
    ASSERT_TRUE(waitFor([&] { return app->sideController()->presentedViewController() != nullptr; }));
    EXPECT_TRUE(
        std::dynamic_pointer_cast<WelComeViewController>(app->sideController()->presentedViewController()));
}

TEST_F(AppLaunch, EveryActivationRefreshesTheChannelCodes) {
    ASSERT_TRUE(Application::shared()->launch());
    ASSERT_TRUE(waitFor(
        [&] { return !SystemSectionCodeModel::shareSystemSectionCodeModel()->channelDictionary().isNil(); }));
    EXPECT_EQ(SystemSectionCodeModel::shareSystemSectionCodeModel()->channelDictionary()["CH01"],
              Value("衣物"));
    bool asked = false;
    // SystemCheck requests with another "type" field may be on record too, so one match anywhere
    // in the list is enough.
    for (const auto& request : server->requestsOfType(ApiType::SystemCheck))
        asked = asked || request.field("type") == "JUMPTOTRIALPROD";
    EXPECT_TRUE(asked);

    // An answer without section codes leaves the codes as they are.
    server->answer(ApiType::SystemCheck, ScriptedAnswer::envelope(Value::dictionary({{"sc", Value("x")}})));
    // Counted before the app is reactivated, so that only a request sent after this point can end
    // the wait.
    const std::size_t before = server->requestsOfType(ApiType::SystemCheck).size();
    Application::shared()->resignActive();
    Application::shared()->becomeActive();
    ASSERT_TRUE(waitFor([&] { return server->requestsOfType(ApiType::SystemCheck).size() > before; }));
    // A recorded request only shows that the server was asked. Without waiting for the answer to
    // be handled, the check below could see the old codes whatever the answer did.
    EXPECT_TRUE(kv::test::waitForAnswers());
    EXPECT_EQ(SystemSectionCodeModel::shareSystemSectionCodeModel()->channelDictionary()["CH01"],
              Value("衣物"));
}

TEST_F(AppLaunch, NewerSystemsRegisterThroughTheSettingsStep) {
    // Set before launch(), which chooses the way of registering by the system version.
    DeviceInfo::current().systemVersion = "8.1";
    ASSERT_TRUE(Application::shared()->launch());
    EXPECT_TRUE(Application::shared()->isWaitingForRemoteNotificationToken());
    // 7 is 1 + 2 + 4: the three lowest type bits are all on.
    EXPECT_EQ(static_cast<unsigned>(Application::shared()->enabledRemoteNotificationTypes()), 7u);
}

TEST_F(AppLaunch, TheBackgroundEndsTheUseTimeAndEmptiesTheSessionCaches) {
    ASSERT_TRUE(Application::shared()->launch());
    const Value entry =
        Value::array({Value::dictionary({{"shareId", Value("s1")}, {"cacheDic", Value("a")}})});
    CUserInfoDTO::instance()->setCacheArray(entry);
    CUserInfoDTO::instance()->setCommentCacheArray(entry);
    // Shows that the cache was filled, so the 0 after entering the background means it was
    // emptied.
    ASSERT_EQ(CUserInfoDTO::instance()->cacheCount(), 1u);
    Application::shared()->enterBackground();
    // Ends the event that the launch began, and has to be the last entry: nothing may be reported
    // to Analytics after it.
    EXPECT_EQ(Analytics::shared()->calls().back(), "endEvent usetimetotal");
    EXPECT_EQ(CUserInfoDTO::instance()->cacheCount(), 0u);
    EXPECT_EQ(CUserInfoDTO::instance()->commentCacheCount(), 0u);
    // Launch already leaves the badge at 0, so it is raised to 5 first; the 0 at the end then has
    // to come from the return to the foreground.
    Application::shared()->setApplicationIconBadgeNumber(5);
    Application::shared()->enterForeground();
    EXPECT_EQ(Application::shared()->applicationIconBadgeNumber(), 0);
}

}  // namespace
}  // namespace kv
