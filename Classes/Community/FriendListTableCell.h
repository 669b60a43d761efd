// The row of a friend or chat partner in the friend lists: avatar, name,
// personal signature (cut when long), the latest-message time as stored, a
// red unread dot beside the name and, on the official team's row, the
// number of the team's pending notifications. The friend-request row
// derives from it.
#pragma once

#include <memory>
#include <string>

#include "Shell/BasicUserModel.h"
#include "ui/TableViewCell.h"

namespace kv {

class BadgeView;
class ImageView;
class Label;

class FriendListTableCell : public TableViewCell {
  public:
    static constexpr std::size_t kSignatureLength = 16;

    FriendListTableCell(TableViewCellStyle style, std::string reuseIdentifier);

    const std::shared_ptr<BasicUserModel>& buddy() const { return buddy_; }
    // Shows the record; the latest time and the unread count are read from
    // "lastestMessageTimeStamp" and "unreadMessageCount" of its columns. The
    // same record again only updates the unread dot.
    virtual void setBuddy(std::shared_ptr<BasicUserModel> buddy);
    void layoutSubviews() override;
    // The team's badge: its pending notifications as a plain number.
    void callBack();

    std::shared_ptr<ImageView> buddyAvatar;
    std::shared_ptr<Label> buddyName;
    std::shared_ptr<Label> buddySignature;
    std::shared_ptr<Label> unreadIndicatorLabel;
    std::shared_ptr<Label> lastestMessageTimeStamp;
    std::shared_ptr<View> kvteamBadgesView;
    std::shared_ptr<BadgeView> kvteamBadges;

  private:
    std::shared_ptr<BasicUserModel> buddy_;
};

}  // namespace kv
