// The launch gate against the loopback service: the version check's four
// outcomes over a table of versions, first against later launches of a
// version, and the alerts' buttons; what is root, what is presented, which
// alert shows and how often the delegate's result callback ran.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../Foundation/integration/api_client_support.h"
#include "../gate_support.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/GlobalDataManager.h"
#include "Foundation/USerDefalut.h"
#include "Shell/ExpandSplashViewController.h"
#include "Shell/WelComeViewController.h"
#include "foundation/UserDefaults.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Driver.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

// versionAnswer sends this address as ios_app_ugd_url, and cases with opensDownload look for it
// among the URLs opened outside, so the answer and the expectation have to share one constant.
constexpr const char* kDownload = "http://store.example/kovanto";

// Nothing also stands for a window without a root and for a presented controller of some other
// class; see presented().
enum class Presented { Nothing, Guide, Splash };

// The version answer: ios_ver as given (nil leaves the key out).
Value versionAnswer(const Value& newest, bool forced) {
    // The texts come back in the alert checks of the table test and in
    // StoresTheServersSettingsAndTheUpgradeHint, so a text changed here has to change there too.
    Value sc = Value::dictionary({{"tel_val", "^1\\d{10}$"},
                                  {"SMS", "来Kovanto一起分享"},
                                  {"pwd_val", "^\\d{6}$"},
                                  {"WX", "http://wx.example/down"},
                                  {"TDC", "http://qr.example/down"},
                                  {"ios_m_ugd_app", forced ? "1" : "0"},
                                  {"ios_ugd_list", "1. 修复了已知问题"},
                                  {"ios_msg", "发现新版本"},
                                  {"ios_app_ugd_url", kDownload}});
    // A default Value() leaves the key out, while Value::null() and "" are still sent. "missing
    // later", "null later" and "empty later" thus reach the gate as three different answers.
    if (!newest.isNil()) sc.set("ios_ver", newest);
    return Value::dictionary({{"sc", sc}});
}

// The order of the two entries matters: the last test expects the splash to carry "ADV", the first
// one. `state` goes to that entry alone, and the "SHA" one stays at "1". With "0" the table
// expects no splash, so an active second entry must not step in for an ended first one.
Value templatesAnswer(const std::string& state) {
    return Value::dictionary(
        {{"details", Value::array({Value::dictionary({{"busi_type", "ADV"},
                                                      {"imageUrl", ""},
                                                      {"redirectUrl", "http://promo.example/spring"},
                                                      {"redirect_param", Value::dictionary({{"id", "501"}})},
                                                      {"state", state},
                                                      {"reqRedirectStatus", "0"},
                                                      {"reqPutUrl", "http://apply.example/501"}}),
                                   Value::dictionary({{"busi_type", "SHA"}, {"state", "1"}})})}});
}

// Owns the window the gate works on and counts the result callback. launch() brings the gate to
// rest, and the small readers below it turn what the window then shows into values a table row can
// be compared with.
class GateLaunchTest : public test::ApiClientFixture {
  protected:
    // The shared Application outlives a test and keeps the URLs it was asked to open. They are
    // forgotten here and again in TearDown, because the table compares the whole list and a
    // leftover would count as a download.
    void SetUp() override {
        ApiClientFixture::SetUp();
        Application::shared()->forgetURLsOpenedOutside();
        window = gate_test::shownDelegateWindow();
        driver = std::make_unique<Driver>(window);
    }
    // The driver was built on the window, so it goes before the root is cleared; the base fixture,
    // set up first, is taken down last.
    void TearDown() override {
        driver.reset();
        window->setRootViewController(nullptr);
        Application::shared()->forgetURLsOpenedOutside();
        ApiClientFixture::TearDown();
    }

