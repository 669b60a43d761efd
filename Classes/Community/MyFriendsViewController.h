// The message centre, root of the third tab, as far as the app shell needs
// it: a titled screen until the chat subsystem builds its content.
#pragma once

#include "Foundation/TitledViewController.h"

namespace kv {

class MyFriendsViewController : public TitledViewController {
  public:
    static std::shared_ptr<MyFriendsViewController> init();
    MyFriendsViewController() : TitledViewController("消息") {}
};

// The open chat with one member, as far as the app shell needs it: the
// partner's chat address, and a refresh when a new message arrived.
class ChatViewController : public TitledViewController {
  public:
    ChatViewController() : TitledViewController("聊天") {}
    // The partner's chat address.
    std::string currentUserJidStr;
};

}  // namespace kv
