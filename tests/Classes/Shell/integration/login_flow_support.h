// The login screen against the loopback service: the service, the
// platforms' web interfaces on the same loopback server, the kits registered,
// the app's window with the login screen presented, and a record of what the
// screen reported.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../Foundation/integration/api_client_support.h"
#include "../login_support.h"
#include "Shell/UserModel.h"
#include "foundation/NotificationCenter.h"

namespace kv::login_test {

using test::ScriptedAnswer;

// The "res" of a login answer (API types 0 and 106).
inline Value loginAnswer(const std::string& userId, const std::string& isNewUser = "0") {
    return Value::dictionary({{"ticket", "T-" + userId},
                              {"tm", "20240101120000000"},
                              {"user", Value::dictionary({{"userid", userId},
                                                          {"username", "Member" + userId},
                                                          {"true_name", "小明"},
                                                          {"isNewUser", isNewUser}})}});
}

class LoginFlowTest : public test::ApiClientFixture, public login_test::LoginScreenFixture {
  protected:
    void SetUp() override {
        ApiClientFixture::SetUp();
        LoginViewController::setWeChatApiBaseAddress(server->baseUrl());
        LoginViewController::setWeiboApiBaseAddress(server->baseUrl());
        WeChatKit::shared()->registerApp("wx0123456789abcdef");
        WeiboKit::shared()->registerApp("1234567890");
        setUpWindow();
        NotificationCenter::defaultCenter().addObserver(
            this, kUserLoginingOutKey, [this](const Notification&) { events.push_back("posted"); });
    }
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(this);
        tearDownWindow();
        ApiClientFixture::TearDown();
    }

    // Runs the loop (real time for the network) until the screen reported or closed.
    void waitForEvents(std::size_t count) {
        // The network in real time, the screens' animations on the manual clock.
        EXPECT_TRUE(waitFor([&] {
            driver->settle();
            return events.size() >= count;
        })) << "events so far: "
            << events.size();
        driver->settle();
    }
    std::shared_ptr<ViewController> topOfLogin() const { return loginNavigation->topViewController(); }
    // A new member logged in through QQ: the profile completion is on top.
    void logInNewMemberThroughQQ() {
        server->answer(106, ScriptedAnswer::envelope(loginAnswer("2002", "1")));
        presentLogin();
        tapPlatform(login->qqButton);
        ASSERT_TRUE(QQAuthorization::handleOpenURL(QQKit::shared()->answerAuthorize("QTOKEN", "QQOPEN")));
        ASSERT_TRUE(QQKit::shared()->answerUserInfo(0, 0, Value::dictionary({{"nickname", "小企鹅"}})));
        waitForEvents(1);
        ASSERT_EQ(events, std::vector<std::string>{"YES"});
    }
    // The keyboard covers the platform row until the other-login button puts it away.
    void tapPlatform(const std::shared_ptr<View>& button) {
        tap("其他方式登录");
        tap(button);
    }
    std::vector<test::RecordedRequest> pathRequests(const std::string& path) const {
        std::vector<test::RecordedRequest> found;
        for (const auto& request : server->requests()) {
            if (request.path == path) found.push_back(request);
        }
        return found;
    }
};

}  // namespace kv::login_test
