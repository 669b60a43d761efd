#include "Rewards/RunGameDetailModel.h"

#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"

namespace kv {

void RunGameDetailModel::applyRunGameAddress(const Value& parameters, RequestBlock block) {
    NetController::sharedNetController()->postType(
        ApiType::PrizeAddress, parameters,
        [block = std::move(block)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!block) return;
            if (operation->error()) {
                block(false, Value());
                return;
            }
            block(true, result.value());
        });
}

}  // namespace kv
