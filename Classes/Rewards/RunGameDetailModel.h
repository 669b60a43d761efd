// The prize records of the bean lottery and their requests: here the claim
// of a prize that is sent by courier (API 102).
#pragma once

#include <functional>

#include "foundation/Value.h"

namespace kv {

class RunGameDetailModel {
  public:
    // The parameters as given; the block gets whether the service accepted
    // the claim and its answer (nil on failure), once, on the main queue.
    using RequestBlock = std::function<void(bool success, const Value& answer)>;
    static void applyRunGameAddress(const Value& parameters, RequestBlock block);
};

}  // namespace kv
