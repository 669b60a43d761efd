// The profile screen in tests: a shown window whose navigation controller has
// the screen pushed as the personal pages push it (member, login kind and the
// declaration's measured height set right after creation), a finger on it,
// and a folder of pictures for the photo picker.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../../support/FingerTyping.h"
#include "../../support/TestEnvironment.h"
#include "Foundation/CUserInfoDTO.h"
#include "Shell/AppDelegate.h"
#include "Shell/UserModel.h"
#include "Shell/UserSettingsViewController.h"
#include "foundation/RunLoop.h"
#include "ui/ActionSheet.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/ImagePicker.h"
#include "ui/Keyboard.h"
#include "ui/NavigationController.h"
#include "ui/TextDriving.h"
#include "ui/Window.h"

namespace kv::profile_test {

// A member as the personal page holds it.
inline std::shared_ptr<UserModel> member(const std::string& nickName = "小明",
                                         const std::string& signature = "爱分享",
                                         const std::string& fromCity = "上海") {
    auto user = std::make_shared<UserModel>();
    user->setUserId(std::string("7"));
    user->nickName = nickName;
    user->signature = signature;
    user->rank = "分享达人";
    user->fromCity = fromCity;
    return user;
}

class ProfileScreenFixture {
  public:
    void setUpWindow() {
        RunLoop::main().useManualClock();
        // The app's bar colours, so the Done button shows as in the app.
        AppDelegate::shared()->configGlobalUIAppearance();
        window = std::make_shared<Window>();
        home = std::make_shared<ViewController>();
        navigation = NavigationController::initWithRootViewController(home);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
        driver->settle();
    }
    void tearDownWindow() {
        driver.reset();
        if (window) window->setRootViewController(nullptr);
        window.reset();
    }

    // Pushes the profile screen for the member as the personal pages do.
    void open(std::shared_ptr<UserModel> user, const std::string& loginType = "QQ") {
        screen = UserSettingsViewController::init();
        const std::string signature = user->signature.value_or("");
        screen->setUser(std::move(user));
        screen->loginType = loginType;
        screen->setDeclareLaberH(UserSettingsViewController::declarationHeightForSignature(signature));
        ASSERT_TRUE(navigation->pushViewController(screen, true));
        driver->settle();
    }

    // Two pictures the photo sources offer.
    void preparePhotos() {
        const std::string folder = test::testHome() + "/photos";
        std::filesystem::create_directories(folder);
        for (const auto& [name, color] : {std::pair{"a.png", Color::rgb(200, 60, 40)},
                                          std::pair{"camera.png", Color::rgb(30, 90, 200)}}) {
            auto png = Image::withColor(color, {120, 80})->pngData();
            ASSERT_TRUE(png);
            std::ofstream(folder + "/" + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
        }
        ImagePickerController::setPhotoFolder(folder);
    }
    // The picker the screen presented, once its presentation ran.
    std::shared_ptr<ImagePickerController> shownPicker() const {
        driver->settle();
        return std::dynamic_pointer_cast<ImagePickerController>(screen->presentedViewController());
    }
    // A finger on the avatar row, "照片流" in the sheet, the first picture.
    void pickAvatar() {
        ASSERT_TRUE(driver->tap(*screen->userHeadView).ok());
        driver->settle();
        ASSERT_TRUE(driving::pressSheetButton(*driver, "照片流").ok());
        auto picker = shownPicker();
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(picker->pickImageAtIndex(0));
        driver->settle();
    }
    // Taps the field and replaces its text by typing, as a person would.
    void retype(const std::shared_ptr<TextField>& field, const std::string& text) {
        ASSERT_TRUE(driving::typeInto(*driver, *field, "").ok());
        ASSERT_TRUE(driving::clearText().ok());
        if (!text.empty()) {
            ASSERT_TRUE(test::writeOnKeys(*driver, text));
        }
        screen->view()->endEditing(true);
        driver->settle();
    }
    void screenshot(const std::string& name) {
        ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/" + name + ".png").ok());
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> home;
    std::shared_ptr<NavigationController> navigation;
    std::unique_ptr<Driver> driver;
    std::shared_ptr<UserSettingsViewController> screen;
};

}  // namespace kv::profile_test
