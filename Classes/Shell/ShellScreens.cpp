// The shell's screens for the driver's "open" step: the profile settings, the
// version page and the invitation screen, the launch's splash, and the login
// gate's forms as its road shows them (login presented in its own stack,
// registration, recovery and the profile completion pushed on it).
#include "Foundation/ScreenRegistry.h"
#include "Home/TemplateModel.h"
#include "Shell/AppUpgradeViewController.h"
#include "Shell/CustomedNavigationBarViewController.h"
#include "Shell/ExpandSplashViewController.h"
#include "Shell/FindPasswordViewController.h"
#include "Shell/LoginViewController.h"
#include "Shell/RegisterViewController.h"
#include "Shell/SettingForRegisteViewController.h"
#include "Shell/UserModel.h"
#include "Shell/UserSettingsViewController.h"
#include "Shell/invitationFriendsVC.h"
#include "Shell/thirdLoginMessageVC.h"

namespace kv {

void registerShellScreens(ScreenRegistry& registry) {
    // As a personal page opens it: the current member, the login kind, and the
    // height of the member's declaration.
    registry.add("UserSettingsViewController", {"loginType"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto screen = UserSettingsViewController::init();
                     auto user = UserModel::sharedUser();
                     screen->setUser(user);
                     screen->loginType = arguments.value("loginType");
                     screen->setDeclareLaberH(UserSettingsViewController::declarationHeightForSignature(
                         user->signature.value_or("")));
                     return ScreenOpening{screen, ScreenOpening::How::Push};
                 });
    registry.add("AppUpgradeViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{AppUpgradeViewController::initWithNibName(), ScreenOpening::How::Push};
    });
    registry.add("invitationFriendsVC", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{invitationFriendsVC::init(), ScreenOpening::How::Push};
    });
    // The launch's splash over the app, with the launch gate's promoted
    // template (by default the sample's 春季分享节); a tap on it closes it
    // as the launch does, the template's own page left to the gate.
    registry.add("ExpandSplashViewController", {"img", "url"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto promoted = TemplateModel::allocWithNetDict(
                         Value::dictionary({{"busi_type", "ADV"},
                                            {"state", "1"},
                                            {"imageUrl", arguments.address("img", "pictures/splash.png")},
                                            {"redirectUrl", arguments.address("url", "pages/spring.html")},
                                            {"redirect_param", Value::dictionary({{"id", "20240301"}})},
                                            {"title", "春季分享节"}}));
                     auto splash = ExpandSplashViewController::initWithTemplateModel(
                         promoted, [](std::shared_ptr<ExpandSplashViewController> shown) {
                             if (shown) shown->dismissViewControllerAnimated(true);
                         });
                     return ScreenOpening{splash, ScreenOpening::How::Present};
                 });
    // The login gate presents the login in a stack of its own; what it
    // reports goes nowhere here.
    registry.add("LoginViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        auto login = LoginViewController::initWithResultBlock([](bool) {});
        return ScreenOpening{CustomedNavigationBarViewController::initWithRootViewController(login),
                             ScreenOpening::How::Present};
    });
    registry.add("RegisterViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{RegisterViewController::initWithOperationAuthorizeBlock([](bool) {}),
                             ScreenOpening::How::Push};
    });
    registry.add("FindPasswordViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{std::make_shared<FindPasswordViewController>(), ScreenOpening::How::Push};
    });
    // 填写资料 after a registration.
    registry.add("SettingForRegisteViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{SettingForRegisteViewController::initWithOperationAuthorizeBlock([](bool) {}),
                             ScreenOpening::How::Push};
    });
    // 填写资料 after a first sign-in through WeChat, QQ or Weibo.
    registry.add("thirdLoginMessageVC", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        auto completion = std::make_shared<thirdLoginMessageVC>();
        completion->isThirdLogin = true;
        return ScreenOpening{completion, ScreenOpening::How::Push};
    });
}

}  // namespace kv
