/*
 * Turns feed entries from the service into database rows and back, and pages through them. A fetch
 * derives its time bound from the stored rows, stores each received entry under feedId and owner,
 * trims after a refresh, and then hands over the whole stored feed rather than the page just
 * received. The database is thus the single source for what a caller shows. The class-wide reads
 * work for the current member, while an entry's own update and delete use the owner recorded in
 * its buddyModel.
 */
#include "Friends/FriendNewsFeedModel.h"

#include <mutex>

#include "Foundation/NetConnection.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Friends/MyFriendsRecord.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"

namespace kv {

namespace {

std::shared_ptr<ShareDatabaseManager> store() { return ShareDatabaseManager::sharedDBManager(); }

std::string ownerCondition() {
    return kv::format("where masterUserId=%@", sqlQuote(Value(MyFriendsRecord::currentOwner())));
}

std::string createTmOfLast(const std::string& order) {
    // Reads the sorted rows and takes the last one, so the order is the reverse of what one might
    // expect: with times 1, 5, 9 ascending gives 9, the newest, and descending gives 1, the
    // oldest.
    const Array rows = store()->queryEntity(FriendNewsFeedModel::kTableName, Value(ownerCondition() + " " + order));
    if (rows.empty()) return {};
    return getRealString(rows.back()["createTm"]).stringValue();
}

}  // namespace

std::shared_ptr<FriendNewsFeedModel> FriendNewsFeedModel::sharedInstance() {
    static std::mutex mutex;
    static std::shared_ptr<FriendNewsFeedModel> instance;
    // Held across the test and the creation, so that two first callers cannot each make an
    // instance.
    std::lock_guard lock(mutex);
    if (!instance) instance = std::make_shared<FriendNewsFeedModel>();
    return instance;
}

// The owner stored with this entry, which need not be the member signed in now; without a
// buddyModel it is empty.
std::string FriendNewsFeedModel::owner() const { return buddyModel ? buddyModel->masterUserId.value_or("") : ""; }

std::string FriendNewsFeedModel::rowCondition() const {
    // Both parts are needed: the same feedId can be stored once for each owner on the device.
    return kv::format("where feedId=%@ and masterUserId=%@", sqlQuote(Value(feedId.value_or(""))),
                      sqlQuote(Value(owner())));
}

std::shared_ptr<FriendNewsFeedModel> FriendNewsFeedModel::allocWithDatabaseDicionary(const Value& row) {
    auto e = std::make_shared<FriendNewsFeedModel>();
    e->buddyModel->setUserId(textField(row["userId"]));
    e->buddyModel->masterUserId = textField(row["masterUserId"]);
    e->buddyModel->userImage = textField(row["usr_img"]);
    e->buddyModel->true_name = textField(row["true_name"]);
    e->feedId = textField(row["feedId"]);
    e->title = textField(row["title"]);
    e->itemId = textField(row["itemId"]);
    e->itemType = textField(row["itemType"]);
    e->tm = textField(row["tm"]);
    e->praise = row["praise"].intValue() != 0;
    // Unlike the texts read with textField, createTm and praiseCount are assigned a plain string
    // here, so they hold a value even when it is empty.
    e->createTm = getRealString(row["createTm"]).stringValue();
    e->praiseCount = getRealString(row["praiseCount"]).stringValue();
    return e;
}

std::shared_ptr<FriendNewsFeedModel> FriendNewsFeedModel::allocWithNetDictionary(const Value& entry) {
    auto e = std::make_shared<FriendNewsFeedModel>();
    // The service names several fields differently from the table: id becomes feedId, key becomes
    // itemId, _type becomes itemType, praiseNum becomes praiseCount and isPraise becomes praise.
    e->feedId = textField(entry["id"]);
    e->title = textField(entry["title"]);
    e->itemId = textField(entry["key"]);
    e->itemType = textField(entry["_type"]);
    e->createTm = getRealString(entry["createTm"]).stringValue();
    e->buddyModel->setUserId(textField(entry["userId"]));
    e->buddyModel->true_name = textField(entry["true_name"]);
    e->buddyModel->userImage = textField(entry["usr_img"]);
    // Taken from the current member and not from the answer; it is half of the row's key, so it
    // must be set before the entry is stored.
    e->buddyModel->masterUserId = MyFriendsRecord::currentOwner();
    e->praiseCount = textField(entry["praiseNum"]);
    e->praise = entry["isPraise"].boolValue();
    e->tm = textField(entry["tm"]);
    return e;
}

Value FriendNewsFeedModel::convertToDictionary() const {
    Value d = Value::dictionary();
    auto put = [&](const char* key, const Text& value) {
        // An unset text leaves its key out of the dictionary altogether, so it is not passed on as
        // an empty value.
        if (value) d.set(key, Value(*value));
    };
    put("feedId", feedId);
    put("title", title);
    put("itemId", itemId);
    put("itemType", itemType);
    put("createTm", createTm);
    put("praiseCount", praiseCount);
    // Stored as 1 or 0, which allocWithDatabaseDicionary turns back into a bool by comparing with
    // 0.
    d.set("praise", Value(praise ? 1 : 0));
    if (buddyModel) {
        put("masterUserId", buddyModel->masterUserId);
        put("userId", buddyModel->userId());
        put("true_name", buddyModel->true_name);
        put("usr_img", buddyModel->userImage);
    }
    put("tm", tm);
    return d;
}

std::string FriendNewsFeedModel::description() const {
    Value d = convertToDictionary();
    if (buddyModel)
        for (const auto& [key, value] : buddyModel->convertToDictionary().asDictionary()) d.set(key, value);
    // Where both dictionaries have a key, the friend's value replaces the entry's.
    return d.description();
}

bool FriendNewsFeedModel::insertIntoDatabase() {
    const Value condition(rowCondition());
    // An entry fetched again takes the service's newer title and praise.
    if (store()->getRecordCount(kTableName, condition) > 0)
        return store()->update(kTableName, convertToDictionary(), condition);
    return store()->insert(kTableName, convertToDictionary());
}

bool FriendNewsFeedModel::updateInDatabase() {
    // Changes an existing row only; an entry that was not stored is not added here, unlike in
    // insertIntoDatabase.
    return store()->update(kTableName, convertToDictionary(), Value(rowCondition()));
}

bool FriendNewsFeedModel::deleteInDatabase() { return store()->deleteRecord(kTableName, Value(rowCondition())); }

bool FriendNewsFeedModel::deleteTable() { return store()->deleteRecord(kTableName, Value("")); }

bool FriendNewsFeedModel::deleteFriendFeedsWithUserModel(const BasicUserModel& buddy) {
    // The owner comes from the friend record passed in, so the caller must have filled its
    // masterUserId; the current member is not consulted.
    return store()->deleteRecord(kTableName, Value(kv::format("where userId=%@ and masterUserId=%@",
                                                              sqlQuote(Value(buddy.userId().value_or(""))),
                                                              sqlQuote(Value(buddy.masterUserId.value_or(""))))));
}

std::string FriendNewsFeedModel::fetchMaxTmFromDatabase() { return createTmOfLast("order by createTm asc"); }

std::string FriendNewsFeedModel::fetchMinTmFromDatabase() { return createTmOfLast("order by createTm desc"); }

FriendNewsFeedModel::List FriendNewsFeedModel::fetchAllNewsFeedFromDatabase() {
    List list;
    for (const Value& row : store()->queryEntity(kTableName, Value(ownerCondition() + " order by createTm Desc")))
        list.push_back(allocWithDatabaseDicionary(row));
    return list;
}

long FriendNewsFeedModel::countForAllNewsFeedInDatabase() {
    return store()->getRecordCount(kTableName, Value(ownerCondition()));
}

bool FriendNewsFeedModel::deleteTheOldestNetApplyingItemModelsWithCount(long n) {
    // Besides saving a statement, this keeps a negative number out of the limit clause, where
    // SQLite reads it as no limit and every row of the owner would go.
    if (n <= 0) return true;
    // By row, not by time: two owners (or two entries) may share a createTm.
    return store()->executeDeleteSQLString(kv::format(
        "delete from %@ where rowid in (select rowid from %@ where masterUserId=%@ order by createTm asc limit %ld)",
        kTableName, kTableName, sqlQuote(Value(MyFriendsRecord::currentOwner())), n));
}

void FriendNewsFeedModel::fetchFriendNewsFeedFromNetWithFinishBlock(FeedBlock finish, bool refresh) {
    auto me = UserModel::sharedUser();
    Value parameters = Value::dictionary();
    parameters.set("pageSize", Value(kPageSize));
    parameters.set("ticket", Value(me->ticket().value_or("")));
    parameters.set("userId", Value(me->userId().value_or("")));
    std::string maxTm, minTm;
    // At most one bound is filled: the newest time for a refresh, the oldest for loading more.
    // With nothing stored both stay empty, whichever was asked for.
    if (countForAllNewsFeedInDatabase() > 0) {
        if (refresh)
            maxTm = fetchMaxTmFromDatabase();
        else
            minTm = fetchMinTmFromDatabase();
    }
    parameters.set("maxTm", Value(maxTm));
    parameters.set("minTm", Value(minTm));
    NetController::sharedNetController()->postType(
        43, parameters,
        [finish = std::move(finish), refresh](const std::shared_ptr<NetConnection>& operation,
                                              const MappedValue& answer) {
            if (auto error = operation->error()) {
                // On an error nothing is stored or trimmed, and the list handed over is empty; a
                // caller that wants to keep its rows must not take it over.
                if (finish) finish(false, {}, error);
                return;
            }
            const Value& res = answer.value()["res"];
            // An answer without an array in "res" stores nothing but still counts as a success.
            if (res.isArray())
                for (const Value& entry : res.asArray()) allocWithNetDictionary(entry)->insertIntoDatabase();
            // Only a refresh trims: 32 stored rows lose their 12 oldest. Trimming after loading
            // more would throw away the older entries just fetched.
            if (refresh) {
                const long count = countForAllNewsFeedInDatabase();
                if (count > kKeptAfterRefresh) deleteTheOldestNetApplyingItemModelsWithCount(count - kKeptAfterRefresh);
            }
            if (finish) finish(true, fetchAllNewsFeedFromDatabase(), std::nullopt);
        });
}

void FriendNewsFeedModel::passFriendCheckDict(const Value& parameters,
                                              std::function<void(const Value& answer, bool success)> block) {
    NetController::sharedNetController()->postType(
        51, parameters,
        [block = std::move(block)](const std::shared_ptr<NetConnection>& operation, const MappedValue& answer) {
            // Without a block the answer is dropped, whether it succeeded or failed.
            if (!block) return;
            if (operation->error()) {
                block(Value(), false);
                return;
            }
            block(answer.value(), true);
        });
}

}  // namespace kv
