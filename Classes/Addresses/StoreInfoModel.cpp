/*
 * Keeps store dictionaries in two database tables and reads them back as parsed dictionaries. For
 * the cache, each store becomes a model holding its id and JSON text, which is inserted or, if the
 * id is already there, updated. History picks skip the model: they are written directly, with a
 * use count and the id of the current user. Both reading paths end in storesOf, which turns the
 * JSON column back into dictionaries.
 */
#include "Addresses/StoreInfoModel.h"

#include "Foundation/NullHandle.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"
#include "foundation/Json.h"

namespace kv {

namespace {

constexpr const char kStoreTable[] = "StoreInfo";
constexpr const char kHistoryTable[] = "HistoryStoreInfo";

// Falls back to one blank when there is no JSON text. A blank does not parse to a dictionary, so
// storesOf leaves such a row out on reading.
std::string storeJson(const Value& store) {
    auto text = writeJSON(store);
    return text && !text->empty() ? *text : std::string(" ");
}

// Parsed store rows; a row whose detail is not a dictionary is left out.
Array storesOf(const Array& rows) {
    Array stores;
    for (const Value& row : rows) {
        const Value& detail = row["store_detail"];
        if (!detail.isString()) continue;
        auto store = parseJSON(detail.asString());
        if (store && store->isDictionary()) stores.push_back(*store);
    }
    return stores;
}

// Asked again for every query, so a change of user takes effect at the next history call.
std::string currentMember() { return UserModel::sharedUser()->userId().value_or(""); }

}  // namespace

std::shared_ptr<StoreInfoModel> StoreInfoModel::allocWithStoreDict(const Value& store) {
    auto model = std::make_shared<StoreInfoModel>();
    model->storeId = getRealString(store["store_id"]).stringValue();
    model->storeDetail = storeJson(store);
    model->storeDict = store;
    return model;
}

Value StoreInfoModel::convertToDictionary() const {
    return Value::dictionary({{"store_id", storeId}, {"store_detail", storeDetail}});
}

bool StoreInfoModel::insertIntoDatabase() const {
    if (storeId.empty()) return false;
    auto db = ShareDatabaseManager::sharedDBManager();
    const Value where(kv::format("where store_id = %@", sqlQuote(Value(storeId))));
    // Looking first keeps one row per store id: archiving the same store twice rewrites its row
    // instead of adding a second.
    if (!db->queryEntity(kStoreTable, where).empty()) return updateInDatabase();
    return db->insert(kStoreTable, convertToDictionary());
}

bool StoreInfoModel::updateInDatabase() const {
    const Value where(kv::format("where store_id = %@", sqlQuote(Value(storeId))));
    return ShareDatabaseManager::sharedDBManager()->update(kStoreTable, convertToDictionary(), where);
}

bool StoreInfoModel::archiveStoreList(const Value& stores) {
    bool all = true;
    if (!stores.isArray()) return all;
    // The insert stands before "&& all" on purpose. The other way round, the first failure would
    // short-circuit the rest and leave the later stores unsaved.
    for (const Value& store : stores.asArray()) all = allocWithStoreDict(store)->insertIntoDatabase() && all;
    return all;
}

Array StoreInfoModel::deArchiveStoreList() {
    return storesOf(ShareDatabaseManager::sharedDBManager()->queryEntity(kStoreTable));
}

bool StoreInfoModel::deleteStoreInfoTable() {
    return ShareDatabaseManager::sharedDBManager()->deleteRecord(kStoreTable, Value(""));
}

bool StoreInfoModel::insertIntoDatabaseAsHistoryPick(const Value& store) {
    auto db = ShareDatabaseManager::sharedDBManager();
    const std::string member = currentMember();
    const Value where(kv::format("where store_id = %ld and userId = %@", store["store_id"].integerValue(),
                                 sqlQuote(Value(member))));
    const Array rows = db->queryEntity(kHistoryTable, where);
    // A repeated pick raises the count alone, for example from 3 to 4, and writes the row back
    // with the store detail it already had. A first pick falls through to the insert below and
    // starts at 1.
    if (!rows.empty() && rows.back().isDictionary()) {
        Value row = rows.back();
        row.set("used_count", Value(row["used_count"].integerValue() + 1));
        return db->update(kHistoryTable, row, where);
    }
    return db->insert(kHistoryTable, Value::dictionary({{"store_id", getRealString(store["store_id"])},
                                                        {"store_detail", storeJson(store)},
                                                        {"used_count", Value(1)},
                                                        {"userId", member}}));
}

Array StoreInfoModel::getHistoryStoreList() {
    // Only the current member's picks: others who used this device keep theirs.
    const Value where(kv::format("where userId = %@ order by used_count desc", sqlQuote(Value(currentMember()))));
    // storesOf keeps the order of the rows, so the sorting done by the query carries over to the
    // result although used_count itself is dropped.
    return storesOf(ShareDatabaseManager::sharedDBManager()->queryEntity(kHistoryTable, where));
}

bool StoreInfoModel::deleteHistoryStoreInfoTable() {
    const Value where(kv::format("where userId = %@", sqlQuote(Value(currentMember()))));
    return ShareDatabaseManager::sharedDBManager()->deleteRecord(kHistoryTable, where);
}

}  // namespace kv
