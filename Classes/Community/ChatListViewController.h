// The chat list ("聊天"): the member's conversations from the MyFriends table
// (every partner with a latest-message time, the official team included),
// each with the partner's avatar and name, the newest stored message of
// either direction and its time, and the unread count; the team's row also
// shows its pending notifications. A row opens the chat or the team's
// conversation. Nothing is asked of the service.
#pragma once

#include <memory>
#include <vector>

#include "Community/FriendListTableCell.h"
#include "Foundation/PullingDelegate.h"
#include "Friends/FriendListUserModel.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/ViewController.h"

namespace kv {

class BadgeView;
class ImageView;
class Label;

// The contact row's views, filled from the conversation: the newest message
// instead of the signature, its time, the unread count as a badge and, on
// the team's row, a second badge of pending notifications.
class ChatListTableCell : public FriendListTableCell {
  public:
    ChatListTableCell(TableViewCellStyle style, std::string reuseIdentifier);
    void setChatMessageBuddy(const std::shared_ptr<FriendListUserModel>& buddy);
    void callBack();
    static std::string cellNewCounts(long count);

    std::shared_ptr<FriendListUserModel> chatMessageBuddy;
    std::shared_ptr<BadgeView> newMessageBadge;
};

class ChatListViewController : public ViewController,
                               public TableViewDataSource,
                               public TableViewDelegate,
                               public PullingDelegateProtocol {
  public:
    static std::shared_ptr<ChatListViewController> init();
    ~ChatListViewController() override;

    const std::shared_ptr<TableView>& tableView();
    const std::shared_ptr<PullingDelegate>& pullingDelegate();
    const std::shared_ptr<FriendListUserModel>& fetchFriendsControllerModel();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Loads the conversations from the database.
    void getReportList();
    void releflash() { getReportList(); }
    // Each conversation's latest time: the newest stored message either way.
    void prepareForLastestMessageDate();
    void reloadData();

    long numberOfRows(TableView&, long) override { return static_cast<long>(userList.size()); }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    // A friend by his id.
    std::string itemForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override { return 70; }
    void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override;
    bool reloadWithPullingType(int type) override;

    // Rows show the list in its own order (pinned and unread first).
    std::vector<std::shared_ptr<FriendListUserModel>> userList;
    int currentPullingDelegateDirection = 0;

  private:
    std::shared_ptr<TableView> tableView_;
    std::shared_ptr<PullingDelegate> pullingDelegate_;
    std::shared_ptr<FriendListUserModel> model_;
};

}  // namespace kv
