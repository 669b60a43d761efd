// The user search for adding friends, as far as the friend pages open it: a
// titled screen that tells the friend pages to reload when it goes away. The
// second half of the friends subsystem builds its search.
#pragma once

#include <memory>

#include "Foundation/TitledViewController.h"
#include "foundation/NotificationCenter.h"

namespace kv {

class AddNewFriendViewController : public TitledViewController {
  public:
    static std::shared_ptr<AddNewFriendViewController> init() { return std::make_shared<AddNewFriendViewController>(); }
    AddNewFriendViewController() : TitledViewController("添加好友") {}
    void viewWillDisappear(bool animated) override {
        TitledViewController::viewWillDisappear(animated);
        NotificationCenter::defaultCenter().post("refreshCathDataNotification", this);
    }
};

}  // namespace kv
