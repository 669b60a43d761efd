#include "Rewards/ExchangeModel.h"

#include <memory>
#include <utility>

#include "Foundation/ApiTypes.h"
#include "Foundation/NetConnection.h"
#include "Foundation/NetController.h"

namespace kv {

void ExchangeModel::promotionRewardWithParamters(const Value& parameters, FinishBlock finishBlock) {
    NetController::sharedNetController()->postType(
        ApiType::ShareReward, parameters,
        [finishBlock = std::move(finishBlock)](const std::shared_ptr<NetConnection>& operation,
                                               const MappedValue& result) {
            if (!finishBlock) return;
            if (std::optional<Error> error = operation->error()) {
                finishBlock(Value(), error);
                return;
            }
            finishBlock(result.value(), std::nullopt);
        });
}

}  // namespace kv
