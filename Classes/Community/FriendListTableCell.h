// The friend-list row of the message centre, as far as the friend pages need
// it: avatar, name, signature (cut when long), the official team's mark, the
// latest-message time and the unread count of one friend record. The chat
// subsystem owns it; its subviews are made when the row is made.
#pragma once

#include <memory>
#include <string>

#include "Shell/BasicUserModel.h"
#include "ui/TableViewCell.h"

namespace kv {

class ImageView;
class Label;

class FriendListTableCell : public TableViewCell {
  public:
    static constexpr std::size_t kSignatureLength = 16;

    FriendListTableCell(TableViewCellStyle style, std::string reuseIdentifier);

    const std::shared_ptr<BasicUserModel>& buddy() const { return buddy_; }
    // Shows the record; the latest time and the unread count are read from
    // "lastestMessageTimeStamp" and "unreadMessageCount" of its columns.
    virtual void setBuddy(std::shared_ptr<BasicUserModel> buddy);

    std::shared_ptr<ImageView> buddyAvatar;
    std::shared_ptr<Label> buddyName;
    std::shared_ptr<Label> buddySignature;
    std::shared_ptr<Label> timeLabel;
    std::shared_ptr<Label> unreadLabel;
    std::shared_ptr<Label> teamBadge;

  private:
    std::shared_ptr<BasicUserModel> buddy_;
};

}  // namespace kv
