// The friend list page: a "新的朋友" row with a dot counting friend requests,
// then the member's friends as chat rows (signature, unread mark, latest
// time), opening a chat or the official team's conversation. Placed in a
// container, it puts an add-friend button into the container's bar. The chat
// session announces changed friend rows only while this page is on top.
#pragma once

#include <memory>
#include <vector>

#include "Community/XMPPDelegate.h"
#include "Foundation/ItemTableViewController.h"
#include "Friends/FriendListUserModel.h"

namespace kv {

inline constexpr const char kRefreshFriendListViewNotification[] = "kRefreshFriendListViewNotification";

class FriendListViewController : public ItemTableViewController, public UserPresenceChangeDelegate {
  public:
    static std::shared_ptr<FriendListViewController> init();
    FriendListViewController();
    ~FriendListViewController() override;

    int pushCount = 0;
    std::vector<std::shared_ptr<FriendListUserModel>> userList;
    const std::shared_ptr<FriendListUserModel>& fetchFriendsControllerModel();

    void willMoveToParentViewController(ViewController* parent) override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void checkNewFriendRequest();
    void reloadTableViewDataFromDatabase();
    void prepareForLastestMessageDate();
    void refreshData() override;
    void rightBarButtonAction();
    void friendStatusChange(XMPPDelegate&, const XMLElement&) override {}

    long numberOfRows(TableView&, long section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    // The new friends' entry, then a friend by his id.
    std::string itemForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override;
    void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;

  private:
    std::shared_ptr<FriendListUserModel> model_;
};

}  // namespace kv
