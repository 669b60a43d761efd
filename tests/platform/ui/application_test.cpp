// The application object: life-cycle order with its notifications, opened
// URLs, remote-notification registration answered once, payloads, the status
// bar and the reset of the shared instance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Singleton.h"
#include "ui/Appearance.h"
#include "ui/Application.h"
#include "ui/Color.h"
#include "ui/Screen.h"

namespace kv {
namespace {

// Drives the shared Application through its public calls and checks what reaches its delegate. The
// delegate writes one short entry per callback into a string log, and the fixture's observers
// append the names of the life-cycle notifications to that same log, so one vector comparison
// covers both the callbacks and their interleaving. Tests that look at a later step launch first
// and clear the log, so that launch entries do not mix in. The last test leaves the application
// aside and checks the lookup rules of the Appearance store.
class RecordingDelegate : public ApplicationDelegate {
  public:
    std::vector<std::string> calls;
    // The answer openURL gives, so a test can make the delegate refuse a URL and watch the refusal
    // come back out of Application::openURL.
    bool handlesURLs = true;
    Bytes token;
    Error failure;
    Value lastPayload;

    bool didFinishLaunching(Application&, const Value& options) override {
        // Tells a launch without options (a nil Value) from one that carries a dictionary, so the
        // log shows whether the options got through.
        calls.push_back(options.isNil() ? "launch" : "launch+options");
        return true;
    }
    void didBecomeActive(Application&) override { calls.push_back("active"); }
    void willResignActive(Application&) override { calls.push_back("resign"); }
    void didEnterBackground(Application&) override { calls.push_back("background"); }
    void willEnterForeground(Application&) override { calls.push_back("foreground"); }
    void willTerminate(Application&) override { calls.push_back("terminate"); }
    bool openURL(Application&, const std::string& url, const std::string& source, const Value&) override {
        calls.push_back("open " + url + (source.empty() ? "" : " from " + source));
        return handlesURLs;
    }
    void didRegisterForRemoteNotifications(Application&, const Bytes& t) override {
        calls.push_back("token");
        token = t;
    }
    void didFailToRegisterForRemoteNotifications(Application&, const Error& e) override {
        calls.push_back("token failed");
        failure = e;
    }
    FetchCompletion keptCompletion;
    // When set, the remote-notification callback stores its completion and returns without
    // answering, which leaves it to the test when the completion is dropped.
    bool keepCompletion = false;
    void didReceiveRemoteNotification(Application&, const Value& payload,
                                      FetchCompletion completion) override {
        calls.push_back("remote");
        lastPayload = payload;
        if (keepCompletion) {
            // Moved rather than copied, so that the delegate is left with one completion and
            // clearing keptCompletion really lets go of it.
            keptCompletion = std::move(completion);
            return;
        }
        completion(BackgroundFetchResult::NewData);
        // The result differs from the first one on purpose: the caller's list then shows which of
        // the two calls came through.
        completion(BackgroundFetchResult::NoData);  // a second call is ignored
    }
    void didReceiveLocalNotification(Application&, const Value& n) override {
        calls.push_back("local");
        // Shares its field with the remote callback, so lastPayload holds whichever payload came
        // last; the word in the log tells the two kinds apart.
        lastPayload = n;
    }
};

// Fixture that wires the shared application to a recording delegate and to observers for six
// life-cycle notifications. Nothing is launched here, so a test can also check the state before
// launching.
class ApplicationTest : public testing::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        app = Application::shared();
        delegate = std::make_shared<RecordingDelegate>();
        app->setDelegate(delegate);
        // The notifications land in the same log, after the delegate's call.
        for (const char* name :
             {kApplicationDidFinishLaunchingNotification, kApplicationDidBecomeActiveNotification,
              kApplicationWillResignActiveNotification, kApplicationDidEnterBackgroundNotification,
              kApplicationWillEnterForegroundNotification, kApplicationWillTerminateNotification}) {
            observers.observe(name, [this](const Notification& n) {
                // The sender must be this very application, compared by address, not merely some
                // application.
                EXPECT_EQ(n.object, app.get());
                delegate->calls.push_back(n.name);
            });
        }
    }
    std::shared_ptr<Application> app;
    std::shared_ptr<RecordingDelegate> delegate;
    // Declared last and therefore destroyed first: the callbacks read app and delegate, which must
    // still exist while observers are registered.
    ObserverSet observers;
};

