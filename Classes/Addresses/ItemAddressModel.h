// The address value every item, form and request carries: province, city
// and district codes and names, the detail line, the courier store, the city
// shown in lists and the position. Read from the share platform's address
// dictionaries (and Item rows), written into Item rows and into the
// parameters of publish, approval and booking requests.
#pragma once

#include <memory>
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
};

}  // namespace kv
