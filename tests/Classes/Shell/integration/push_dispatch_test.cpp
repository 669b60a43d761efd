// The push dispatch through the application, as the platform delivers a
// payload: for each message type (the sandbox's sample payloads) the alert
// and the screen "去看看" opens, the notifications, badge dots, sounds,
// counters, notice files and stored team messages; then the login check, the
// selected tab, the background, and payloads with missing or mistyped fields.
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "../../../support/ApiServer.h"
#include "../../../support/Waiting.h"
#include "../../../support/TestEnvironment.h"
#include "../push_support.h"
#include "Comments/WaitforCommentTableViewController.h"
#include "Community/MessagePublicModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/CFileOperate.h"
#include "Foundation/ErrorText.h"
#include "Foundation/NetController.h"
#include "ItemDetail/ApplyingDetailViewController.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Personal/AllMyShareViewController.h"
#include "Rewards/GradeUpdateView.h"
#include "Shell/LoginViewController.h"
#include "Support/SupportScreens.h"
#include "device/PushService.h"
#include "device/Recorder.h"
#include "device/SystemSound.h"
#include "foundation/Singleton.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"

namespace kv::push_test {
namespace {

using test::ApiServer;

// Request number the team-message test filters the server's records by; those requests carry the
// wanted message ids in systemMsgId, joined by commas.
constexpr int kTeamMessagesByIdType = 87;

// One row of the dispatch table. An empty or zero field is an expectation too: the test then
// checks that nothing of that kind happened, so a new side effect of a type fails its row until
// the row is changed.
struct TypeCase {
    std::string type;
    bool alert;                      // an alert with "aps.alert" and "title"
    std::string opens;               // the screen on top of tab 0 afterwards ("" none)
    std::vector<std::string> posts;  // dispatch notifications, in order
    std::vector<long> dots;          // tabs whose dot shows
    std::size_t sounds;              // new-message sounds played
    long letters;                    // the letters' sum
    std::string noticeFile;          // the notice file written ("" none)
    // Also decides how the test waits: a nonzero count marks a type whose work finishes on a later
    // turn of the main run loop.
    std::size_t teamRows;            // KvTeamPush rows
};

// Puts the push fixture on top of a loopback service, so that whatever the opened screens or team
// messages request is answered and recorded locally.
class PushDispatch : public PushTest {
  protected:
    // The service address is set before the base SetUp, so a request sent while the application
    // starts already goes to the loopback server.
    void SetUp() override {
        server = std::make_unique<ApiServer>();
        ASSERT_TRUE(server->start());
        NetController::setApiBaseAddress(server->baseUrl());
        PushTest::SetUp();
    }
    // Takes down in the reverse order: the application first, then the shared network controller,
    // then the address. The server goes last, so it is still there while its users are being taken
    // down.
    void TearDown() override {
        PushTest::TearDown();
        SharedInstance<NetController>::reset();
        NetController::setApiBaseAddress("");
        server.reset();
    }

    // Counts the rows on each call instead of keeping a number, which lets it serve as the
    // condition of a run-loop wait.
    static std::size_t teamRows() {
        return ShareDatabaseManager::sharedDBManager()->getRecordCount("KvTeamPush");
    }
    // Reads the file afresh on each call. A file no push has written counts as 0, which the table
    // test relies on for the files a type must leave alone.
    static std::size_t notices(const std::string& file) {
        return CFileOperate().getArrayFromFile(Value(file)).size();
    }
    // Looks at tab 0 whatever tab is selected; tests that select another tab ask topOfTab with
    // their own index.
    std::string topClass() { return topOfTab(0)->className(); }

