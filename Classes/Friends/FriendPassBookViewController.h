// The friend book: a "新的朋友" row with a badge for friend requests, then the
// member's friends from MyFriends in sections by the pinyin initial of their
// names ("#" for Latin, digits and nameless), with a letter index. A pull
// asks the service for the friend list again; a friend opens the member's
// home page, the official team its conversation, the new-friends row the
// friend requests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Community/XMPPDelegate.h"
#include "Foundation/ItemTableViewController.h"
#include "Friends/FriendBookUserModel.h"
#include "ui/TableViewCell.h"

namespace kv {

class BadgeView;
class ImageView;
class Label;

class FriendPassBookCell : public TableViewCell {
  public:
    FriendPassBookCell(TableViewCellStyle style, std::string reuseIdentifier);
    const std::shared_ptr<MyFriendsRecord>& buddy() const { return buddy_; }
    // Refills the avatar and name only for a different record.
    void setBuddy(std::shared_ptr<MyFriendsRecord> buddy);
    void layoutSubviews() override;

    std::shared_ptr<ImageView> avatar;
    std::shared_ptr<Label> nameLabel;

  private:
    std::shared_ptr<MyFriendsRecord> buddy_;
};

class FriendPassBookViewController : public ItemTableViewController, public UserPresenceChangeDelegate {
  public:
    static std::shared_ptr<FriendPassBookViewController> init();
    FriendPassBookViewController();
    ~FriendPassBookViewController() override;

    std::vector<std::shared_ptr<FriendBookUserModel>> userList;
    std::vector<std::string> secLabelArray;
    long newFriendCount = 0;
    const std::shared_ptr<FriendBookUserModel>& fetchFriendsControllerModel();
    const std::shared_ptr<BadgeView>& badges();

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    // The sorted distinct initials of the friends' names, "#" first.
    static std::vector<std::string> getFirstWord(const std::vector<std::shared_ptr<FriendBookUserModel>>& friends);
    static std::vector<std::shared_ptr<FriendBookUserModel>> getArrayFrom(
        const std::vector<std::shared_ptr<FriendBookUserModel>>& friends, const std::string& key);

    void registNotification();
    void refreshAllData();
    void reloadFriendList();
    void refreshCathData();
    void checkNewFriendRequest();
    void reloadTableViewDataFromDatabase();
    void prepareForLastestMessageDate();
    void refreshData() override;
    void rightBarButtonAction();
    void newBadgeView();
    void friendStatusChange(XMPPDelegate&, const XMLElement&) override {}

    // Table.
    long numberOfSections(TableView&) override;
    long numberOfRows(TableView&, long section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    // The new friends' entry, then a contact by his member id.
    std::string itemForRow(TableView&, const IndexPath&) override;
    std::string titleForHeader(TableView&, long section) override;
    std::vector<std::string> sectionIndexTitles(TableView&) override;
    long sectionForSectionIndexTitle(TableView&, const std::string& title, long index) override;
    double heightForRow(TableView&, const IndexPath&) override;
    void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;

  private:
    void readStoredFriends();
    void observeFriendListChanges();
    // Step 4 of a load: a pending acceptance refreshes; else the stored friends.
    void loadFromStoreOrService();
    std::shared_ptr<FriendBookUserModel> model_;
    std::shared_ptr<BadgeView> badges_;
    std::vector<std::vector<std::shared_ptr<FriendBookUserModel>>> sections_;
    // A friend-list request is out: the load's own and a pull share its answer.
    bool refreshing_ = false;
};

}  // namespace kv
