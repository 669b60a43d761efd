// The login screen on its own: the platform row as the installed apps allow,
// the empty-field alert, the return key, the cancel button over another tab,
// and the QQ sign-in's answers (no service needed for any of these).
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Shell/FindPasswordViewController.h"
#include "Shell/RegisterViewController.h"
#include "Shell/ShareQQ.h"
#include "Shell/UserModel.h"
#include "foundation/UserDefaults.h"
#include "login_support.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace kv {
namespace {

using login_test::LoginScreenFixture;

// Drives the screen with taps and typed text, then reads back visible views, alerts, toasts, the
// recorded events and the requests noted by the QQ kit. The window is built once per test, while
// the login screen is presented by the test itself, in table tests once for each row. The QQ
// sign-in tests reuse that window but start the sign-in directly on ShareQQ and answer it by hand:
// first the authorization as a URL, then the profile. The kits, the user defaults and ShareQQ are
// shared objects, so what a test needs from them is set before the step that reads it.
class LoginScreenTest : public ::testing::Test, public LoginScreenFixture {
  protected:
    void SetUp() override { setUpWindow(); }
    void TearDown() override { tearDownWindow(); }
};

// --- The platform row -------------------------------------------------------------------

struct PlatformRowCase {
    bool qq, wx, wb;
    // Left edges of the visible buttons and captions; nothing for a hidden one.
    std::optional<double> qqX, wxX, wbX;
    // A caption has no value exactly where its button has none, since the two are shown and hidden
    // together.
    std::optional<double> qqLabelX, wxLabelX, wbLabelX;
    // One installed app is enough for the decoration; it goes away only when all three are
    // missing.
    bool decorationShown;
};

// The layout puts the buttons at 67.5, 137.5 and 207.5 and their captions 5 points further left.
const PlatformRowCase kPlatformRows[] = {
    {true, true, true, 67.5, 137.5, 207.5, 62.5, 132.5, 202.5, true},
    {false, true, true, std::nullopt, 87.5, 167.5, std::nullopt, 82.5, 162.5, true},
    {true, false, true, 67.5, std::nullopt, 207.5, 62.5, std::nullopt, 202.5, true},
    {true, true, false, 97.5, 207.5, std::nullopt, 92.5, 202.5, std::nullopt, true},
    // QQ alone takes Weibo's place less 70 (its caption less 65).
    {true, false, false, 137.5, std::nullopt, std::nullopt, 137.5, std::nullopt, std::nullopt, true},
    {false, true, false, std::nullopt, 137.5, std::nullopt, std::nullopt, 132.5, std::nullopt, true},
    {false, false, true, std::nullopt, std::nullopt, 137.5, std::nullopt, std::nullopt, 132.5, true},
    {false, false, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
     false},
};

TEST_F(LoginScreenTest, ThePlatformRowShowsTheInstalledAppsWhereTheTableSays) {
    // The eight rows are all the combinations of the three flags. They follow no common spacing:
    // without QQ the other two stand 80 points apart, without WeChat 140 and without Weibo 110, so
    // each combination needs its own numbers.
    for (const PlatformRowCase& row : kPlatformRows) {
        SCOPED_TRACE(testing::Message() << "QQ " << row.qq << " WeChat " << row.wx << " Weibo " << row.wb);
        // The flags are set before the screen is made, so that its layout is worked out from this
        // row and not from the one before.
        QQKit::shared()->setQQInstalled(row.qq);
        WeChatKit::shared()->setWXAppInstalled(row.wx);
        WeiboKit::shared()->setWeiboAppInstalled(row.wb);
        auto screen = presentLogin();

        // One optional carries two checks: no value means that the view must be hidden, a value
        // means that it must be visible with its left edge there. The frame of a hidden view is
        // left unchecked.
        auto expectAt = [&](const std::shared_ptr<View>& view, std::optional<double> x, const char* what) {
            SCOPED_TRACE(what);
            EXPECT_EQ(driver->isVisible(*view), x.has_value());
            if (x) {
                EXPECT_DOUBLE_EQ(view->frame().origin.x, *x);
            }
        };
        expectAt(screen->qqButton, row.qqX, "QQ button");
        expectAt(screen->wXButton, row.wxX, "WeChat button");
        expectAt(screen->weibButton, row.wbX, "Weibo button");
        expectAt(screen->qqLabel, row.qqLabelX, "QQ caption");
        expectAt(screen->wXLabel, row.wxLabelX, "WeChat caption");
        expectAt(screen->weibLabel, row.wbLabelX, "Weibo caption");
        EXPECT_EQ(driver->showsText("使用合作账号登录"), row.decorationShown);
        EXPECT_EQ(driver->isVisible(*screen->_leftView), row.decorationShown);
        EXPECT_EQ(driver->isVisible(*screen->_rightView), row.decorationShown);
        EXPECT_EQ(driver->isVisible(*screen->_otherLoginBtn), row.decorationShown);
        // The captions follow their buttons: a visible caption is what a person reads.
        EXPECT_EQ(driver->showsText("微信"), row.wxX.has_value());

        // The window stays for the whole table, so the screen has to go before the next row
        // presents a new one over the same root.
        screen->dismissViewControllerAnimated(false);
        driver->settle();
    }
}

TEST_F(LoginScreenTest, TheScreenShowsItsFieldsTitleAndBarButtons) {
    auto screen = presentLogin();
    EXPECT_TRUE(driver->showsText("会员登陆"));
    EXPECT_TRUE(driver->showsText("忘记密码?"));
    // These compare pointers: the tag has to lead to the very field the screen holds, not to a
    // similar one.
    EXPECT_EQ(driver->findByTag(kLoginUserNameFieldTag), screen->userNameTextField);
    EXPECT_EQ(driver->findByTag(kLoginPasswordFieldTag), screen->userPwdTextField);
    EXPECT_TRUE(screen->userPwdTextField->isSecureTextEntry());
    // The name field has the keyboard as the screen opens.
    EXPECT_TRUE(screen->userNameTextField->isFirstResponder());
    // With the keyboard away the platform row shows too.
    tap("其他方式登录");
    driver->settle();
    screenshot("login_screen");
}

TEST_F(LoginScreenTest, TheLastLoginNameIsFilledInWhenTheScreenShows) {
    // Stored before the screen is presented, because the name is filled in as it shows.
    UserDefaults::standard()->setObject(Value("xiaoming"), kUserDefaultCachedLoginNameKey);
    auto screen = presentLogin();
    EXPECT_EQ(screen->userNameTextField->text(), "xiaoming");
    // The name alone is remembered; the password has to be typed each time.
    EXPECT_TRUE(screen->userPwdTextField->text().empty());
}

// --- Empty fields and the return key ------------------------------------------------------

TEST_F(LoginScreenTest, AnEmptyFieldGetsTheAlertAndNoAttempt) {
    struct Case {
        const char* name;
        const char* password;
    };
    // Both fields empty, then one of each: a single missing field is enough to stop the attempt.
    for (const Case& c : {Case{"", ""}, Case{"xiaoming", ""}, Case{"", "123456"}}) {
        SCOPED_TRACE(testing::Message() << "name '" << c.name << "' password '" << c.password << "'");
        auto screen = presentLogin();
        // An empty C string starts with its terminator, so the condition is false and the field is
        // left untouched.
        if (*c.name) typeInto(screen->userNameTextField, c.name);
        if (*c.password) typeInto(screen->userPwdTextField, c.password);
        tap("登录");
        driver->settle();

        auto alert = driving::topAlert();
        // The alert is dereferenced below, so the test has to end here if there is none.
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), "登入失败");
        EXPECT_EQ(alert->message(), "用户名和密码不能为空");
        EXPECT_EQ(driving::alertButtonTitles(*alert), std::vector<std::string>{"好"});
        // No attempt: no overlay, no result, the screen stays.
        EXPECT_EQ(ProgressOverlay::overlayFor(*screen->view()), nullptr);
        EXPECT_TRUE(events.empty());
        EXPECT_TRUE(loginShown());
        // The alert is pressed away first, so that the next row can find only an alert of its own.
        ASSERT_TRUE(driving::pressAlertButton(*driver, "好").ok());
        driver->settle();