TEST_F(ApplicationTest, TheLifeCycleRunsInThePlatformsOrderWithItsNotifications) {
    // One row of the life-cycle table: the member function to call, the exact log entries it must
    // add, and the state it must leave behind. An empty list means that the call has to be
    // ignored.
    struct Step {
        const char* name;
        void (Application::*call)();
        std::vector<std::string> adds;
        ApplicationState after;
    };
    // The rows run in order on one application, so each starts in the state the row above left.
    // Terminating, for example, logs "resign" first because the row before it made the application
    // active; moving or removing a row changes what the later ones must expect.
    const Step steps[] = {
        {"background",
         &Application::enterBackground,
         {"resign", "UIApplicationWillResignActiveNotification", "background",
          "UIApplicationDidEnterBackgroundNotification"},
         ApplicationState::Background},
        {"background again", &Application::enterBackground, {}, ApplicationState::Background},
        {"become active from the background", &Application::becomeActive, {}, ApplicationState::Background},
        {"foreground",
         &Application::enterForeground,
         {"foreground", "UIApplicationWillEnterForegroundNotification", "active",
          "UIApplicationDidBecomeActiveNotification"},
         ApplicationState::Active},
        {"resign",
         &Application::resignActive,
         {"resign", "UIApplicationWillResignActiveNotification"},
         ApplicationState::Inactive},
        {"active",
         &Application::becomeActive,
         {"active", "UIApplicationDidBecomeActiveNotification"},
         ApplicationState::Active},
        {"terminate",
         &Application::terminate,
         {"resign", "UIApplicationWillResignActiveNotification", "terminate",
          "UIApplicationWillTerminateNotification"},
         ApplicationState::Inactive},
        {"after terminating", &Application::enterBackground, {}, ApplicationState::Inactive},
    };

    // Before launching nothing moves.
    app->enterBackground();
    EXPECT_TRUE(delegate->calls.empty());
    // Inactive is also the state after resigning and after terminating, so the state alone does
    // not say whether the application was launched; isLaunched and isTerminated do.
    EXPECT_EQ(app->applicationState(), ApplicationState::Inactive);

    EXPECT_TRUE(app->launch());
    // Launching goes all the way to active by itself: four entries, each callback followed by its
    // notification, with no separate becomeActive call.
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"launch", "UIApplicationDidFinishLaunchingNotification", "active",
                                        "UIApplicationDidBecomeActiveNotification"}));
    EXPECT_EQ(app->applicationState(), ApplicationState::Active);
    EXPECT_FALSE(app->launch());  // once only

    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Emptied before the call so that the comparison sees this step's entries and not those of
        // earlier ones.
        delegate->calls.clear();
        (app.get()->*s.call)();
        EXPECT_EQ(delegate->calls, s.adds);
        EXPECT_EQ(app->applicationState(), s.after);
    }
    // Needed beside the state check, because a mere resignActive ends in Inactive as well.
    EXPECT_TRUE(app->isTerminated());
}

TEST_F(ApplicationTest, OpenedURLsReachTheDelegateAlsoFromTheLaunchOptions) {
    Value options = Value::dictionary({{kLaunchOptionsURLKey, "wx1234://oauth?code=1"},
                                       {kLaunchOptionsSourceApplicationKey, "com.tencent.xin"}});
    app->launch(options);
    EXPECT_EQ(delegate->calls[0], "launch+options");
    // A plain launch logs its callback, the finish-launching notification and then "active". Index
    // 2 therefore puts the URL after that notification and ahead of becoming active.
    EXPECT_EQ(delegate->calls[2], "open wx1234://oauth?code=1 from com.tencent.xin");
    delegate->calls.clear();
    EXPECT_TRUE(app->openURL("tencent://qzapp"));
    delegate->handlesURLs = false;
    EXPECT_FALSE(app->openURL("unknown://x"));
    // The refused URL is in the log too: the delegate was asked both times, and its answer became
    // the return value.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"open tencent://qzapp", "open unknown://x"}));
}

