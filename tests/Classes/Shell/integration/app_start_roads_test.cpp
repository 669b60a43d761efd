// The app as its own start-up leaves it, against the loopback service: no
// fixture installs an alert presenter, the loading look or the navigation
// delegate here. A refused save reaches the screen; an overlay shows the
// loading page; every screen of the login flow has a way back; the tab bar
// comes back after every login road; the personal centre leads to the
// profile and invitation screens; the first profile keeps its edited field
// in sight; a password login updates the regions and fetches the default
// address.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../support/FingerSending.h"
#include "../../../support/ShotLayout.h"
#include "../../../support/TestEnvironment.h"
#include "../../../support/TypingEnds.h"
#include "../../../support/WordlessAnswers.h"
#include "../../Foundation/integration/api_client_support.h"
#include "Activities/UserDIYActivityDetailVC.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/ComonWebViewController.h"
#include "Foundation/ScreenRegistry.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Foundation/USerDefalut.h"
#include "Foundation/WebSiteAddress.h"
#include "Personal/NewHomeViewController.h"
#include "Shell/AppDelegate.h"
#include "Shell/CheckUpdateSysConstant.h"
#include "Shell/FindPasswordViewController.h"
#include "Shell/LoginViewController.h"
#include "Shell/RegisterViewController.h"
#include "Shell/SettingForRegisteViewController.h"
#include "Shell/UserModel.h"
#include "Shell/UserSettingsViewController.h"
#include "Shell/invitationFriendsVC.h"
#include "Shell/personMessageView.h"
#include "Shell/thirdLoginMessageVC.h"
#include "device/QQKit.h"
#include "foundation/Bundle.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "media/Bitmap.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Driver.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"
#include "ui/Window.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

class AppStartRoads : public test::ApiClientFixture {
  public:
    void SetUp() override {
        ApiClientFixture::SetUp();
        RunLoop::main().useManualClock();
        setWebSiteBaseAddress(server->baseUrl());
        const std::string version = Bundle::main().shortVersion();
        server->answer(ApiType::SystemCheck,
                       ScriptedAnswer::envelope(Value::dictionary(
                           {{"sc", Value::dictionary({{"ios_ver", Value(version)}, {"tel_val", "^1\\d{10}$"}})}})));
        // A later launch of this version: the tabs come up without the guide.
        UserDefaults::standard()->setObject(Value(true), CheckUpdateSysConstant::everLaunchedKey(version));
        app = AppDelegate::shared();
        Application::shared()->setDelegate(app);
        ASSERT_TRUE(Application::shared()->launch());
        driver = std::make_unique<Driver>(app->window);
        ASSERT_TRUE(until([&] { return app->window->rootViewController() == app->sideController(); }))
            << "the launch gate never let the tabs show";
        ASSERT_FALSE(app->sideController()->presentedViewController());
    }
    void TearDown() override {
        if (driver) {
            driver->settle();
            while (driving::topAlert() && driving::pressAlertButtonAtIndex(*driver, 0).ok()) driver->settle();
        }
        driver.reset();
        if (app && app->window) app->window->setRootViewController(nullptr);
        app.reset();
        setWebSiteBaseAddress("");
        ApiClientFixture::TearDown();
    }

    // Real time for the network, the manual clock for animations.
    bool until(const std::function<bool()>& predicate, double limit = 30) {
        return waitFor(
            [&] {
                driver->settle();
                return predicate();
            },
            limit);
    }
    void tap(const std::string& text) {
        Status tapped = driver->tap(text);
        ASSERT_TRUE(tapped.ok()) << text << ": " << tapped.error().localizedDescription;
    }
    void tap(const std::shared_ptr<View>& view) {
        ASSERT_TRUE(view);
        ASSERT_TRUE(driver->tap(*view).ok());
        driver->settle();
    }
    void fill(const std::shared_ptr<TextField>& field, const std::string& text) {
        ASSERT_TRUE(driving::typeInto(*driver, *field, "").ok());
        ASSERT_TRUE(driving::clearText().ok());
        if (!text.empty()) {
            ASSERT_TRUE(test::writeOnKeys(*driver, text)) << text;
        }
    }
    void screenshot(const std::string& name) {
        ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/" + name + ".png").ok());
    }

    std::shared_ptr<NavigationController> tabStack(std::size_t index) {
        return std::dynamic_pointer_cast<NavigationController>(app->tab()->viewControllers().at(index));
    }
    // The login flow the gate presented over the tabs, or nullptr.
    std::shared_ptr<NavigationController> loginFlow() {
        return std::dynamic_pointer_cast<NavigationController>(app->sideController()->presentedViewController());
    }
    std::shared_ptr<LoginViewController> loginScreen() {
        auto flow = loginFlow();
        return flow ? std::dynamic_pointer_cast<LoginViewController>(flow->viewControllers().front()) : nullptr;
    }
    // A guest taps the message tab: the gate presents the login flow.
    void openLoginThroughTheGate() {
        ASSERT_FALSE(UserModel::sharedUser()->isCurrentAuthorized());
        tap("消息");
        ASSERT_TRUE(until([&] { return loginScreen() != nullptr; })) << "no login screen";
    }
    // The back button the navigation bar shows for a screen.
    std::shared_ptr<View> backButton(ViewController& screen) {
        auto item = screen.navigationItem()->leftBarButtonItem();
        if (!item && !screen.navigationItem()->leftBarButtonItems().empty())
            item = screen.navigationItem()->leftBarButtonItems().front();
        return item ? item->customView() : nullptr;
    }
    // A member as a past login left them, with a name and a declaration.
    void logInMember() {
        auto user = UserModel::sharedUser();
        user->nickName = std::string("小林");
        user->signature = std::string("闲置的东西给需要的人");
        logInStored("7", "T7");
    }
    bool tabBarShown() { return !app->tab()->tabBarHidden(); }
    // A finger on the member's avatar and name at the top of the personal centre.
    void tapHead() {
        auto centre = std::dynamic_pointer_cast<NewHomeViewController>(tabStack(3)->viewControllers().front());
        ASSERT_TRUE(centre);
        tap(centre->headButton);
    }

