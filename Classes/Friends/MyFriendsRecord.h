// The rules of the MyFriends table, shared by its two record classes
// (FriendBookUserModel for the friend book and the official-team pushes,
// FriendListUserModel for the chat session, chat list and the other friend
// pages). A row belongs to one friend and one owner (jidStr + masterUserId);
// besides the friend's profile it carries what only this device knows: the
// unread count, the pin level and the latest message time. Every writer goes
// through these records, so the rules hold everywhere:
// - a write carries only the fields that are set, so nothing unset is
//   cleared; the owner written is always the current member;
// - the two counters are INTEGER columns: an empty counter is written as
//   NULL, never as empty text (which would sort above every number);
// - values reach SQL bound or through sqlQuote, never pasted into quotes.
// Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Shell/BasicUserModel.h"
#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

class MyFriendsRecord : public BasicUserModel, public std::enable_shared_from_this<MyFriendsRecord> {
  public:
    static constexpr const char* kTableName = "MyFriends";
    static const char* tableName() { return kTableName; }
    // The answers' page sizes.
    static constexpr int kFriendListPageSize = 500;
    static constexpr int kRequestPageSize = 20;

    Text unreadMessageCount;
    Text sessionTopLevel;
    Text lastestMessageTimeStamp;
    Text kvteamBadgeCount;
    Text applicationCount;
    // Paging of the friend requests: the next page and whether the last page
    // was short.
    std::int64_t pageCount = 1;
    bool isDataFetchCompleted = false;

    // The column dictionary: the columns in table order, each only when set
    // (an empty counter as null); masterUserId always, as the current member.
    Value convertToDictionary() const override;
    std::string description() const;

    // NO for an empty or 0 pin level; else whether it is the table's highest.
    bool isCurrentUserTopDisplayInFriendsList() const;
    bool cancelTopDisplayInFriendsList();
    // The table's highest level plus one (1 over no pins); NO when the
    // highest level cannot be read.
    bool setTopDisplayInFriendsList();
    // {"maxSessionLevel": highest, ...} read over a connection of its own;
    // nothing when the file cannot be opened.
    std::optional<Value> getMaxSessionTopLevelDictionaryFromDatabase() const;

    // The rows of this record's owner.
    bool deleteTableBuddiesByMasterUserId();
    // The friend's news-feed entries, then the current member's row of the
    // friend; the row delete's own result.
    bool deleteSelfInDatabase();
    bool deleteInDatabaseWithCondition(const Value& tail);
    // Updates the row of (jidStr, masterUserId) or inserts the record.
    bool insertOrUpdateInDatabase();

    // API 47 with the local part of jidStr; on success the member fields of
    // "res" are copied in. Nothing is stored. Runs the completion once.
    void getFriendInfoWithFinishedBlock(std::function<void(bool)> finished);

    // A chat address as the chat session's rows spell it: the local part
    // upper-cased (the domain as it is).
    static std::string friendsTableJid(const std::string& jid);

    // The tails selecting the rows of (jid, owner) and (member id, owner).
    static std::string rowCondition(const std::string& jid, const std::string& owner);
    static std::string userIdCondition(const std::string& userId, const std::string& owner);
    // The current member's id, or "" when nobody is logged in.
    static std::string currentOwner();

  protected:
    using Make = std::shared_ptr<MyFriendsRecord> (*)();
    using RecordList = std::vector<std::shared_ptr<MyFriendsRecord>>;
    using RecordListBlock =
        std::function<void(bool success, const RecordList& records, const std::optional<Error>& error)>;

    // The twins' differences.
    virtual bool storesCheckId() const = 0;
    virtual bool lowerCasesUserName() const = 0;
    // A friend-list entry just read: the friend book gives the official team
    // (no chat address) an address of its own.
    virtual void adoptFriendListEntry() {}
    // A copy that outlives a request when the record is not shared.
    virtual std::shared_ptr<MyFriendsRecord> clone() const = 0;
    std::shared_ptr<MyFriendsRecord> holder();

    void refreshFriends(Make make, RecordListBlock result);
    void loadRequests(Make make, RecordListBlock result, bool refresh);
    RecordList friendRecords(Make make) const;
    static std::shared_ptr<MyFriendsRecord> lastRecord(Make make, const std::string& tail);
    static void firstLaunchLoad(Make make);

