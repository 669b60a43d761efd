// A finished share: the share, the receivers its owner chose and the bask
// posts about it; the list (API type 52) and detail (API type 8) requests;
// and the cache of finished shares, one link row per (share, receiver) in
// SuccessfulSharedItem, the receivers in SuccessfulGetItemUser and the share
// itself as a cached Item row.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Record.h"
#include "Items/DonationModel.h"
#include "Shell/BasicUserModel.h"
#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

class ItemAddressModel;
class RequestModel;

// One member who got the item, with the reason, time and address of the
// application.
class SuccessfulGetShareItemUser : public BasicUserModel {
  public:
    static std::shared_ptr<SuccessfulGetShareItemUser> allocWithNetDictionary(const Value& application);
    // The detail shape: also the receiver's name ("name") and phone ("tel").
    static std::shared_ptr<SuccessfulGetShareItemUser> allocWithDetailDictionary(const Value& application);
    static std::shared_ptr<SuccessfulGetShareItemUser> allocWithDBDictionary(const Value& row);
    // From the cache; a receiver with every field empty when there is no row.
    static std::shared_ptr<SuccessfulGetShareItemUser> allocWithUserId(const Text& userId, const Text& createTm);

    static const char* tableName() { return "SuccessfulGetItemUser"; }
    Value convertToDictionary() const override;
    Value trimedDictionaryForInsert() const;
    bool updateInfoDatabase() const;
    bool insertIntoDatabase() const;
    bool deleteFromDatabase() const;
    // A request record standing for this application.
    std::shared_ptr<RequestModel> requestModel() const;

    Text applyReasonText;
    Text applyCreateTm;
    std::shared_ptr<ItemAddressModel> applyAddressModel;

  private:
    std::string keyCondition() const;
};

// One bask post about the item.
class SuccessfulDonationBaskUserModel : public Record {
  public:
    using Text = std::optional<std::string>;
    static std::shared_ptr<SuccessfulDonationBaskUserModel> allocWithNetDict(const Value& post);
    Value convertToDict() const;
    std::string description() const;

    Text createTm;
    Text baskType;
    Text baskContent;
    Text baskShareId;
    Text baskItemId;
    Text baskItemTitle;
    Text firstImageUrl;
    Value imagesArray = Value::array();
};

class SuccessfulSharedItemModel : public Record, public std::enable_shared_from_this<SuccessfulSharedItemModel> {
  public:
    using Text = std::optional<std::string>;
    using ListBlock =
        std::function<void(const std::optional<std::vector<std::shared_ptr<SuccessfulSharedItemModel>>>& list)>;
    using ErrorBlock = std::function<void(const std::optional<Error>& error)>;

    static std::shared_ptr<SuccessfulSharedItemModel> init() { return std::make_shared<SuccessfulSharedItemModel>(); }
    void setDonatedItem(std::shared_ptr<DonationModel> item) { donatedItem = std::move(item); }

    // A SuccessfulSharedItem row: nullptr when its share has no Item row.
    static std::shared_ptr<SuccessfulSharedItemModel> allocWithSuccessfulSharedItemTableDBDict(const Value& row);
    static std::shared_ptr<SuccessfulSharedItemModel> allocWithSuccessfulItemTableDBDict(const Value& itemRow);
    static std::shared_ptr<SuccessfulSharedItemModel> allocWithNetDictionary(const Value& entry);
    void setValueForDict(const Value& entry);
    std::string description() const;
    // The hand-over as a list names its row: the share and its receiver (one
    // share handed to two members stands in two rows).
    std::string listItem() const;

    static const char* successfulSharedItemTableName() { return "SuccessfulSharedItem"; }
    static bool insertIntoSuccessfulSharedItemWithUser(const std::shared_ptr<SuccessfulGetShareItemUser>& user,
                                                       const std::shared_ptr<DonationModel>& item);
    bool insertIntoDatabase();
    static std::vector<std::shared_ptr<SuccessfulSharedItemModel>> getAllSuccessfulDonationItemModelsFromDatabaseCache();
    bool deleteFromDatabase();
    static bool deleteAllSuccessfulDonationItemModels();
    // The n oldest cached shares that are finished shares (with link rows).
    static bool deleteTheOldestSuccessfulDonationItemModelsWithCount(long count);
    static Text querySuccessfulItemForMaxCreateTm(bool newest, bool isDonationItemType);
    static long getSuccessfulDonationItemCount();

    // API type 52, 20 a page: the list, or nothing on an error.
    static void getAllSuccessfulDonationWithMaxTm(const Text& maxTm, const Text& minTm, long pageSize,
                                                  ListBlock finish);
    void setValuesForNetDetailDict(const Value& res);
    // API type 8; without a share id it fails at once and sends nothing.
    void getItemDetail(ErrorBlock finish);

    std::shared_ptr<DonationModel> donatedItem;
    std::vector<std::shared_ptr<SuccessfulGetShareItemUser>> successfulApprovedUsers;
    std::shared_ptr<SuccessfulGetShareItemUser> currentUser;
    std::vector<std::shared_ptr<SuccessfulDonationBaskUserModel>> successfulBaskUserModels;

  private:
    static std::vector<std::shared_ptr<SuccessfulGetShareItemUser>> cachedReceivers(const Text& shareId);
};

}  // namespace kv
