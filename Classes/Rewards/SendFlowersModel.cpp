/*
 * Turns one member's reward summary from the service into a SendFlowersModel. The request posts
 * the caller's parameters, and its reply handler passes the "res" part through fromRes, so all
 * parsing sits in one place. The caller gets a list and a success flag.
 */
#include "Rewards/SendFlowersModel.h"

#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"

namespace kv {

std::shared_ptr<SendFlowersModel> SendFlowersModel::fromRes(const Value& res) {
    auto summary = std::make_shared<SendFlowersModel>();
    if (!res.isDictionary()) return summary;
    // A missing or null entry becomes an empty optional, so callers can tell it from text that is
    // present but blank.
    auto text = [&](const char* key) -> Text {
        const Value& v = res[key];
        if (v.isNilOrNull()) return std::nullopt;
        return v.stringValue();
    };
    summary->userLevelDetail = res["userLevelDetail"];
    summary->userId = text("userId");
    summary->userName = text("userName");
    summary->flowers = res["flowers"].integerValue();
    summary->point = res["point"].integerValue();
    summary->updateAt = text("updateAt");
    summary->tm = text("tm");
    summary->nickName = text("nickName");
    summary->declaration = text("declaration");
    summary->beans = text("beans");
    return summary;
}

void SendFlowersModel::requestSendFlowersDataSource(Completion completion, const Value& parameters) {
    // The client reads the member and builds the request on the main queue
    // whichever thread this runs on.
    NetController::sharedNetController()->postType(
        ApiType::FlowerData, parameters,
        [completion = std::move(completion)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!completion) return;
            if (operation->error()) {
                completion({}, false);
                return;
            }
            // Success hands over exactly one summary; if "res" is no dictionary, its fields keep
            // their defaults.
            completion({fromRes(result.value()["res"])}, true);
        });
}

}  // namespace kv
