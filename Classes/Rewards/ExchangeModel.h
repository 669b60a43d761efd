// Requests of the points and rewards service that other screens make: the
// bean reward for a share sent out.
#pragma once

#include <functional>
#include <optional>

#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

class ExchangeModel {
  public:
    // The parsed reply (nil on failure) and the error (none on success).
    using FinishBlock = std::function<void(const Value& result, const std::optional<Error>& error)>;

    // Posts the share-out reward with the parameters as they are ("userId",
    // "id", "type"); the block runs once, on the main queue.
    static void promotionRewardWithParamters(const Value& parameters, FinishBlock finishBlock);
};

}  // namespace kv