    // Fills the fields from a service dictionary (friend list or request).
    void readFriendNetDictionary(const Value& entry);
    // Fills every column from a row; the unread count through getRealString.
    void readDatabaseRow(const Value& row);
    // Carries unread counts, pins and latest times of the owner's stored rows
    // over to the same friends in `fresh` (matched by chat address, else by
    // member id), so that a list refresh keeps what only the device knows.
    void carryOverDeviceState(const std::vector<std::shared_ptr<MyFriendsRecord>>& fresh) const;
    // The records' rows: the owner's rows replaced when `refresh`; each
    // record then written with insertOrUpdateInDatabase.
    void insertIntoDatabaseWithFriendRecords(const std::vector<std::shared_ptr<MyFriendsRecord>>& friends,
                                             bool refresh);
    // The owner's rows in the friend order: pin level, unread count, name,
    // each descending.
    static Array friendRows(const std::string& owner);
};

// The class operations of one twin, answering records of that class.
template <class Self>
class MyFriendsRecordOf : public MyFriendsRecord {
  public:
    using List = std::vector<std::shared_ptr<Self>>;
    // (success, records, error); the error only on a failure that has one.
    using ListBlock = std::function<void(bool success, const List& records, const std::optional<Error>& error)>;

    static std::shared_ptr<Self> allocWithNetDictionary(const Value& entry) {
        auto record = std::make_shared<Self>();
        record->readFriendNetDictionary(entry);
        return record;
    }
    static std::shared_ptr<Self> allocWithDatabaseDictionary(const Value& row) {
        auto record = std::make_shared<Self>();
        record->readDatabaseRow(row);
        return record;
    }
    // The last row of (jid, owner); nothing when none matches.
    static std::shared_ptr<Self> allocFromDatabaseWithJidStr(const std::string& jid, const std::string& owner) {
        const std::optional<std::string> stored = Self::storedJid(jid);
        if (!stored) return nullptr;
        return cast(lastRecord(&make, rowCondition(*stored, owner)));
    }
    static std::shared_ptr<Self> allocFromDatabaseWithUserId(const std::string& userId, const std::string& owner);
    // When the current member has no row yet: the friend list once from the service.
    static void getBuddiesAtFirstAppLaunch() { firstLaunchLoad(&make); }

    // The owner's friends (this record's masterUserId) in the friend order.
    List fetchFriendsWhenViewAppears() const { return castAll(friendRecords(&make)); }
    void insertIntoDatabaseWithFriends(const List& friends, bool refresh) {
        insertIntoDatabaseWithFriendRecords(RecordList(friends.begin(), friends.end()), refresh);
    }
    // What a refresh stores: the owner's rows replaced by `fresh`, whose
    // friends keep the unread counts, pins and times stored for them.
    void replaceFriendsKeepingDeviceState(const List& fresh) {
        const RecordList records(fresh.begin(), fresh.end());
        carryOverDeviceState(records);
        insertIntoDatabaseWithFriendRecords(records, true);
    }
    // API 38: the owner's rows replaced by the answer's friends (device state
    // carried over); then the stored friends. No ticket: (NO, none) at once.
    void refreshFriendsFromNetWithResult(ListBlock result) {
        refreshFriends(&make, adapt(std::move(result)));
    }
    // API 45 page by page; after a short page a load-more answers an empty
    // list 1.0 s later without asking.
    void loadAddFriendRequestsFromNewWithResult(ListBlock result, bool refresh) {
        loadRequests(&make, adapt(std::move(result)), refresh);
    }

  protected:
    std::shared_ptr<MyFriendsRecord> clone() const override {
        return std::make_shared<Self>(static_cast<const Self&>(*this));
    }

  private:
    static std::shared_ptr<MyFriendsRecord> make() { return std::make_shared<Self>(); }
    static std::shared_ptr<Self> cast(const std::shared_ptr<MyFriendsRecord>& record) {
        return std::static_pointer_cast<Self>(record);
    }
    static List castAll(const RecordList& records) {
        List list;
        list.reserve(records.size());
        for (const auto& r : records) list.push_back(cast(r));
        return list;
    }
    static RecordListBlock adapt(ListBlock result) {
        return [result = std::move(result)](bool ok, const RecordList& records, const std::optional<Error>& error) {
            if (result) result(ok, castAll(records), error);
        };
    }
};

template <class Self>
std::shared_ptr<Self> MyFriendsRecordOf<Self>::allocFromDatabaseWithUserId(const std::string& userId,
                                                                            const std::string& owner) {
    return cast(lastRecord(&make, userIdCondition(userId, owner)));
}

// The error a friend operation answers without sending when nobody is
// logged in.
Error friendsNotLoggedInError();

}  // namespace kv
