// The fixture of the reward screens' loopback tests: the member 小林 logged
// in, a window with a navigation stack and a finger on it, the manual clock,
// and the failures every list request meets.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../../support/StackWindow.h"
#include "../../../support/FingerPulls.h"
#include "../../../support/TestEnvironment.h"
#include "../../Foundation/integration/api_client_support.h"
#include "Foundation/CUserInfoDTO.h"
#include "receiver_form_filling.h"
#include "Rewards/RewardAddressForms.h"
#include "foundation/Json.h"
#include "foundation/TimeZone.h"
#include "net/HttpOperation.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/TextDriving.h"
#include "ui/Window.h"

namespace kv::test {

inline Value parse(const std::string& json) { return parseJSON(json).value(); }

struct Failure {
    const char* name;
    ScriptedAnswer answer;
};
// The service refuses, nothing answers, the answer does not parse.
inline std::vector<Failure> failures() {
    return {{"refused", ScriptedAnswer::envelope(Value::dictionary(), 5, "服务繁忙")},
            {"dropped", ScriptedAnswer::drop()},
            {"unparsable", ScriptedAnswer::html()}};
}

class RewardsFixture : public ApiClientFixture, protected StackWindow {
  protected:
    void SetUp() override {
        ApiClientFixture::SetUp();
        RunLoop::main().useManualClock();
        TimeZone::setDevice(TimeZone::fixed(8 * 3600));
        if (!CUserInfoDTO::instance()) CUserInfoDTO::init();
        logIn("10001", "T-10001");
        UserModel::sharedUser()->nickName = std::string("小林");
        root = std::make_shared<ViewController>();
        showStack(root);
    }
    void TearDown() override {
        closeStack();
        root.reset();
        ApiClientFixture::TearDown();
    }
    void push(const std::shared_ptr<ViewController>& screen) {
        navigation->pushViewController(screen, false);
        driver->settle();
    }
    bool until(const std::function<bool()>& predicate) {
        return waitFor([&] {
            driver->settle();
            return predicate();
        });
    }
    void shot(const std::string& name) {
        driver->settle();
        ASSERT_TRUE(driver->screenshot(outputDirectory() + "/rewards_" + name + ".png").ok());
    }
    // Every request has had its answer, a failure's too: under load a failed
    // answer can take longer than any fixed pause, and a screen ignores a
    // pull while its request is still pending.
    bool answered() {
        return until([] { return HttpOperation::inFlightCount() == 0; });
    }
    std::size_t requests(int type) const { return server->requestsOfType(type).size(); }
    // A finger pulls the list up past its bottom (the next page) or down past its top (afresh).
    bool pullUpList(ScrollView& list) { return test::pullList(*driver, list, true); }
    bool pullDownList(ScrollView& list) { return test::pullList(*driver, list, false); }
    // The next answer of the type, kept at the server's gate until the test opens it.
    std::shared_ptr<AnswerGate> holdNextAnswer(int type, ScriptedAnswer answer) {
        auto gate = std::make_shared<AnswerGate>();
        server->answerOnce(type, std::move(answer.heldBy(gate)));
        return gate;
    }
    // The button a finger taps for the screen's right bar item (the forms' ✓).
    static std::shared_ptr<Button> rightBarButton(ViewController& screen) {
        for (const auto& item : screen.navigationItem()->rightBarButtonItems())
            if (auto button = std::dynamic_pointer_cast<Button>(item->customView())) return button;
        return nullptr;
    }
    // A tap on the form's ✓ that its checks refuse: the tip says why, the
    // request of `type` is not sent, and the tip runs out.
    void expectRefusedWith(ViewController& form, const std::string& tip, int type) {
        auto done = rightBarButton(form);
        ASSERT_TRUE(done);
        ASSERT_TRUE(driver->tap(*done).ok());
        EXPECT_TRUE(until([&] { return driver->showsText(tip); })) << tip;
        EXPECT_EQ(requests(type), 0u);
        driver->advance(2);
        driver->settle();
    }
    // A finger on the middle of `view`, typing into an input, the region
    // picker and a whole receiver form, as receiver_form_filling.h does them.
    Status tapMiddleOf(const View& view) { return receiver_form::tapMiddleOf(*driver, view); }
    void retype(const View& input, const std::string& text) { receiver_form::retype(*driver, input, text); }
    void pickRegion(const std::vector<std::string>& names) { receiver_form::pickRegion(*driver, names); }
    void fillReceiverForm(RewardAddressForm& form, const std::string& detail) {
        receiver_form::fill(*driver, form, detail);
    }
    template <class T>
    std::shared_ptr<T> top() const {
        return std::dynamic_pointer_cast<T>(navigation->topViewController());
    }

    std::shared_ptr<ViewController> root;
};

}  // namespace kv::test
