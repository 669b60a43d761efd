// The member's personal home page ("个人主页"), which back actions look for in
// a navigation stack; its message button opens the account settings.
#pragma once

#include <memory>
#include <string>

#include "Foundation/TitledViewController.h"

namespace kv {

class UserModel;

class MyHomeViewController : public TitledViewController {
  public:
    static std::shared_ptr<MyHomeViewController> initWithUserModel(std::shared_ptr<UserModel> user) {
        auto page = std::make_shared<MyHomeViewController>();
        page->userModel = std::move(user);
        return page;
    }
    MyHomeViewController() : TitledViewController("个人主页") {}
    // Pushes the account settings for userModel.
    void messageButtonDidPressed();

    std::shared_ptr<UserModel> userModel;
    std::string _loginType;
};

}  // namespace kv
