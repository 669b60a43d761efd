#include "Personal/OtherUsersHomeVC.h"

#include "foundation/NotificationCenter.h"
#include "ui/Font.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace kv {

ImagePtr OtherUsersHomeVC::imageDefaultAtIndex(long, LumenImageViewer&) {
    return Image::named("img_master_big");
}

std::shared_ptr<OtherUsersHomeVC> OtherUsersHomeVC::initWithUserModel(std::shared_ptr<BasicUserModel> user) {
    auto screen = std::make_shared<OtherUsersHomeVC>();
    if (user) screen->avatarURL = user->userImage.value_or("");
    screen->userModel = std::move(user);
    screen->setTitle("主页");
    return screen;
}

void OtherUsersHomeVC::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    if (!userModel) return;
    const double width = view()->bounds().size.width;
    auto avatar = std::make_shared<ImageView>(Rect{width / 2 - 40, 40, 80, 80});
    avatar->layer()->setCornerRadius(40);
    avatar->setClipsToBounds(true);
    setImageWithURL(avatar, avatarURL, Image::named("img_master_big"));
    view()->addSubview(avatar);
    const std::string name = !userModel->nickName.value_or("").empty() ? *userModel->nickName
                                                                       : userModel->true_name.value_or("");
    const std::pair<std::string, double> lines[] = {{name, 17}, {userModel->signature.value_or(""), 13}};
    double y = 132;
    for (const auto& [text, size] : lines) {
        auto label = std::make_shared<Label>(Rect{20, y, width - 40, 24});
        label->setText(text);
        label->setFont(Font::named("FZLTXHJW--GB1-0", size));
        label->setTextAlignment(TextAlignment::Center);
        label->setTextColor(Color::rgb(51, 51, 51));
        view()->addSubview(label);
        y += 28;
    }
}

void OtherUsersHomeVC::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    NotificationCenter::defaultCenter().post("refreshCathDataNotification", this);
}

}  // namespace kv
