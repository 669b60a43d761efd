// A friends' activities page with no content of its own yet; nothing opens it.
#pragma once

#include <memory>

#include "ui/ViewController.h"

namespace kv {

class FriendActivitiesViewController : public ViewController {
  public:
    static std::shared_ptr<FriendActivitiesViewController> initWithNibName() {
        return std::make_shared<FriendActivitiesViewController>();
    }
};

}  // namespace kv