    // A guest fills the registration as a member does: through the gate's
    // login screen and 注册新账号, the number, the SMS code the service sends,
    // the code and `password` typed on the drawn keys by a fast finger, off
    // their centres; the service will take the registration as 新会员 (9).
    std::shared_ptr<RegisterViewController> fillRegistration(const std::string& password) {
        openLoginThroughTheGate();
        tap("注册新账号");
        std::shared_ptr<RegisterViewController> form;
        EXPECT_TRUE(until([&] {
            form = std::dynamic_pointer_cast<RegisterViewController>(loginFlow()->topViewController());
            return form != nullptr;
        }));
        if (!form) return nullptr;
        const auto typeInto = [&](const std::shared_ptr<TextField>& field, const std::string& keys) {
            tap(field);
            EXPECT_TRUE(field->isFirstResponder());
            test::FingerOnKeys finger(*driver);
            EXPECT_TRUE(finger.type(keys));
            EXPECT_EQ(field->text(), keys);
        };
        typeInto(form->phoneNumberTextField, "13800138000");
        server->answerOnce(ApiType::RegisterCode, ScriptedAnswer::envelope(Value::dictionary(
                                                      {{"encrypt", "E1"}, {"message", "验证码已发送"}})));
        tap(form->getPhoneCodelButton);
        EXPECT_TRUE(until([] { return driving::topAlert() != nullptr; }));
        EXPECT_TRUE(test::closeAlerts(*driver));
        typeInto(form->phoneCodeTextField, "123456");
        typeInto(form->passwordTextField, password);
        server->answerOnce(ApiType::Register,
                           ScriptedAnswer::envelope(Value::dictionary({{"ticket", "T9"},
                                                                       {"userid", "9"},
                                                                       {"true_name", "新会员"},
                                                                       {"phone", "13800138000"},
                                                                       {"tm", "20240101120000"}})));
        return form;
    }
    // The registration filled, then 注册: the first profile follows.
    std::shared_ptr<SettingForRegisteViewController> registerThroughTheGate() {
        auto form = fillRegistration("Abcdef1");
        if (!form) return nullptr;
        form->view()->endEditing(true);
        tap(form->registAppBtn);
        std::shared_ptr<SettingForRegisteViewController> profile;
        EXPECT_TRUE(until([&] {
            profile = std::dynamic_pointer_cast<SettingForRegisteViewController>(loginFlow()->topViewController());
            return profile != nullptr;
        })) << "no first profile after the registration";
        return profile;
    }

    std::shared_ptr<AppDelegate> app;
    std::unique_ptr<Driver> driver;
};

// --- What the start-up installs ---------------------------------------------------------------

TEST_F(AppStartRoads, ARefusedProfileSaveShowsTheServicesTextInAnAlert) {
    logInMember();
    tap("个人中心");
    ASSERT_TRUE(until([&] { return app->tab()->selectedIndex() == 3; }));
    ASSERT_TRUE(until([&] { return driver->showsText("小林"); }));  // past the loading page
    tapHead();
    ASSERT_TRUE(until([&] { return std::dynamic_pointer_cast<UserSettingsViewController>(tabStack(3)->topViewController()) != nullptr; }));
    auto settings = std::dynamic_pointer_cast<UserSettingsViewController>(tabStack(3)->topViewController());
    fill(settings->nickNameTextField, "新名字");
    settings->view()->endEditing(true);
    server->answerOnce(ApiType::UpdateProfile, ScriptedAnswer::envelope(Value::dictionary(), 10, "昵称已被占用"));
    tap(settings->doneButton);
    ASSERT_TRUE(until([] { return driving::topAlert() != nullptr; })) << "the refusal never reached the screen";
    auto alert = driving::topAlert();
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "昵称已被占用");
    EXPECT_EQ(driving::alertButtonTitles(*alert), std::vector<std::string>{"确定"});
    screenshot("start_refused_save");
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    driver->settle();
    EXPECT_FALSE(driving::topAlert());
    EXPECT_EQ(tabStack(3)->topViewController(), settings) << "the screen stays for another try";
}

TEST_F(AppStartRoads, AnOverlayShowsTheLoadingPage) {
    auto screen = app->currentViewController();
    ASSERT_TRUE(screen);
    auto overlay = ProgressOverlay::showAddedTo(*screen->view(), true);
    driver->settle();
    EXPECT_TRUE(driver->showsText("   加载中...")) << "the overlay is the platform's plain one";
    ASSERT_FALSE(overlay->subviews().empty());
    const auto& panel = overlay->subviews().front();
    EXPECT_EQ(panel->backgroundColor(), Color::rgb(245, 240, 235));
    EXPECT_EQ(panel->frame().width(), 320);
    screenshot("start_loading_overlay");
    overlay->hide(false);
}

// A service text past the length a member is shown (it ends in "…").
const std::string kCappedRefusal = [] {
    std::string text;
    while (text.size() < 3 * 400) text += "账号暂时无法登录，请稍后再试或联系客服处理。";
    return text;
}();
constexpr char kLongRefusal[] = "您的账号因多次输入错误的密码已被暂时锁定，请在三十分钟后再试，或者通过找回密码重新设置";

