#include "Addresses/ItemAddressModel.h"

#include "Foundation/RecordRegistry.h"
#include "Foundation/StringValue.h"

namespace kv {

namespace {

const RecordRegistration<ItemAddressModel> kItemAddressRecord(
    "ItemAddressModel", "", [](RecordClassBuilder<ItemAddressModel>& c) {
        c.text("provinceId", &ItemAddressModel::provinceId);
        c.text("provinceName", &ItemAddressModel::provinceName);
        c.text("cityId", &ItemAddressModel::cityId);
        c.text("cityName", &ItemAddressModel::cityName);
        c.text("districtId", &ItemAddressModel::districtId);
        c.text("districtName", &ItemAddressModel::districtName);
        c.text("address", &ItemAddressModel::address);
        c.text("storeId", &ItemAddressModel::storeId);
        c.text("storeName", &ItemAddressModel::storeName);
        c.text("virtualAddr", &ItemAddressModel::virtualAddr);
        c.text("positionCityCode", &ItemAddressModel::positionCityCode);
        c.text("positionCityName", &ItemAddressModel::positionCityName);
        c.text("donationCount", &ItemAddressModel::donationCount);
    });

// Region ids and codes: the service sends some as numbers, and a number is
// the same region as its decimal text.
std::string regionCode(const Value& dictionary, std::string_view key) {
    const Value& value = dictionary[key];
    if (value.isNumber() && !value.isBool()) return value.stringValue();
    return stringValueForKey(dictionary, key);
}

}  // namespace

std::shared_ptr<ItemAddressModel> ItemAddressModel::allocWithSharePlatformNetDict(const Value& dictionary) {
    auto model = std::make_shared<ItemAddressModel>();
    if (!dictionary.isDictionary()) return model;
    model->address = stringValueForKey(dictionary, "address");
    model->cityId = regionCode(dictionary, "cityId");
    model->cityName = stringValueForKey(dictionary, "cityName");
    model->districtId = regionCode(dictionary, "districtId");
    model->districtName = stringValueForKey(dictionary, "districtName");
    model->provinceId = regionCode(dictionary, "provinceId");
    model->provinceName = stringValueForKey(dictionary, "provinceName");
    model->positionCityCode = regionCode(dictionary, "positionCityCode");
    model->positionCityName = stringValueForKey(dictionary, "positionCityName");
    const Value& latitude = dictionary["latitude"];
    const Value& longitude = dictionary["longtitude"];
    if (!(latitude.isNull() && longitude.isNull())) {
        model->coordinate = {latitude.doubleValue(), longitude.doubleValue()};
    }
    return model;
}

Value ItemAddressModel::convertToPublishDictionary() const {
    return Value::dictionary({{"provinceId", provinceId},
                              {"provinceName", provinceName},
                              {"cityId", cityId},
                              {"cityName", cityName},
                              {"districtId", districtId},
                              {"districtName", districtName},
                              {"address", address},
                              {"storeId", storeId},
                              {"storeName", storeName},
                              {"virtualAddr", virtualAddr},
                              {"lng", coordinate.longitude},
                              {"lat", coordinate.latitude}});
}

Value ItemAddressModel::convertToDictionary() const {
    return Value::dictionary({{"detailAddress", address},
                              {"cityId", cityId},
                              {"cityName", cityName},
                              {"districtId", districtId},
                              {"districtName", districtName},
                              {"provinceId", provinceId},
                              {"provinceName", provinceName},
                              {"positionCityCode", positionCityCode},
                              {"positionCityName", positionCityName},
                              {"latitude", coordinate.latitude},
                              {"longtitude", coordinate.longitude}});
}

std::string ItemAddressModel::description() const { return convertToPublishDictionary().description(); }

bool ItemAddressModel::isCompleteForCourier() const {
    return !cityName.empty() && !cityId.empty() && !provinceId.empty() && !provinceName.empty();
}

}  // namespace kv
