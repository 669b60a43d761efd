// Courier stores on the device: StoreInfo caches the store list last fetched
// (shown at once before the next request answers), HistoryStoreInfo counts the
// stores each member picked in earlier applications. Both keep a store as the
// JSON text of its dictionary ("store_id", "store_name", "phone",
// "service_time", "virtualAddr", "detailAddress", ...).
#pragma once

#include <memory>
#include <string>

#include "foundation/Value.h"

namespace kv {

class StoreInfoModel {
  public:
    static std::shared_ptr<StoreInfoModel> allocWithStoreDict(const Value& store);

    // YES when every store was stored (also for an empty list); a store
    // without "store_id" cannot be keyed and counts as not stored.
    static bool archiveStoreList(const Value& stores);
    // The cached stores in row order; rows that do not parse are skipped.
    static Array deArchiveStoreList();
    static bool deleteStoreInfoTable();

    // Counts one pick of the store by the current member.
    static bool insertIntoDatabaseAsHistoryPick(const Value& store);
    // The current member's picked stores, most used first.
    static Array getHistoryStoreList();
    // Empties the current member's history; others' picks stay.
    static bool deleteHistoryStoreInfoTable();

    std::string tableName() const { return "StoreInfo"; }
    Value convertToDictionary() const;
    bool insertIntoDatabase() const;
    bool updateInDatabase() const;

    std::string storeId;
    std::string storeDetail;  // a single blank when the store has no JSON text
    Value storeDict;
    bool isLastSelect = false;
};

}  // namespace kv