        screen->dismissViewControllerAnimated(false);
        driver->settle();
        // presentLogin does not clear the record, so whatever the dismissal reported is dropped
        // here; otherwise the next row's check for no events could fail on it.
        events.clear();
    }
}

TEST_F(LoginScreenTest, ReturnInTheNameFieldMovesToThePasswordField) {
    auto screen = presentLogin();
    typeInto(screen->userNameTextField, "xiaoming");
    // The keyboard's own return key, titled by the field.
    tap("Next");
    EXPECT_TRUE(screen->userPwdTextField->isFirstResponder());
    EXPECT_FALSE(screen->userNameTextField->isFirstResponder());
    // Nothing was attempted.
    driver->settle();
    // The password is still empty, so a login attempt would have raised the empty-field alert; its
    // absence shows that the key only moved the focus.
    EXPECT_EQ(driving::topAlert(), nullptr);
}

TEST_F(LoginScreenTest, ReturnInThePasswordFieldStartsTheLoginAsTheButtonDoes) {
    auto screen = presentLogin();
    // With the name missing the check speaks, as it does for the button.
    typeInto(screen->userPwdTextField, "123456");
    tap("Go");
    driver->settle();
    auto alert = driving::topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "用户名和密码不能为空");
    // The badge markers are reset by any attempt.
    EXPECT_EQ(UserDefaults::standard()->integerForKey("NEWTag"), 0);
}