    std::unique_ptr<ApiServer> server;
};

// Order matters here and in kLetter: the names are compared as a whole list with the order of
// posting. Both lists must stay above kTypeCases, which copies them during static initialisation,
// and that runs from top to bottom within a file.
const std::vector<std::string> kTeam = {"chatBadgeNSNotification", "refreshCathDataNotification",
                                        "releflashTDataNotification"};
const std::vector<std::string> kLetter = {"refreshDataMassages", "chatBadgeNSNotification",
                                          "refreshDataMassageCount"};
// Reading a row: SSPRAISE shows no alert, opens nothing, posts refrashSharingView once, sets the
// dot of tab 1, plays one sound, adds no letter, writes one entry to praiseMessage.plist and
// stores no team row. INFORM and DONEINFORM open their screen without an alert. GRADE has an alert
// but no screen, since its button brings up a banner.
const std::vector<TypeCase> kTypeCases = {
    {"MSG", false, "", kLetter, {2}, 1, 1, "", 0},
    {"APP", true, "moreShareDetailViewController", {}, {}, 0, 0, "", 0},
    {"TA", true, "moreShareDetailViewController", {}, {}, 0, 0, "", 0},
    {"FA", false, "", {}, {2}, 0, 0, "", 0},
    {"TAF", false, "", {}, {2}, 0, 0, "", 0},
    {"RS", false, "", {}, {2}, 0, 0, "", 0},
    {"REQ", true, "ApplyingDetailViewController", {}, {}, 0, 0, "", 0},
    {"REQ_CFM", true, "moreShareDetailViewController", {}, {}, 0, 0, "", 0},
    {"GRADE", true, "", {}, {}, 0, 0, "", 0},
    {"ALERT_MSG", false, "", {}, {}, 0, 0, "", 0},
    {"PASS_FRIEND", false, "", {}, {}, 0, 0, "", 0},
    {"AND_FRIEND", false, "", {}, {}, 0, 0, "", 0},
    {"MSG_TEXT", false, "", kTeam, {2}, 1, 0, "", 1},
    {"MSG_TL", false, "", kTeam, {2}, 1, 0, "", 1},
    {"MSG_NEWS", false, "", kTeam, {2}, 1, 0, "", 1},
    {"INFORM", false, "ComplainMessageViewController", {}, {}, 0, 0, "", 0},
    {"DONEINFORM", false, "ReportContents", {}, {}, 0, 0, "", 0},
    {"APPROVA_SAI", false, "", {}, {}, 0, 0, "", 0},
    {"APPROVA_SHA", true, "moreShareDetailViewController", {}, {}, 0, 0, "", 0},
    {"APPROVA_REQ", true, "moreShareDetailViewController", {}, {}, 0, 0, "", 0},
    {"SNAPSHOT", false, "", {}, {}, 0, 0, "", 0},
    {"FB", true, "OurInfoPlateViewController", {}, {}, 0, 0, "", 0},
    {"OFFLINE", true, "AllMyShareViewController", {}, {}, 0, 0, "", 0},
    {"ACT", false, "", {}, {}, 0, 0, "", 0},
    {"AUCTION", true, "moreShareDetailViewController", {}, {}, 0, 0, "", 0},
    {"SSPRAISE", false, "", {"refrashSharingView"}, {1}, 1, 0, "praiseMessage.plist", 0},
    {"SSCOMMENT", false, "", {"refrashSharingView"}, {1}, 1, 0, "praiseMessage.plist", 0},
    {"FOLLOW", false, "", {"followRefrashViewController"}, {1}, 1, 0, "followNumber.plist", 0},
    {"SHACOMMENT", false, "", {"receiveRelativeMeNotificationKey"}, {2}, 1, 0, "friendmessage.plist", 0},
    {"FBCOMMENT", false, "", {"receiveRelativeMeNotificationKey"}, {2}, 1, 0, "friendmessage.plist", 0},
    {"WISHCOMMENT", false, "", {"receiveRelativeMeNotificationKey"}, {2}, 1, 0, "friendmessage.plist", 0},
    {"INFOCOMMENT", false, "", {"receiveRelativeMeNotificationKey"}, {2}, 1, 0, "friendmessage.plist", 0},
    {"ADMIN_DEFINED", false, "", kTeam, {2}, 1, 0, "", 1},
    {"WS", true, "WaitSendViewController", {}, {}, 0, 0, "", 0},
    {"WR", true, "WaitforCommentTableViewController", {}, {}, 0, 0, "", 0},
    {"APPEAL", true, "AppealContents", {}, {}, 0, 0, "", 0},
};

// Adds the table row as a parameter to the same fixture. Each row runs as a test of its own with
// its own SetUp and TearDown, so the expected counts are absolute and do not build up from row to
// row.
class PushDispatchType : public PushDispatch, public ::testing::WithParamInterface<TypeCase> {};

// Each type from a fresh state: no dots, counters, files or rows.
TEST_P(PushDispatchType, DoesWhatItsTableRowSays) {
    const TypeCase& c = GetParam();
    // Without a member logged in, 去看看 would bring up the login screen instead of the target named
    // in the row.
    logIn();
    const Value payload = samplePush(c.type);
    int completions = 0;
    // Calls the application directly so that the completion handler can be counted and its result
    // checked.
    Application::shared()->receiveRemoteNotification(payload, [&](BackgroundFetchResult result) {
        ++completions;
        EXPECT_EQ(result, BackgroundFetchResult::NewData);
    });
    // Checked before the run loop turns again: the handler has to be called exactly once, and
    // before the delivery returns, even for team messages whose storing comes later.
    EXPECT_EQ(completions, 1);
    ASSERT_EQ(PushService::shared()->payloads().size(), 1u);
    EXPECT_EQ(PushService::shared()->payloads().front(), payload);
    // The dispatch comes first (its sound, when it plays one at once); the push service gets the payload
    // after it.
    const std::vector<std::string>& journal = RecorderJournal::shared()->lines();
    ASSERT_FALSE(journal.empty());
    // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
    // journal line may vary.
    EXPECT_EQ(journal.back().rfind("PushService: handleRemoteNotification", 0), 0u);
    // Team types are left out because their sound need not have played yet at this point. The list
    // of played sounds further down covers them after the wait.
    if (c.sounds && !c.teamRows) {
        EXPECT_EQ(journal.end()[-2], "SystemSound: play 1002");
    }
    // Waits on the number of posts alone; their names and order are compared below, so a wrong
    // name fails there with a readable difference instead of running into the time limit here.
    if (c.teamRows) {
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return posted.size() == c.posts.size(); }, 30));
    }
    // Gives an alert time to appear, and makes its absence meaningful for the types that must not
    // show one.
    driver->advance(1);

    auto alert = driving::topAlert();
    // Fatal on a mismatch, because the steps below would otherwise press a button that is not
    // there or leave an alert covering the screen.
    ASSERT_EQ(alert != nullptr, c.alert);
    if (alert) {
        EXPECT_EQ(alert->title(), payload.valueForKeyPath("aps.alert").asString());
        EXPECT_EQ(alert->message(), payload["title"].asString());
        // The parentheses around the vector are needed: the macro would otherwise take the comma
        // inside the braces as the start of another argument.
        EXPECT_EQ(driving::alertButtonTitles(*alert), (std::vector<std::string>{"忽略", "去看看"}));
        ASSERT_TRUE(driving::pressAlertButton(*driver, "去看看").ok());
        driver->advance(1);
    }
    // With nothing to open, tab 0 must still show its root screen. This runs after the button was
    // pressed, so it also holds for GRADE, whose alert leads to no new screen.
    EXPECT_EQ(topClass(), c.opens.empty() ? "SharePlateViewController" : c.opens);
    EXPECT_EQ(postedNames(), c.posts);
    for (const Posted& p : posted) {
        // These three notifications are posted without a sender, the remaining ones with the
        // application as sender. An observer that filters by sender depends on this difference.
        const bool withoutSender = p.name == "refrashSharingView" ||
                                   p.name == "followRefrashViewController" ||
                                   p.name == "receiveRelativeMeNotificationKey";
        EXPECT_EQ(p.fromApp, !withoutSender) << p.name;
    }
    EXPECT_EQ(dots(), c.dots);
    // The constructor with a count makes c.sounds copies of 1002: one sound gives {1002}, none
    // gives an empty list. Both a missing sound and an extra one fail.
    EXPECT_EQ(SystemSound::shared()->played(), std::vector<SystemSoundID>(c.sounds, 1002));
    EXPECT_EQ(letterSum(), c.letters);
    // Goes through all three files, not just the expected one, so a notice written to the wrong
    // file is caught as well.
    for (const char* file : {"praiseMessage.plist", "followNumber.plist", "friendmessage.plist"})
        EXPECT_EQ(notices(file), file == c.noticeFile ? 1u : 0u) << file;
    EXPECT_EQ(teamRows(), c.teamRows);
}