TEST_F(ApplicationTest, RemoteRegistrationIsAnsweredExactlyOnce) {
    app->launch();
    delegate->calls.clear();
    EXPECT_FALSE(app->answerRemoteNotificationRegistration(Bytes{1, 2}));  // nobody asked
    EXPECT_TRUE(delegate->calls.empty());

    app->registerUserNotificationSettings(RemoteNotificationType::Badge | RemoteNotificationType::Sound |
                                          RemoteNotificationType::Alert);
    app->registerForRemoteNotifications();
    EXPECT_TRUE(app->isWaitingForRemoteNotificationToken());
    // The three flags combine to 1 + 2 + 4 = 7, whatever order they are joined in.
    EXPECT_EQ(static_cast<unsigned>(app->enabledRemoteNotificationTypes()), 7u);
    Bytes token(32);
    // Bytes 0 to 31 all differ, so a token that was cut short or reordered on its way would fail
    // the comparison below.
    for (int i = 0; i < 32; ++i) token[i] = static_cast<std::uint8_t>(i);
    EXPECT_TRUE(app->answerRemoteNotificationRegistration(token));
    // The first answer ended the waiting, so this one is turned away and the delegate keeps the
    // 32-byte token.
    EXPECT_FALSE(app->answerRemoteNotificationRegistration(Bytes{9}));
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"token"});
    EXPECT_EQ(delegate->token, token);

    // Sets the types and starts waiting in one call: the answer below is accepted without a
    // further registerForRemoteNotifications. The types replace the earlier ones instead of adding
    // to them, so 7 shrinks to Alert alone.
    app->registerForRemoteNotificationTypes(RemoteNotificationType::Alert);
    EXPECT_EQ(app->enabledRemoteNotificationTypes(), RemoteNotificationType::Alert);
    // A failure counts as an answer just as a token does; it reaches the delegate through the
    // other callback.
    EXPECT_TRUE(app->answerRemoteNotificationRegistration(
        Error("NSCocoaErrorDomain", 3010, "no push in the simulator")));
    EXPECT_EQ(delegate->calls.back(), "token failed");
    EXPECT_EQ(delegate->failure.code, 3010);
}

TEST_F(ApplicationTest, PayloadsAndTheBadge) {
    app->launch();
    delegate->calls.clear();
    std::vector<BackgroundFetchResult> results;
    app->receiveRemoteNotification(Value::dictionary({{"msgType", "3"}}),
                                   [&](BackgroundFetchResult r) { results.push_back(r); });
    EXPECT_EQ(delegate->lastPayload["msgType"].asString(), "3");
    EXPECT_EQ(results, std::vector<BackgroundFetchResult>{BackgroundFetchResult::NewData});
    // A delegate that drops the completion uncalled: the caller still hears once.
    delegate->keepCompletion = true;
    app->receiveRemoteNotification(Value::dictionary({{"msgType", "4"}}),
                                   [&](BackgroundFetchResult r) { results.push_back(r); });
    // Still the one result from the first payload: as long as the delegate holds on to the
    // completion, the caller hears nothing.
    EXPECT_EQ(results.size(), 1u);
    // Letting go of the uncalled completion is what sends the answer: results grows from NewData
    // to NewData, Failed.
    delegate->keptCompletion = nullptr;
    EXPECT_EQ(results.back(), BackgroundFetchResult::Failed);
    // Two "remote" entries are in the log by now. Dropping the first leaves one at the front,
    // ahead of what entering the background adds, which is what the check of front() below relies
    // on.
    delegate->calls.erase(delegate->calls.begin());
    app->enterBackground();
    app->receiveLocalNotification(Value::dictionary({{"alertBody", "你有一条新消息"}}));
    EXPECT_EQ(delegate->lastPayload["alertBody"].asString(), "你有一条新消息");
    EXPECT_EQ(delegate->calls.front(), "remote");
    EXPECT_EQ(delegate->calls.back(), "local");

    app->setApplicationIconBadgeNumber(3);
    app->setApplicationIconBadgeNumber(app->applicationIconBadgeNumber() - 1);
    EXPECT_EQ(app->applicationIconBadgeNumber(), 2);
    // A negative number is stored as 0, so counting down too far cannot leave a negative badge.
    app->setApplicationIconBadgeNumber(-4);
    EXPECT_EQ(app->applicationIconBadgeNumber(), 0);
}

