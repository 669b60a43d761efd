#include "Personal/NewHomeViewController.h"

#include "Foundation/WeakCall.h"
#include "Shell/UserModel.h"
#include "Shell/UserSettingsViewController.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"

namespace kv {

namespace {

constexpr double kHeadHeight = 90;
constexpr double kAvatarSide = 60;

}  // namespace

void pushUserSettings(ViewController& page, const std::shared_ptr<UserModel>& user,
                      const std::string& loginType) {
    auto* navigation = page.navigationController();
    if (!navigation || !user) return;
    auto settings = UserSettingsViewController::init();
    settings->setUser(user);
    settings->loginType = loginType;
    settings->setDeclareLaberH(
        UserSettingsViewController::declarationHeightForSignature(user->signature.value_or("")));
    navigation->pushViewController(settings, true);
}

std::shared_ptr<NewHomeViewController> NewHomeViewController::initWithUserModel(
    std::shared_ptr<UserModel> user) {
    auto controller = std::make_shared<NewHomeViewController>();
    controller->userModel = std::move(user);
    return controller;
}

void NewHomeViewController::viewDidLoad() {
    TitledViewController::viewDidLoad();
    headButton = std::make_shared<Button>(ButtonType::Custom);
    headButton->setFrame({0, 0, view()->bounds().width(), kHeadHeight});
    headButton->setBackgroundColor(Color::white());
    headButton->setAccessibilityLabel("编辑个人资料");
    auto avatar = std::make_shared<ImageView>(Image::named("default_avatar"));
    avatar->setFrame({15, (kHeadHeight - kAvatarSide) / 2, kAvatarSide, kAvatarSide});
    avatar->layer()->setCornerRadius(kAvatarSide / 10);
    avatar->layer()->setMasksToBounds(true);
    avatar->setUserInteractionEnabled(false);
    headButton->addSubview(avatar);
    nameLabel = std::make_shared<Label>(Rect{90, 0, 200, kHeadHeight});
    nameLabel->setFont(Font::named("FZLTXHJW--GB1-0", 16));
    nameLabel->setUserInteractionEnabled(false);
    headButton->addSubview(nameLabel);
    headButton->addTarget(weakCall(*this, &NewHomeViewController::headPushAction), ControlEvents::TouchUpInside);
    view()->addSubview(headButton);
    showMember();
}

void NewHomeViewController::viewWillAppear(bool animated) {
    TitledViewController::viewWillAppear(animated);
    showMember();
}

void NewHomeViewController::showMember() {
    if (!nameLabel) return;
    // The name follows the member, who may have logged in or renamed meanwhile.
    std::string text;
    if (userModel && userModel->nickName) {
        text = *userModel->nickName;
    } else if (userModel) {
        text = userModel->userName().value_or("");
    }
    nameLabel->setText(text);
}

void NewHomeViewController::headPushAction() {
    pushUserSettings(*this, userModel, loginType);
}

void MyHomeViewController::messageButtonDidPressed() {
    pushUserSettings(*this, userModel, loginType);
}

}  // namespace kv
