// A row of the MyFriends table as far as the chat session needs it: find a
// friend by chat address, fetch the friend's data from the service, store,
// delete, the row as a dictionary, and the first friend-list load. The
// friends subsystem builds the rest of this record.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Shell/BasicUserModel.h"
#include "foundation/Value.h"

namespace kv {

class FriendListUserModel : public BasicUserModel, public std::enable_shared_from_this<FriendListUserModel> {
  public:
    static constexpr const char* kTableName = "MyFriends";

    // The last row of the owner whose jidStr is the address with its local
    // part upper-cased; nullptr when there is none.
    static std::shared_ptr<FriendListUserModel> allocFromDatabaseWithJidStr(const std::string& jid,
                                                                            const std::string& masterUserId);
    static std::shared_ptr<FriendListUserModel> allocWithDatabaseDict(const Value& row);
    // The owner's last row of the member with that id; nullptr when there is none.
    static std::shared_ptr<FriendListUserModel> allocFromDatabaseWithUserId(const std::string& userId,
                                                                            const std::string& masterUserId);
    // A chat address as the MyFriends rows spell it: the local part upper-cased.
    static std::string friendsTableJid(const std::string& jid);

    // API 47 with the local part of jidStr; on success the answer's member
    // fields are copied in (the record must be held by a shared pointer). The completion runs exactly once; a member that is
    // not logged in gets NO at once.
    void getFriendInfoWithFinishedBlock(std::function<void(bool)> finished);
    // Updates the row of (jidStr, masterUserId) with every field, or inserts it.
    bool insertOrUpdateInDatabase();
    // Deletes the friend's news-feed rows and the MyFriends row of the
    // current member; answers YES.
    bool deleteSelfInDatabase();
    // The MyFriends columns of the record; absent fields left out.
    Value convertToDictionary() const override;
    // When MyFriends has no row at all: the friend list from the service
    // (API 38), stored once.
    static void getBuddiesAtFirstAppLaunch();

    Text unreadMessageCount;
    Text sessionTopLevel;
    Text lastestMessageTimeStamp;

  protected:
    bool isKindOfMyClass(const BasicUserModel& other) const override {
        return sameKind<FriendListUserModel>(other);
    }
};

}  // namespace kv
