// One photo of an item: its full-size and thumbnail paths (local files of
// a draft, or server paths), the item it belongs to, and its row in the
// ItemImages table. Rows have no key of their own: the photos of an item
// share item_id and one photo is told apart by image_url.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/ImageModel.h"
#include "foundation/Value.h"

namespace kv {

class ItemImageModel : public ImageModel {
  public:
    using Text = std::optional<std::string>;

    static std::shared_ptr<ItemImageModel> allocWithNetItemId(Text itemId, std::string orignalPath,
                                                              std::string thumbPath);
    static std::shared_ptr<ItemImageModel> allocWithLocalItemId(Text itemId, std::string orignalPath,
                                                                std::string thumbPath);

    static const char* tableName() { return "ItemImages"; }
    // The row: item_id, image_url, image_thumb (each left out when empty) and is_net_source.
    Value convertToDictionay() const;
    bool insertIntoDatabase() const;
    // Rewrites this photo's row alone, found by its item and its full-size path.
    bool updateInDatabase() const;
    // Deletes the rows "where image_url = <full-size path>".
    bool deleteInDatabase() const;
    static bool deleteInDatabaseWithCondition(const std::string& tail);
    // One record per matching row, in row order.
    static std::vector<std::shared_ptr<ItemImageModel>> getItemImageModelsWithCondition(const std::string& tail);
    std::string description() const;

    // The photo's own name while it is listed: given when the record is
    // made, never given to another photo, so two photos of one picture are
    // still two (a strip tells the photo under a finger by it). A copy of
    // the record stands for the same photo and keeps it.
    std::string photoId = nextPhotoId();
    // A name no photo has had before.
    static std::string nextPhotoId();
    Text itemLocalID;
    bool isNetSource = false;
    Text imageHeight;
    Text imageWidth;
};

}  // namespace kv