    // Launches the gate as the delegate does and waits until it shows an
    // alert or has let the user in.
    void launch(const std::string& installed) {
        // The count is per launch. It has to be zero before the gate starts, because the wait
        // below ends on resultRuns > 0: a 1 left from the launch before would end it at once.
        resultRuns = 0;
        // The version under test is put into the gate before waitFor starts waiting for the
        // answer, so the offered version is compared with the one from the table. The callback
        // captures the fixture and counts into its member.
        auto gate = CheckUpdateSysConstant::initWithWindowView(window, [this] { ++resultRuns; });
        gate->installedVersion = installed;
        // A gate settles in one of two ways: an alert for an optional or forced update, or the
        // callback when nothing is to be asked. A fatal assertion returns from launch() alone,
        // which is why launch() gives back nothing and tests read the members instead.
        ASSERT_TRUE(waitFor([this] { return driving::topAlert() != nullptr || resultRuns > 0; }))
            << "the gate neither asked nor let the user in";
        // As a person would: the alert and the screens have finished appearing.
        RunLoop::main().advance(1);
    }
    // Makes the coming launch of `version` a later one by setting the flag the table test expects
    // the gate to set itself. The key is made from the version, so marking "2.3" says nothing
    // about "2.4".
    static void markLaunched(const std::string& version) {
        UserDefaults::standard()->setBool(true, CheckUpdateSysConstant::everLaunchedKey(version));
    }
    // The null check keeps an empty window from counting as let in: without it, a missing root and
    // a missing side controller would compare equal.
    bool rootIsSideMenu() const {
        return window->rootViewController() != nullptr &&
               window->rootViewController() == AppDelegate::shared()->sideController();
    }
    // Looks at what the root itself presents, and tells the guide from the splash by class.
    // Without a root the answer is Nothing, which is what a launch held at the launch image gives.
    Presented presented() const {
        auto root = window->rootViewController();
        auto shown = root ? root->presentedViewController() : nullptr;
        if (std::dynamic_pointer_cast<WelComeViewController>(shown)) return Presented::Guide;
        if (std::dynamic_pointer_cast<ExpandSplashViewController>(shown)) return Presented::Splash;
        return Presented::Nothing;
    }
    // No alert gives an empty list, the same value a table row uses for "no alert expected", so
    // one comparison covers both presence and captions.
    std::vector<std::string> alertButtons() const {
        auto alert = driving::topAlert();
        return alert ? driving::alertButtonTitles(*alert) : std::vector<std::string>{};
    }

    // Taken from gate_test::shownDelegateWindow() in SetUp; the launches of one test share it, so
    // a test that launches again clears the root first.
    std::shared_ptr<Window> window;
    std::unique_ptr<Driver> driver;
    // Runs of the result callback since the last launch() began.
    int resultRuns = 0;
};

// Compared as whole lists, so the order of the captions counts as well as their text. The forced
// list lacks 取消, which is what tells the two alerts apart.
const std::vector<std::string> kOptionalButtons = {"取消", "去更新"};
const std::vector<std::string> kForcedButtons = {"去更新"};

