// A region of the local region table, as far as the launch needs it: the
// time stamp of the newest region change the client holds.
#pragma once

#include <string>

namespace kv {

class AddressModel {
  public:
    // Sent with the version check and the login so the service answers only
    // newer region changes.
    static constexpr const char* kOldestAddressUpdateTime = "20130718000000000";

    // "OP_TM" of the newest row of "TM_ADDRESS"; kOldestAddressUpdateTime
    // when the table has no row or the value is absent or null.
    static std::string getLastestAddressUpdateTime();
};

}  // namespace kv
