/*
 * Carries an item's photo between memory and its row in the local photo table. Two factories build
 * the record; photoRowColumns lists the columns, and both the insert and the dictionary used for
 * updates are made from that list. Reading back goes through the local factory and then sets the
 * source flag from the row. Conditions travel as ready SQL text, so whoever builds one must quote
 * its values.
 */
#include "Items/ItemImageModel.h"

#include <atomic>
#include <string>

#include "Foundation/RecordRegistry.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Items/ItemRowColumns.h"
#include "foundation/Format.h"

namespace kv {

namespace {
const RecordRegistration<ItemImageModel> kItemImageRecord("ItemImageModel", "",
                                                          [](RecordClassBuilder<ItemImageModel>& c) {
                                                              c.text("imageOrignalPath", &ItemImageModel::imageOrignalPath);
                                                              c.text("imageThumbPath", &ItemImageModel::imageThumbPath);
                                                              c.boolean("isNetSource", &ItemImageModel::isNetSource);
                                                          });
}  // namespace

std::string ItemImageModel::nextPhotoId() {
    // Photos are read and compressed off the main thread too.
    static std::atomic<unsigned long long> given{0};
    // The number is the result of one atomic increment, so two threads cannot get the same one:
    // first "photo:1", then "photo:2". The count starts again with the process, and the id is not
    // written to the row.
    return "photo:" + std::to_string(++given);
}

std::shared_ptr<ItemImageModel> ItemImageModel::allocWithNetItemId(Text itemId, std::string orignalPath,
                                                                   std::string thumbPath) {
    auto image = allocWithLocalItemId(std::move(itemId), std::move(orignalPath), std::move(thumbPath));
    image->isNetSource = true;
    return image;
}

std::shared_ptr<ItemImageModel> ItemImageModel::allocWithLocalItemId(Text itemId, std::string orignalPath,
                                                                     std::string thumbPath) {
    // make_shared also runs the photoId initializer, so a photo read back from the table gets a
    // new name.
    auto image = std::make_shared<ItemImageModel>();
    image->itemLocalID = std::move(itemId);
    image->imageOrignalPath = std::move(orignalPath);
    image->imageThumbPath = std::move(thumbPath);
    image->isNetSource = false;
    return image;
}

RowColumns photoRowColumns(const ItemImageModel& photo) {
    // The texts go in as views of the photo's own strings: keep the photo alive and unchanged
    // while the row is in use.
    RowColumns row;
    row.reserve(4);
    // Left out only when absent: a present but empty id is still written, unlike the two paths
    // below.
    if (photo.itemLocalID) row.push_back({"item_id", std::string_view(*photo.itemLocalID)});
    if (!photo.imageOrignalPath.empty()) row.push_back({"image_url", std::string_view(photo.imageOrignalPath)});
    if (!photo.imageThumbPath.empty()) row.push_back({"image_thumb", std::string_view(photo.imageThumbPath)});
    row.push_back({"is_net_source", std::int64_t{photo.isNetSource ? 1 : 0}});
    return row;
}

Value ItemImageModel::convertToDictionay() const { return rowDictionary(photoRowColumns(*this)); }

bool ItemImageModel::insertIntoDatabase() const {
    return ShareDatabaseManager::sharedDBManager()->insert(tableName(), photoRowColumns(*this));
}

bool ItemImageModel::updateInDatabase() const {
    // The full-size path is both searched for and written, so after a change to it in memory this
    // looks for the new path, not the old row. Quoting keeps an apostrophe in a path from ending
    // the SQL text.
    const std::string tail = kv::format("where item_id = %@ and image_url = %@", sqlQuote(Value(itemLocalID.value_or(""))),
                                        sqlQuote(Value(imageOrignalPath)));
    return ShareDatabaseManager::sharedDBManager()->update(tableName(), convertToDictionay(), Value(tail));
}

bool ItemImageModel::deleteInDatabase() const {
    return deleteInDatabaseWithCondition(kv::format("where image_url = %@", sqlQuote(Value(imageOrignalPath))));
}

bool ItemImageModel::deleteInDatabaseWithCondition(const std::string& tail) {
    return ShareDatabaseManager::sharedDBManager()->deleteRecord(tableName(), Value(tail));
}

std::vector<std::shared_ptr<ItemImageModel>> ItemImageModel::getItemImageModelsWithCondition(
    const std::string& tail) {
    std::vector<std::shared_ptr<ItemImageModel>> images;
    for (const Value& row : ShareDatabaseManager::sharedDBManager()->queryEntity(tableName(), Value(tail))) {
        // A null item_id comes back as an absent id, not as "".
        auto image = allocWithLocalItemId(row["item_id"].isNilOrNull() ? Text() : Text(row["item_id"].stringValue()),
                                          row["image_url"].stringValue(), row["image_thumb"].stringValue());
        image->isNetSource = row["is_net_source"].boolValue();
        images.push_back(std::move(image));
    }
    return images;
}

std::string ItemImageModel::description() const {
    return kv::format("itemLocalID: %@, imageOrignalPath: %@, imageThumbPath: %@, isNetSource: %d",
                      Value(itemLocalID.value_or("")), imageOrignalPath, imageThumbPath, isNetSource ? 1 : 0);
}

}  // namespace kv
