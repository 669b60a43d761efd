// One row of the region table TM_ADDRESS (provinces, cities, districts, each
// pointing to its parent by code), the queries the pickers and forms run on
// it, its update from the service after a login, and the two location
// requests the address forms need (reverse geocoding, nearby stores).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace kv {

class AddressModel {
  public:
    using Finished = std::function<void(bool success, const Value& answer)>;

    // Sent with the version check and the login so the service answers only
    // newer region changes.
    static constexpr const char* kOldestAddressUpdateTime = "20130718000000000";
    static constexpr const char* kTableName = "TM_ADDRESS";

    // A record from a row: each of the seven columns that the row has.
    static std::shared_ptr<AddressModel> allocWithDatabaseDict(const Value& row);
    // The rows the SQL tail (where and order clauses) selects, in the store's
    // order. 香港, 澳门 and 台湾 are never answered; their rows stay in the
    // table (an update may still write them).
    static std::vector<std::shared_ptr<AddressModel>> getAddressModelsWithCondition(const std::string& tail);
    // "OP_TM" of the newest row; kOldestAddressUpdateTime when the table has
    // no row or the value is absent or null.
    static std::string getLastestAddressUpdateTime();

    // The region of the level whose name is `name` (or `name` without its
    // "省", "市", "自治区" ... ending, as a geocoder spells it), under the
    // parent code when one is given; nothing when the table has none.
    static std::shared_ptr<AddressModel> regionNamed(const std::string& name, const std::string& level,
                                                     const std::string& parentCode = "");

    // Walks the "res" rows of an update answer: "I" upserts the row, "D"
    // deletes it, any other operation code is ignored.
    static void applyRegionUpdate(const Value& answer);

    std::string tableName() const { return kTableName; }
    // Every field that is set under its column name; "OP_TM" always, the
    // first day of the item ids (2013-08-15 00:00 local) when unset.
    Value convertToDictionay() const;
    // Updates this region's row (by ID) when it exists, else inserts it.
    bool insertIntoDatabase() const;
    bool updateInDatabase() const;
    bool deleteInDatabase() const;

    // Asks the service for the region changes since the newest local one.
    // The completion gets NO and nil on any error; otherwise the answer's
    // "flg" read as a flag and the answer itself (its "res" lists the changes).
    void upgradeLocalAddressFinished(Finished finished) const;
    // The address at a coordinate ("lng" and "lat" as numbers). On an error:
    // NO and whatever the client delivered; else the answer's "flg" and the answer.
    void getLocationFromNetWithCoordinate(double latitude, double longitude, const Value& pois,
                                          Finished finished) const;
    // One page of nearby stores. Without a logged-in member: NO at once and
    // nothing is sent. Otherwise YES and the answer when no error came back.
    void getStoreListWithPageCount(long page, double latitude, double longitude, Finished finished) const;

    std::optional<std::string> ID;
    std::optional<std::string> addrCode;
    std::optional<std::string> addrLevel;
    std::optional<std::string> addrName;
    std::optional<std::string> langCode;
    std::optional<std::string> operateTime;
    std::optional<std::string> parentCode;

    // The field, or "" when unset.
    static const std::string& text(const std::optional<std::string>& field);
};

// A geocoder's or the service's spelling of a region without the ending the
// table leaves out ("广东省" → "广东", "广州市" → "广州", "内蒙古自治区" →
// "内蒙古"); other names unchanged.
std::string shortRegionName(const std::string& name);

}  // namespace kv
