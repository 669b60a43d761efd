#include "Friends/InviteFriendsViewController.h"

namespace kv {

std::shared_ptr<InviteFriendsViewController> InviteFriendsViewController::initWithStyle(
    TableViewStyle style) {
    return std::make_shared<InviteFriendsViewController>(style);
}

void InviteFriendsViewController::viewDidLoad() {
    TableViewController::viewDidLoad();
    setTitle("手机通讯录");
}

}  // namespace kv
