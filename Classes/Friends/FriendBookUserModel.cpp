/*
 * Gives a friend-list entry that came without a chat address the team address, and stamps the
 * team's row with a latest-message time.
 */
#include "Friends/FriendBookUserModel.h"

#include "Foundation/ShareDatabaseManager.h"
#include "foundation/Format.h"
#include "foundation/UserDefaults.h"

namespace kv {

void FriendBookUserModel::adoptFriendListEntry() {
    // An address already there is kept. Otherwise user id "12" yields "12@kovantoteam".
    if (jidStr && !jidStr->empty()) return;
    jidStr = kv::format("%@@kovantoteam", userId().value_or(""));
    UserDefaults::standard()->setObject(Value(*jidStr), kTeamJidKey);
}

Value FriendBookUserModel::convertToDictionaryUpdata(const std::string& time) const {
    Value d = convertToDictionary();
    d.set("lastestMessageTimeStamp", Value(time));
    return d;
}

bool FriendBookUserModel::UpdateInDatabase(const std::string& time, const std::string& /*teamKey*/) {
    const std::string owner = currentOwner();
    // The where clause is built on the owner, so an empty one writes nothing.
    if (owner.empty()) return false;
    return ShareDatabaseManager::sharedDBManager()->update(
        kTableName, convertToDictionaryUpdata(time),
        Value(kv::format("where symbol='1' and masterUserId=%@", sqlQuote(Value(owner)))));
}

}  // namespace kv