// --- Leaving -------------------------------------------------------------------------------------

TEST_F(LoginScreenTest, CancelOverAnotherTabReturnsToTheFirstTabAtItsRoot) {
    auto tabs = app->tab();
    // The start is away from the goal in both respects, another tab and a page pushed on its
    // stack, so that the tab change and the return to the root each have something to undo.
    tabs->setSelectedIndex(2);
    // Kept from before the login screen appears, so that the last check counts the pages of the
    // same stack that got the extra one.
    auto navigation = app->navigationController();
    ASSERT_NE(navigation, nullptr);
    navigation->pushViewController(std::make_shared<ViewController>(), false);
    driver->settle();
    ASSERT_EQ(navigation->viewControllers().size(), 2u);

    presentLogin();
    // The cancel button is the left bar item.
    tap(login->navigationItem()->leftBarButtonItems().front()->customView());
    driver->settle();

    EXPECT_FALSE(loginShown());
    // The order matters: the result block reports first, and the closed block follows.
    EXPECT_EQ(events, (std::vector<std::string>{"NO", "closed"}));
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(LoginScreenTest, TheOtherLoginButtonPutsTheKeyboardAwayToShowThePlatformRow) {
    auto screen = presentLogin();
    typeInto(screen->userNameTextField, "xiao");
    ASSERT_TRUE(screen->userNameTextField->isFirstResponder());
    // The keyboard covers the row: a finger cannot reach the buttons.
    EXPECT_FALSE(driver->tapNow(*screen->qqButton).ok());
    tap("其他方式登录");
    EXPECT_FALSE(screen->userNameTextField->isFirstResponder());
    EXPECT_FALSE(screen->userPwdTextField->isFirstResponder());
    driver->settle();
    // The immediate tap on this same button failed while the keyboard was up. Now it has to
    // arrive, and the one recorded request shows that it started the sign-in.
    tap(screen->qqButton);
    EXPECT_EQ(QQKit::shared()->authorizeRequests().size(), 1u);
}

TEST_F(LoginScreenTest, TheLinksOpenPasswordRecoveryAndRegistrationOnTheLoginStack) {
    struct Case {
        const char* link;
        // A lambda without captures converts to this plain function pointer, so every row can
        // bring its own class check.
        bool (*isExpected)(const ViewController&);
    };
    const Case cases[] = {
        {"忘记密码?", [](const ViewController& c) { return c.isKindOf<FindPasswordViewController>(); }},
        {"注册新账号", [](const ViewController& c) { return c.isKindOf<RegisterViewController>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        presentLogin();
        tap("其他方式登录");  // the keyboard away
        tap(c.link);
        driver->settle();
        // The login screen and the page just opened: the link pushes onto the login's own
        // navigation stack and does not present a new screen.
        ASSERT_EQ(loginNavigation->viewControllers().size(), 2u);
        EXPECT_TRUE(c.isExpected(*loginNavigation->topViewController()));
        // Following a link is not a result, so neither block may have been called yet.
        EXPECT_TRUE(events.empty());
        // The login screen is dismissed while another page lies on top of it. The next row gets a
        // new navigation controller from presentLogin, so its stack starts again with one page.
        login->dismissViewControllerAnimated(false);
        driver->settle();
    }
}

// --- The QQ sign-in --------------------------------------------------------------------------------

class QQSignInTest : public LoginScreenTest {
  protected:
    // Leaves one authorization request waiting, so a test only has to answer it. The base set-up
    // runs first because it creates the driver that open() uses.
    void SetUp() override {
        LoginScreenTest::SetUp();
        qq = ShareQQ::sharedInstance();
        qq->TencentLoginOAuth([this](const Value& identity) { identities.push_back(identity); });
    }
    // Hands an answer's URL to the sign-in and runs the work it queued. The assertion leaves only
    // this helper, so after an empty URL the calling test goes on with its own checks.
    void open(const std::string& url) {
        ASSERT_FALSE(url.empty());
        EXPECT_TRUE(QQAuthorization::handleOpenURL(url));
        driver->runUntilIdle();
    }

    std::shared_ptr<ShareQQ> qq;
    // One entry for each call of the callback, empty values included. This tells a sign-in that
    // called back with nothing from one that did not call back at all.
    std::vector<Value> identities;
};

TEST_F(QQSignInTest, AsksForTheProfilePermissionsThroughTheApp) {
    const auto& requests = QQKit::shared()->authorizeRequests();
    // The request was made by SetUp; nothing in this test starts another.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].permissions, (std::vector<std::string>{"get_simple_userinfo", "get_info"}));
    EXPECT_TRUE(requests[0].webAllowed);
    EXPECT_EQ(requests[0].appId, kQQAppId);
}

TEST_F(QQSignInTest, RefusalsAreToldByAShortMessageAndNeverCallBack) {
    struct Case {
        QQKit::SignInFailure failure;
        const char* message;
    };
    for (const Case& c :
         {Case{QQKit::SignInFailure::Cancelled, "取消登录"}, Case{QQKit::SignInFailure::Failed, "登录失败"},
          Case{QQKit::SignInFailure::NoNetwork, "无网络连接，请设置网络"}}) {
        SCOPED_TRACE(c.message);
        // The sign-in is not started again between rows: all three refusals are answers to the
        // request from SetUp.
        open(QQKit::shared()->answerAuthorizeFailure(c.failure));
        // The whole list is compared, so a message left over from the row before would fail here
        // too.
        EXPECT_EQ(toastTexts(), std::vector<std::string>{c.message});
        driver->advance(1);  // the message goes after 0.3 s and its fades
        EXPECT_TRUE(toastTexts().empty());
    }
    // Not even an empty identity may have arrived after the three refusals.
    EXPECT_TRUE(identities.empty());
}

TEST_F(QQSignInTest, TheProfileAnswerBecomesTheIdentityOrNothing) {
    struct Case {
        const char* what;
        int retCode, detailRetCode;
        Value profile;
        Value identity;
    };
    // In the complete row nickname becomes nickName, figureurl_qq_2 becomes portraitImgUrl, the
    // open id becomes userId, and cp is added. Without a picture the key is left out and not set
    // to an empty text. Either code other than 0 gives an empty value, even when a nickname came
    // with it, as in the third row.
    const Case cases[] = {
        {"complete", 0, 0,
         Value::dictionary({{"nickname", "小企鹅"}, {"figureurl_qq_2", "http://q.example/2.png"}}),
         Value::dictionary({{"userId", "OPEN1"},
                            {"nickName", "小企鹅"},
                            {"portraitImgUrl", "http://q.example/2.png"},
                            {"cp", "QQ"}})},
        {"without a picture", 0, 0, Value::dictionary({{"nickname", "小企鹅"}}),
         Value::dictionary({{"userId", "OPEN1"}, {"nickName", "小企鹅"}, {"cp", "QQ"}})},
        {"detailed code not 0", 0, 100030, Value::dictionary({{"nickname", "小企鹅"}}), Value()},
        {"return code not 0", -1, 0, Value::dictionary(), Value()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared so that the count below speaks of this row alone.
        identities.clear();
        qq->TencentLoginOAuth([this](const Value& identity) { identities.push_back(identity); });
        open(QQKit::shared()->answerAuthorize("TOKEN", "OPEN1"));
        // The profile is a second answer, possible only after the authorization was accepted; true
        // means that a profile request was waiting for it.
        ASSERT_TRUE(QQKit::shared()->answerUserInfo(c.retCode, c.detailRetCode, c.profile));
        // A failed profile also calls back once, with an empty value, unlike a refused
        // authorization, which does not call back.
        ASSERT_EQ(identities.size(), 1u);
        EXPECT_EQ(identities[0], c.identity);
    }
}

TEST_F(QQSignInTest, WithoutAnAccessTokenNoProfileIsAsked) {
    open(QQKit::shared()->answerAuthorize("", "OPEN1"));
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"登录失败\n没有获取到AccessToken!\n"});
    // False shows that no profile request was waiting: an open id without a token is not enough to
    // ask for one.
    EXPECT_FALSE(QQKit::shared()->answerUserInfo(0, 0, Value::dictionary()));
    EXPECT_TRUE(identities.empty());
}

TEST_F(LoginScreenTest, WithoutTheQQAppTheButtonExplainsAndAsksNothing) {
    // The button is hidden then; the sign-in says it too when asked.
    QQKit::shared()->setQQInstalled(false);
    bool called = false;
    ShareQQ::sharedInstance()->TencentLoginOAuth([&](const Value&) { called = true; });
    driver->settle();
    auto alert = driving::topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "温馨提示");
    EXPECT_EQ(alert->message(), "您未安装QQ,请安装QQ或通过其他方式登录");
    EXPECT_EQ(driving::alertButtonTitles(*alert), std::vector<std::string>{"确定"});
    // The request in the other tests allows the web page as well, but without the app no request
    // is made at all.
    EXPECT_TRUE(QQKit::shared()->authorizeRequests().empty());
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace kv
