// The registration and password-recovery screens in tests: the login screen
// presented as the gate presents it, the screen pushed above it as the login
// screen's links push them, and readers for the alerts they show.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Shell/FindPasswordViewController.h"
#include "Shell/RegisterViewController.h"
#include "Shell/SettingForRegisteViewController.h"
#include "login_support.h"
#include "ui/Button.h"

namespace kv::register_test {

class RegisterScreenFixture : public login_test::LoginScreenFixture {
  public:
    std::shared_ptr<RegisterViewController> pushRegister() {
        presentLogin();
        registerScreen = RegisterViewController::initWithOperationAuthorizeBlock(login->resultBlock);
        loginNavigation->pushViewController(registerScreen, true);
        driver->settle();
        return registerScreen;
    }
    std::shared_ptr<FindPasswordViewController> pushFindPassword() {
        presentLogin();
        findScreen = std::make_shared<FindPasswordViewController>();
        loginNavigation->pushViewController(findScreen, true);
        driver->settle();
        return findScreen;
    }
    std::shared_ptr<ViewController> topScreen() const { return loginNavigation->topViewController(); }

    // A touch on the empty strip under the navigation bar, which ends editing.
    void closeKeyboard() {
        ASSERT_TRUE(driver->tapAt(Point{160, 69}).ok());
        driver->settle();
    }
    // Replaces a field's text as a person would: keyboard down, tap, select all, delete, type.
    void fill(const std::shared_ptr<TextField>& field, const std::string& text) {
        closeKeyboard();
        Status typed = driving::typeInto(*driver, *field, "");
        ASSERT_TRUE(typed.ok()) << typed.error().localizedDescription;
        ASSERT_TRUE(driving::clearText().ok());
        if (!text.empty()) {
            ASSERT_TRUE(test::writeOnKeys(*driver, text)) << text;
        }
    }

    // The alert on top once queued work has run: "title|message", or "" for none.
    std::string alertShown() {
        driver->runUntilIdle();
        auto alert = driving::topAlert();
        return alert ? alert->title() + "|" + alert->message() : std::string();
    }
    void pressAlert(const std::string& title) {
        driver->settle();  // an alert takes touches once it has faded in
        ASSERT_TRUE(driving::pressAlertButton(*driver, title).ok()) << title;
        driver->settle();
    }
    // Presses away any alert left on screen.
    void dismissAlerts() {
        driver->settle();
        while (auto alert = driving::topAlert()) {
            ASSERT_TRUE(driving::pressAlertButtonAtIndex(*driver, 0).ok());
            driver->settle();
        }
    }

    std::shared_ptr<RegisterViewController> registerScreen;
    std::shared_ptr<FindPasswordViewController> findScreen;
};

}  // namespace kv::register_test