// Each row scripts both answers, launches, checks the settled state, presses a button if the row
// names one, and checks again. The rows run one after another in the same fixture, so the head of
// the loop has to undo whatever the row before left behind.
TEST_F(GateLaunchTest, VersionOutcomesOverFirstAndLaterLaunches) {
    // The fields follow the order of events: what is scripted, what holds once the gate has
    // settled, what is pressed, what holds afterwards. The rows are filled by position, so a new
    // field has to be added to each of them at the same place.
    struct Case {
        const char* name;
        std::string installed;
        Value newest;
        bool forced;
        bool firstLaunch;
        std::string templateState;  // "" : the template request fails
        // The request is answered with status 500. `newest` and `forced` are then not sent at all,
        // so the "9.9" of those rows has no effect on the gate.
        bool versionFails;
        // Once the gate has settled:
        std::vector<std::string> buttons;  // of the alert shown; none when empty
        // True while an alert shows on an optional first launch, where the side menu is already in
        // place beneath it. On an optional later launch the side menu comes after the button.
        bool rootBefore;
        Presented presentedBefore;
        int runsBefore;
        // After pressing `press` (nothing when null):
        const char* press;
        // Rows without a button repeat their earlier values here, which checks that nothing moves
        // on its own afterwards.
        bool rootAfter;
        Presented presentedAfter;
        int runsAfter;
        // The opened URLs are compared as a whole list, so true means kDownload opened exactly
        // once and nothing else.
        bool opensDownload;
    };
    // An explicit null, sent under its key, unlike the Value() of "missing later".
    const Value null = Value::null();
    // The versions are chosen so that comparing them as text would fail. As text "1.10" sorts
    // before "1.9" and "2.3.9" after "2.3.10"; by number 10 is greater than 9, so 1.9 is offered
    // 1.10 while an installed 2.3.10 is not offered 2.3.9.
    const std::vector<Case> cases = {
        // Optional update, first launch: guide under the alert; either button lets the user in.
        {"optional first cancel", "2.3.1", "2.3.10", false, true, "1", false, kOptionalButtons, true,
         Presented::Guide, 0, "取消", true, Presented::Guide, 1, false},
        {"optional first update", "2.3.1", "2.3.10", false, true, "1", false, kOptionalButtons, true,
         Presented::Guide, 0, "去更新", true, Presented::Guide, 1, true},
        // Forced update: the launch image stays whatever is pressed.
        {"forced first", "2.3.1", "2.3.10", true, true, "1", false, kForcedButtons, false, Presented::Nothing,
         0, "去更新", false, Presented::Nothing, 0, true},
        {"forced later", "1.9", "1.10", true, false, "1", false, kForcedButtons, false, Presented::Nothing, 0,
         "去更新", false, Presented::Nothing, 0, true},
        // Optional update, later launch: the alert comes after the template request.
        {"optional later cancel active", "2.3.1", "2.3.10", false, false, "1", false, kOptionalButtons, false,
         Presented::Nothing, 0, "取消", true, Presented::Splash, 1, false},
        {"optional later cancel ended", "2.3.1", "2.3.10", false, false, "0", false, kOptionalButtons, false,
         Presented::Nothing, 0, "取消", true, Presented::Nothing, 1, false},
        {"optional later cancel no template", "2.3.1", "2.3.10", false, false, "", false, kOptionalButtons,
         false, Presented::Nothing, 0, "取消", true, Presented::Nothing, 1, false},
        {"optional later update", "2.3.1", "2.3.10", false, false, "1", false, kOptionalButtons, false,
         Presented::Nothing, 0, "去更新", true, Presented::Nothing, 1, true},
        // Up to date: newer installed, equal, or no newest version at all.
        {"older offered first",
         "2.3.10",
         "2.3.9",
         false,
         true,
         "1",
         false,
         {},
         true,
         Presented::Guide,
         1,
         nullptr,
         true,
         Presented::Guide,
         1,
         false},
        {"equal later",
         "2.3.1",
         "2.3.1",
         true,
         false,
         "1",
         false,
         {},
         true,
         Presented::Splash,
         1,
         nullptr,
         true,
         Presented::Splash,
         1,
         false},
        {"missing later",
         "2.3.1",
         Value(),
         true,
         false,
         "1",
         false,
         {},
         true,
         Presented::Splash,
         1,
         nullptr,
         true,
         Presented::Splash,
         1,
         false},
        {"null later",
         "2.3.1",
         null,
         true,
         false,
         "1",
         false,
         {},
         true,
         Presented::Splash,
         1,
         nullptr,
         true,
         Presented::Splash,
         1,
         false},
        {"empty later",
         "2.3.1",
         "",
         true,
         false,
         "1",
         false,
         {},
         true,
         Presented::Splash,
         1,
         nullptr,
         true,
         Presented::Splash,
         1,
         false},
        {"empty first",
         "2.3.1",
         "",
         false,
         true,
         "1",
         false,
         {},
         true,
         Presented::Guide,
         1,
         nullptr,
         true,
         Presented::Guide,
         1,
         false},
        {"up to date later no template",
         "2.3.1",
         "2.3.1",
         false,
         false,
         "",
         false,
         {},
         true,
         Presented::Nothing,
         1,
         nullptr,
         true,
         Presented::Nothing,
         1,
         false},
        // The version request failed: as up to date.
        {"failed first",
         "2.3.1",
         "9.9",
         false,
         true,
         "1",
         true,
         {},
         true,
         Presented::Guide,
         1,
         nullptr,
         true,
         Presented::Guide,
         1,
         false},
        {"failed later",
         "2.3.1",
         "9.9",
         false,
         false,
         "1",
         true,
         {},
         true,
         Presented::Splash,
         1,
         nullptr,
         true,
         Presented::Splash,
         1,
         false},
        {"failed later no template",
         "2.3.1",
         "9.9",
         false,
         false,
         "",
         true,
         {},
         true,
         Presented::Nothing,
         1,
         nullptr,
         true,
         Presented::Nothing,
         1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count of template requests below is per row, so requests recorded for earlier rows
        // have to go.
        server->clearRecords();
        // Most rows end with the side menu as root. Left there, it would make a launch that should
        // still be waiting look as if the user were already in.
        window->setRootViewController(nullptr);
        Application::shared()->forgetURLsOpenedOutside();
        // Many rows share the installed version 2.3.1, and a launch that gets past the gate marks
        // it as seen. The mark is removed for all rows and set again for later launches, so the
        // order of the rows doesn't matter.
        UserDefaults::standard()->removeObjectForKey(CheckUpdateSysConstant::everLaunchedKey(c.installed));
        if (!c.firstLaunch) markLaunched(c.installed);
        server->answer(ApiType::SystemCheck,
                       c.versionFails ? ScriptedAnswer::statusCode(500)
                                      : ScriptedAnswer::envelope(versionAnswer(c.newest, c.forced)));
        // An empty state stands for a failed request here and is not sent as a state; an ended
        // template is the "0" row.
        server->answer(ApiType::Templates, c.templateState.empty()
                                               ? ScriptedAnswer::statusCode(500)
                                               : ScriptedAnswer::envelope(templatesAnswer(c.templateState)));

        launch(c.installed);
        EXPECT_EQ(alertButtons(), c.buttons);
        if (!c.buttons.empty()) {
            EXPECT_EQ(driving::topAlert()->title(), "发现新版本");
            EXPECT_EQ(driving::topAlert()->message(), "1. 修复了已知问题");
        }
        EXPECT_EQ(rootIsSideMenu(), c.rootBefore);
        EXPECT_EQ(presented(), c.presentedBefore);
        EXPECT_EQ(resultRuns, c.runsBefore);
        // Only a launch past the forced stop marks the version as seen; the
        // templates are asked for on later launches past it.
        const bool forcedStop = c.forced && !c.buttons.empty() && c.buttons.size() == 1;
        // Worked through: "forced first" gives !true || !true, so the flag must be unset. "forced
        // later" gives !true || !false, so it is set, but by markLaunched above. Rows that aren't
        // stopped expect it set either way.
        EXPECT_EQ(UserDefaults::standard()->boolForKey(CheckUpdateSysConstant::everLaunchedKey(c.installed)),
                  !forcedStop || !c.firstLaunch);
        // "optional later cancel active" expects one request, "optional first cancel" and "forced
        // later" none. A failed template request also counts as one, so the gate must not ask a
        // second time.
        EXPECT_EQ(server->requestsOfType(ApiType::Templates).size(), !c.firstLaunch && !forcedStop ? 1u : 0u);

        // The clock is advanced after the press so that the alert can finish leaving and the next
        // screen can finish appearing before both are checked.
        if (c.press) {
            ASSERT_TRUE(driving::pressAlertButton(*driver, c.press).ok());
            driver->runUntilIdle();
            RunLoop::main().advance(1);
        }
        // Holds for forced rows too: the button closes the alert and opens the download, while the
        // root stays as it was and the callback count stays at 0.
        EXPECT_EQ(driving::topAlert(), nullptr);
        EXPECT_EQ(rootIsSideMenu(), c.rootAfter);
        EXPECT_EQ(presented(), c.presentedAfter);
        EXPECT_EQ(resultRuns, c.runsAfter);
        EXPECT_EQ(Application::shared()->urlsOpenedOutside(),
                  c.opensDownload ? std::vector<std::string>{kDownload} : std::vector<std::string>{});
        // Nothing more comes: the callback never runs twice.
        settle();
        EXPECT_EQ(resultRuns, c.runsAfter);

        // The side controller is shared between rows, so a guide or splash still presented on it
        // would be seen by presented() in the next one. A row stopped at the launch image may have
        // no root, hence the check.
        if (auto root = window->rootViewController()) root->dismissViewControllerAnimated(false);
        driver->runUntilIdle();
    }
}

// What the gate sends and keeps: the request, the server's settings, and the
// upgrade hint that goes away once the installed version is current.
TEST_F(GateLaunchTest, StoresTheServersSettingsAndTheUpgradeHint) {
    // 2.4 over an installed 2.3, not forced, on a later launch: the path that shows the optional
    // alert after the templates have been fetched.
    server->answer(ApiType::SystemCheck, ScriptedAnswer::envelope(versionAnswer("2.4", false)));
    server->answer(ApiType::Templates, ScriptedAnswer::envelope(templatesAnswer("1")));
    markLaunched("2.3");
    launch("2.3");

    const auto checks = server->requestsOfType(ApiType::SystemCheck);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].field("type"), "ios_update");
    EXPECT_EQ(checks[0].field("addr_max_tm"), "20150601000000000");  // the seed regions' version
    const auto fetches = server->requestsOfType(ApiType::Templates);
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_EQ(fetches[0].field("type"), "GUID");

    // Has to come before 取消 is pressed below, while the alert is still on screen.
    ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/gate_optional_update_alert.png").ok());

    // The settings are read with the alert still up, so they must be stored when the answer
    // arrives and not when the user chooses.
    auto settings = GlobalDataManager::shared();
    EXPECT_EQ(settings->phoneNumberVerifyRegex(), "^1\\d{10}$");
    EXPECT_EQ(settings->SMSInviteText(), "来Kovanto一起分享");
    EXPECT_EQ(settings->securityCodeVerifyRegex(), "^\\d{6}$");
    auto defaults = USerDefalut::shareInstance();
    EXPECT_EQ(defaults->upgradetips(), Value("upgrade"));
    EXPECT_EQ(defaults->iSFirstStr(), Value("YES"));
    EXPECT_EQ(defaults->remoteVersion(), Value("2.4"));
    EXPECT_EQ(defaults->updateContent(), Value("1. 修复了已知问题"));
    EXPECT_EQ(defaults->updateUrl(), Value(kDownload));
    EXPECT_EQ(defaults->wxDownUrl(), Value("http://wx.example/down"));
    EXPECT_EQ(defaults->dimensionalCodeScanDownUrl(), Value("http://qr.example/down"));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "取消").ok());
    RunLoop::main().advance(1);
    ASSERT_EQ(driving::topAlert(), nullptr);

    // The next launch runs the current version: the hint goes.
    window->setRootViewController(nullptr);
    // The same answer still stands and offers 2.4, which now equals the installed version. That
    // makes this launch up to date, with no alert and the hint cleared.
    markLaunched("2.4");
    launch("2.4");
    EXPECT_TRUE(defaults->upgradetips().isNilOrNull());
    // launch() started the count again, so this 1 belongs to the second launch alone.
    EXPECT_EQ(resultRuns, 1);
}

