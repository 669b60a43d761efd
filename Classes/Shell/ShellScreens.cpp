// The shell's screens that no other screen opens yet, for the driver's "open"
// step: the profile settings (the personal pages that open it come later),
// the version page and the invitation screen.
#include "Foundation/ScreenRegistry.h"
#include "Shell/AppUpgradeViewController.h"
#include "Shell/UserModel.h"
#include "Shell/UserSettingsViewController.h"
#include "Shell/invitationFriendsVC.h"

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
}

}  // namespace kv
