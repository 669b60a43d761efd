// A region of the local region table: the time stamp of the newest region
// change the client holds, the request for the changes since then, and the
// storing or removing of one region row.
#pragma once

#include <functional>
#include <string>

#include "foundation/Value.h"

namespace kv {

class AddressModel {
  public:
    // Sent with the version check and the login so the service answers only
    // newer region changes.
    static constexpr const char* kOldestAddressUpdateTime = "20130718000000000";

    // "OP_TM" of the newest row of "TM_ADDRESS"; kOldestAddressUpdateTime
    // when the table has no row or the value is absent or null.
    static std::string getLastestAddressUpdateTime();

    // Asks the service for the region changes since the newest local one.
    // The completion gets NO and nil on any error; otherwise the answer's
    // "flg" read as a flag and the answer itself (its "res" lists the changes).
    void upgradeLocalAddressFinished(std::function<void(bool success, const Value& answer)> finished) const;

    // Updates this region's row (by ID) when it exists, else inserts it.
    bool insertIntoDatabase() const;
    // Deletes this region's row.
    bool deleteInDatabase() const;

    std::string ID;
    std::string addrCode;
    std::string addrName;
    std::string operateTime;
    std::string addrLevel;
    std::string parentCode;
};

}  // namespace kv
