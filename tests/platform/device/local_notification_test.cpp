// Local notifications: one fired while the app is active reaches the app
// delegate on the next turn; one fired in the background waits in the list
// (badge and sound at once) until the user opens it, which brings the app to
// the foreground and hands it over once, while the app is still inactive; a
// closed app is launched with it; cancelled ones never fire.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/LocalNotifications.h"
#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "ui/Application.h"

namespace kv {
namespace {

using Lines = std::vector<std::string>;

// Each callback appends one line to a shared log, so a single comparison checks which callbacks
// came, in what order and with what content.
class Delegate : public ApplicationDelegate {
  public:
    bool didFinishLaunching(Application&, const Value& options) override {
        // A plain launch has no value under this key and logs just "launch". A launch caused by a
        // notification logs its text too, as in "launch with 提醒".
        const Value& n = options[kLaunchOptionsLocalNotificationKey];
        log.push_back("launch" + (n.isNil() ? std::string() : " with " + n["alertBody"].stringValue()));
        return true;
    }
    void didBecomeActive(Application&) override { log.push_back("active"); }
    void willEnterForeground(Application&) override { log.push_back("foreground"); }
    void didReceiveLocalNotification(Application& app, const Value& n) override {
        // The state is read at the moment of the call. That is how the log can show that an opened
        // notification arrives before the app becomes active.
        log.push_back("local " + n["alertBody"].stringValue() + " id=" + n["userInfo"]["id"].stringValue() +
                      (app.applicationState() == ApplicationState::Inactive ? " (inactive)" : ""));
    }
    Lines log;
};

// The badge defaults to 0, which the tests use for a notification that should not change the icon.
// The user info carries the same id for all messages, so the body is what tells them apart.
LocalNotification message(const std::string& body, long badge = 0) {
    LocalNotification n;
    n.alertBody = body;
    n.alertAction = "查看";
    n.soundName = kLocalNotificationDefaultSoundName;
    n.applicationIconBadgeNumber = badge;
    n.userInfo = Value::dictionary({{"id", Value("u42")}});
    return n;
}

class LocalNotificationTest : public ::testing::Test {
  protected:
    // The delegate is set before a test launches the app, so the launch callbacks are heard too.
    // The fixture keeps its own pointer in order to read the log.
    void SetUp() override {
        delegate = std::make_shared<Delegate>();
        Application::shared()->setDelegate(delegate);
    }
    std::shared_ptr<Delegate> delegate;
};

TEST_F(LocalNotificationTest, WhileActiveItGoesStraightToTheApp) {
    Application::shared()->launch();
    // Launching has already logged its own lines. Clearing them leaves just what the notification
    // causes.
    delegate->log.clear();
    auto center = LocalNotificationCenter::shared();
    center->presentLocalNotificationNow(message("小林: 你好", 3));
    EXPECT_TRUE(delegate->log.empty()) << "on the next turn";
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate->log, (Lines{"local 小林: 你好 id=u42"}));
    ASSERT_EQ(center->delivered().size(), 1u);
    EXPECT_TRUE(center->delivered()[0].whileActive);
    EXPECT_TRUE(center->soundsPlayed().empty()) << "an active app plays no alert sound";
    EXPECT_EQ(Application::shared()->applicationIconBadgeNumber(), 3);
    // The entry stays in the delivered list after the app has received it, but it can't be opened
    // from there, so the app is not told twice.
    EXPECT_FALSE(center->open(0)) << "already handed over";
}

TEST_F(LocalNotificationTest, FromTheBackgroundItWaitsUntilOpened) {
    auto app = Application::shared();
    app->launch();
    app->enterBackground();
    delegate->log.clear();
    auto center = LocalNotificationCenter::shared();
    LocalNotification later = message("新消息", 5);
    // The fire date is 60 seconds ahead and the run loop moves the time: after 59 seconds nothing
    // has fired, and one more second reaches it.
    later.fireDate = now().addingSeconds(60);
    center->scheduleLocalNotification(later);
    EXPECT_EQ(center->scheduledLocalNotifications().size(), 1u);
    RunLoop::main().advance(59);
    EXPECT_TRUE(center->delivered().empty());
    RunLoop::main().advance(1);
    ASSERT_EQ(center->delivered().size(), 1u);
    EXPECT_TRUE(center->scheduledLocalNotifications().empty());
    EXPECT_FALSE(center->delivered()[0].whileActive);
    EXPECT_EQ(center->soundsPlayed(), (Lines{kLocalNotificationDefaultSoundName}));
    EXPECT_EQ(app->applicationIconBadgeNumber(), 5);
    EXPECT_TRUE(delegate->log.empty()) << "the app hears nothing until the user opens it";

    ASSERT_TRUE(center->openLatest());
    // The order is the point: the notification comes between the foreground and active callbacks,
    // so the app can choose a screen before it becomes active.
    EXPECT_EQ(delegate->log, (Lines{"foreground", "local 新消息 id=u42 (inactive)", "active"}));
    EXPECT_FALSE(center->openLatest());
    // The list has one entry, so 7 is out of range. It is refused and not treated as an error that
    // stops the program.
    EXPECT_FALSE(center->open(7));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate->log.size(), 3u) << "handed over once";
}

