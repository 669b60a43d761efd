#include "Community/MyFriendsViewController.h"

namespace kv {

std::shared_ptr<MyFriendsViewController> MyFriendsViewController::init() {
    return std::make_shared<MyFriendsViewController>();
}

}  // namespace kv
