/*
 * Moves friends between the service's answers, the fields of a record and the owner's rows in the
 * MyFriends table. A refresh parses the answer into fresh records, copies this device's own state
 * onto them from the stored rows, replaces those rows and answers what it reads back. Refreshing
 * and storing go by the record's masterUserId, so it must be set first. The requests capture
 * holder(), which keeps the record whose fields and paging state they fill alive until the answer
 * comes.
 */
#include "Friends/MyFriendsRecord.h"

#include <map>
#include <utility>

#include "Foundation/NetConnection.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Foundation/SqliteConnection.h"
#include "Friends/FriendNewsFeedModel.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"

namespace kv {

namespace {

// "bob@host" gives "bob"; without an "@", find gives npos and substr returns the whole text.
std::string localPart(const std::string& jid) { return jid.substr(0, jid.find('@')); }

std::shared_ptr<ShareDatabaseManager> store() { return ShareDatabaseManager::sharedDBManager(); }

// A counter column: an empty text is written as NULL, so that it neither
// sorts above the numbers nor compares as text.
Value counterValue(const std::string& text) { return text.empty() ? Value::null() : Value(text); }

// The friend list sits in a field of "res", while the friend requests are "res" itself, asked for
// with a null key. The result refers into `answer`, so it may be used just as long as the answer
// lives.
const Value& resList(const Value& answer, const char* key) {
    const Value& res = answer["res"];
    return key ? res[key] : res;
}

}  // namespace

Error friendsNotLoggedInError() {
    return Error(kKovantoErrorDomain, kKovantoErrorGeneric, "请先登录");
}

std::string MyFriendsRecord::currentOwner() {
    return getRealString(Value(UserModel::sharedUser()->userId().value_or(""))).stringValue();
}

// For example "ab1@Host" becomes "AB1@Host"; a text without "@" counts as a local part and is
// upper-cased whole.
std::string MyFriendsRecord::friendsTableJid(const std::string& jid) {
    const auto at = jid.find('@');
    if (at == std::string::npos) return toUpper(jid);
    return toUpper(jid.substr(0, at)) + jid.substr(at);
}

std::string MyFriendsRecord::rowCondition(const std::string& jid, const std::string& owner) {
    return kv::format("where jidStr=%@ and masterUserId=%@", sqlQuote(Value(jid)), sqlQuote(Value(owner)));
}

std::string MyFriendsRecord::userIdCondition(const std::string& userId, const std::string& owner) {
    return kv::format("where userId=%@ and masterUserId=%@", sqlQuote(Value(userId)), sqlQuote(Value(owner)));
}

// --- Reading ---------------------------------------------------------------------------------------

void MyFriendsRecord::readFriendNetDictionary(const Value& entry) {
    // Each field is assigned even where textField yields nothing, so reading into a used record
    // drops its old values. The unread count, pin and latest time are not touched here; on a
    // refresh carryOverDeviceState fills them.
    setUserName(textField(entry["username"]));
    setUserId(textField(entry["userid"]));
    true_name = textField(entry["true_name"]);
    phone = textField(entry["phone"]);
    email = textField(entry["email"]);
    userImage = textField(entry["usr_img"]);
    jidStr = textField(entry["jid"]);
    nickName = textField(entry["nick"]);
    symbol = textField(entry["symbol"]);
    signature = textField(entry["declaration"]);
    if (storesCheckId()) checkId = textField(entry["checkId"]);
    // The owner comes from the session, not from the entry; insertOrUpdateInDatabase needs it to
    // look up the row.
    masterUserId = currentOwner();
}

void MyFriendsRecord::readDatabaseRow(const Value& row) {
    setUserId(textField(row["userId"]));
    setUserName(textField(row["userName"]));
    true_name = textField(row["true_name"]);
    nickName = textField(row["nickName"]);
    phone = textField(row["phone"]);
    email = textField(row["email"]);
    rank = textField(row["rank"]);
    userImage = textField(row["userImage"]);
    checkId = textField(row["checkId"]);
    jidStr = textField(row["jidStr"]);
    symbol = textField(row["symbol"]);
    signature = textField(row["signature"]);
    sessionTopLevel = textField(row["sessionTopLevel"]);
    lastestMessageTimeStamp = textField(row["lastestMessageTimeStamp"]);
    masterUserId = textField(row["masterUserId"]);
    unreadMessageCount = getRealString(row["unreadMessageCount"]).stringValue();
}

// --- The column dictionary -------------------------------------------------------------------------

Value MyFriendsRecord::convertToDictionary() const {
    // Written again for every message a friend sends: each column is new, so
    // it is appended without looking for it, into room made once.
    Value d = Value::dictionary();
    Dictionary& columns = d.mutableDictionary();
    // Sixteen is the full row: fifteen optional columns and masterUserId. appendUnchecked does not
    // look for an earlier entry, so a key may be added once at most, as the two userName branches
    // do.
    columns.reserve(16);
    auto set = [&columns](const char* key, Value value) { columns.appendUnchecked(key, std::move(value)); };
    // An unset field is skipped but a set, empty one is written, so clearing a text column takes
    // "" and not an unset field.
    auto put = [&set](const char* key, const Text& value) {
        if (value) set(key, Value(*value));
    };
    put("userId", userId());
    if (userName() && lowerCasesUserName())
        set("userName", Value(toLower(*userName())));
    else
        put("userName", userName());
    put("true_name", true_name);
    put("nickName", nickName);
    put("phone", phone);
    put("email", email);
    put("rank", rank);
    put("userImage", userImage);
    if (storesCheckId()) put("checkId", checkId);
    put("jidStr", jidStr);
    put("symbol", symbol);
    put("signature", signature);
    // Three cases: unset leaves the column out, so an update keeps the stored count; "" writes
    // NULL; "7" goes as text and the INTEGER column stores it as the number 7.
    if (unreadMessageCount) set("unreadMessageCount", counterValue(*unreadMessageCount));
    if (sessionTopLevel) set("sessionTopLevel", counterValue(*sessionTopLevel));
    put("lastestMessageTimeStamp", lastestMessageTimeStamp);
    set("masterUserId", Value(currentOwner()));
    return d;
}

std::string MyFriendsRecord::description() const { return convertToDictionary().description(); }

// --- Pins -------------------------------------------------------------------------------------------

std::optional<Value> MyFriendsRecord::getMaxSessionTopLevelDictionaryFromDatabase() const {
    auto connection = SqliteConnection::open(store()->dbPath());
    if (!connection) return std::nullopt;
    // MAX without GROUP BY gives one row even over an empty table, with NULL as the level. SQLite
    // takes the other columns from the row that holds the maximum. There is no owner condition, so
    // the pins of other owners in the table count too.
    auto rows = connection->query(
        "select MAX(sessionTopLevel) maxSessionLevel,* from MyFriends order by sessionTopLevel desc");
    if (!rows) return std::nullopt;
    if (rows->empty()) return Value::dictionary();
    return rows->back();
}

// With levels 3 and 5 in the table, a record at "5" answers true and one at "3" false. Zero is
// ruled out first because, where the highest level is 0, an unpinned friend would otherwise match
// it.
bool MyFriendsRecord::isCurrentUserTopDisplayInFriendsList() const {
    const long level = Value(sessionTopLevel.value_or("")).integerValue();
    if (level == 0) return false;
    const auto max = getMaxSessionTopLevelDictionaryFromDatabase();
    return max && (*max)["maxSessionLevel"].integerValue() == level;
}

bool MyFriendsRecord::cancelTopDisplayInFriendsList() {
    // Written as "0" because an unset pin would be left out of the update and the stored level
    // would stay.
    sessionTopLevel = "0";
    return insertOrUpdateInDatabase();
}

bool MyFriendsRecord::setTopDisplayInFriendsList() {
    const auto max = getMaxSessionTopLevelDictionaryFromDatabase();
    if (!max) return false;
    // With a highest level of 4 this writes "5", which sorts the friend above the earlier pins.
    // Pinning the top friend again raises it by one more.
    sessionTopLevel = kv::format("%ld", (*max)["maxSessionLevel"].integerValue() + 1);
    return insertOrUpdateInDatabase();
}

// --- Writing ----------------------------------------------------------------------------------------

bool MyFriendsRecord::deleteTableBuddiesByMasterUserId() {
    return store()->deleteRecord(kTableName, Value(kv::format("where masterUserId=%@",
                                                              sqlQuote(Value(masterUserId.value_or(""))))));
}

bool MyFriendsRecord::deleteSelfInDatabase() {
    FriendNewsFeedModel::deleteFriendFeedsWithUserModel(*this);
    return store()->deleteRecord(kTableName, Value(rowCondition(jidStr.value_or(""), currentOwner())));
}

bool MyFriendsRecord::deleteInDatabaseWithCondition(const Value& tail) { return store()->deleteRecord(kTableName, tail); }

bool MyFriendsRecord::insertOrUpdateInDatabase() {
    auto db = store();
    const Value values = convertToDictionary();
    // The address is looked up as the record spells it, without friendsTableJid, so the caller has
    // to settle the spelling beforehand.
    const Value condition(rowCondition(jidStr.value_or(""), masterUserId.value_or("")));
    if (db->getRecordCount(kTableName, condition) > 0) return db->update(kTableName, values, condition);
    return db->insert(kTableName, values);
}

void MyFriendsRecord::insertIntoDatabaseWithFriendRecords(const RecordList& friends, bool refresh) {
    // The delete goes by this object's owner, while each record is then stored under its own key.
    // With `refresh` and an empty list the owner is left without rows, which is why refreshFriends
    // skips this call for an empty answer.
    if (refresh) deleteTableBuddiesByMasterUserId();
    for (const auto& f : friends)
        if (f) f->insertOrUpdateInDatabase();
}

// Must run before the owner's rows are deleted, as it reads the state from them. It changes the
// records in `fresh` and writes nothing to the table.
void MyFriendsRecord::carryOverDeviceState(const RecordList& fresh) const {
    struct Kept {
        Text unread, pin, latest;
    };
    std::map<std::string, Kept> byJid;
    std::map<std::string, Kept> byUserId;
    for (const Value& row : friendRows(masterUserId.value_or(""))) {
        Kept kept{textField(row["unreadMessageCount"]), textField(row["sessionTopLevel"]),
                  textField(row["lastestMessageTimeStamp"])};
        // Empty keys are not indexed; friends without an address would otherwise share one entry
        // and take each other's counts. Where rows share a key, the last in friend order wins.
        if (auto jid = textField(row["jidStr"]); jid && !jid->empty()) byJid[*jid] = kept;
        if (auto id = textField(row["userId"]); id && !id->empty()) byUserId[*id] = kept;
    }
    for (const auto& f : fresh) {
        const Kept* kept = nullptr;
        // The address as given is tried first: for "bob@h" a stored "bob@h" wins over "BOB@h". The
        // member id is the fallback when neither spelling has a row.
        if (f->jidStr && !f->jidStr->empty()) {
            // The chat session spells addresses with the local part upper-cased.
            for (const std::string& jid : {*f->jidStr, friendsTableJid(*f->jidStr)})
                if (auto it = byJid.find(jid); !kept && it != byJid.end()) kept = &it->second;
        }
        if (!kept && f->userId() && !f->userId()->empty())
            if (auto it = byUserId.find(*f->userId()); it != byUserId.end()) kept = &it->second;
        if (!kept) continue;
        if (kept->unread) f->unreadMessageCount = kept->unread;
        if (kept->pin) f->sessionTopLevel = kept->pin;
        if (kept->latest) f->lastestMessageTimeStamp = kept->latest;
    }
}

// --- Reading rows -----------------------------------------------------------------------------------

Array MyFriendsRecord::friendRows(const std::string& owner) {
    // SQLite sorts NULL below numbers, so in descending order pins run 2, 1, 0, NULL; unread
    // counts decide between friends at the same level.
    return store()->queryEntity(
        kTableName, Value(kv::format("where masterUserId = %@ order by sessionTopLevel desc,unreadMessageCount "
                                     "desc,true_name desc",
                                     sqlQuote(Value(owner)))));
}

MyFriendsRecord::RecordList MyFriendsRecord::friendRecords(Make make) const {
    RecordList list;
    for (const Value& row : friendRows(masterUserId.value_or(""))) {
        auto r = make();
        r->readDatabaseRow(row);
        list.push_back(std::move(r));
    }
    return list;
}

std::shared_ptr<MyFriendsRecord> MyFriendsRecord::lastRecord(Make make, const std::string& tail) {
    const Array rows = store()->queryEntity(kTableName, Value(tail));
    if (rows.empty()) return nullptr;
    auto r = make();
    r->readDatabaseRow(rows.back());
    return r;
}

std::shared_ptr<MyFriendsRecord> MyFriendsRecord::holder() {
    // Empty when no shared_ptr owns the record, as for one on the stack. The copy then takes the
    // answer and any new page number, and the caller's object stays as it was.
    if (auto self = weak_from_this().lock()) return self;
    return clone();
}

// --- Requests ---------------------------------------------------------------------------------------

void MyFriendsRecord::getFriendInfoWithFinishedBlock(std::function<void(bool)> finished) {
    auto me = UserModel::sharedUser();
    if (!me->userId()) {
        if (finished) finished(false);
        return;
    }
    Value parameters = Value::dictionary();
    parameters.set("username", Value(localPart(jidStr.value_or(""))));
    parameters.set("userId", Value(*me->userId()));
    auto self = holder();
    NetController::sharedNetController()->postType(
        47, parameters,
        [self, finished = std::move(finished)](const std::shared_ptr<NetConnection>& operation,
                                               const MappedValue& answer) {
            if (operation->error() || !answer.value()["res"].isDictionary()) {
                if (finished) finished(false);
                return;
            }
            const Value& res = answer.value()["res"];
            // Unlike in readFriendNetDictionary, a field that textField does not yield leaves the
            // present value in place.
            if (auto v = textField(res["userid"])) self->setUserId(v);
            if (auto v = textField(res["true_name"])) self->true_name = v;
            if (auto v = textField(res["phone"])) self->phone = v;
            if (auto v = textField(res["email"])) self->email = v;
            if (auto v = textField(res["usr_img"])) self->userImage = v;
            if (auto v = textField(res["rank"])) self->rank = v;
            if (auto v = textField(res["declaration"])) self->signature = v;
            if (finished) finished(true);
        });
}

void MyFriendsRecord::refreshFriends(Make make, RecordListBlock result) {
    auto me = UserModel::sharedUser();
    const auto& ticket = me->ticket();
    if (!ticket) {
        if (result) result(false, {}, std::nullopt);
        return;
    }
    Value parameters = Value::dictionary();
    parameters.set("sPage", Value(1));
    parameters.set("pageSize", Value(kFriendListPageSize));
    parameters.set("ticket", Value(*ticket));
    parameters.set("userId", Value(me->userId().value_or("")));
    auto self = holder();
    NetController::sharedNetController()->postType(
        38, parameters,
        [self, make, result = std::move(result)](const std::shared_ptr<NetConnection>& operation,
                                                 const MappedValue& answer) {
            if (auto error = operation->error()) {
                if (result) result(false, {}, error);
                return;
            }
            const Value& list = resList(answer.value(), "friends");
            RecordList fresh;
            if (list.isArray()) {
                for (const Value& entry : list.asArray()) {
                    auto r = make();
                    r->readFriendNetDictionary(entry);
                    // Has to come before carryOverDeviceState, since an address given here is one
                    // the stored row can be matched by.
                    r->adoptFriendListEntry();
                    fresh.push_back(std::move(r));
                }
            }
            // An answer without friends, or whose list is not an array, leaves the stored rows
            // alone. Otherwise the state is carried over first, because the insert begins by
            // deleting the rows it is read from.
            if (!fresh.empty()) {
                self->carryOverDeviceState(fresh);
                self->insertIntoDatabaseWithFriendRecords(fresh, true);
            }
            // Answers what the table now holds, in friend order, rather than the parsed list;
            // after an empty answer these are the earlier rows.
            if (result) result(true, self->friendRecords(make), std::nullopt);
        });
}

void MyFriendsRecord::loadRequests(Make make, RecordListBlock result, bool refresh) {
    if (isDataFetchCompleted && !refresh) {
        RunLoop::main().performAfter(1.0, [result = std::move(result)] {
            if (result) result(true, {}, std::nullopt);
        });
        return;
    }
    if (refresh) pageCount = 1;
    auto me = UserModel::sharedUser();
    Value parameters = Value::dictionary();
    parameters.set("sPage", Value(static_cast<long>(pageCount)));
    parameters.set("pageSize", Value(kRequestPageSize));
    parameters.set("ticket", Value(me->ticket().value_or("")));
    parameters.set("userId", Value(me->userId().value_or("")));
    auto self = holder();
    NetController::sharedNetController()->postType(
        45, parameters,
        [self, make, result = std::move(result)](const std::shared_ptr<NetConnection>& operation,
                                                 const MappedValue& answer) {
            if (auto error = operation->error()) {
                if (result) result(false, {}, error);
                return;
            }
            const Value& list = resList(answer.value(), nullptr);
            RecordList records;
            if (list.isArray())
                for (const Value& entry : list.asArray()) {
                    auto r = make();
                    r->readFriendNetDictionary(entry);
                    records.push_back(std::move(r));
                }
            // A full page means more may follow. With 45 requests the pages hold 20, 20 and 5:
            // pageCount goes 1, 2, 3 and the third page sets the flag; with 40, an empty third
            // page does. An error returns above without moving pageCount, so the next call asks
            // for the same page.
            if (records.size() == static_cast<std::size_t>(kRequestPageSize)) {
                ++self->pageCount;
                self->isDataFetchCompleted = false;
            } else {
                self->isDataFetchCompleted = true;
            }
            if (result) result(true, records, std::nullopt);
        });
}

void MyFriendsRecord::firstLaunchLoad(Make make) {
    const std::string owner = currentOwner();
    if (owner.empty()) return;
    if (store()->getRecordCount(kTableName, Value(kv::format("where masterUserId=%@", sqlQuote(Value(owner))))) >
        0)
        return;
    // The loader is local, but the request holds it through holder() after this function returns.
    // Its owner must be set here, as the refresh replaces and reads rows by masterUserId.
    auto loader = make();
    loader->masterUserId = owner;
    loader->refreshFriends(make, nullptr);
}

}  // namespace kv
