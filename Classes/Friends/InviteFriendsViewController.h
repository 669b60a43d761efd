// The address-book invitation screen, as far as the invitation screen needs
// it: a plain table screen titled "手机通讯录" that starts with no contacts,
// until the friends subsystem builds its content.
#pragma once

#include <memory>

#include "foundation/Value.h"
#include "ui/TableViewController.h"

namespace kv {

class InviteFriendsViewController : public TableViewController {
  public:
    explicit InviteFriendsViewController(TableViewStyle style) : TableViewController(style) {}

    static std::shared_ptr<InviteFriendsViewController> initWithStyle(TableViewStyle style);

    // Section key to the contacts of that section; empty until read.
    Value allContactsDict = Value::dictionary();
    bool isAlreadyLoadedContactList = false;

    void viewDidLoad() override;
};

}  // namespace kv