// The type becomes the name of the test, so types in the table must be unique and consist of
// letters, digits and underscores, as GoogleTest demands of parameter names.
INSTANTIATE_TEST_SUITE_P(EveryMessageType, PushDispatchType, ::testing::ValuesIn(kTypeCases),
                         [](const ::testing::TestParamInfo<TypeCase>& info) { return info.param.type; });

// The screens are not closed between the pushes: each new one lies on top of those before it, and
// the top of tab 0 is the one just opened. TA and AUCTION must open the share detail in mode 2,
// the others in mode 0.
TEST_F(PushDispatch, OpenedScreensGetTheIdAndModeOfThePush) {
    logIn();
    struct Opened {
        std::string type;
        long detailType;  // of the share-detail screen
    };
    for (const Opened& o : std::vector<Opened>{
             {"APP", 0}, {"TA", 2}, {"REQ_CFM", 0}, {"APPROVA_SHA", 0}, {"APPROVA_REQ", 0}, {"AUCTION", 2}}) {
        SCOPED_TRACE(o.type);
        deliver(samplePush(o.type));
        driver->advance(1);
        ASSERT_TRUE(driving::pressAlertButton(*driver, "去看看").ok());
        driver->advance(1);
        auto screen = std::dynamic_pointer_cast<moreShareDetailViewController>(topOfTab(0));
        ASSERT_TRUE(screen);
        // The screen hands out its record through a general type; the cast proves that a donation
        // was put in before its id is compared.
        auto share = std::dynamic_pointer_cast<DonationModel>(screen->commentModel());
        ASSERT_TRUE(share);
        EXPECT_EQ(share->itemLocalID, samplePush(o.type)["id"].asString());
        EXPECT_EQ(screen->shareDetailType(), o.detailType);
    }
    // The request detail loads its request as the service describes it.
    server->answer(ApiType::RequestDetail,
                   test::ScriptedAnswer::envelope(Value::dictionary(
                       {{"requestInfo", Value::dictionary({{"id", "3001"}, {"title", "求一台旧笔记本电脑"}})}})));
    // The scripted answer has to be in place before this push is opened, because the detail screen
    // asks the service for its request as it loads.
    deliver(samplePush("REQ"));
    driver->advance(1);
    ASSERT_TRUE(driving::pressAlertButton(*driver, "去看看").ok());
    driver->advance(1);
    auto request = std::dynamic_pointer_cast<ApplyingDetailViewController>(topOfTab(0));
    ASSERT_TRUE(request);
    // The kind of record is checked before the id, since the id alone would also fit a record of
    // another kind.
    ASSERT_TRUE(std::dynamic_pointer_cast<RequestModel>(request->itemModel()));
    EXPECT_EQ(request->itemModel()->itemLocalID, samplePush("REQ")["id"].asString());

    deliver(samplePush("OFFLINE"));
    driver->advance(1);
    ASSERT_TRUE(driving::pressAlertButton(*driver, "去看看").ok());
    driver->advance(1);
    auto shares = std::dynamic_pointer_cast<AllMyShareViewController>(topOfTab(0));
    ASSERT_TRUE(shares);
    EXPECT_EQ(shares->shareType(), 0);
}

