// The older friend list screen, as far as the chat session needs it: the
// session refreshes it when it is on top. The friends subsystem builds it.
#pragma once

#include "Foundation/TitledViewController.h"

namespace kv {

inline constexpr const char kRefreshFriendListViewNotification[] = "kRefreshFriendListViewNotification";

class FriendListViewController : public TitledViewController {
  public:
    FriendListViewController() : TitledViewController("好友") {}
};

}  // namespace kv
