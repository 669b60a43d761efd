// Typing on the forms of the login flow ends the way each form says, with the
// drawn keys: on the password recovery a touch beside the fields, the number
// pad's phone and the lower password fields alike; on the profile completed
// after a registration a touch on the background, which also brings the
// lifted form back. After it the keyboard is down, the control that lay
// lowest takes a finger and no field gained a letter.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../../../support/TypingEnds.h"
#include "register_flow_support.h"
#include "ui/Keyboard.h"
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
        };
    }
};

TEST_F(ShellTypingEnds, EachLoginFlowFormEndsTypingAsItSays) {
    test::expectEachRowEndsTyping(*driver, rows(), [&] {
        dismissAlerts();
        if (loginShown()) {
            window->rootViewController()->dismissViewControllerAnimated(false);
            driver->settle();
        }
    });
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