// A push that arrives without words (no alert, no title, or only blanks)
// says there is something new, not that something failed, and 去看看 still
// opens what it names.
TEST_F(PushDispatch, AWordlessPushSaysThereIsANewMessageAndStillOpensItsTarget) {
    logIn();
    struct Case {
        const char* name;
        const char* json;
        const char* opens;
    };
    // Two kinds of target are covered: APP, whose screen needs the id from the payload, and WS,
    // which opens without one. Blanks, here two spaces and a line break, must count as no words at
    // all.
    const Case cases[] = {
        {"no alert, no title", R"({"msgType":"APP","id":"30418"})", "moreShareDetailViewController"},
        {"empty alert and title", R"({"msgType":"APP","aps":{"alert":""},"title":"","id":"30418"})",
         "moreShareDetailViewController"},
        {"blank alert and title", R"({"msgType":"WS","aps":{"alert":"  "},"title":"\n"})", "WaitSendViewController"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result<Value> payload = parseJSON(c.json);
        // The parsed value may be taken out only after this check; a typing mistake in the JSON
        // above stops the test here.
        ASSERT_TRUE(payload.ok());
        deliver(*payload);
        driver->advance(1);
        auto alert = driving::topAlert();
        ASSERT_TRUE(alert);
        EXPECT_TRUE(driver->showsText("您有一条新消息"));
        EXPECT_FALSE(driver->showsText(kGeneralErrorText)) << "nothing was refused";
        EXPECT_EQ(driving::alertButtonTitles(*alert), (std::vector<std::string>{"忽略", "去看看"}));
        auto tab = std::dynamic_pointer_cast<NavigationController>(app->tab()->viewControllers().at(0));
        // Taken before the button is pressed, since screens of earlier cases stay on the stack.
        // The first two cases open the same class, so the name on top could not show that the
        // second opened anything; a depth grown by exactly one does, and also rules out opening it
        // twice.
        const std::size_t depth = tab->viewControllers().size();
        ASSERT_TRUE(driving::pressAlertButton(*driver, "去看看").ok());
        driver->advance(1);
        EXPECT_EQ(tab->viewControllers().size(), depth + 1) << "one screen opened";
        EXPECT_EQ(topClass(), c.opens);
        // Skipped for the WS case, whose screen is of another class and has no donation record.
        if (auto share = std::dynamic_pointer_cast<moreShareDetailViewController>(topOfTab(0))) {
            auto record = std::dynamic_pointer_cast<DonationModel>(share->commentModel());
            ASSERT_TRUE(record);
            EXPECT_EQ(record->itemLocalID, "30418");
        }
    }
}

TEST_F(PushDispatch, TheScreenGoesOntoTheSelectedTabAfterTheLoginCheck) {
    logIn();
    // Any tab other than 0 would do, but the number must agree with the topOfTab(3) calls below.
    app->tab()->setSelectedIndex(3);
    driver->advance(1);
    // The depth of tab 0 before the push, compared again afterwards to show that the screen did
    // not land there as well.
    const std::size_t tab0 =
        std::dynamic_pointer_cast<NavigationController>(app->tab()->viewControllers().at(0))
            ->viewControllers()
            .size();
    deliver(samplePush("WS"));
    driver->advance(1);
    EXPECT_TRUE(driver->screenshot(kv::test::outputDirectory() + "/push_alert.png").ok());
    ASSERT_TRUE(driving::pressAlertButton(*driver, "去看看").ok());
    // The open action waits for a later turn of the main queue.
    EXPECT_EQ(topOfTab(3)->className(), "NewHomeViewController");
    // Lets the queued open action run. The check just above and the one below together show that
    // the screen comes with this step and not with the press itself.
    driver->advance(1);
    EXPECT_EQ(topOfTab(3)->className(), "WaitSendViewController");
    EXPECT_EQ(std::dynamic_pointer_cast<NavigationController>(app->tab()->viewControllers().at(0))
                  ->viewControllers()
                  .size(),
              tab0);

    // "忽略" leaves everything as it was.
    deliver(samplePush("APPEAL"));
    driver->advance(1);
    ASSERT_TRUE(driving::pressAlertButton(*driver, "忽略").ok());
    driver->advance(1);
    EXPECT_EQ(topOfTab(3)->className(), "WaitSendViewController");
    // The alert has to be gone too, not merely without effect on the tab.
    EXPECT_FALSE(driving::topAlert());
}

TEST_F(PushDispatch, AGuestIsAskedToLogInFirstButComplaintsOpenAtOnce) {
    // There is deliberately no logIn() in this test, so the member is a guest when the button is
    // pressed.
    deliver(samplePush("APP"));
    driver->advance(1);
    ASSERT_TRUE(driving::pressAlertButton(*driver, "去看看").ok());
    driver->advance(1);
    EXPECT_TRUE(UserModel::sharedUser()->presentedLoginViewController());
    // The target must not be opened behind the login screen.
    EXPECT_EQ(topOfTab(0)->className(), "SharePlateViewController");

    // Clears the login screen away so that the second half starts with the plain tab again, still
    // as a guest.
    UserModel::sharedUser()->presentedLoginViewController()->dismissViewControllerAnimated(false);
    driver->advance(1);
    // INFORM shows no alert, so no button is pressed here: the complaint screen has to appear from
    // the delivery alone.
    deliver(samplePush("INFORM"));
    driver->advance(1);
    auto complaint = std::dynamic_pointer_cast<ComplainMessageViewController>(topOfTab(0));
    ASSERT_TRUE(complaint);
    EXPECT_EQ(complaint->nibName(), "ComplainMessageViewController");
}

TEST_F(PushDispatch, TheUpgradeBannerShowsForFifteenSeconds) {
    logIn();
    deliver(samplePush("GRADE"));
    driver->advance(1);
    ASSERT_TRUE(driving::pressAlertButton(*driver, "去看看").ok());
    driver->advance(1);
    // Holding the banner keeps the view alive after the shared object drops it, so its superview
    // can still be examined at the end.
    auto banner = GradeUpdateView::sharedInstance()->overlay();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->superview(), app->window.get());
    // One second has passed since the press, so this reaches 14.5 seconds with the banner still
    // up; the next step reaches 15.5, when it must be gone. The margin of half a second on each
    // side keeps the test from depending on the exact moment.
    driver->advance(13.5);
    EXPECT_TRUE(GradeUpdateView::sharedInstance()->overlay());
    driver->advance(1);
    EXPECT_FALSE(GradeUpdateView::sharedInstance()->overlay());
    // Dropping the reference is not enough; the view must also have left the window.
    EXPECT_FALSE(banner->superview());
}