TEST_F(ApplicationTest, TheStatusBarFrameFollowsHiddenAndInCall) {
    struct Case {
        bool hidden, inCall;
        double height;
    };
    // A call doubles the bar from 20 to 40 points, but hiding wins over the call: the last row has
    // both flags set and still expects 0.
    const Case cases[] = {{false, false, 20}, {false, true, 40}, {true, false, 0}, {true, true, 0}};
    // Two screen heights with the same width and the same expected values: the bar's frame must
    // not depend on how tall the screen is.
    for (double screenHeight : {568.0, 480.0}) {
        Screen::setSize({320, screenHeight});
        for (const Case& c : cases) {
            // Both flags are written for every row, because the application keeps them from one
            // row to the next.
            app->setStatusBarHidden(c.hidden);
            app->setInCallStatusBar(c.inCall);
            Rect f = app->statusBarFrame();
            EXPECT_EQ(f.height(), c.height);
            // Hidden means an empty frame in both directions, not a strip of full width and no
            // height.
            EXPECT_EQ(f.width(), c.hidden ? 0 : 320);
            EXPECT_EQ(app->isStatusBarHidden(), c.hidden);
        }
    }
    app->setStatusBarStyle(StatusBarStyle::LightContent);
    EXPECT_EQ(app->statusBarStyle(), StatusBarStyle::LightContent);
}

TEST_F(ApplicationTest, TheSharedApplicationStartsAfreshAfterAReset) {
    app->launch();
    app->setApplicationIconBadgeNumber(5);
    resetAllSingletons();
    auto fresh = Application::shared();
    // The fixture still holds the old application, so its address cannot be taken by the new one
    // and the comparison is reliable.
    EXPECT_NE(fresh, app);
    EXPECT_FALSE(fresh->isLaunched());
    EXPECT_EQ(fresh->applicationIconBadgeNumber(), 0);
    // The delegate does not carry over either; whoever resets has to set one again on the new
    // instance.
    EXPECT_EQ(fresh->delegate(), nullptr);
}

// The look the app sets up at launch, read by the classes it styles.
TEST(AppearanceTest, LooksAreFoundByClassThenContainerAndReset) {
    Appearance::set("NavigationBar", "tintColor", Color::white());
    // The qualifier ends up in brackets after the name, so this is the entry read below as
    // "titleFontSize[Normal]". The last argument limits it to one container class.
    Appearance::set("BarButtonItem", Appearance::qualified("titleFontSize", "Normal"), 13.0,
                    "CustomedNavigationBarViewController");
    // Same class and key, but without a container. It must stand beside the entry above and not
    // replace it, since 13 and 17 are both read back below.
    Appearance::set("BarButtonItem", Appearance::qualified("titleFontSize", "Normal"), 17.0);
    Appearance::set("CustomedSegmentedControl", "contentPositionOffset[Left]", Point{0, 0.5});

    EXPECT_EQ(Appearance::get<Color>({"NavigationBar"}, "tintColor"), Color::white());
    // A subclass without its own setting reads its base's when it names it.
    EXPECT_EQ(Appearance::get<Color>({"CustomedNavigationBar", "NavigationBar"}, "tintColor"),
              Color::white());
    // Inside the container the container's setting wins; elsewhere the plain one.
    EXPECT_EQ(Appearance::get<double>({"BarButtonItem"}, "titleFontSize[Normal]",
                                      {"CustomedNavigationBarViewController", "TabBarController"}),
              13.0);
    // None of the containers named here has a setting, so the lookup falls through to the plain
    // 17.
    EXPECT_EQ(Appearance::get<double>({"BarButtonItem"}, "titleFontSize[Normal]", {"NavigationController"}),
              17.0);
    EXPECT_EQ(Appearance::get<Point>({"CustomedSegmentedControl"}, "contentPositionOffset[Left]"),
              (Point{0, 0.5}));
    // Absent, or of another type: nothing.
    EXPECT_FALSE(Appearance::get<Color>({"TabBar"}, "tintColor"));
    // The key exists for this class but holds a Color; asking for a double gives an empty result,
    // not a conversion.
    EXPECT_FALSE(Appearance::get<double>({"NavigationBar"}, "tintColor"));

    Appearance::remove("NavigationBar", "tintColor");
    EXPECT_FALSE(Appearance::get<Color>({"NavigationBar"}, "tintColor"));
    // This test runs without the fixture, so clearing the store here also keeps its looks away
    // from later tests.
    Appearance::reset();
    EXPECT_FALSE(Appearance::get<double>({"BarButtonItem"}, "titleFontSize[Normal]"));
}

}  // namespace
}  // namespace kv
