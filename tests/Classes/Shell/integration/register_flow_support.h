// The registration screens against the loopback API server: the login
// screen presented as the gate presents it, the registration pushed above
// it, the web pages' address on the same server, and a finger filling the
// form as a member does (the number, the SMS code sent with the token "E1",
// the code and password typed), with the service's pictures.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../Foundation/integration/api_client_support.h"
#include "../register_support.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/WebSiteAddress.h"
#include "ui/Image.h"
#include "ui/ProgressOverlay.h"

namespace kv::register_test {

using test::ScriptedAnswer;

inline constexpr const char kPhone[] = "13800138000";
inline constexpr const char kPassword[] = "Abcdef1";

// The service's answer to a registration it accepts.
inline Value registrationAnswer() {
    return Value::dictionary({{"ticket", "T9"},
                              {"userid", "9"},
                              {"true_name", "新会员"},
                              {"email", "new@example.com"},
                              {"phone", kPhone},
                              {"tm", "20240101120000"},
                              {"server", "chat.example:5222"},
                              {"usr_img", "http://img/new.png"},
                              {"rank", "1"}});
}

class RegisterFlowFixture : public test::ApiClientFixture, public RegisterScreenFixture {
  protected:
    void SetUp() override {
        ApiClientFixture::SetUp();
        setWebSiteBaseAddress(server->baseUrl());
        setUpWindow();
    }
    void TearDown() override {
        dismissAlerts();
        tearDownWindow();
        setWebSiteBaseAddress("");
        ApiClientFixture::TearDown();
    }

    bool waitForAlert() {
        return waitFor([] { return driving::topAlert() != nullptr; });
    }
    // Taps the code button and waits for the service's answer to show.
    void requestCode(const std::shared_ptr<Button>& button, int type, const ScriptedAnswer& answer) {
        server->answerOnce(type, answer);
        tap(button);
        ASSERT_TRUE(waitForAlert());
    }
    // Types a valid registration form after a code was sent with the token "E1".
    void fillRegistration(RegisterViewController& screen) {
        typeInto(screen.phoneNumberTextField, kPhone);
        requestCode(
            screen.getPhoneCodelButton, ApiType::RegisterCode,
            ScriptedAnswer::envelope(Value::dictionary({{"encrypt", "E1"}, {"message", "验证码已发送"}})));
        pressAlert("好");
        fill(screen.phoneCodeTextField, "123456");
        fill(screen.passwordTextField, kPassword);
    }
    // Taps register and waits for the n-th registration request to be answered.
    void submitRegistration(RegisterViewController& screen, const ScriptedAnswer& answer) {
        server->answerOnce(ApiType::Register, answer);
        const std::size_t before = server->requestsOfType(ApiType::Register).size();
        closeKeyboard();
        tap(screen.registAppBtn);
        ASSERT_TRUE(waitFor([&] { return server->requestsOfType(ApiType::Register).size() > before; }));
        ASSERT_TRUE(waitFor([&] {
            return !ProgressOverlay::overlayFor(*screen.view()) ||
                   !ProgressOverlay::overlayFor(*screen.view())->isShowing();
        }));
        driver->runUntilIdle();
    }
    // The text of the short tip on the window, if one shows.
    std::string tipShown() const {
        for (const auto& tip : ProgressOverlay::allOverlaysFor(*window))
            if (tip->isShowing() && !tip->labelText().empty()) return tip->labelText();
        return std::string();
    }
    // A picture code as the service sends it.
    static ScriptedAnswer pngAnswer(const Color& colour) {
        Result<Bytes> png = Image::withColor(colour, Size{100, 45})->pngData();
        ScriptedAnswer answer;
        answer.contentType = "image/png";
        answer.body.assign(png->begin(), png->end());
        return answer;
    }
    // Picture-code downloads so far.
    std::size_t pictureRequests() const {
        std::size_t count = 0;
        for (const auto& request : server->requests()) count += request.path == "/checkCode";
        return count;
    }
};

}  // namespace kv::register_test
