// The fixture of the API client's loopback tests: a loopback server serving
// the request table, the shared client pointed at it, and a record of each
// finish call.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../../../support/ApiServer.h"
#include "../../../support/FingerTyping.h"
#include "../../../support/Waiting.h"
#include "../api_test_support.h"
#include "Foundation/NetController.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Shell/AppDelegate.h"
#include "Shell/LoginViewController.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "foundation/UserDefaults.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/NavigationItem.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"
#include "ui/Window.h"

namespace kv::test {

// What one request's finish received, and how often it ran.
struct FinishRecord {
    int calls = 0;
    std::shared_ptr<NetConnection> operation;
    MappedValue result;

    std::optional<Error> error() const { return operation ? operation->error() : std::nullopt; }
};

class ApiClientFixture : public ::testing::Test {
  protected:
    // A request table of the test's own for client and server; nil: the app's URLConfig.
    virtual Value requestTable() const { return Value(); }

    void SetUp() override {
        if (Value table = requestTable(); !table.isNil())
            scopedTable = std::make_unique<ScopedRequestTable>(table);
        server = std::make_unique<ApiServer>();
        ASSERT_TRUE(server->start());
        NetController::setApiBaseAddress(server->baseUrl());
        net = NetController::sharedNetController();
    }
    void TearDown() override {
        // The client goes first: closing its connections lets the server stop at once.
        net.reset();
        SharedInstance<NetController>::reset();
        NetController::setApiBaseAddress("");
        server.reset();
        scopedTable.reset();
    }

    std::shared_ptr<FinishRecord> post(int type, const Value& parameters, const std::string& cookieUrl = "") {
        auto record = std::make_shared<FinishRecord>();
        net->postType(type, parameters, cookieUrl,
                      [record](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
                          ++record->calls;
                          record->operation = operation;
                          record->result = result;
                      });
        return record;
    }
    // Posts and waits for the finish.
    std::shared_ptr<FinishRecord> call(int type, const Value& parameters, const std::string& cookieUrl = "") {
        auto record = post(type, parameters, cookieUrl);
        EXPECT_TRUE(waitFor([&] { return record->calls > 0; })) << "no finish for API type " << type;
        return record;
    }
    // The limit only keeps a broken test from hanging; a loaded machine with
    // the sanitizers on can take seconds to answer.
    static bool waitFor(const std::function<bool()>& predicate, double limit = kWaitLimit) {
        return RunLoop::main().runUntil(predicate, limit);
    }
    // Until every request sent has its answer and its completion has run:
    // also how a test sees that nothing more arrives.
    void settle() { EXPECT_TRUE(waitForAnswers(*server)) << "a request is still without its answer"; }
    // A member in memory only, as if a login had just set the fields.
    static void logIn(const std::string& userId, const std::string& ticket) {
        UserModel::sharedUser()->setUserId(userId);
        UserModel::sharedUser()->setTicket(ticket);
    }
    // A member as a past login left them: in memory, in the "User" row and
    // under the cached login name ("member<id>").
    static void logInStored(const std::string& userId, const std::string& ticket) {
        logIn(userId, ticket);
        auto user = UserModel::sharedUser();
        user->succeedLoginUserName = "member" + userId;
        UserDefaults::standard()->setObject(Value(*user->succeedLoginUserName),
                                            kUserDefaultCachedLoginNameKey);
        user->insertIntoDatabase();
    }
    // What the service answers a password login of that member.
    static Value passwordLoginAnswer(const std::string& userId, const std::string& ticket) {
        return Value::dictionary(
            {{"ticket", ticket},
             {"tm", "20240101120000"},
             {"user", Value::dictionary(
                          {{"userid", userId}, {"username", "member" + userId}, {"true_name", "会员"}})}});
    }

    std::unique_ptr<ScopedRequestTable> scopedTable;
    std::unique_ptr<ApiServer> server;
    std::shared_ptr<NetController> net;
};

// The application's own window and root (the side menu around the tab bar),
// over which the login gate presents its screen, and a finger on it.
class AppWindow {
  public:
    AppWindow() {
        auto app = AppDelegate::shared();
        window = std::make_shared<Window>();
        app->window = window;
        window->setRootViewController(app->sideController());
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
        RunLoop::main().advance(1);
    }
    ~AppWindow() {
        driver.reset();
        AppDelegate::shared()->window.reset();
        window->setRootViewController(nullptr);
    }
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    // The login screen the gate shows, once its presentation has run.
    std::shared_ptr<LoginViewController> loginScreen() const {
        // The presentation, then the screen's own appearance work.
        RunLoop::main().advance(1);
        RunLoop::main().advance(1);
        return UserModel::sharedUser()->presentedLoginViewController();
    }
    // Types the name and password into the screen's fields and taps its login button.
    void submitLogin(LoginViewController& screen, std::string_view name, std::string_view password) {
        for (auto [field, text] :
             {std::pair{screen.userNameTextField, name}, std::pair{screen.userPwdTextField, password}}) {
            ASSERT_TRUE(driving::typeInto(*driver, *field, ""));
            ASSERT_TRUE(driving::clearText());
            ASSERT_TRUE(test::writeOnKeys(*driver, text));
        }
        ASSERT_TRUE(driver->tap(*screen.loginBtn));
    }
    // Taps the cancel button of the screen's navigation bar.
    void cancel(LoginViewController& screen) {
        const auto& items = screen.navigationItem()->leftBarButtonItems();
        for (const auto& item : items) {
            if (auto button = std::dynamic_pointer_cast<Button>(item->customView())) {
                ASSERT_TRUE(driver->tap(*button));
                return;
            }
        }
        FAIL() << "the login screen has no cancel button";
    }
    // Lets the screen's animations (its dismissal) run to their end.
    static void settleAnimations() { RunLoop::main().advance(1); }

    std::shared_ptr<Window> window;
    std::unique_ptr<Driver> driver;
};

}  // namespace kv::test
