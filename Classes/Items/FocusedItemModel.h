// One item a member follows, kept in MyFocusedItems so the member's list of
// followed items can be shown from the device and paged by follow time.
// A follow is one row per (item, kind, member): storing it again updates it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace kv {

class ItemModel;

class FocusedItemModel {
  public:
    using Text = std::optional<std::string>;

    static const char* tableName() { return "MyFocusedItems"; }
    static std::shared_ptr<FocusedItemModel> allocWithDatabaseDict(const Value& row);
    Value convertToDictionary() const;
    std::string description() const;

    // Inserts the row, or rewrites the row of the same follow.
    bool insertIntoDatabase() const;
    bool deleteInDatabase() const;
    // The current member's rows.
    static bool deleteAllFocusedItemInDatabase();
    static std::vector<std::shared_ptr<FocusedItemModel>> getAllFocusedItemsByUserId(const Text& userId);
    static Text queryItemMaxCreateTm(bool newest);
    static long getAllFocusedItemCount();
    static bool removeFocusedItem(const std::shared_ptr<ItemModel>& item, const Text& payFocusedUserId);

    std::shared_ptr<ItemModel> focusedItem;
    Text focuseCreateTm;
    Text itemType;
    Text focuseId;
    Text payFocuseUserId;

  private:
    std::string keyCondition() const;
};

}  // namespace kv