// A refused login says why in a short tip, not on the loading page: the tip's
// dark box over the login screen, which stays in sight and takes the next tap;
// the tip is gone after a second and a half. A refusal without a text still
// says something, and a long one is read whole: the tip wraps it.
TEST_F(AppStartRoads, ARefusedLoginSaysWhyInATipOverTheScreen) {
    const struct {
        const char* name;
        ScriptedAnswer answer;
        std::string tip;
    } refusals[] = {
        {"with a text", ScriptedAnswer::envelope(Value::dictionary(), 0, "用户名或密码错误"), "用户名或密码错误"},
        {"without one", ScriptedAnswer::json(R"({"flg":0})"), "好像有点小问题，要不再试试？"},
        {"with an empty one", ScriptedAnswer::json(R"({"flg":0,"msg":""})"), "好像有点小问题，要不再试试？"},
        {"with a long one", ScriptedAnswer::envelope(Value::dictionary(), 0, kLongRefusal), kLongRefusal},
        {"at the length cap", ScriptedAnswer::envelope(Value::dictionary(), 0, kCappedRefusal),
         cutForDisplay(kCappedRefusal)},
    };
    openLoginThroughTheGate();
    fill(loginScreen()->userNameTextField, "13800000000");
    fill(loginScreen()->userPwdTextField, "secret1");
    for (const auto& refusal : refusals) {
        server->answerOnce(ApiType::Login, refusal.answer);
        loginScreen()->view()->endEditing(true);
        tap("登录");
        ASSERT_TRUE(until([&] { return driver->showsText(refusal.tip); })) << refusal.name;
        driver->settle();
        auto tip = ProgressOverlay::overlayFor(*app->window);
        ASSERT_TRUE(tip) << refusal.name;
        EXPECT_EQ(tip->mode(), ProgressOverlayMode::Text) << refusal.name;
        EXPECT_FALSE(driver->showsText("   加载中...")) << refusal.name << ": the tip reads as a loading page";
        EXPECT_TRUE(driver->showsText("忘记密码?") || driver->showsText("登录")) << refusal.name;
        if (std::string(refusal.name) == "with a text") screenshot("start_refused_login_tip");
        // Every line of the text has its room in the box.
        std::shared_ptr<Label> shown;
        for (const auto& sub : tip->subviews()) {
            if (auto label = std::dynamic_pointer_cast<Label>(sub); label && label->text() == refusal.tip) shown = label;
        }
        ASSERT_TRUE(shown) << refusal.name;
        auto whole = std::make_shared<Label>();
        whole->setFont(shown->font());
        whole->setNumberOfLines(0);
        whole->setText(refusal.tip);
        const double needed = whole->sizeThatFits({shown->frame().width(), 1e6}).height;
        EXPECT_GE(shown->frame().height() + 0.5, needed) << refusal.name << ": the text is cut";
        EXPECT_LE(shown->frame().maxX(), tip->bounds().maxX()) << refusal.name;
        // The whole box is on the screen, its text with it.
        const Rect box = tip->convertRectTo(tip->boxRect(), nullptr);
        EXPECT_GE(box.minY(), 0) << refusal.name;
        EXPECT_LE(box.maxY(), app->window->bounds().maxY()) << refusal.name;
        EXPECT_LE(shown->convertRectTo(shown->bounds(), nullptr).maxY(), app->window->bounds().maxY())
            << refusal.name;
        if (std::string(refusal.name) == "with a long one") {
            EXPECT_GT(shown->frame().height(), 2 * shown->font().lineHeight());
            for (const char* text : {"QQ", "微信", "微博"})
                test::layoutNote("start_refused_login_long_tip", text, test::kTipOverPage);
            screenshot("start_refused_login_long_tip");
        }
        if (std::string(refusal.name) == "at the length cap") {
            for (const char* text :
                 {"登录", "注册新账号", "其他方式登录", "使用合作账号登录", "QQ", "微信", "微博"})
                test::layoutNote("start_refused_login_capped_tip", text, test::kTipOverPage);
            screenshot("start_refused_login_capped_tip");
        }
        // The screen under the tip takes a finger meanwhile.
        tap(loginScreen()->userPwdTextField);
        EXPECT_TRUE(loginScreen()->userPwdTextField->isFirstResponder()) << refusal.name;
        RunLoop::main().advance(2.0);  // a second and a half, and the fade
        driver->settle();
        EXPECT_FALSE(driver->showsText(refusal.tip)) << refusal.name;
        EXPECT_FALSE(ProgressOverlay::overlayFor(*app->window)) << refusal.name;
    }
}

