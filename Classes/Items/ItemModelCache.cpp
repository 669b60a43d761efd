// The item record's rows in the local cache: the Item row keyed by
// (local_id, is_donation_item, is_draft_item) and its photos in ItemImages.
#include <string>

#include "Foundation/ImageRepresentation.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Foundation/ShareDate.h"
#include "Items/ItemImageModel.h"
#include "Items/ItemModel.h"
#include "Items/ItemRowColumns.h"
#include "foundation/Clock.h"
#include "foundation/Format.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Paths.h"

namespace kv {

namespace {

std::shared_ptr<ShareDatabaseManager> db() { return ShareDatabaseManager::sharedDBManager(); }

// The id goes in quoted: a numeric text compares with the integer column as
// its number, anything else matches only itself.
std::string idLiteral(const items::Text& id) { return sqlQuote(id ? Value(*id) : Value()); }

std::string photoCondition(const items::Text& id) {
    return kv::format("where item_id = %@", idLiteral(id));
}

// The row of a record's key, asked with the key's values bound: one statement
// text for every record of a page, prepared once, where a text per id would
// be prepared anew each time. The id compares as its quoted literal did.
bool keyRowExists(const std::string& table, const items::Text& id, bool donation, bool draft) {
    static constexpr std::string_view kTail =
        "where local_id = ? and is_donation_item = ? and is_draft_item = ? limit 1";
    const Value arguments[] = {id ? Value(*id) : Value::null(), Value(donation ? 1 : 0), Value(draft ? 1 : 0)};
    return !db()->queryEntity(table, kTail, arguments).empty();
}

// Only photos the app stored itself are removed with their item: a row
// naming a file elsewhere must not delete it.
bool isOwnPhotoFile(const std::string& path) {
    const std::string documents = AppHome::documents();
    return !documents.empty() && path.size() > documents.size() + 1 && path.compare(0, documents.size(), documents) == 0 &&
           path[documents.size()] == '/' && path.find("/../") == std::string::npos;
}

}  // namespace

std::string ItemModel::keyCondition() const {
    return kv::format("where local_id = %@ and is_donation_item = %d and is_draft_item = %d", idLiteral(itemLocalID),
                      isDonationsItem() ? 1 : 0, isDraftItem ? 1 : 0);
}

bool ItemModel::insertIntoDatabase() { return insertIntoDatabase(tableName()); }

bool ItemModel::insertIntoDatabase(const std::string& table) {
    if (!updateTime) updateTime = ShareDate::detailTimeStringFromDate(now());
    if (keyRowExists(table, itemLocalID, isDonationsItem(), isDraftItem)) {
        // The caller's table is updated the same way as Item.
        if (table == tableName()) return updateInDatabase();
        return db()->update(table, convertToDictionay(), Value(keyCondition()));
    }
    // A refused row keeps its photos out too: photo rows without their item
    // would be picked up by the next record of that id. The row is bound
    // straight from the record's fields (a page writes hundreds).
    Value share = Value::dictionary();
    addShareColumns(share);
    if (!db()->insert(table, itemRowColumns(*this, share))) return false;
    for (const auto& element : itemImagesModelArray) {
        if (auto photo = std::dynamic_pointer_cast<ItemImageModel>(element)) {
            if (!photo->insertIntoDatabase()) return false;
        }
    }
    NotificationCenter::defaultCenter().post(kDarftCountChangedNotification, this);
    return true;
}

bool ItemModel::updateInDatabase() {
    const bool updated = db()->update(tableName(), convertToDictionay(), Value(keyCondition()));
    bool hasPhotos = false;
    for (const auto& element : itemImagesModelArray) {
        if (std::dynamic_pointer_cast<ItemImageModel>(element)) hasPhotos = true;
    }
    // A draft's photos are rebuilt from its list; so are a cached item's
    // when it holds photos (a photo row is told apart only by its path, so
    // rewriting them one by one could not add or drop one).
    if (isDraftItem || hasPhotos) {
        ItemImageModel::deleteInDatabaseWithCondition(photoCondition(itemLocalID));
        for (const auto& element : itemImagesModelArray) {
            if (auto photo = std::dynamic_pointer_cast<ItemImageModel>(element)) {
                if (!photo->insertIntoDatabase()) return false;
            }
        }
    }
    return updated;
}

bool ItemModel::cacheIntoDatabase() {
    if (keyRowExists(tableName(), itemLocalID, isDonationsItem(), isDraftItem)) return updateInDatabase();
    return insertIntoDatabase();
}

bool ItemModel::deleteInDatabase() {
    const std::string condition =
        kv::format("where local_id = %@ and is_draft_item=%d and is_donation_item=%d", idLiteral(itemLocalID),
                   isDraftItem ? 1 : 0, isDonationsItem() ? 1 : 0);
    const bool rowDeleted = db()->deleteRecord(tableName(), Value(condition));
    for (const auto& photo : ItemImageModel::getItemImageModelsWithCondition(photoCondition(itemLocalID))) {
        if (!photo->isNetSource && isOwnPhotoFile(photo->imageOrignalPath))
            ImageRepresentation::deleteImageWithPath(photo->imageOrignalPath);
    }
    const bool photosDeleted = ItemImageModel::deleteInDatabaseWithCondition(photoCondition(itemLocalID));
    if (rowDeleted) NotificationCenter::defaultCenter().post(kDarftCountChangedNotification, this);
    return rowDeleted && photosDeleted;
}

std::optional<std::vector<std::shared_ptr<ItemImageModel>>> ItemModel::getItemImageModels() const {
    auto photos = ItemImageModel::getItemImageModelsWithCondition(photoCondition(itemLocalID));
    if (photos.empty()) return std::nullopt;
    return photos;
}

items::Text ItemModel::queryInProgressItemForMaxUpdateTime(bool newest, bool isDonationItemType) {
    const char* column = isDonationItemType ? "updateTime" : "createTm";
    const std::string tail = kv::format("where is_donation_item = %d and is_draft_item = 0 order by %s %s",
                                        isDonationItemType ? 1 : 0, column, newest ? "asc" : "desc");
    Array rows = db()->queryEntity(tableName(), Value(tail));
    if (rows.empty()) return std::nullopt;
    return items::readText(rows.back()[column]);
}

namespace {
// Cached rows of one kind only: a draft may share the id of a cached item.
bool deleteOldest(bool shares, long count) {
    const char* order = shares ? "updateTime" : "createTm";
    const int kind = shares ? 1 : 0;
    return db()->executeDeleteSQLString(kv::format(
        "delete from Item where is_draft_item = 0 and is_donation_item = %d and local_id in (select local_id from "
        "Item where is_draft_item = 0 and is_donation_item = %d order by %s asc limit 0,%ld)",
        kind, kind, order, std::max(0L, count)));
}
}  // namespace

bool ItemModel::deleteTheOldestNetApplyingItemModelsWithCount(long count) { return deleteOldest(false, count); }

bool ItemModel::deleteTheOldestNetDonationItemModelsWithCount(long count) { return deleteOldest(true, count); }

long ItemModel::getNetApplyingItemCount() {
    return db()->getRecordCount(tableName(), Value("where is_donation_item == 0 and is_draft_item = 0"));
}

long ItemModel::getNetDonationItemCount() {
    return db()->getRecordCount(tableName(), Value("where is_donation_item == 1 and is_draft_item = 0"));
}

}  // namespace kv