TEST_F(PushDispatch, TheSamePraiseIsKeptOnceAndTheSameFollowTwice) {
    // The two kinds are sent alternately, twice each, without logging in: keeping notices does not
    // depend on a member.
    for (int k = 0; k < 2; ++k) {
        deliver(samplePush("SSPRAISE"));
        deliver(samplePush("FOLLOW"));
    }
    EXPECT_EQ(notices("praiseMessage.plist"), 1u);
    EXPECT_EQ(notices("followNumber.plist"), 2u);
    // A payload with a null inside is kept without it rather than lost.
    Value withNull = samplePush("SHACOMMENT");
    // Only the title becomes null, so the checks below can tell a dropped field from a dropped
    // notice.
    withNull.set("title", Value::null());
    deliver(withNull);
    const Value stored = CFileOperate().getArrayFromFile(Value("friendmessage.plist"));
    ASSERT_EQ(stored.size(), 1u);
    // The key itself must be missing, not present with a null value; the id checked next shows
    // that the other fields survived.
    EXPECT_FALSE(stored[0].contains("title"));
    EXPECT_EQ(stored[0]["id"], Value("30418"));
}

TEST_F(PushDispatch, InTheBackgroundNothingIsHeardButEverythingIsMarked) {
    // Only the state changes: the delegate's own background steps are not under test.
    Application::shared()->setDelegate(nullptr);
    // The delegate is detached just for the change of state and attached again before the pushes,
    // which the application must handle while in the background.
    Application::shared()->enterBackground();
    Application::shared()->setDelegate(app);
    // One push for each way of marking: a letter counter, a notice file and a stored team row.
    deliver(samplePush("MSG"));
    deliver(samplePush("SSPRAISE"));
    deliver(samplePush("MSG_TEXT"));
    // The team message finishes later than the other two, so checking for silence before its row
    // exists would prove nothing about it.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return teamRows() == 1; }, 30));
    driver->settle();
    EXPECT_TRUE(SystemSound::shared()->played().empty());
    EXPECT_EQ(letterSum(), 1);
    EXPECT_EQ(notices("praiseMessage.plist"), 1u);
    // MSG and MSG_TEXT both mark tab 2, which is listed once; tab 1 comes from SSPRAISE.
    EXPECT_EQ(dots(), (std::vector<long>{1, 2}));
    Application::shared()->setDelegate(nullptr);
    Application::shared()->enterForeground();
    Application::shared()->setDelegate(app);
    driver->settle();
    EXPECT_TRUE(driver->screenshot(kv::test::outputDirectory() + "/push_badge_dots.png").ok());
}

