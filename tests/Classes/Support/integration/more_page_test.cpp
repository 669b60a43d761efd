// The More page: every row opens its screen; the update check tells its
// outcome through the launch gate's comparison; the logout asks first, clears
// the member's cached choices and ends on tab 0, and a failed logout keeps
// the member logged in and says why.
#include "support_screen_support.h"

#include "Foundation/LoadingOverlay.h"

#include "Foundation/SimplifyAlertView.h"
#include "Personal/MyFocusedItemsViewController.h"
#include "Shell/AppDelegate.h"
#include "Shell/TavorTabBarController.h"
#include "Shell/UserModel.h"
#include "Shell/invitationFriendsVC.h"
#include "Support/AboutUsViewController.h"
#include "Support/MoreViewController.h"
#include "foundation/Bundle.h"

namespace kv::support_test {
namespace {

// Opens the More page on the fixture's navigation stack and follows its rows, its update check,
// its logout and the About page's upgrade hint. The server's answers are scripted per request, and
// the tests wait on shown alerts, overlays or request counts before judging. The logout and hint
// tests also work on the shared USerDefalut and UserModel objects, whose state outlives a single
// screen, so they set the values they depend on first. checkAnswer builds the one answer that the
// update check reads.
class MorePage : public SupportScreenFixture {
  protected:
    std::shared_ptr<MoreViewController> openMore() {
        auto more = MoreViewController::instantiateInitialViewController();
        push(more);
        return more;
    }
    // The two arguments are what the tests vary: the version offered and the flag for forcing it.
    // The rest is fixed, and "修复问题" is the text the offer's alert is later expected to show.
    Value checkAnswer(const std::string& newest, const std::string& forced) {
        return Value::dictionary({{"sc", Value::dictionary({{"ios_ver", newest},
                                                            {"ios_m_ugd_app", forced},
                                                            {"ios_msg", "发现新版本"},
                                                            {"ios_ugd_list", "修复问题"},
                                                            {"ios_app_ugd_url", "https://example.com/app"}})}});
    }
};

TEST_F(MorePage, RowsOpenTheirScreens) {
    struct Case {
        const char* row;
        const char* screen;
    };
    const Case cases[] = {{"我的收藏", "MyFocusedItemsViewController"}, {"举报列表", "ReportContents"},
                          {"申诉列表", "AppealContents"},               {"短信邀请好友", "invitationFriendsVC"},
                          {"扫码下载", "DimensionalCodeScanViewController"}, {"关于Kovanto", "AboutUsViewController"},
                          {"意见反馈", "publishShareViewController"}};
    auto more = openMore();
    shot("more-page");
    for (const auto& c : cases) {
        ASSERT_TRUE(driver->tap(c.row).ok()) << c.row;
        // Waits for any other screen on top, not for the expected one, so a row that opens the
        // wrong screen is reported by its class name and not as a timeout.
        ASSERT_TRUE(until([&] { return top() != more.get(); })) << c.row;
        EXPECT_EQ(top()->className(), c.screen) << c.row;
        // Going back to the same More page puts its rows in reach for the next round; without
        // animation there is no transition to wait out.
        navigation->popToViewController(more.get(), false);
        driver->settle();
    }
}

// With the app's loading page the check names itself once: "检测更新" where
// the page would say "加载中...", not both over each other.
TEST_F(MorePage, TheUpdateCheckShowsOneLabelWhileItWaits) {
    installLoadingOverlay();
    auto more = openMore();
    // The version offered equals the installed one, so the check ends without an alert that would
    // stay over the page.
    server->answerOnce(ApiType::SystemCheck, ScriptedAnswer::envelope(checkAnswer(Bundle::main().shortVersion(), "0")));
    ASSERT_TRUE(driver->tap("检查更新").ok());
    std::vector<std::string> texts;
    // Read straight after the tap, while the check still waits, since the label is gone once the
    // answer is handled. Collecting every match lets the comparison below fail on a second label
    // as well as on a missing one.
    for (const auto& shown : driver->visibleTexts())
        if (shown.text.find("检测更新") != std::string::npos || shown.text.find("加载中") != std::string::npos)
            texts.push_back(shown.text);
    shot("more-update-check");
    // Taken out as soon as the texts are gathered, so the loading page does not reach into other
    // tests.
    uninstallLoadingOverlay();
    EXPECT_EQ(texts, std::vector<std::string>{"检测更新"});
    ASSERT_TRUE(until([&] { return !overlayOn(*more->view()); }));
}

TEST_F(MorePage, TheUpdateCheckTellsItsOutcome) {
    auto more = openMore();
    const std::string installed = Bundle::main().shortVersion();

    // Equal versions: the outcome is a passing text and the overlay ends.
    server->answerOnce(ApiType::SystemCheck, ScriptedAnswer::envelope(checkAnswer(installed, "0")));
    ASSERT_TRUE(driver->tap("检查更新").ok());
    EXPECT_TRUE(driver->showsText("检测更新"));
    ASSERT_TRUE(driver->waitForText("已是最新版本"));
    EXPECT_EQ(server->requestsOfType(ApiType::SystemCheck).back().field("type"), "ios_update");
    EXPECT_FALSE(overlayOn(*more->view()));

    // 99.0.0 stands for a version above the installed one. With the flag at "0" the offer can be
    // declined, so it has two buttons, and its message comes from ios_ugd_list, not from ios_msg.
    server->answerOnce(ApiType::SystemCheck, ScriptedAnswer::envelope(checkAnswer("99.0.0", "0")));
    driver->advance(2);
    ASSERT_TRUE(driver->tap("检查更新").ok());
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    EXPECT_EQ(driving::alertButtonTitles(*driving::topAlert()), (std::vector<std::string>{"取消", "去更新"}));
    EXPECT_EQ(driving::topAlert()->message(), "修复问题");
    shot("more-update-offer");
    ASSERT_TRUE(driving::pressAlertButton(*driver, "取消").ok());
    driver->settle();

    // Three ways to fail: no answer at all, an answer whose JSON breaks off, and a well-formed
    // refusal. The page treats them alike: the overlay ends and no alert comes, even for the
    // refusal that carries a text.
    for (auto failure : {ScriptedAnswer::drop(), ScriptedAnswer::truncatedJson(),
                         ScriptedAnswer::envelope(Value::dictionary(), 0, "维护中")}) {
        server->answerOnce(ApiType::SystemCheck, failure);
        // Requests pile up over the whole test, so only growth past this count proves that this
        // round's check was sent. Without that wait, the overlay test below could pass before the
        // check had begun.
        const std::size_t before = server->requestsOfType(ApiType::SystemCheck).size();
        ASSERT_TRUE(driver->tap("检查更新").ok());
        ASSERT_TRUE(until([&] { return server->requestsOfType(ApiType::SystemCheck).size() > before; }));
        ASSERT_TRUE(until([&] { return !overlayOn(*more->view()); }));
        EXPECT_FALSE(driving::topAlert());
    }
}

TEST_F(MorePage, LogoutAsksFirstThenClearsTheMembersChoicesAndEndsOnTabZero) {
    auto defaults = USerDefalut::shareInstance();
    // Each choice gets a value first, so that an empty string after the logout shows it was
    // cleared and not merely never set.
    defaults->setCellstr(Value("2"));
    defaults->setReceiveName(Value("小林"));
    defaults->setPhone(Value("13800000000"));
    defaults->setShareOwn(Value("1"));
    defaults->setApplyOwn(Value("1"));
    defaults->setRank(Value("3"));
    auto tab = AppDelegate::shared()->tab();
    // Starting from tab 3 makes the final index 0 a real change.
    tab->setSelectedIndex(3);
    auto more = openMore();

    ASSERT_TRUE(driver->tap("退出登录").ok());
    driver->settle();
    EXPECT_EQ(driving::topAlert()->message(), "确认退出登陆吗？");
    ASSERT_TRUE(driving::pressAlertButton(*driver, "取消").ok());
    // Lets a request that was wrongly started by 取消 arrive before the count is read.
    settle();
    EXPECT_TRUE(server->requestsOfType(ApiType::Logout).empty());
    EXPECT_EQ(UserModel::sharedUser()->userId(), std::optional<std::string>(kMe));

    ASSERT_TRUE(driver->tap("退出登录").ok());
    driver->settle();
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    ASSERT_TRUE(until([&] { return driving::topAlert() && driving::topAlert()->title() == "注销成功"; }));
    shot("logout-done");
    EXPECT_FALSE(overlayOn(*more->view()));
    EXPECT_EQ(defaults->isLogout().stringValue(), "YES");
    // Read while the success alert is still up: the clearing belongs to the logout itself and does
    // not wait for the button.
    for (const Value& cleared : {defaults->cellstr(), defaults->receiveName(), defaults->phone(), defaults->shareOwn(),
                                 defaults->applyOwn(), defaults->rank()})
        EXPECT_EQ(cleared.stringValue(), "");
    EXPECT_FALSE(UserModel::sharedUser()->ticket());
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    // The tab changes only after the alert's button, so this wait comes last.
    ASSERT_TRUE(until([&] { return tab->selectedIndex() == 0; }));
}

TEST_F(MorePage, AFailedLogoutKeepsTheMemberAndSaysWhy) {
    auto more = openMore();
    struct Case {
        ScriptedAnswer answer;
        std::string message;
    };
    const Case cases[] = {{ScriptedAnswer::envelope(Value::dictionary(), 0, "退出失败"), "退出失败"}};
    for (const auto& c : cases) {
        server->answerOnce(ApiType::Logout, c.answer);
        ASSERT_TRUE(driver->tap("退出登录").ok());
        driver->settle();
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
        // Compares the message, because the question just answered is an alert too and a check for
        // any alert could be met by it.
        ASSERT_TRUE(until([&] { return driving::topAlert() && driving::topAlert()->message() == c.message; }));
        EXPECT_FALSE(overlayOn(*more->view()));
        EXPECT_EQ(UserModel::sharedUser()->userId(), std::optional<std::string>(kMe));
        // A successful logout sets this flag to "YES", so a refused one must leave it at something
        // else.
        EXPECT_NE(USerDefalut::shareInstance()->isLogout().stringValue(), "YES");
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        driver->settle();
    }
}

TEST_F(MorePage, TheAboutPageShowsTheUpgradeHintOnceAfterTheGateFoundANewerVersion) {
    auto defaults = USerDefalut::shareInstance();
    struct Case {
        const char* tips;
        const char* first;
        bool shows;
        const char* firstAfter;
    };
    // The hint needs both a non-empty tip and a first flag of "YES". Showing it turns the flag to
    // "NO", as the second case checks; the first case has no tip and keeps its "YES", and the
    // third finds the flag already used up.
    const Case cases[] = {{"", "YES", false, "YES"}, {"upgrade", "YES", true, "NO"}, {"upgrade", "NO", false, "NO"}};
    for (const auto& c : cases) {
        defaults->setUpgradetips(Value(c.tips));
        defaults->setISFirstStr(Value(c.first));
        auto about = AboutUsViewController::init();
        push(about);
        EXPECT_EQ(!about->tipsImgView->isHidden(), c.shows) << c.tips << c.first;
        EXPECT_EQ(defaults->iSFirstStr().stringValue(), c.firstAfter);
        EXPECT_TRUE(driver->showsText("当前版本 v" + Bundle::main().shortVersion()));
        // Each round needs a newly made page, because the flag and the tip are set before the page
        // is created.
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
    // The last case left the flag at "NO", so this page is drawn without the hint.
    push(AboutUsViewController::init());
    shot("about");
    ASSERT_TRUE(driver->tap("功能介绍").ok());
    ASSERT_TRUE(until([&] { return top()->className() == "FunctionIntroViewController"; }));
    shot("function-intro");
}

}  // namespace
}  // namespace kv::support_test
