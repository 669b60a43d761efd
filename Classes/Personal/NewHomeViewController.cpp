#include "Personal/NewHomeViewController.h"

namespace kv {

std::shared_ptr<NewHomeViewController> NewHomeViewController::initWithUserModel(
    std::shared_ptr<UserModel> user) {
    auto controller = std::make_shared<NewHomeViewController>();
    controller->userModel = std::move(user);
    return controller;
}

}  // namespace kv
