#include "Addresses/AddressModel.h"

#include "Foundation/ShareDatabaseManager.h"

namespace kv {

std::string AddressModel::getLastestAddressUpdateTime() {
    const Array rows =
        ShareDatabaseManager::sharedDBManager()->queryEntity("TM_ADDRESS", " order by OP_TM desc");
    if (rows.empty()) return kOldestAddressUpdateTime;
    const Value& time = rows.front()["OP_TM"];
    if (time.isNilOrNull()) return kOldestAddressUpdateTime;
    return time.stringValue();
}

}  // namespace kv