// The app is never launched by the test itself, so the launch line in the log can come only from
// opening the notification.
TEST_F(LocalNotificationTest, AClosedAppIsLaunchedWithItAndCancelledOnesNeverFire) {
    auto center = LocalNotificationCenter::shared();
    LocalNotification soon = message("一分钟后");
    soon.fireDate = now().addingSeconds(60);
    center->scheduleLocalNotification(soon);
    center->cancelAllLocalNotifications();
    center->presentLocalNotificationNow(message("提醒"));
    // 120 seconds goes well past the cancelled one's date of 60, so a cancel that failed would
    // show up as a second delivery.
    RunLoop::main().advance(120);
    ASSERT_EQ(center->delivered().size(), 1u);
    EXPECT_EQ(center->delivered()[0].notification.alertBody, "提醒");

    ASSERT_TRUE(center->open(0));
    EXPECT_EQ(delegate->log, (Lines{"launch with 提醒", "active"}));
    EXPECT_EQ(Application::shared()->applicationIconBadgeNumber(), 0) << "a zero badge leaves the badge alone";
}

// A phone lists only an app's newest notifications. Older ones drop off and
// can no longer be opened; the rest keep the numbers they were fired with.
TEST_F(LocalNotificationTest, TheListKeepsTheNewestUnderTheirOwnNumbers) {
    auto app = Application::shared();
    app->launch();
    app->enterBackground();
    delegate->log.clear();
    auto center = LocalNotificationCenter::shared();
    constexpr std::size_t kept = DeliveredNotifications::kKept;
    // Three more than the list holds, so numbers 0, 1 and 2 drop off and 3 is the oldest one left.
    constexpr std::size_t fired = kept + 3;
    for (std::size_t i = 0; i < fired; ++i) center->presentLocalNotificationNow(message("#" + std::to_string(i)));

    const DeliveredNotifications& list = center->delivered();
    // The size counts what was fired, including the dropped ones, so valid numbers run from
    // firstKept() up to size() - 1. Reading a dropped number gives an empty notification.
    EXPECT_EQ(list.size(), fired);
    EXPECT_EQ(list.firstKept(), 3u);
    for (std::size_t n = 0; n < fired; ++n)
        EXPECT_EQ(list[n].notification.alertBody, n < 3 ? "" : "#" + std::to_string(n)) << n;
    // The sounds are held to the same limit as the list. The round brackets build a vector of that
    // many equal entries.
    EXPECT_EQ(center->soundsPlayed(), Lines(kept, kLocalNotificationDefaultSoundName));

    EXPECT_FALSE(center->open(2)) << "dropped from the list";
    EXPECT_TRUE(delegate->log.empty());
    ASSERT_TRUE(center->open(3));
    EXPECT_EQ(delegate->log, (Lines{"foreground", "local #3 id=u42 (inactive)", "active"}));
    EXPECT_FALSE(center->open(3));
    // The last notification has the number fired - 1, so this one is just past the end.
    EXPECT_FALSE(center->open(fired));
}

}  // namespace
}  // namespace kv
