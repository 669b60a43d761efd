// The region rows of the local region table and the request for their changes.
#include "Addresses/AddressModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/ShareDatabaseManager.h"
#include "foundation/Format.h"

namespace kv {

namespace {

constexpr const char kRegionTable[] = "TM_ADDRESS";

// The id is quoted by sqlQuote before it enters the SQL text, and the clause carries its own
// "where", as the store calls below expect.
Value whereId(const std::string& id) {
    return Value(kv::format("where ID = %@", sqlQuote(Value(id))));
}

}  // namespace

// Sends the newest stored OP_TM as the lower bound, read at the moment of the call. The table is
// left as it is; the completion receives the changes.
void AddressModel::upgradeLocalAddressFinished(std::function<void(bool, const Value&)> finished) const {
    const Value parameters = Value::dictionary(
        {{"addr_max_tm", getLastestAddressUpdateTime()}, {"addr_type", Value(1)}, {"stp_flg", Value(1)}});
    NetController::sharedNetController()->postType(
        ApiType::RegionUpdates, parameters,
        [finished = std::move(finished)](const std::shared_ptr<NetConnection>& operation,
                                         const MappedValue& result) {
            // The completion is optional; an empty function must not be called.
            if (!finished) return;
            if (operation->error()) {
                finished(false, Value());
                return;
            }
            const Value& answer = result.value();
            finished(answer["flg"].boolValue(), answer);
        });
}

// Builds the row before the lookup because both branches write the same one. LANG_CODE is written
// as empty text whatever the record holds.
bool AddressModel::insertIntoDatabase() const {
    auto db = ShareDatabaseManager::sharedDBManager();
    const Value row = Value::dictionary({{"ID", ID},
                                         {"ADDR_CODE", addrCode},
                                         {"ADDR_NAME", addrName},
                                         {"ADDR_LEVEL", addrLevel},
                                         {"PARENT_CODE", parentCode},
                                         {"LANG_CODE", Value("")},
                                         {"OP_TM", operateTime}});
    // A row with this ID is overwritten, so repeating an insert does not add a duplicate.
    if (db->getRecordCount(kRegionTable, whereId(ID)) > 0) return db->update(kRegionTable, row, whereId(ID));
    return db->insert(kRegionTable, row);
}

// Matches on ID alone; the other fields may be unset.
bool AddressModel::deleteInDatabase() const {
    return ShareDatabaseManager::sharedDBManager()->deleteRecord(kRegionTable, whereId(ID));
}

}  // namespace kv
