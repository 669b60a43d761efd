// A member's shares or applications by state ("TA的分享", "TA的申请").
#pragma once

#include <memory>
#include <string>

#include "Foundation/TitledViewController.h"

namespace kv {

class BasicUserModel;

class MyHomeListViewController : public TitledViewController {
  public:
    static constexpr long kShares = 0;
    static constexpr long kApplications = 2;
    MyHomeListViewController() : TitledViewController("") {}
    void setCurrentViewType(long type) { currentViewType = type; }
    void setUserModel(std::shared_ptr<BasicUserModel> user) { userModel = std::move(user); }
    void viewDidLoad() override {
        const bool other = userModel != nullptr;
        setTitle(currentViewType == kApplications ? (other ? "TA的申请" : "我的申请") : (other ? "TA的分享" : "我的分享"));
        TitledViewController::viewDidLoad();
    }

    long currentViewType = kShares;
    std::shared_ptr<BasicUserModel> userModel;
};

}  // namespace kv
