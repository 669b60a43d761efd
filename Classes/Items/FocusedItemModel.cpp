/*
 * Stores followed items as flat rows and builds them up again as models. Writing goes through
 * convertToDictionary, which flattens the item, its owner and its address into one row; reading
 * goes through allocWithDatabaseDict, which picks the model class from the "type" column. A follow
 * is found by item id, type and following member together, and storing, deleting and removing
 * share that condition. The list is read for a member id given by the caller, while counting,
 * clearing and the time query use the logged-in member. Column names appear in both conversions
 * and in the conditions, so a renamed column must change in all of them.
 */
#include "Items/FocusedItemModel.h"

#include "Addresses/ItemAddressModel.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"

namespace kv {

using items::orEmpty;
using items::readText;
using items::readTextOrEmpty;

namespace {

std::shared_ptr<ShareDatabaseManager> db() { return ShareDatabaseManager::sharedDBManager(); }

// A null Value when nobody is logged in; the conditions built from it then go through sqlQuote
// like the others.
Value currentMember() {
    const auto& id = UserModel::sharedUser()->userId();
    return id ? Value(*id) : Value();
}

// Returns the whole clause, with the word "where". Each value passes through sqlQuote, since ids
// and types are put into the SQL as text; a new condition must do the same.
std::string condition(const Value& itemId, const Value& type, const Value& userId) {
    return kv::format("where itemLocalID=%@ and type=%@ and focusedUserId=%@", sqlQuote(itemId), sqlQuote(type),
                      sqlQuote(userId));
}

}  // namespace

// An unknown type leaves focusedItem null, yet the follow's own fields are still filled, so users
// of the record must test the item before reading it.
std::shared_ptr<FocusedItemModel> FocusedItemModel::allocWithDatabaseDict(const Value& row) {
    auto record = std::make_shared<FocusedItemModel>();
    const std::string type = readTextOrEmpty(row["type"]);
    std::shared_ptr<ItemModel> item;
    if (type == "SHA") {
        auto share = DonationModel::init();
        // Only a DonationModel gets maxAppCount, so it is set while the pointer still has that
        // type; afterwards share and request are filled alike through ItemModel.
        share->maxAppCount = readText(row["maxAppCount"]);
        item = share;
    } else if (type == "REQ") {
        item = RequestModel::init();
    }
    if (item) {
        item->itemLocalID = readText(row["itemLocalID"]);
        item->title = readTextOrEmpty(row["itemTitle"]);
        auto person = item->owner();
        person->setUserId(readText(row["itemUserId"]));
        person->setUserName(readText(row["itemUserName"]));
        person->userImage = readText(row["itemUserImage"]);
        item->whoPays = readText(row["whoPays"]);
        item->firstImageUrl = readText(row["firstImageUrl"]);
        item->req_counts = readText(row["req_counts"]);
        item->story = readText(row["story"]);
        item->state = readText(row["state"]);
        person->phone = readText(row["phone"]);
        item->praiseNum = items::readInteger(row["praiseNum"]);
        item->commentNum = items::readInteger(row["commentNum"]);
        auto& address = *item->address();
        address.cityId = readTextOrEmpty(row["cityId"]);
        address.cityName = readTextOrEmpty(row["cityName"]);
        address.districtId = readTextOrEmpty(row["districtId"]);
        address.districtName = readTextOrEmpty(row["districtName"]);
        address.provinceId = readTextOrEmpty(row["provinceId"]);
        address.provinceName = readTextOrEmpty(row["provinceName"]);
        address.positionCityCode = readTextOrEmpty(row["positionCityCode"]);
        address.positionCityName = readTextOrEmpty(row["positionCityName"]);
        address.address = readTextOrEmpty(row["address"]);
        item->createTime = readText(row["itemCreateTm"]);
    }
    // item is null from here on, so its fields must all be set before this line.
    record->focusedItem = std::move(item);
    record->itemType = readText(row["type"]);
    record->focuseId = readText(row["focuseId"]);
    // The member and column names differ: payFocuseUserId is kept in "focusedUserId" and
    // focuseCreateTm in "focusedCreateTm". convertToDictionary uses the same pairs.
    record->payFocuseUserId = readText(row["focusedUserId"]);
    record->focuseCreateTm = readText(row["focusedCreateTm"]);
    return record;
}

// Flattens the follow into one row. It reads the itemOwner and addressModel pointers directly, and
// a missing item, owner or address gives blanks, or "0" for the two counters, in place of a
// failure.
Value FocusedItemModel::convertToDictionary() const {
    Value row = Value::dictionary();
    const ItemModel* item = focusedItem.get();
    const UserModel* person = item ? item->itemOwner.get() : nullptr;
    const ItemAddressModel* address = item ? item->addressModel.get() : nullptr;
    // Takes a getter that returns an optional text and gives "" both for a missing owner and for
    // an absent value, so the owner columns need no checks of their own.
    auto ownerText = [person](auto get) { return person ? get(*person).value_or("") : std::string(); };
    row.set("focusedCreateTm", orEmpty(focuseCreateTm));
    row.set("type", orEmpty(itemType));
    row.set("itemLocalID", item ? orEmpty(item->itemLocalID) : "");
    row.set("itemTitle", item ? item->title : "");
    row.set("itemUserId", ownerText([](const UserModel& p) { return static_cast<const BasicUserModel&>(p).userId(); }));
    row.set("itemUserName",
            ownerText([](const UserModel& p) { return static_cast<const BasicUserModel&>(p).userName(); }));
    row.set("itemUserImage", ownerText([](const UserModel& p) { return p.userImage; }));
    row.set("whoPays", item ? orEmpty(item->whoPays) : "");
    row.set("firstImageUrl", item ? orEmpty(item->firstImageUrl) : "");
    row.set("req_counts", item ? orEmpty(item->req_counts) : "");
    row.set("story", item ? orEmpty(item->story) : "");
    row.set("state", item ? orEmpty(item->state) : "");
    row.set("storeId", "fkStoreId");
    row.set("storeName", "fkStoreName");
    row.set("phone", ownerText([](const UserModel& p) { return p.phone; }));
    row.set("praiseNum", item ? std::to_string(item->praiseNum) : "0");
    row.set("commentNum", item ? std::to_string(item->commentNum) : "0");
    row.set("cityId", address ? address->cityId : "");
    row.set("cityName", address ? address->cityName : "");
    row.set("districtId", address ? address->districtId : "");
    row.set("districtName", address ? address->districtName : "");
    row.set("provinceId", address ? address->provinceId : "");
    row.set("provinceName", address ? address->provinceName : "");
    row.set("address", address ? address->address : "");
    row.set("positionCityCode", address ? address->positionCityCode : "");
    row.set("positionCityName", address ? address->positionCityName : "");
    row.set("approvaReason", item ? orEmpty(item->applyReason) : "");
    row.set("itemCreateTm", item ? orEmpty(item->createTime) : "");
    row.set("focusedUserId", orEmpty(payFocuseUserId));
    row.set("focuseId", orEmpty(focuseId));
    // The key is present only for a share with a known limit; other rows lack it instead of
    // holding a blank. The cast yields null for a request or a missing item.
    if (auto share = std::dynamic_pointer_cast<DonationModel>(focusedItem); share && share->maxAppCount)
        row.set("maxAppCount", *share->maxAppCount);
    return row;
}

std::string FocusedItemModel::description() const { return convertToDictionary().description(); }

// Uses the same blanks for absent values as convertToDictionary. A follow without an item id is
// therefore stored with "" and also looked up with "", so the key still matches its own row.
std::string FocusedItemModel::keyCondition() const {
    return condition(Value(focusedItem ? orEmpty(focusedItem->itemLocalID) : ""), Value(orEmpty(itemType)),
                     Value(orEmpty(payFocuseUserId)));
}

// Looks the key up first and then updates or inserts, as two separate database calls. An update
// writes the full row again, the follow time included, so storing an old record also brings back
// its old time.
bool FocusedItemModel::insertIntoDatabase() const {
    // One row per follow: a list page stored twice must not list an item twice.
    if (!db()->queryEntity(tableName(), Value(keyCondition())).empty())
        return db()->update(tableName(), convertToDictionary(), Value(keyCondition()));
    return db()->insert(tableName(), convertToDictionary());
}

// The row is found by its three key columns; focuseId plays no part.
bool FocusedItemModel::deleteInDatabase() const { return db()->deleteRecord(tableName(), Value(keyCondition())); }

bool FocusedItemModel::deleteAllFocusedItemInDatabase() {
    return db()->deleteRecord(tableName(), Value(kv::format("where focusedUserId=%@", sqlQuote(currentMember()))));
}

// Gives the latest follow first. The member is the one passed in, who need not be the one logged
// in.
std::vector<std::shared_ptr<FocusedItemModel>> FocusedItemModel::getAllFocusedItemsByUserId(const Text& userId) {
    std::vector<std::shared_ptr<FocusedItemModel>> records;
    const std::string tail = kv::format("where focusedUserId=%@ order by focusedCreateTm Desc",
                                        sqlQuote(userId ? Value(*userId) : Value()));
    for (const Value& row : db()->queryEntity(tableName(), Value(tail))) records.push_back(allocWithDatabaseDict(row));
    return records;
}

// Despite the name it serves both ends of the list. Rows come in ascending follow time, so with
// times 100, 200 and 300 newest gives 300 and otherwise 100.
FocusedItemModel::Text FocusedItemModel::queryItemMaxCreateTm(bool newest) {
    const Array rows = db()->queryEntity(
        tableName(), Value(kv::format("where focusedUserId=%@ order by focusedCreateTm asc", sqlQuote(currentMember()))));
    // front() and back() need at least one row, so a member without follows gets nullopt here.
    if (rows.empty()) return std::nullopt;
    return readText((newest ? rows.back() : rows.front())["focusedCreateTm"]);
}

long FocusedItemModel::getAllFocusedItemCount() {
    return db()->getRecordCount(tableName(), Value(kv::format("where focusedUserId = %@", sqlQuote(currentMember()))));
}

// Removes a follow when only the item is at hand. The type is derived from the item and must match
// the "SHA" or "REQ" that was stored, or no row is found. A null item returns false without
// touching the table.
bool FocusedItemModel::removeFocusedItem(const std::shared_ptr<ItemModel>& item, const Text& payFocusedUserId) {
    if (!item) return false;
    return db()->deleteRecord(tableName(), Value(condition(Value(orEmpty(item->itemLocalID)),
                                                           Value(item->isDonationsItem() ? "SHA" : "REQ"),
                                                           Value(orEmpty(payFocusedUserId)))));
}

}  // namespace kv
