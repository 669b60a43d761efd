// The address value every item, form and request carries: province, city
// and district codes and names, the detail line, the courier store, the city
// shown in lists and the position. Read from the share platform's address
// dictionaries (and Item rows), written into Item rows and into the
// parameters of publish, approval and booking requests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/Record.h"
#include "foundation/Value.h"

namespace kv {

class ItemAddressModel : public Record {
  public:
    struct Coordinate {
        double latitude = 0;
        double longitude = 0;
        bool operator==(const Coordinate&) const = default;
    };

    // A value from the share platform's shape ("address", "cityId", ...,
    // "latitude", "longtitude"); also used on Item rows, whose "detailAddress"
    // column the item record copies into `address` itself. Names read as
    // texts only (a number gives ""); a region id or code given as a number
    // reads as its decimal text.
    static std::shared_ptr<ItemAddressModel> allocWithSharePlatformNetDict(const Value& dictionary);
    // A value from a courier store's dictionary (setAddressWithStoreDictionary).
    static std::shared_ptr<ItemAddressModel> allocWithStorePlatformNetDict(const Value& store);
    // Fills the detail line, the region and the store from a store
    // dictionary ("detailAddress.cityid", ..., "store_id", "store_name",
    // "virtualAddr"); a city given only by code is named from the region
    // table. Other fields keep their values.
    void setAddressWithStoreDictionary(const Value& store);

    // The twelve keys merged into publish, approval and booking requests:
    // the ten texts ("" when empty), "lng" and "lat" as numbers.
    Value convertToPublishDictionary() const;
    // The eleven Item-table columns: the detail line under "detailAddress",
    // "latitude" and "longtitude" as numbers.
    Value convertToDictionary() const;
    // The publish dictionary as text.
    std::string description() const;

    // A courier hand-over needs the city name, city id, province id and
    // province name; the item operations refuse an address without them.
    bool isCompleteForCourier() const;
    // Both city ids set and equal; an empty id is never the same city.
    bool isTheSameCityAddress(const ItemAddressModel& other) const;

    std::string provinceId;
    std::string provinceName;
    std::string cityId;
    std::string cityName;
    std::string districtId;
    std::string districtName;
    std::string address;  // the detail line, or the store's address
    std::string storeId;
    std::string storeName;
    std::string virtualAddr;
    std::string positionCityCode;
    std::string positionCityName;
    Coordinate coordinate;
    std::string donationCount;
    // Declared position texts that no constructor fills.
    std::optional<std::string> latitude;
    std::optional<std::string> longtitude;
};

// A narrower address record with numeric province and city ids.
class DetailAddressModel {
  public:
    // Each key present sets its field ("cityId" and "provinceId" as whole
    // numbers); nothing for a missing dictionary.
    static std::shared_ptr<DetailAddressModel> initWithDic(const Value& dictionary);

    std::string address;
    std::int32_t provinceId = 0;
    std::string provinceName;
    std::int32_t cityId = 0;
    std::string cityName;
    std::string districtId;
    std::string districtName;
    std::string positionCityCode;
    std::string positionCityName;
};

}  // namespace kv
