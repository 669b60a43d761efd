// One member's reward summary (API 68): small red flowers, points, share
// beans, the level details and the declaration.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace kv {

class SendFlowersModel {
  public:
    using Text = std::optional<std::string>;
    Text userId;
    Text userName;
    long flowers = 0;
    Text declaration;
    long point = 0;
    Text updateAt;
    Value userLevelDetail;
    Text tm;
    Text nickName;
    Text beans;

    using Completion = std::function<void(const std::vector<std::shared_ptr<SendFlowersModel>>& list, bool success)>;
    // Any thread may ask; the completion runs once, on the main queue.
    static void requestSendFlowersDataSource(Completion completion, const Value& parameters);
    static std::shared_ptr<SendFlowersModel> fromRes(const Value& res);
};

}  // namespace kv
