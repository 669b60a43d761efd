// The personal pages as far as the app shell needs them: the personal
// centre for a member (root of the fourth tab) and the member's own home
// page, which the back actions look for in a navigation stack.
#pragma once

#include "Foundation/TitledViewController.h"

namespace kv {

class UserModel;

class NewHomeViewController : public TitledViewController {
  public:
    static std::shared_ptr<NewHomeViewController> initWithUserModel(std::shared_ptr<UserModel> user);
    NewHomeViewController() : TitledViewController("个人中心") {}
    std::shared_ptr<UserModel> userModel;
};

class MyHomeViewController : public TitledViewController {
  public:
    MyHomeViewController() : TitledViewController("我的主页") {}
};

}  // namespace kv
