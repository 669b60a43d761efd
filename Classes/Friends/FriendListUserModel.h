// A MyFriends row as the chat session, the chat list, the message centre, the
// friend list page and the friend requests see it: rows are looked up with
// the chat address's local part upper-cased, and the twin's rules of
// MyFriendsRecord apply. Besides the shared operations it answers the unread
// total and the chat list.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Friends/MyFriendsRecord.h"

namespace kv {

class FriendListUserModel : public MyFriendsRecordOf<FriendListUserModel> {
  public:
    // The spelling rows are stored under: the local part upper-cased; an
    // address without "@" matches no row.
    static std::optional<std::string> storedJid(const std::string& jid);
    // The older name the chat session uses.
    static std::shared_ptr<FriendListUserModel> allocWithDatabaseDict(const Value& row) {
        return allocWithDatabaseDictionary(row);
    }

    // The sum of the unread counts over the current member's rows.
    long allocFromDatabaseWithNewCount() const;
    // The owner's rows that have a latest-message time, in the friend order,
    // every column as stored.
    List chatListFriendsWhenViewAppears() const;

  protected:
    bool storesCheckId() const override { return false; }
    bool lowerCasesUserName() const override { return false; }
    bool isKindOfMyClass(const BasicUserModel& other) const override {
        return sameKind<FriendListUserModel>(other);
    }
};

}  // namespace kv
