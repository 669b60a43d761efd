// One share row of a channel's share list: the share ("shareInfo") with its
// giver ("donatorInfo"), and the channel list request that makes the rows.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace kv {

class ChannelPlateListModel {
  public:
    using Finish = std::function<void(const std::vector<std::shared_ptr<ChannelPlateListModel>>& rows, bool ok)>;

    // Sends the channel share list with "channelId", "minTm" (empty for the
    // first page), "pageSize" = "20" and "sectionCode" (empty for every type).
    // `finish` runs once: the rows and yes, or nothing and no.
    static void requestPlateChannelListInfo(const std::string& channelId, const std::string& minTm,
                                            const std::string& shareType, Finish finish);
    // One row from an element of "res.channelShares" and the answer's "res".
    static std::shared_ptr<ChannelPlateListModel> allocWithNetDict(const Value& element, const Value& res);
    // Every row of "res.channelShares".
    static std::vector<std::shared_ptr<ChannelPlateListModel>> rowsOfRes(const Value& res);
    Value convertToDictionary() const;

    std::string shareId, title, sectionName, shareType, donationType, createTm, updateTm, auctionEndTime;
    std::string commetNum, praiseNum, relationNum, userId, nickName, img, level, declaration;
    // Missing and empty differ for these: a missing picture shows the
    // placeholder, a missing threshold marks nothing hot or new.
    std::optional<std::string> firstImg, approvaReason, hotCondition;
    Value imgs = Value::array();
    Value category = Value::array();
};

}  // namespace kv
