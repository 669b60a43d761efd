// Typing on the forms of the login flow ends the way each form says, with the
// drawn keys: on the login screen "其他方式登录", "登录", the password's return
// key and the cancel button, and on short screens a touch on the background;
// on the registration a touch outside the fields, and the password's return
// key once the form can go; on the password recovery a touch beside the
// fields, the number pad's phone and the lower password fields alike, and the
// confirmation's return key; on the profile completed after a registration a
// touch on the background, which also brings the lifted form back, and the
// return key of its nickname and invitation code. After it the keyboard is
// down, the control that lay lowest takes a finger and no field gained a
// letter. The number pads (the phones and the SMS codes) draw no return key:
// their fields' return ways cannot be reached by a finger.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../../../support/TypingEnds.h"
#include "Foundation/ApiTypes.h"
#include "Shell/TavorTabBar.h"
#include "Shell/TavorTabBarController.h"
#include "device/QQKit.h"
#include "register_flow_support.h"
#include "ui/BarButtonItem.h"
#include "ui/Keyboard.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"

namespace kv {
namespace {

using test::ScriptedAnswer;
using test::TypingEndRow;
using test::TypingEndWay;

class ShellTypingEnds : public register_test::RegisterFlowFixture {
  protected:
    template <class Screen>
    std::shared_ptr<Screen> topAs() const {
        return std::dynamic_pointer_cast<Screen>(topScreen());
    }
    // The recovery as a member opens it: "忘记密码?" on the login screen.
    void reachRecovery() {
        presentLogin();
        tap("忘记密码?");
        ASSERT_TRUE(waitFor([&] { return topAs<FindPasswordViewController>() != nullptr; }));
        driver->settle();
        auto form = topAs<FindPasswordViewController>();
        const auto& submit = *form->submitButton;
        EXPECT_GT(submit.convertRectTo(submit.bounds(), nullptr).maxY(), Screen::size().height - Keyboard::kHeight)
            << "确认修改 lies where the keyboard comes";
    }
    // The profile that follows an accepted registration ("注册新账号" on the login screen).
    void reachProfileAfterRegistration() {
        presentLogin();
        tap("注册新账号");
        ASSERT_TRUE(waitFor([&] { return topAs<RegisterViewController>() != nullptr; }));
        driver->settle();
        auto screen = topAs<RegisterViewController>();
        fillRegistration(*screen);
        submitRegistration(*screen, ScriptedAnswer::envelope(register_test::registrationAnswer()));
        ASSERT_TRUE(waitFor([&] { return topAs<SettingForRegisteViewController>() != nullptr; }));
        driver->settle();
    }
    // The registration as a member opens it: "注册新账号" on the login screen.
    void reachRegistration() {
        presentLogin();
        tap("注册新账号");
        ASSERT_TRUE(waitFor([&] { return topAs<RegisterViewController>() != nullptr; }));
        driver->settle();
    }
    // The registration with the number typed and its SMS code come and typed:
    // only the password is missing.
    void reachRegistrationWantingThePassword() {
        reachRegistration();
        auto screen = topAs<RegisterViewController>();
        typeInto(screen->phoneNumberTextField, register_test::kPhone);
        requestCode(
            screen->getPhoneCodelButton, ApiType::RegisterCode,
            ScriptedAnswer::envelope(Value::dictionary({{"encrypt", "E1"}, {"message", "验证码已发送"}})));
        pressAlert("好");
        fill(screen->phoneCodeTextField, "123456");
        closeKeyboard();
        registrationsSent = server->requestsOfType(ApiType::Register).size();
    }
    // The login screen's rows: the member starts on it, the name field taking the keys.
    std::vector<TypingEndRow> loginRows() {
        auto reach = [this](Driver&) {
            presentLogin();
            qqAsked = QQKit::shared()->authorizeRequests().size();
        };
        auto nameField = [this](Driver&) -> std::shared_ptr<View> { return login->userNameTextField; };
        auto passwordField = [this](Driver&) -> std::shared_ptr<View> { return login->userPwdTextField; };
        // The platform row lies under the keys; its QQ button asks the QQ app.
        auto qqButton = [this](Driver&) -> std::shared_ptr<View> { return login->qqButton; };
        const auto asksQQ = test::acts::until(
            "QQ asked", [this] { return QQKit::shared()->authorizeRequests().size() > qqAsked; });
        // The empty-field check's alert is closed before the next tap.
        auto qqAfterTheAlert = [this](Driver& d) -> std::shared_ptr<View> {
            if (alertShown() != "登入失败|用户名和密码不能为空") return nullptr;
            if (!driving::pressAlertButton(d, "好").ok()) return nullptr;
            d.settle();
            return login->qqButton;
        };
        auto cancelButton = [this](Driver&) {
            auto button = login->navigationItem()->leftBarButtonItems().front()->customView();
            return button->convertRectTo(button->bounds(), nullptr).center();
        };
        // Under the keys, once the screen went: the tab bar, whose second tab
        // asks a guest to log in.
        auto secondTab = [this](Driver&) -> std::shared_ptr<View> {
            if (loginShown()) return nullptr;
            return app->tab()->tabBar()->buttons().at(1);
        };
        const auto loginAgain = test::acts::until("the login asked for again", [this] { return loginShown(); });
        return {
            {"shell-login-name-other-login", reach, nameField, "lin", TypingEndWay::Titled, Point{}, {},
             "其他方式登录", qqButton, asksQQ},
            {"shell-login-password-other-login", reach, passwordField, "abc123", TypingEndWay::Titled, Point{},
             {}, "其他方式登录", qqButton, asksQQ},
            {"shell-login-name-login-button", reach, nameField, "lin", TypingEndWay::Titled, Point{}, {}, "登录",
             qqAfterTheAlert, asksQQ},
            {"shell-login-password-login-button", reach, passwordField, "abc123", TypingEndWay::Titled, Point{},
             {}, "登录", qqAfterTheAlert, asksQQ},
            {"shell-login-password-return", reach, passwordField, "abc123", TypingEndWay::Return, Point{}, {}, "",
             qqAfterTheAlert, asksQQ},
            {"shell-login-name-cancel", reach, nameField, "lin", TypingEndWay::TouchAt, Point{}, cancelButton, "",
             secondTab, loginAgain},
            {"shell-login-password-cancel", reach, passwordField, "abc123", TypingEndWay::TouchAt, Point{},
             cancelButton, "", secondTab, loginAgain},
        };
    }
    std::vector<TypingEndRow> registrationRows() {
        auto screen = [this] { return topAs<RegisterViewController>(); };
        auto reach = [this](Driver&) { reachRegistration(); };
        // "已有账号，返回登录", at the form's foot, goes back to the login screen.
        auto backToLogin = [screen](Driver&) -> std::shared_ptr<View> { return screen()->gotoLoginButton; };
        const auto loginOnTop =
            test::acts::until("the login screen on top", [this] { return topAs<LoginViewController>() != nullptr; });
        // Left of the fields, between the number and the code.
        const Point outside{10, 190};
        // The registration went and the service refused it: the member waits
        // for the overlay to go, then taps "立即注册" again.
        auto registerAgain = [this, screen](Driver& d) -> std::shared_ptr<View> {
            if (!waitFor([&] {
                    d.settle();
                    auto overlay = ProgressOverlay::overlayFor(*screen()->view());
                    return server->requestsOfType(ApiType::Register).size() > registrationsSent &&
                           (!overlay || !overlay->isShowing());
                }))
                return nullptr;
            return screen()->registAppBtn;
        };
        const auto sentAgain = test::acts::until("the registration sent again", [this] {
            return server->requestsOfType(ApiType::Register).size() >= registrationsSent + 2;
        });
        return {
            {"shell-register-phone-outside", reach,
             [screen](Driver&) -> std::shared_ptr<View> { return screen()->phoneNumberTextField; }, "138",
             TypingEndWay::TouchAt, outside, {}, "", backToLogin, loginOnTop},
            {"shell-register-code-outside", reach,
             [screen](Driver&) -> std::shared_ptr<View> { return screen()->phoneCodeTextField; }, "1234",
             TypingEndWay::TouchAt, outside, {}, "", backToLogin, loginOnTop},
            {"shell-register-password-outside", reach,
             [screen](Driver&) -> std::shared_ptr<View> { return screen()->passwordTextField; }, "abc",
             TypingEndWay::TouchAt, outside, {}, "", backToLogin, loginOnTop},
            // Lower-case, digits and "@": three of the rule's four kinds.
            {"shell-register-password-return", [this](Driver&) { reachRegistrationWantingThePassword(); },
             [screen](Driver&) -> std::shared_ptr<View> { return screen()->passwordTextField; }, "abc12@",
             TypingEndWay::Return, Point{}, {}, "", registerAgain, sentAgain},
        };
    }
    std::vector<TypingEndRow> rows() {
        auto recovery = [this] { return topAs<FindPasswordViewController>(); };
        auto profile = [this] { return topAs<SettingForRegisteViewController>(); };
        auto recoverySubmit = [recovery](Driver&) -> std::shared_ptr<View> { return recovery()->submitButton; };
        auto lowestProfileField = [profile](Driver&) -> std::shared_ptr<View> { return profile()->inviteCodeTextField; };
        // Under the navigation bar, above the first field.
        const Point besideRecovery{160, 69};
        // Below the profile's form, lifted while typing, and above the keys.
        const Point belowProfile{160, 340};
        return {
            {"shell-recovery-phone-beside", [this](Driver&) { reachRecovery(); },
             [recovery](Driver&) -> std::shared_ptr<View> { return recovery()->phoneNumberTextField; }, "138",
             TypingEndWay::TouchAt, besideRecovery, {}, "", recoverySubmit},
            {"shell-recovery-confirm-beside", [this](Driver&) { reachRecovery(); },
             [recovery](Driver&) -> std::shared_ptr<View> { return recovery()->confirmPsdTextField; }, "abc123",
             TypingEndWay::TouchAt, besideRecovery, {}, "", recoverySubmit},
            {"shell-profile-after-registration-nick-beside", [this](Driver&) { reachProfileAfterRegistration(); },
             [profile](Driver&) -> std::shared_ptr<View> { return profile()->nickTextField; }, "lin",
             TypingEndWay::TouchAt, belowProfile, {}, "", lowestProfileField},
            {"shell-profile-after-registration-phone-beside", [this](Driver&) { reachProfileAfterRegistration(); },
             [profile](Driver&) -> std::shared_ptr<View> { return profile()->telephoneTextField; }, "139",
             TypingEndWay::TouchAt, belowProfile, {}, "", lowestProfileField},
            // The confirmation's return checks the form, which says what is
            // missing; "确认修改" checks it again once that alert is closed.
            {"shell-recovery-confirm-return", [this](Driver&) { reachRecovery(); },
             [recovery](Driver&) -> std::shared_ptr<View> { return recovery()->confirmPsdTextField; }, "abc123",
             TypingEndWay::Return, Point{}, {}, "",
             [this, recovery](Driver& d) -> std::shared_ptr<View> {
                 if (alertShown() != "|手机号码不能为空") return nullptr;
                 if (!driving::pressAlertButton(d, "好").ok()) return nullptr;
                 d.settle();
                 return recovery()->submitButton;
             },
             test::acts::until("the check's alert again", [this] { return alertShown() == "|手机号码不能为空"; })},
            {"shell-profile-after-registration-nick-return", [this](Driver&) { reachProfileAfterRegistration(); },
             [profile](Driver&) -> std::shared_ptr<View> { return profile()->nickTextField; }, "lin",
             TypingEndWay::Return, Point{}, {}, "", lowestProfileField, test::acts::focuses(lowestProfileField)},
            {"shell-profile-after-registration-invite-return", [this](Driver&) { reachProfileAfterRegistration(); },
             lowestProfileField, "abc", TypingEndWay::Return, Point{}, {}, "", lowestProfileField,
             test::acts::focuses(lowestProfileField)},
        };
    }
    void backToStart() {
        dismissAlerts();
        if (loginShown()) {
            window->rootViewController()->dismissViewControllerAnimated(false);
            driver->settle();
        }
    }

