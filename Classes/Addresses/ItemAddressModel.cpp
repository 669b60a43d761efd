#include "Addresses/ItemAddressModel.h"

#include "Foundation/RecordRegistry.h"

namespace kv {

namespace {
const RecordRegistration<ItemAddressModel> kItemAddressRecord(
    "ItemAddressModel", "", [](RecordClassBuilder<ItemAddressModel>& c) {
        c.text("positionCityName", &ItemAddressModel::positionCityName);
        c.text("cityName", &ItemAddressModel::cityName);
    });
}  // namespace

}  // namespace kv