// The splash of a later launch shows the first "GUID" template as the service sent it.
TEST_F(GateLaunchTest, FirstLaunchShowsTheGuideAndTheNextOneTheFirstTemplate) {
    // The offered version equals the installed one, so no alert comes between the launches and the
    // screens.
    server->answer(ApiType::SystemCheck, ScriptedAnswer::envelope(versionAnswer("1.0", false)));
    server->answer(ApiType::Templates, ScriptedAnswer::envelope(templatesAnswer("1")));
    UserDefaults::standard()->removeObjectForKey(CheckUpdateSysConstant::everLaunchedKey("1.0"));

    launch("1.0");
    EXPECT_EQ(presented(), Presented::Guide);
    ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/gate_first_launch_guide.png").ok());
    window->rootViewController()->dismissViewControllerAnimated(false);
    window->setRootViewController(nullptr);

    // Nothing marked the version in between: this is a later launch because the first one set the
    // flag itself.
    launch("1.0");
    // Fatal, because the cast below would give null for another screen and the next line reads
    // through it.
    ASSERT_EQ(presented(), Presented::Splash);
    auto splash = std::dynamic_pointer_cast<ExpandSplashViewController>(
        window->rootViewController()->presentedViewController());
    const auto& model = splash->templateModel;
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->templateType, "ADV");
    EXPECT_EQ(model->redirectUrl, "http://promo.example/spring");
    // The id sits inside the nested redirect_param dictionary, unlike the other fields, which lie
    // directly in the template.
    EXPECT_EQ(model->redirectId(), "501");
    EXPECT_EQ(model->state, "1");
    EXPECT_EQ(model->reqRedirectStatus, "0");
    EXPECT_EQ(model->reqPutUrl, "http://apply.example/501");
    EXPECT_EQ(resultRuns, 1);
}

}  // namespace
}  // namespace kv
