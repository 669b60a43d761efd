/*
 * Requests server-set rules and turns the answer into one record. The fetch posts the parameters,
 * and its completion hands the answer's "res" to fromAnswer, where the kind picks the fields to
 * fill. The kind is captured for the answer and is not added to the posted parameters.
 */
#include "Foundation/systemArgumentModel.h"

#include "Foundation/ApiTypes.h"
#include "Foundation/NetConnection.h"
#include "Foundation/NetController.h"

namespace kv {

std::shared_ptr<systemArgumentModel> systemArgumentModel::fromAnswer(const Value& res,
                                                                     const std::string& kind) {
    auto record = std::make_shared<systemArgumentModel>();
    if (kind == "INVITE") {
        const Value& invite = res["inviteInfo"];
        record->bean = invite["bean"];
        record->content = invite["content"];
        // Read from the top of the answer, beside "inviteInfo" and not inside it like the other
        // three fields.
        record->lowRPInSC = res["lowRPInSC"];
        record->inviteCode = invite["inviteCode"];
        return record;
    }
    const Value& limits = res["lowRPInSC"];
    record->limitApplyTimes = limits["limitApplyTimes"];
    record->lowRP = limits["lowRP"];
    record->beanForRPTooLow = limits["beanForRPTooLow"];
    record->lowRPCannotLE = limits["lowRPCannotLE"];
    record->maxApplyOneDay = limits["maxApplyOneDay"];
    record->beanForMaxApply = limits["beanForMaxApply"];
    record->inviteInfo = res["inviteInfo"];
    return record;
}

void systemArgumentModel::fetchsystemArgumentWithDict(const Value& parameters, const std::string& kind,
                                                      Finish finish) {
    NetController::sharedNetController()->postType(
        ApiType::SystemArguments, parameters,
        [kind, finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation,
                                           const MappedValue& result) {
            if (!finish) return;
            // The error is tested before the result is read, so a failed request reports an empty
            // list and never reaches fromAnswer.
            if (const std::optional<Error> error = operation->error()) {
                finish({}, error);
                return;
            }
            finish({fromAnswer(result.value()["res"], kind)}, std::nullopt);
        });
}

}  // namespace kv
