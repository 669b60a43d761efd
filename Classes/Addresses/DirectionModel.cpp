#include "Addresses/DirectionModel.h"

#include "Foundation/ApiTypes.h"
#include "Foundation/CFileOperate.h"
#include "Foundation/NetController.h"
#include "Foundation/USerDefalut.h"
#include "foundation/UserDefaults.h"

namespace kv {

namespace {

// The member's default address becomes the one the forms start from.
void rememberDefaultAddress(const Value& entry) {
    auto defaults = USerDefalut::shareInstance();
    defaults->setReceiveName(entry["realName"]);
    defaults->setPhone(entry["phone"]);
    defaults->setDetailAddress(entry["detailAddress"]);
    auto standard = UserDefaults::standard();
    standard->setObject(entry["phone"].isNilOrNull() ? Value("") : entry["phone"], "kCachedContactPhone");
    standard->synchronize();
}

}  // namespace

void DirectionModel::getUserAddressListDict(const Value& parameters, Finish finish) {
    NetController::sharedNetController()->postType(
        ApiType::AddressList, parameters,
        [finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (auto error = operation->error()) {
                if (finish) finish(Value(), error);
                return;
            }
            const Value& res = result.value()["res"];
            if (res.isDictionary()) CFileOperate().saveDictionaryToFile(res, Value("addressBuffer"));
            Value addresses;
            const Value& entries = res["uaInfos"];
            if (entries.isArray()) {
                addresses = Value::array();
                for (const Value& entry : entries.asArray()) {
                    if (!entry.isDictionary()) continue;
                    Value address = Value::dictionary({{"count", res["count"]}, {"tm", res["tm"]}});
                    for (const char* key : {"detailAddress", "flag", "id", "phone", "realName"})
                        address.set(key, entry[key]);
                    if (entry["flag"].boolValue()) rememberDefaultAddress(entry);
                    addresses.append(address);
                }
            }
            if (finish) finish(addresses, std::nullopt);
        });
}

}  // namespace kv
