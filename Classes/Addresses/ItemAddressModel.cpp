/*
 * Fills an item's address from a dictionary of the service or of a stored row and writes it out
 * again in two shapes. Stores come in through setAddressWithStoreDictionary, which may ask the
 * address table for a missing city name, shares through allocWithSharePlatformNetDict.
 * convertToPublishDictionary gives the form for publishing, convertToDictionary the Item columns
 * built by appendItemAddressColumns. ItemAddressModel keeps region ids as text, so that an id sent
 * as a number and one sent as a string compare equal; DetailAddressModel holds its city and
 * province ids as numbers.
 */
#include "Addresses/ItemAddressModel.h"

#include "Addresses/AddressModel.h"
#include "Addresses/ItemAddressColumns.h"
#include "Foundation/RecordRegistry.h"
#include "Foundation/RowCursor.h"
#include "Foundation/ShareDatabaseManager.h"
#include "foundation/Format.h"
#include "Foundation/NullHandle.h"
#include "Foundation/StringValue.h"

namespace kv {

namespace {

// Makes the text fields reachable by name; `coordinate` is not a text and is not registered.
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

// A name: the value when it is a text, else "" (as stringValueForKey reads it).
std::string nameText(const Value& value) { return value.isString() ? value.asString() : std::string(); }

// Region ids and codes: the service sends some as numbers, and a number is
// the same region as its decimal text.
std::string regionText(const Value& value) {
    // A bool is kept out of the number branch and ends as "", so true never becomes a region id.
    if (value.isNumber() && !value.isBool()) return value.stringValue();
    return nameText(value);
}
std::string regionCode(const Value& dictionary, std::string_view key) { return regionText(dictionary[key]); }

// A store field by key path: null reads as "", a missing value stays
// missing (the field keeps nothing), a number reads as its decimal text.
std::string storeText(const Value& store, std::string_view keyPath) {
    const Value& value = store.valueForKeyPath(keyPath);
    // Lists and dictionaries read as "" too, so a store of unexpected shape leaves blank fields.
    if (value.isNilOrNull() || value.isArray() || value.isDictionary()) return "";
    return value.stringValue();
}

}  // namespace

std::shared_ptr<ItemAddressModel> ItemAddressModel::allocWithStorePlatformNetDict(const Value& store) {
    auto model = std::make_shared<ItemAddressModel>();
    model->setAddressWithStoreDictionary(store);
    return model;
}

void ItemAddressModel::setAddressWithStoreDictionary(const Value& store) {
    address = storeText(store, "detailAddress.address");
    cityId = storeText(store, "detailAddress.cityid");
    cityName = storeText(store, "detailAddress.cityname");
    // The lookup needs cityId, so it must come after that field is set. sqlQuote turns the id into
    // an SQL literal, since it comes from the store's data and goes into the condition's text;
    // with no matching row the name stays empty, with several the last one counts.
    if (cityName.empty() && !cityId.empty()) {
        const auto rows = AddressModel::getAddressModelsWithCondition(
            kv::format("where ADDR_CODE=%@", sqlQuote(Value(cityId))));
        if (!rows.empty()) cityName = AddressModel::text(rows.back()->addrName);
    }
    districtId = storeText(store, "detailAddress.countyid");
    districtName = storeText(store, "detailAddress.countyname");
    provinceId = storeText(store, "detailAddress.provinceid");
    provinceName = storeText(store, "detailAddress.provincename");
    // The store's own fields lie at the top level, not under "detailAddress". The id may come as a
    // number, 42 reading as "42"; the coordinate is left untouched by this way in.
    storeId = regionCode(store, "store_id");
    storeName = stringValueForKey(store, "store_name");
    virtualAddr = stringValueForKey(store, "virtualAddr");
}

std::shared_ptr<ItemAddressModel> ItemAddressModel::allocWithSharePlatformNetDict(const Value& dictionary) {
    auto model = std::make_shared<ItemAddressModel>();
    // Callers get an empty model for anything but a dictionary, never a null pointer, unlike
    // DetailAddressModel::initWithDic.
    if (!dictionary.isDictionary()) return model;
    // In the order an Item row keeps these columns: a page read back reads
    // hundreds of rows.
    RowCursor field(dictionary);
    auto name = [&field](std::string_view key) { return nameText(field[key]); };
    model->address = name("address");
    model->cityId = regionText(field["cityId"]);
    model->cityName = name("cityName");
    model->districtId = regionText(field["districtId"]);
    model->districtName = name("districtName");
    model->provinceId = regionText(field["provinceId"]);
    model->provinceName = name("provinceName");
    model->positionCityCode = regionText(field["positionCityCode"]);
    model->positionCityName = name("positionCityName");
    const Value& latitude = field["latitude"];
    const Value& longitude = field["longtitude"];
    // With both null the coordinate keeps its initial value; one value present is enough to set
    // the pair.
    if (!(latitude.isNull() && longitude.isNull())) {
        model->coordinate = {latitude.doubleValue(), longitude.doubleValue()};
    }
    return model;
}

// The keys differ from the Item columns: the coordinate goes out as "lng" and "lat", the store's
// fields are included and the position city is left out. Empty fields are written as well.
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

void appendItemAddressColumns(const ItemAddressModel& address, RowColumns& row) {
    const std::pair<const char*, const std::string*> texts[] = {
        {"detailAddress", &address.address},       {"cityId", &address.cityId},
        {"cityName", &address.cityName},           {"districtId", &address.districtId},
        {"districtName", &address.districtName},   {"provinceId", &address.provinceId},
        {"provinceName", &address.provinceName},   {"positionCityCode", &address.positionCityCode},
        {"positionCityName", &address.positionCityName}};
    // The row gets views, not copies: `address` must outlive it, and its texts must not change
    // while the row is in use.
    for (const auto& [name, text] : texts) row.push_back({name, std::string_view(*text)});
    row.push_back({"latitude", address.coordinate.latitude});
    row.push_back({"longtitude", address.coordinate.longitude});
}

Value ItemAddressModel::convertToDictionary() const {
    RowColumns row;
    appendItemAddressColumns(*this, row);
    return rowDictionary(row);
}

std::string ItemAddressModel::description() const { return convertToPublishDictionary().description(); }

bool ItemAddressModel::isCompleteForCourier() const {
    // Neither the district nor the detail line is required here; a city name without its id, or
    // the reverse, is not enough.
    return !cityName.empty() && !cityId.empty() && !provinceId.empty() && !provinceName.empty();
}

bool ItemAddressModel::isTheSameCityAddress(const ItemAddressModel& other) const {
    // Two unknown cities are not the same city: "" against "" gives false. Names are not compared,
    // so an address with only a city name never matches.
    return !cityId.empty() && !other.cityId.empty() && cityId == other.cityId;
}

std::shared_ptr<DetailAddressModel> DetailAddressModel::initWithDic(const Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    auto model = std::make_shared<DetailAddressModel>();
    const std::pair<const char*, std::string DetailAddressModel::*> texts[] = {
        {"address", &DetailAddressModel::address},
        {"cityName", &DetailAddressModel::cityName},
        {"districtId", &DetailAddressModel::districtId},
        {"districtName", &DetailAddressModel::districtName},
        {"positionCityCode", &DetailAddressModel::positionCityCode},
        {"positionCityName", &DetailAddressModel::positionCityName},
        {"provinceName", &DetailAddressModel::provinceName}};
    for (const auto& [key, field] : texts) {
        // An absent key leaves the field at its default; one present with null still goes through
        // getRealString.
        if (dictionary.contains(key)) (*model).*field = getRealString(dictionary[key]).stringValue();
    }
    if (dictionary.contains("cityId")) model->cityId = dictionary["cityId"].intValue();
    if (dictionary.contains("provinceId")) model->provinceId = dictionary["provinceId"].intValue();
    return model;
}

}  // namespace kv
