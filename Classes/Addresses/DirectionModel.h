// The member's delivery addresses as far as the session needs them: the
// address-list request, which keeps the list in the file "addressBuffer" and
// the member's default address in user defaults.
#pragma once

#include <functional>
#include <optional>

#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

class DirectionModel {
  public:
    // One entry of the list: "id", "realName", "phone", "detailAddress",
    // "flag" (the default address), and the answer's "count" and "tm".
    using Finish = std::function<void(const Value& addresses, const std::optional<Error>& error)>;

    // Posts the address-list request with the parameters. On an error: nil
    // and the error. On success: the list (nil when the answer holds none),
    // after the answer's "res" was written to "addressBuffer" and the default
    // entry copied into user defaults. The finish runs once, on the main queue.
    static void getUserAddressListDict(const Value& parameters, Finish finish);
};

}  // namespace kv