// The back arrow of the activity release page goes to the lowest screen the
// release started from (here a member's home page), else to the root.
TEST_F(AppStartRoads, TheActivityReleasePagesArrowReturnsToWhereTheReleaseStarted) {
    const struct {
        const char* name;
        std::vector<std::string> below;  // pushed above the channel page, bottom first
        std::size_t back;                // the stack's depth after the arrow
    } stacks[] = {
        {"from a member's page", {"OtherUsersHomeVC"}, 2},
        {"from the lowest of two", {"OtherUsersHomeVC", "OtherUsersHomeVC"}, 2},
        {"from nowhere known", {}, 1},
    };
    auto navigation = tabStack(0);
    for (const auto& stack : stacks) {
        for (const auto& name : stack.below) {
            auto opened = ScreenRegistry::shared().make(
                name, ScreenArguments({{"userId", "10002"}, {"userName", "13800000002"}, {"nickName", "阿梅"}}));
            ASSERT_TRUE(opened) << stack.name;
            navigation->pushViewController(opened->controller, false);
        }
        auto release = std::make_shared<ActivitysReleaseToHtmlVC>();
        navigation->pushViewController(release, false);
        driver->settle();
        tap(backButton(*release));
        ASSERT_TRUE(until([&] { return navigation->viewControllers().size() == stack.back; }))
            << stack.name << ": " << navigation->viewControllers().size();
        if (stack.back == 2) {
            EXPECT_EQ(navigation->topViewController()->className(), "OtherUsersHomeVC") << stack.name;
        }
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

// A share of the member's own waiting for its details, as the service
// describes it: its detail offers "资料待完善", which opens the activity's
// web page.
Value ownShareWaitingForDetails(const std::string& id, const std::string& owner) {
    return Value::dictionary(
        {{"donationInfo", Value::dictionary({{"id", id},
                                             {"title", "手作围巾" + id},
                                             {"story", "亲手织的围巾。"},
                                             {"state", "8"},
                                             {"imgs", Value::array()},
                                             {"maxAppCount", "3"},
                                             {"detailAddress", Value::dictionary({{"cityName", "上海市"}})}})},
         {"donationAction", Value::dictionary({{"req_num", "0"},
                                               {"reqPutUrl", "http://x.invalid/diy.html"},
                                               {"appState", "0"},
                                               {"templateId", "7001"},
                                               {"reqRedirectStatus", "1"},
                                               {"donationCount", "1"}})},
         {"userInfo", Value::dictionary({{"userid", owner}, {"true_name", "小林"}})},
         {"applicationInfos", Value::array()}});
}

// The activity release page as a member reaches it, by "资料待完善" on a share
// detail, and its back arrow: to the lowest of the screens the release can
// start from (a share detail, reloaded; a DIY activity, reloaded; a member's
// page), whichever kind it is.
TEST_F(AppStartRoads, TheReleasePageReachedByAFingerReturnsToTheLowestStartAndReloadsIt) {
    logInMember();
    server->answer(ApiType::DonationDetail, ScriptedAnswer::envelope(ownShareWaitingForDetails("2001", "7")));
    server->answer(ApiType::SystemArguments, ScriptedAnswer::envelope(Value::dictionary()));
    server->answer(ApiType::Applicants, ScriptedAnswer::envelope(Value::array()));
    server->answer(ApiType::DIYActivityShares,
                   ScriptedAnswer::envelope(Value::array({Value::dictionary(
                       {{"donationInfo", Value::dictionary({{"id", "2002"}, {"title", "手作围巾2002"}, {"story", "亲手织的"},
                                                            {"state", "8"}, {"imgs", Value::array()}})},
                        {"userInfo", Value::dictionary({{"userid", "7"}, {"true_name", "小林"}})}})})));
    auto navigation = tabStack(0);
    auto open = [&](const std::string& name, ScreenArguments arguments) {
        auto opened = ScreenRegistry::shared().make(name, std::move(arguments));
        ASSERT_TRUE(opened) << name;
        navigation->pushViewController(opened->controller, true);
        driver->settle();
    };
    auto openShare = [&](const char* id) { open("MoreDonationDetailViewController", ScreenArguments({{"id", id}, {"diy", "0"}})); };
    auto openMember = [&] {
        open("OtherUsersHomeVC", ScreenArguments({{"userId", "10002"}, {"userName", "13800000002"}, {"nickName", "阿梅"}}));
    };
    auto detailLoads = [&](const char* id) {
        std::size_t n = 0;
        for (const auto& r : server->requestsOfType(ApiType::DonationDetail)) n += r.field("id") == std::string(id);
        return n;
    };
    const struct {
        const char* name;
        std::function<void()> reach;  // up to the share detail whose "资料待完善" the finger taps
        const char* lands;             // the class on top after the arrow
        std::size_t depth;
        std::function<std::size_t()> reloads;  // counts the landing screen's loads
    } roads[] = {
        {"from a share detail", [&] { openShare("2001"); }, "MoreDonationDetailViewController", 2,
         [&] { return detailLoads("2001"); }},
        {"from a DIY activity, through its share",
         [&] {
             open("UserDIYActivityDetailVC", ScreenArguments(std::vector<std::pair<std::string, std::string>>{{"id", "7001"}}));
             auto activity = std::dynamic_pointer_cast<UserDIYActivityDetailVC>(navigation->topViewController());
             ASSERT_TRUE(activity);
             ASSERT_TRUE(until([&] { return activity->dataSource().size() == 1; }));
             // The share of the activity's list, opened as its row opens it.
             openShare("2002");
         },
         "UserDIYActivityDetailVC", 2, [&] { return server->requestsOfType(ApiType::DIYActivityShares).size(); }},
        {"a member's page below the share detail",
         [&] {
             openMember();
             openShare("2001");
         },
         "OtherUsersHomeVC", 2, [&] { return detailLoads("2001"); }},
        {"a share detail below a member's page",
         [&] {
             openShare("2001");
             openMember();
             openShare("2002");
         },
         "MoreDonationDetailViewController", 2, [&] { return detailLoads("2001"); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        road.reach();
        ASSERT_TRUE(until([&] { return driver->showsText("资料待完善"); })) << "no button for the details";
        const std::size_t below = navigation->viewControllers().size();
        tap("资料待完善");
        ASSERT_TRUE(until([&] { return dynamic_cast<ActivitysReleaseToHtmlVC*>(navigation->topViewController().get()); }));
        ASSERT_EQ(navigation->viewControllers().size(), below + 1);
        auto release = navigation->topViewController();
        ASSERT_TRUE(until([&] { return driver->canTakeFinger(*backButton(*release)).ok(); }));
        const std::size_t loads = road.reloads();
        tap(backButton(*release));
        ASSERT_TRUE(until([&] { return navigation->viewControllers().size() == road.depth; }))
            << navigation->viewControllers().size();
        EXPECT_EQ(navigation->topViewController()->className(), road.lands);
        const bool reloadsItself = std::string(road.lands) != "OtherUsersHomeVC";
        EXPECT_TRUE(until([&] { return road.reloads() > loads || !reloadsItself; }));
        until([] { return false; }, 0.5);
        EXPECT_EQ(road.reloads() > loads, reloadsItself) << "reloaded: " << road.reloads() - loads;
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

// A way back that no screen offers today: to the lowest of the member's own
// page and the points page in the stack; nothing without either.
TEST_F(AppStartRoads, TheWayBackToTheMembersOwnPagesStopsAtTheLowestOrStays) {
    const struct {
        const char* name;
        std::vector<std::string> stack;  // above the channel page, bottom first
        std::size_t back;
    } stacks[] = {
        {"the member's own page lowest", {"MyHomeViewController", "CarbonOrFlowerOrScoreViewController", "RankListVC"}, 2},
        {"the points page lowest", {"CarbonOrFlowerOrScoreViewController", "MyHomeViewController", "RankListVC"}, 2},
        {"neither", {"RankListVC", "SmallRedlistVC"}, 3},
    };
    logInMember();
    auto navigation = tabStack(0);
    for (const auto& stack : stacks) {
        SCOPED_TRACE(stack.name);
        for (const auto& name : stack.stack) {
            auto opened = ScreenRegistry::shared().make(name, ScreenArguments());
            ASSERT_TRUE(opened) << name;
            navigation->pushViewController(opened->controller, false);
        }
        driver->settle();
        const auto lowest = navigation->viewControllers().at(1);
        app->otherUserLeftBarButtonGoBack();
        ASSERT_TRUE(until([&] { return navigation->viewControllers().size() == stack.back; }))
            << navigation->viewControllers().size();
        if (stack.back == 2) {
            EXPECT_EQ(navigation->topViewController(), lowest);
        }
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

// --- The personal centre leads to the profile screens ---------------------------------------------

TEST_F(AppStartRoads, ThePersonalCentreLeadsToTheProfileAndOnToTheInvitation) {
    logInMember();
    tap("个人中心");
    ASSERT_TRUE(until([&] { return app->tab()->selectedIndex() == 3; }));
    // The centre shows its loading page until the member's counters arrive.
    EXPECT_TRUE(until([&] { return driver->showsText("小林"); }));
    screenshot("start_personal_centre");
    tapHead();
    ASSERT_TRUE(until([&] { return tabStack(3)->viewControllers().size() == 2; }));
    auto settings = std::dynamic_pointer_cast<UserSettingsViewController>(tabStack(3)->topViewController());
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->user(), UserModel::sharedUser());
    EXPECT_EQ(settings->nickNameTextField->text(), "小林");
    EXPECT_EQ(settings->declareLaberH(),
              UserSettingsViewController::declarationHeightForSignature("闲置的东西给需要的人"));
    EXPECT_FALSE(tabBarShown());
    screenshot("start_profile_settings");

    // The invite-code row opens the invitation screen.
    ASSERT_TRUE(driver->tapAt(settings->inviteCodeView->convertPointTo({20, settings->inviteCodeView->bounds().height() / 2}, nullptr)).ok());
    ASSERT_TRUE(until([&] { return std::dynamic_pointer_cast<invitationFriendsVC>(tabStack(3)->topViewController()) != nullptr; }));
    EXPECT_TRUE(driver->showsText("邀请好友"));

    // Back, and back again: the centre with its tab bar.
    auto invitation = tabStack(3)->topViewController();
    tap(backButton(*invitation));
    ASSERT_TRUE(until([&] { return tabStack(3)->topViewController() == settings; }));
    tap(backButton(*settings));
    ASSERT_TRUE(until([&] { return tabStack(3)->viewControllers().size() == 1; }));
    EXPECT_TRUE(tabBarShown());
}

// --- The login flow -------------------------------------------------------------------------------

TEST_F(AppStartRoads, EveryScreenOfTheLoginFlowHasAWayBack) {
    struct Case {
        const char* screen;
        // Opens the screen on the flow.
        std::function<void(AppStartRoads&)> open;
        // Where its back arrow leads: back onto the login screen, or out of the flow.
        bool leavesTheFlow;
    };
    const Case cases[] = {
        {"注册新账号", [](AppStartRoads& t) { t.tap("注册新账号"); }, false},
        {"找回密码", [](AppStartRoads& t) { t.tap("忘记密码?"); }, false},
        {"填写资料",
         [](AppStartRoads& t) {
             // As a registration leaves it: the member logged in, the profile on the flow.
             t.logInMember();
             t.loginFlow()->pushViewController(
                 SettingForRegisteViewController::initWithOperationAuthorizeBlock(t.loginScreen()->resultBlock),
                 true);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        openLoginThroughTheGate();
        auto flow = loginFlow();
        c.open(*this);
        ASSERT_TRUE(until([&] { return flow->viewControllers().size() == 2; }));
        auto screen = flow->topViewController();
        auto back = backButton(*screen);
        ASSERT_TRUE(back) << "no back arrow";
        tap(back);
        if (c.leavesTheFlow) {
            ASSERT_TRUE(until([&] { return loginFlow() == nullptr; })) << "the flow stays";
            // The login is kept: the gate's caller heard of it and opened its tab.
            EXPECT_TRUE(UserModel::sharedUser()->isCurrentAuthorized());
            EXPECT_EQ(app->tab()->selectedIndex(), 2u);
            EXPECT_TRUE(tabBarShown());
        } else {
            ASSERT_TRUE(until([&] { return flow->viewControllers().size() == 1; })) << "the arrow did nothing";
            EXPECT_EQ(loginFlow(), flow);
            // Out through the login screen's own cancel.
            tap(backButton(*flow->topViewController()));
            ASSERT_TRUE(until([&] { return loginFlow() == nullptr; }));
            EXPECT_EQ(app->tab()->selectedIndex(), 0u);
            EXPECT_TRUE(tabBarShown());
        }
    }
}

// A fast finger registers: the number, the SMS code and the password
// Aa1@3456 (shift, a capital, the same key small, the digit page) typed on
// the drawn keys off their centres, 0.1 s apart, the drawn Join key last. The
// registration carries every key typed.
TEST_F(AppStartRoads, AFastFingersKeysRegisterAsTyped) {
    auto form = fillRegistration("Aa1@3456");
    ASSERT_TRUE(form);
    if (HasFailure()) return;
    ASSERT_TRUE(test::pressDrawnReturn(*driver, form->passwordTextField.get()));
    ASSERT_TRUE(until([&] { return !server->requestsOfType(ApiType::Register).empty(); }));
    const auto sent = server->requestsOfType(ApiType::Register).front();
    EXPECT_EQ(sent.field("password"), "Aa1@3456");
    EXPECT_EQ(sent.field("username"), "13800138000");
    EXPECT_EQ(sent.field("captcha"), "123456");
    driver->settle();
}

TEST_F(AppStartRoads, TheFirstProfileKeepsTheEditedFieldInSight) {
    openLoginThroughTheGate();
    logInMember();
    auto profile = SettingForRegisteViewController::initWithOperationAuthorizeBlock(loginScreen()->resultBlock);
    loginFlow()->pushViewController(profile, true);
    ASSERT_TRUE(until([&] { return loginFlow()->topViewController() == profile; }));
    const double barBottom = loginFlow()->navigationBar()->frame().maxY();
    for (const auto& field : {profile->nickTextField, profile->telephoneTextField, profile->inviteCodeTextField}) {
        SCOPED_TRACE(field->placeholder());
        ASSERT_TRUE(driving::typeInto(*driver, *field, "").ok());
        driver->advance(SettingForRegisteViewController::kAnimationSeconds);
        driver->settle();
        EXPECT_EQ(profile->boardView->frame().origin.y, -55);
        const Rect onScreen = field->convertRectTo(field->bounds(), nullptr);
        EXPECT_GE(onScreen.origin.y, barBottom) << "under the navigation bar";
        EXPECT_LE(onScreen.maxY(), app->window->bounds().height() - Keyboard::kHeight) << "under the keyboard";
        if (field == profile->nickTextField) screenshot("start_first_profile_editing");
    }
    profile->view()->endEditing(true);
}

// --- The tab bar after each login road ------------------------------------------------------------

TEST_F(AppStartRoads, ThePasswordLoginOpensTheAskedTabWithItsBar) {
    server->answer(ApiType::Login, ScriptedAnswer::envelope(passwordLoginAnswer("7", "T7")));
    openLoginThroughTheGate();
    fill(loginScreen()->userNameTextField, "13800000000");
    fill(loginScreen()->userPwdTextField, "secret1");
    tap("登录");
    ASSERT_TRUE(until([&] { return loginFlow() == nullptr; })) << "the login screen stays";
    EXPECT_EQ(app->tab()->selectedIndex(), 2u);
    EXPECT_TRUE(tabBarShown());
}

TEST_F(AppStartRoads, ANewQQMemberFinishingTheProfileSeesTheFirstTabWithItsBar) {
    server->answer(106, ScriptedAnswer::envelope(Value::dictionary(
                            {{"ticket", "T2002"},
                             {"user", Value::dictionary({{"userid", "2002"}, {"username", "QQ2002"},
                                                         {"true_name", "小企鹅"}, {"isNewUser", "1"}})}})));
    server->answer(ApiType::UpdateProfile, ScriptedAnswer::envelope(Value::dictionary({{"nickname", "小企鹅"}})));
    openLoginThroughTheGate();
    tap("其他方式登录");
    tap(loginScreen()->qqButton);
    ASSERT_TRUE(QQAuthorization::handleOpenURL(QQKit::shared()->answerAuthorize("QTOKEN", "QQOPEN")));
    ASSERT_TRUE(QQKit::shared()->answerUserInfo(0, 0, Value::dictionary({{"nickname", "小企鹅"}})));
    ASSERT_TRUE(until([&] { return std::dynamic_pointer_cast<thirdLoginMessageVC>(loginFlow()->topViewController()) != nullptr; }));
    auto join = std::dynamic_pointer_cast<thirdLoginMessageVC>(loginFlow()->topViewController());
    // The first tab stays at its root meanwhile.
    ASSERT_EQ(tabStack(0)->viewControllers().size(), 1u);

    fill(join->messageView->phonenumTextfield, "13812345678");
    join->view()->endEditing(true);
    tap("立即开通账号");
    ASSERT_TRUE(until([] { return driving::topAlert() != nullptr; }));
    driver->advance(thirdLoginMessageVC::kConfirmationSeconds);
    ASSERT_TRUE(until([&] { return loginFlow() == nullptr; }));
    EXPECT_EQ(app->tab()->selectedIndex(), 0u);
    EXPECT_TRUE(tabBarShown()) << "the tab bar stayed hidden";
    screenshot("start_after_join");
}

// --- What a login fetches -------------------------------------------------------------------------

TEST_F(AppStartRoads, APasswordLoginUpdatesTheRegionsWhenAskedAndFetchesTheDefaultAddress) {
    auto db = ShareDatabaseManager::sharedDBManager();
    const auto region = [&](const std::string& id) {
        return db->queryEntity("TM_ADDRESS", Value("where ID = " + sqlQuote(Value(id))));
    };
    struct Case {
        const char* name;
        Value upgrade;  // "res.m_ugd_addr"
        bool regionsAsked;
    };
    const Case cases[] = {{"asked", Value(true), true}, {"not asked", Value(false), false}, {"absent", Value(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->clearRecords();
        db->deleteRecord("TM_ADDRESS", Value(""));
        db->insert("TM_ADDRESS", Value::dictionary({{"ID", "r2"}, {"ADDR_NAME", "旧区"}, {"OP_TM", "20200101000000000"}}));
        db->insert("TM_ADDRESS", Value::dictionary({{"ID", "r3"}, {"ADDR_NAME", "留下"}, {"OP_TM", "20200101000000000"}}));
        Value login = passwordLoginAnswer("7", "T7");
        if (!c.upgrade.isNil()) login.set("m_ugd_addr", c.upgrade);
        server->answer(ApiType::Login, ScriptedAnswer::envelope(login));
        server->answer(ApiType::RegionUpdates,
                       ScriptedAnswer::envelope(Value::array(
                           {Value::dictionary({{"id", "r1"}, {"addrCode", "110000"}, {"addrName", "北京"},
                                               {"opTm", "20240101000000000"}, {"addrLevel", "1"},
                                               {"parentCode", "0"}, {"opCode", "I"}}),
                            Value::dictionary({{"id", "r2"}, {"opCode", "D"}}),
                            Value::dictionary({{"id", "r3"}, {"addrName", "不变"}, {"opCode", "U"}})})));
        server->answer(ApiType::AddressList,
                       ScriptedAnswer::envelope(Value::dictionary(
                           {{"count", "1"},
                            {"uaInfos", Value::array({Value::dictionary({{"id", "a1"}, {"realName", "小林"},
                                                                         {"phone", "13800000000"},
                                                                         {"detailAddress", "长安街1号"},
                                                                         {"flag", "1"}})})}})));
        bool done = false;
        UserModel::sharedUser()->userLoginWithName("13800000000", "secret1", [&] { done = true; }, [&] { done = true; });
        ASSERT_TRUE(until([&] { return done && !server->requestsOfType(ApiType::AddressList).empty(); }));

        // The default address, asked for the first page of one.
        const auto lists = server->requestsOfType(ApiType::AddressList);
        ASSERT_EQ(lists.size(), 1u);
        EXPECT_EQ(lists[0].field("userId"), "7");
        EXPECT_EQ(lists[0].field("ticket"), "T7");
        EXPECT_EQ(lists[0].field("sPage"), "1");
        EXPECT_EQ(lists[0].field("pageSize"), "1");
        ASSERT_TRUE(until([] { return USerDefalut::shareInstance()->receiveName() == Value("小林"); }));
        EXPECT_EQ(UserDefaults::standard()->objectForKey("kCachedContactPhone"), Value("13800000000"));

        if (c.regionsAsked) {
            ASSERT_TRUE(until([&] { return !region("r1").empty() && region("r2").empty(); }));
            const auto asked = server->requestsOfType(ApiType::RegionUpdates);
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].field("addr_max_tm"), "20200101000000000");
            EXPECT_EQ(region("r1").front()["ADDR_NAME"], Value("北京"));
            EXPECT_EQ(region("r1").front()["OP_TM"], Value("20240101000000000"));
            EXPECT_EQ(region("r3").front()["ADDR_NAME"], Value("留下")) << "an unknown code changes nothing";
        } else {
            settle();
            EXPECT_TRUE(server->requestsOfType(ApiType::RegionUpdates).empty());
            EXPECT_FALSE(region("r2").empty());
        }
        USerDefalut::shareInstance()->setReceiveName(Value());
    }
}

// --- What the member reads ------------------------------------------------------------------------

// ✓ of 填写资料 checks the number while its number pad is still up: the tip
// stands above the keys, where it can be read; with the keys down it stands
// at its own place low on the screen.
TEST_F(AppStartRoads, ATipWhileTheNumberPadIsUpStandsAboveItsKeys) {
    auto profile = registerThroughTheGate();
    ASSERT_TRUE(profile);
    fill(profile->nickTextField, "小新");
    fill(profile->telephoneTextField, "12345");
    ASSERT_TRUE(Keyboard::shared()->isVisible());
    tap(profile->doneButton);
    driver->settle();
    ASSERT_TRUE(Keyboard::shared()->isVisible()) << "the number pad went down";
    auto tip = ProgressOverlay::overlayFor(*app->window);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->labelText(), "请输入正确的手机号");
    EXPECT_TRUE(driver->showsText("请输入正确的手机号")) << "the tip lies under the keys";
    const Rect box = tip->convertRectTo(tip->boxRect(), nullptr);
    EXPECT_LE(box.maxY(), Keyboard::shared()->frame().minY());
    EXPECT_GE(box.minY(), loginFlow()->navigationBar()->frame().maxY());
    // Drawn: the box's dark middle, where the keys' light grey would be otherwise.
    auto picture = driver->snapshot();
    ASSERT_TRUE(picture);
    const double scale = picture->scale();
    const Rgba8 inside = picture->uprightBitmap().colorAt(static_cast<int>(box.midX() * scale),
                                                          static_cast<int>((box.minY() + 4) * scale));
    EXPECT_LT(inside.r + inside.g + inside.b, 200) << "no dark tip box drawn there";
    screenshot("start_first_profile_tip_above_keys");
    RunLoop::main().advance(2.0);
    driver->settle();
    EXPECT_FALSE(ProgressOverlay::overlayFor(*app->window));

    // Keys down, the same tip at its own place.
    ASSERT_TRUE(driver->tapAt(Point{160, 69}).ok());
    driver->settle();
    ASSERT_FALSE(Keyboard::shared()->isVisible());
    tap(profile->doneButton);
    driver->settle();
    tip = ProgressOverlay::overlayFor(*app->window);
    ASSERT_TRUE(tip);
    EXPECT_TRUE(driver->showsText("请输入正确的手机号"));
    EXPECT_NEAR(tip->convertRectTo(tip->boxRect(), nullptr).midY(), app->window->bounds().midY() + 150, 1);
    RunLoop::main().advance(2.0);
    driver->settle();
}

// A refusal without words reads the general text, a success the screen's own.
TEST_F(AppStartRoads, TheFirstProfileAnsweredWithoutWordsNeverShowsAWordlessAlert) {
    // After a registration; its success closes the login flow, so it comes last.
    {
        SCOPED_TRACE("填写资料");
        auto profile = registerThroughTheGate();
        ASSERT_TRUE(profile);
        fill(profile->telephoneTextField, "13900139000");
        ASSERT_TRUE(driver->tapAt(Point{160, 69}).ok());
        for (const test::WordlessAnswer& answer : test::kWordlessAnswers) {
            SCOPED_TRACE(answer.name);
            server->answerOnce(ApiType::UpdateProfile, ScriptedAnswer::json(answer.body));
            tap(profile->doneButton);
            ASSERT_TRUE(until([] { return driving::topAlert() != nullptr; }));
            EXPECT_TRUE(test::alertHasWords(*driver, answer.meaning));
            if (std::string(answer.body) == "[]") screenshot("start_first_profile_bare_list");
            ASSERT_TRUE(test::closeAlerts(*driver));
        }
        ASSERT_TRUE(until([&] { return loginFlow() == nullptr; }));
    }
}

// A code the service sent without saying so still reads that it went, under
// the screen's own title; a refusal without words reads the general text.
TEST_F(AppStartRoads, ACodeSentWithoutWordsReadsThatItWent) {
    struct Case {
        const char* link;  // the login screen's link to the form
        int type;          // the code request the form sends
        const char* sentTitle;
        const char* failedTitle;
    };
    const Case cases[] = {
        {"注册新账号", ApiType::RegisterCode, "成功验证码", "获取验证码失败"},
        {"忘记密码?", ApiType::PasswordCode, "获取验证码", "获取验证码"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        openLoginThroughTheGate();
        tap(c.link);
        std::shared_ptr<TextField> phone;
        std::shared_ptr<Button> codeButton;
        ASSERT_TRUE(until([&] {
            auto top = loginFlow()->topViewController();
            if (auto form = std::dynamic_pointer_cast<RegisterViewController>(top)) {
                phone = form->phoneNumberTextField;
                codeButton = form->getPhoneCodelButton;
            } else if (auto form = std::dynamic_pointer_cast<FindPasswordViewController>(top)) {
                phone = form->phoneNumberTextField;
                codeButton = form->getPhoneCodelButton;
            }
            return phone != nullptr;
        }));
        tap(phone);
        ASSERT_TRUE(test::tapKeys(*driver, "13800138000"));
        for (const test::WordlessAnswer& answer : test::kWordlessAnswers) {
            SCOPED_TRACE(answer.name);
            const std::size_t asked = server->requestsOfType(c.type).size();
            server->answerOnce(c.type, ScriptedAnswer::json(answer.body));
            tap(codeButton);
            ASSERT_TRUE(until([] { return driving::topAlert() != nullptr; }));
            EXPECT_EQ(server->requestsOfType(c.type).size(), asked + 1);
            EXPECT_TRUE(test::alertHasWords(*driver, answer.meaning, "验证码已发送"));
            const std::string title = driving::topAlert()->title();
            if (answer.meaning == test::AnswerMeaning::Success) {
                EXPECT_EQ(title, c.sentTitle);
                screenshot(std::string("start_code_sent_without_words_") + (c.type == ApiType::RegisterCode ? "register" : "recovery"));
            } else if (answer.meaning == test::AnswerMeaning::Refusal) {
                EXPECT_EQ(title, c.failedTitle);
            }
            ASSERT_TRUE(test::closeAlerts(*driver));
            // A code that went holds the button until its countdown ran out.
            RunLoop::main().advance(91);
            driver->settle();
        }
        // Back to the login screen and out of the flow, as the member leaves it.
        tap(backButton(*loginFlow()->topViewController()));
        ASSERT_TRUE(until([&] { return loginFlow()->viewControllers().size() == 1; }));
        tap(backButton(*loginFlow()->topViewController()));
        ASSERT_TRUE(until([&] { return loginFlow() == nullptr; }));
    }
}

TEST_F(AppStartRoads, AProfileSaveAnsweredWithoutWordsNeverShowsAWordlessAlert) {
    logInMember();
    tap("个人中心");
    ASSERT_TRUE(until([&] { return app->tab()->selectedIndex() == 3; }));
    ASSERT_TRUE(until([&] { return driver->showsText("小林"); }));  // past the loading page
    {
        SCOPED_TRACE("编辑个人资料");
        for (const test::WordlessAnswer& answer : test::kWordlessAnswers) {
            SCOPED_TRACE(answer.name);
            if (tabStack(3)->viewControllers().size() == 1) tapHead();
            std::shared_ptr<UserSettingsViewController> settings;
            ASSERT_TRUE(until([&] {
                settings = std::dynamic_pointer_cast<UserSettingsViewController>(tabStack(3)->topViewController());
                return settings != nullptr;
            }));
            fill(settings->nickNameTextField, "新名字");
            settings->view()->endEditing(true);
            server->answerOnce(ApiType::UpdateProfile, ScriptedAnswer::json(answer.body));
            tap(settings->doneButton);
            ASSERT_TRUE(until([] { return driving::topAlert() != nullptr; }));
            EXPECT_TRUE(test::alertHasWords(*driver, answer.meaning));
            if (std::string(answer.body) == "[]") screenshot("start_profile_settings_bare_list");
            if (answer.meaning != test::AnswerMeaning::Success) {
                ASSERT_TRUE(test::closeAlerts(*driver));
            }
            RunLoop::main().advance(UserSettingsViewController::kSuccessAlertSeconds);
            driver->settle();
        }
    }
}

}  // namespace
}  // namespace kv
