// Hostile and broken answers of the service through real screens: for every
// case of the loopback server's table, the login screen ends its overlay and
// tells the member in a tip of a length a screen can show, the launch gate
// lets the member in rather than leaving the launch image, each exactly once;
// and the next request of each works as usual.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../gate_support.h"
#include "Foundation/ApiTypes.h"
#include "Shell/AppDelegate.h"
#include "Shell/CheckUpdateSysConstant.h"
#include "foundation/Bundle.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "login_flow_support.h"
#include "ui/AlertDriving.h"
#include "ui/Driver.h"
#include "ui/ProgressOverlay.h"
#include "ui/Window.h"

namespace kv {
namespace {

using test::HostileAnswer;
using test::ScriptedAnswer;

// Points the client where the case needs it; `undo` puts it back.
class HostileCase {
  public:
    HostileCase(const HostileAnswer& c, test::ApiServer& server, NetController& net,
                std::initializer_list<int> types)
        : server_(server), net_(net), types_(types) {
        switch (c.kind) {
            case HostileAnswer::Kind::Refused: {
                test::ApiServer gone;
                EXPECT_TRUE(gone.start());
                NetController::setApiBaseAddress(gone.baseUrl());
                break;
            }
            case HostileAnswer::Kind::TimedOut:
                // The client's time-out runs on real time: a short one, well under the answer's delay.
                net.client().setTimeoutInterval(0.3);
                [[fallthrough]];
            case HostileAnswer::Kind::Answer:
                // Standing, so that a retry of a request meets the same answer.
                for (int type : types) server.answer(type, c.answer);
                break;
        }
    }
    ~HostileCase() {
        NetController::setApiBaseAddress(server_.baseUrl());
        net_.client().setTimeoutInterval(0);
        for (int type : types_) server_.answer(type, ScriptedAnswer::envelope());
    }
    HostileCase(const HostileCase&) = delete;
    HostileCase& operator=(const HostileCase&) = delete;

  private:
    test::ApiServer& server_;
    NetController& net_;
    std::vector<int> types_;
};

class HostileLogin : public login_test::LoginFlowTest {};

TEST_F(HostileLogin, EveryCaseEndsTheOverlayOnceWithATipAndTheNextLoginWorks) {
    presentLogin();
    std::size_t failures = 0;
    for (const HostileAnswer& c : test::hostileAnswers()) {
        SCOPED_TRACE(c.name);
        {
            HostileCase scope(c, *server, *net, {ApiType::Login});
            typeInto(login->userNameTextField, "xiaoming");
            typeInto(login->userPwdTextField, "secret1");
            tap("登录");
            waitForEvents(++failures);
        }
        ASSERT_EQ(events.size(), failures);
        EXPECT_EQ(events.back(), "NO");
        EXPECT_TRUE(loginShown());
        EXPECT_EQ(ProgressOverlay::overlayFor(*login->view()), nullptr);
        auto tip = ProgressOverlay::overlayFor(*window);
        ASSERT_NE(tip, nullptr);
        EXPECT_FALSE(tip->labelText().empty());
        EXPECT_LE(utf16Length(tip->labelText()), kMaxDisplayedTextLength + 1);
        // The tip goes by itself.
        RunLoop::main().advance(3);
        EXPECT_EQ(ProgressOverlay::overlayFor(*window), nullptr);
    }
    // Nothing arrived twice, and the same screen logs in with a good answer.
    EXPECT_EQ(events, std::vector<std::string>(failures, "NO"));
    server->answerOnce(ApiType::Login, ScriptedAnswer::envelope(login_test::loginAnswer("1001")));
    typeInto(login->userPwdTextField, "secret1");
    tap("登录");
    waitForEvents(failures + 1);
    ASSERT_GT(events.size(), failures);
    EXPECT_EQ(events[failures], "YES");
    EXPECT_TRUE(UserModel::sharedUser()->isCurrentAuthorized());
}

class HostileGate : public test::ApiClientFixture {
  protected:
    void SetUp() override {
        ApiClientFixture::SetUp();
        window = gate_test::shownDelegateWindow();
        driver = std::make_unique<Driver>(window);
    }
    void TearDown() override {
        driver.reset();
        window->setRootViewController(nullptr);
        ApiClientFixture::TearDown();
    }
    // Launches the gate as the delegate does, as a later launch of the
    // installed version; answers how often its result callback has run so far.
    std::shared_ptr<int> launch() {
        window->setRootViewController(nullptr);
        const std::string installed = Bundle::main().shortVersion();
        UserDefaults::standard()->setBool(true, CheckUpdateSysConstant::everLaunchedKey(installed));
        auto runs = std::make_shared<int>(0);
        auto gate = CheckUpdateSysConstant::initWithWindowView(window, [runs] { ++*runs; });
        EXPECT_TRUE(waitFor([&] { return *runs > 0 || driving::topAlert() != nullptr; }))
            << "the gate neither asked nor let the user in";
        // Anything late would arrive meanwhile.
        RunLoop::main().advance(1);
        return runs;
    }

    std::shared_ptr<Window> window;
    std::unique_ptr<Driver> driver;
};

TEST_F(HostileGate, EveryCaseLetsTheMemberInOnceAndTheNextLaunchAsks) {
    for (const HostileAnswer& c : test::hostileAnswers()) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<int> runs;
        {
            HostileCase scope(c, *server, *net, {ApiType::SystemCheck, ApiType::Templates});
            runs = launch();
        }
        EXPECT_EQ(*runs, 1);
        EXPECT_EQ(window->rootViewController(), AppDelegate::shared()->sideController());
        EXPECT_EQ(driving::topAlert(), nullptr);
    }
    // The next launch reads the service's answer again: an optional update asks first.
    server->answerOnce(ApiType::SystemCheck,
                       ScriptedAnswer::envelope(Value::dictionary(
                           {{"sc", Value::dictionary({{"ios_ver", "99.0"}, {"ios_m_ugd_app", "0"}})}})));
    auto runs = launch();
    EXPECT_EQ(*runs, 0);
    auto alert = driving::topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(driving::alertButtonTitles(*alert), (std::vector<std::string>{"取消", "去更新"}));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "取消").ok());
    RunLoop::main().advance(1);
    EXPECT_EQ(*runs, 1);
    EXPECT_EQ(window->rootViewController(), AppDelegate::shared()->sideController());
}

}  // namespace
}  // namespace kv