TEST_F(PushDispatch, TeamMessagesAreBuiltAwayFromTheMainThreadAndStoredOnIt) {
    // Set before the deliveries, because handling a team message also copies the token to the user
    // defaults, as checked below.
    app->deviceToken = std::string(64, 'a');
    std::vector<bool> storedOnMain;
    NotificationCenter::defaultCenter().addObserver(
        this, "releflashTDataNotification", [&](const Notification&) {
            // The row must already be stored when its notification arrives. The vector still holds
            // the earlier arrivals here, so the first call needs 0 + 1 = 1 row and the second 1 +
            // 1 = 2. If both rows were stored before the first notification, this would record
            // false.
            storedOnMain.push_back(RunLoop::isMainThread() && teamRows() == storedOnMain.size() + 1);
        });
    deliver(samplePush("MSG_TEXT"));
    deliver(samplePush("ADMIN_DEFINED"));
    EXPECT_EQ(teamRows(), 0u);  // nothing stored while the payload is handled
    // Also makes sure that both observers' calls have run before the rows are read; row 0 then
    // belongs to the first delivery.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return storedOnMain.size() == 2; }, 30));
    EXPECT_EQ(storedOnMain, (std::vector<bool>{true, true}));

    const Array rows = ShareDatabaseManager::sharedDBManager()->queryEntity("KvTeamPush");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["msgType"], Value("MSG_TEXT"));
    EXPECT_EQ(rows[0]["kvteamId"], Value("9001"));
    EXPECT_EQ(rows[0]["alert"], Value("官方团队消息"));
    EXPECT_EQ(rows[0]["messageContent"], Value("本周末社区活动报名开始，欢迎参加！"));
    EXPECT_EQ(rows[0]["badge"], Value(1L));
    EXPECT_EQ(rows[0]["sound"], Value("default"));
    EXPECT_EQ(rows[0]["isSendSucceed"], Value(1L));
    EXPECT_EQ(rows[0]["timeStamp"].asString().size(), 17u);
    EXPECT_EQ(UserDefaults::standard()->stringForKey("deviceTokenID"), std::string(64, 'a'));

    // The administrator message also gets its conversation row.
    const Array conversation = ShareDatabaseManager::sharedDBManager()->queryEntity("KvTeamMassage");
    // Two messages were delivered but one conversation row is expected: MSG_TEXT must not create
    // any.
    ASSERT_EQ(conversation.size(), 1u);
    EXPECT_EQ(conversation[0]["messageContent"], Value("管理员通知：系统将于今晚维护"));
    EXPECT_EQ(conversation[0]["kvteamId"], Value("9004"));
    // Owned by this installation's member, whatever the push token.
    EXPECT_EQ(conversation[0]["masterUserId"], Value(MessagePublicModel::deviceKey()));
    EXPECT_NE(conversation[0]["masterUserId"], Value(std::string(64, 'a')));

    // Each arrival asks for the messages of every pending row, in arrival order.
    // The two requests travel side by side, so the server may see them either way round.
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] { return server->requestsOfType(kTeamMessagesByIdType).size() == 2; }, 5));
    std::vector<std::string> asked;
    // A request without the field becomes an empty text, which fails the comparison below instead
    // of reading a missing value.
    for (const auto& request : server->requestsOfType(kTeamMessagesByIdType))
        asked.push_back(request.field("systemMsgId").value_or(""));
    // Sorting removes the order of arrival from the comparison; "9001" comes before "9001,9004"
    // because a prefix sorts first.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"9001", "9001,9004"}));
}

