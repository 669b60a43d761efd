// The personal pages as far as the app shell needs them: the personal
// centre for a member (root of the fourth tab), whose head opens the profile
// settings, and the member's own home page, which the back actions look for
// in a navigation stack and whose message button opens the profile settings
// as well.
#pragma once

#include <memory>
#include <string>

#include "Foundation/TitledViewController.h"

namespace kv {

class Button;
class Label;
class UserModel;

class NewHomeViewController : public TitledViewController {
  public:
    static std::shared_ptr<NewHomeViewController> initWithUserModel(std::shared_ptr<UserModel> user);
    NewHomeViewController() : TitledViewController("个人中心") {}
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Pushes the profile settings for userModel.
    void headPushAction();

    std::shared_ptr<UserModel> userModel;
    // How the member logged in, as the page knows it.
    std::string loginType;
    // The member's avatar and name at the top; a tap runs headPushAction.
    std::shared_ptr<Button> headButton;
    std::shared_ptr<Label> nameLabel;

  private:
    void showMember();
};

class MyHomeViewController : public TitledViewController {
  public:
    MyHomeViewController() : TitledViewController("我的主页") {}
    // Pushes the profile settings for userModel.
    void messageButtonDidPressed();

    std::shared_ptr<UserModel> userModel;
    std::string loginType;
};

// What both pages do: the profile settings screen for the member, with the
// login kind and the height of the member's declaration, pushed animated
// onto the page's stack. Nothing without a stack or a member.
void pushUserSettings(ViewController& page, const std::shared_ptr<UserModel>& user,
                      const std::string& loginType);

}  // namespace kv
