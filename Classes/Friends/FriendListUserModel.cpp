/*
 * Reads stored friend rows for the chat side: the address spelling they are kept under, the unread
 * total and the chat list. Both queries are limited to one owner but take him from different
 * places: the total asks currentOwner(), while the list uses this object's own masterUserId, so a
 * caller sets that field before asking for the list.
 */
#include "Friends/FriendListUserModel.h"

#include "Foundation/ShareDatabaseManager.h"
#include "foundation/Format.h"
#include "foundation/Text.h"

namespace kv {

std::optional<std::string> FriendListUserModel::storedJid(const std::string& jid) {
    // Splits at the first "@" and upper-cases only what stands before it: "ab1@Host" becomes
    // "AB1@Host".
    const auto at = jid.find('@');
    if (at == std::string::npos) return std::nullopt;
    return kv::format("%@@%@", toUpper(jid.substr(0, at)), jid.substr(at + 1));
}

long FriendListUserModel::allocFromDatabaseWithNewCount() const {
    // Only the current member's rows: another member's unread messages on
    // this device are none of this member's business.
    const Array rows = ShareDatabaseManager::sharedDBManager()->queryEntityMessage(
        kTableName,
        Value(kv::format("where masterUserId=%@ and not exists(select unreadMessageCount from %@ where "
                         "unreadMessageCount=a.unreadMessageCount and unreadMessageCount='0')",
                         sqlQuote(Value(currentOwner())), kTableName)));
    long sum = 0;
    for (const Value& row : rows) sum += row["unreadMessageCount"].integerValue();
    return sum;
}

FriendListUserModel::List FriendListUserModel::chatListFriendsWhenViewAppears() const {
    const Array rows = ShareDatabaseManager::sharedDBManager()->queryEntityMessage(
        kTableName, Value(kv::format("where masterUserId =%@ and lastestMessageTimeStamp is not null order by "
                                     "sessionTopLevel desc,unreadMessageCount desc,true_name desc",
                                     sqlQuote(Value(masterUserId.value_or(""))))));
    List list;
    for (const Value& row : rows) {
        auto r = std::make_shared<FriendListUserModel>();
        // The general reading comes first, because the unread count assigned after it has to
        // replace whatever this call left there.
        r->readDatabaseRow(row);
        // As stored: no empty-text reading of a missing count.
        r->unreadMessageCount = textField(row["unreadMessageCount"]);
        list.push_back(std::move(r));
    }
    return list;
}

}  // namespace kv