TEST_F(PushDispatch, AnEmptyDeviceTokenDoesNotWipeTheStoredOne) {
    // A token is already stored, while the application is given none in this test.
    UserDefaults::standard()->setObject(Value("feedbeef"), "deviceTokenID");
    deliver(samplePush("MSG_NEWS"));
    // Once the row exists the message has been handled, so an unchanged token means it was left
    // alone and not just not reached yet.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return teamRows() == 1; }, 30));
    EXPECT_EQ(UserDefaults::standard()->stringForKey("deviceTokenID"), "feedbeef");
}

// The two alert texts are read only when alert is true. The letters field is what this one payload
// adds, not the total so far.
struct BadPayload {
    const char* name;
    std::string json;
    bool alert;
    std::string alertTitle;
    std::string alertMessage;
    long letters;
};

TEST_F(PushDispatch, PayloadsWithMissingOrMistypedFieldsAreIgnoredOrShownWithWhatTheyHave) {
    // An APP or REQ push without a usable id shows no alert, since there would be nothing to open,
    // while a numeric id is accepted. FB needs no id, so its alert appears even when aps is
    // unusable, with an empty title. A numeric title is shown as text: 12 becomes "12". A bare MSG
    // still counts as a letter.
    const std::vector<BadPayload> cases = {
        {"no msgType", R"({"aps":{"alert":"x"},"id":"1","title":"t"})", false, "", "", 0},
        {"msgType a number", R"({"msgType":7,"id":"1"})", false, "", "", 0},
        {"msgType null", R"({"msgType":null})", false, "", "", 0},
        {"msgType in other case", R"({"msgType":"msg"})", false, "", "", 0},
        {"unknown msgType", R"({"msgType":"NEWTHING","aps":{"alert":"x"}})", false, "", "", 0},
        {"a payload that is a list", R"(["MSG"])", false, "", "", 0},
        {"aps a text", R"({"msgType":"FB","aps":"hello","title":"t"})", true, "", "t", 0},
        {"aps a list", R"({"msgType":"FB","aps":[1,2],"title":"t"})", true, "", "t", 0},
        {"alert a dictionary", R"({"msgType":"FB","aps":{"alert":{"body":"b"}},"title":"t"})", true, "", "t",
         0},
        {"title a number", R"({"msgType":"FB","aps":{"alert":"a"},"title":12})", true, "a", "12", 0},
        {"id as a number", R"({"msgType":"APP","aps":{"alert":"a"},"id":30418})", true, "a", "", 0},
        {"no id where a screen needs one", R"({"msgType":"APP","aps":{"alert":"a"}})", false, "", "", 0},
        {"id a dictionary", R"({"msgType":"REQ","aps":{"alert":"a"},"id":{"x":1}})", false, "", "", 0},
        {"letter without anything", R"({"msgType":"MSG"})", false, "", "", 1},
        {"letter with aps a number", R"({"msgType":"MSG","aps":5,"id":"abc"})", false, "", "", 1},
    };
    logIn();
    // The counters are not reset between cases, so the expectation is a running total: 0 up to the
    // last two cases, then 1 and 2.
    long letters = 0;
    for (const BadPayload& c : cases) {
        SCOPED_TRACE(c.name);
        Result<Value> payload = parseJSON(c.json);
        ASSERT_TRUE(payload.ok());
        deliver(*payload);
        driver->advance(1);
        letters += c.letters;
        // Compared after every case, so a payload that wrongly counts as a letter fails under its
        // own name.
        EXPECT_EQ(letterSum(), letters);
        auto alert = driving::topAlert();
        ASSERT_EQ(alert != nullptr, c.alert);
        if (!alert) continue;
        EXPECT_EQ(alert->title(), c.alertTitle);
        EXPECT_EQ(alert->message(), c.alertMessage);
        // Closes the alert without opening anything; left standing, it would be found by the next
        // case and taken for its own.
        ASSERT_TRUE(driving::pressAlertButton(*driver, "忽略").ok());
        driver->advance(1);
    }
    // Payloads the dispatch ignores are still handed to the push service, one for each case.
    EXPECT_EQ(PushService::shared()->payloads().size(), cases.size());
}

}  // namespace
}  // namespace kv::push_test