    std::size_t qqAsked = 0;
    std::size_t registrationsSent = 0;
};

// On screens lower than 500 points a touch on the login screen's background
// ends the typing.
class ShortScreenShellTypingEnds : public ShellTypingEnds {
  protected:
    void SetUp() override {
        Screen::setSize({320, 480});
        ShellTypingEnds::SetUp();
    }
    void TearDown() override {
        ShellTypingEnds::TearDown();
        Screen::setSize({320, 568});
    }
};

TEST_F(ShellTypingEnds, EachLoginFlowFormEndsTypingAsItSays) {
    test::expectEachRowEndsTyping(*driver, rows(), [&] { backToStart(); });
}

TEST_F(ShellTypingEnds, TheLoginScreensButtonsAndReturnKeyEndTheTyping) {
    test::expectEachRowEndsTyping(*driver, loginRows(), [&] { backToStart(); });
}

TEST_F(ShellTypingEnds, TheRegistrationEndsTypingOutsideTheFieldsAndWhenThePasswordsReturnSendsIt) {
    server->answer(ApiType::Register, ScriptedAnswer::envelope(Value::dictionary(), 1005, "该手机号已注册"));
    test::expectEachRowEndsTyping(*driver, registrationRows(), [&] { backToStart(); });
}

TEST_F(ShortScreenShellTypingEnds, ATouchOnTheLoginScreensBackgroundEndsTheTyping) {
    auto reach = [this](Driver&) { presentLogin(); };
    // Left of the fields, under the navigation bar.
    const Point background{10, 150};
    // "注册新账号" lies under the keys on this screen and opens the registration.
    auto registration = [this](Driver&) -> std::shared_ptr<View> { return login->registBtn; };
    const auto opened = test::acts::until(
        "the registration on top", [this] { return topAs<RegisterViewController>() != nullptr; });
    const std::vector<TypingEndRow> rows = {
        {"shell-login-name-background-short", reach,
         [this](Driver&) -> std::shared_ptr<View> { return login->userNameTextField; }, "lin",
         TypingEndWay::TouchAt, background, {}, "", registration, opened},
        {"shell-login-password-background-short", reach,
         [this](Driver&) -> std::shared_ptr<View> { return login->userPwdTextField; }, "abc123",
         TypingEndWay::TouchAt, background, {}, "", registration, opened},
    };
    test::expectEachRowEndsTyping(*driver, rows, [&] { backToStart(); });
}

// The recovery's return keys as the drawn keyboard shows them: the new
// password's goes on to the confirmation, the confirmation's ends the typing
// and checks the form, which tells what is missing.
TEST_F(ShellTypingEnds, TheRecoverysReturnKeysGoOnAndThenEndAndCheck) {
    reachRecovery();
    auto form = topAs<FindPasswordViewController>();
    ASSERT_TRUE(form);
    auto pressReturn = [&](const TextField& field) {
        auto key = test::drawnKey(returnKeyTitle(field.returnKeyType(), false));
        ASSERT_TRUE(key) << "a drawn return key";
        ASSERT_TRUE(driver->tap(*key).ok());
        driver->settle();
    };
    tap(form->passwordTextField);
    driver->settle();
    ASSERT_TRUE(test::tapKeys(*driver, "abc123"));
    pressReturn(*form->passwordTextField);
    EXPECT_TRUE(form->confirmPsdTextField->isFirstResponder()) << "the return goes on to the confirmation";
    EXPECT_TRUE(Keyboard::shared()->isVisible());
    ASSERT_TRUE(test::tapKeys(*driver, "abc123"));
    pressReturn(*form->confirmPsdTextField);
    EXPECT_FALSE(Keyboard::shared()->isVisible());
    EXPECT_FALSE(form->confirmPsdTextField->isFirstResponder());
    EXPECT_EQ(alertShown(), "|手机号码不能为空");
    pressAlert("好");
    EXPECT_EQ(form->passwordTextField->text(), "abc123");
    EXPECT_EQ(form->confirmPsdTextField->text(), "abc123");
    EXPECT_TRUE(driver->canTakeFinger(*form->submitButton).ok());
}

}  // namespace
}  // namespace kv
