// The fixture of the address screens' loopback tests: the loopback API
// server with the shared client pointed at it, the sample member logged in,
// the manual clock, and a shown window whose navigation controller the
// screens are pushed on, with a finger on it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../../../support/ApiServer.h"
#include "../../../support/TestEnvironment.h"
#include "Foundation/NetController.h"
#include "Shell/AppDelegate.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "ui/Driver.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

namespace kv::test {

class AddressScreensTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(api.start());
        NetController::setApiBaseAddress(api.baseUrl());
        UserModel::sharedUser()->setUserId(std::string("10001"));
        UserModel::sharedUser()->setTicket(std::string("ticket-10001"));
        UserModel::sharedUser()->nickName = std::string("小林");
        RunLoop::main().useManualClock(clockStart());
        AppDelegate::shared()->configGlobalUIAppearance();
        window = std::make_shared<Window>();
        navigation = NavigationController::initWithRootViewController(std::make_shared<ViewController>());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
        driver->settle();
    }
    void TearDown() override {
        driver.reset();
        window->setRootViewController(nullptr);
        window.reset();
        SharedInstance<NetController>::reset();
        NetController::setApiBaseAddress("");
    }
    virtual double clockStart() const { return 1'700'000'000.0; }

    // The network in real time; with `settling`, the screens' animations on
    // the manual clock meanwhile (which also runs delayed steps that are due).
    void waitUntil(const std::function<bool()>& predicate, bool settling = true) {
        EXPECT_TRUE(RunLoop::main().runUntil(
            [&] {
                if (settling) driver->settle();
                return predicate();
            },
            10));
        RunLoop::main().runUntilIdle();
        if (settling) driver->settle();
    }
    // Until the server has that many requests of the type and their answers were handled.
    void waitForRequests(int type, std::size_t count, bool settling = true) {
        waitUntil([&] { return api.requestsOfType(type).size() >= count; }, settling);
        RunLoop::main().runUntil([] { return false; }, 0.2);
        if (settling) driver->settle();
    }
    void screenshot(const std::string& name) {
        ASSERT_TRUE(driver->screenshot(outputDirectory() + "/" + name + ".png").ok());
    }

    ApiServer api;
    std::shared_ptr<Window> window;
    std::shared_ptr<NavigationController> navigation;
    std::unique_ptr<Driver> driver;
};

}  // namespace kv::test
