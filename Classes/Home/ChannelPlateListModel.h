// One share row of a channel's share list: the share ("shareInfo") with its
// giver ("donatorInfo"), and the channel list request that makes the rows.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

class ChannelPlateListModel {
  public:
    using Finish = std::function<void(const std::vector<std::shared_ptr<ChannelPlateListModel>>& rows, bool ok)>;
    using ErrorFinish = std::function<void(const std::vector<std::shared_ptr<ChannelPlateListModel>>& rows,
                                           const std::optional<Error>& error)>;

    // Sends the channel share list with "channelId", "minTm" (empty for the
    // first page), "pageSize" = "20" and "sectionCode" (empty for every type).
    // `finish` runs once: the rows and yes, or nothing and no.
    static void requestPlateChannelListInfo(const std::string& channelId, const std::string& minTm,
                                            const std::string& shareType, Finish finish);
    // A collected channel's shares (API type 141: "channelId", "minTm",
    // "pageSize" "20", "userId" and the ticket), read one level deeper under
    // each element's "donation". `finish` runs once: the rows, or the failure.
    static void requestCollectionChannelListInfo(const std::string& channelId, const std::string& minTm,
                                                 const std::string& userId, ErrorFinish finish);
    // A member's own shares in a state (API type 161: "sPage", "pageSize" "10",
    // "state", "userId": the given one, else the current member's).
    static void requesMyAllShareListInfoSPage(long page, const std::optional<std::string>& userId, long state,
                                             ErrorFinish finish);
    // One row from an element of "res.channelShares" and the answer's "res".
    static std::shared_ptr<ChannelPlateListModel> allocWithNetDict(const Value& element, const Value& res);
    // One row of a collected channel: the element's "donation".
    static std::shared_ptr<ChannelPlateListModel> allocWithCollectedDict(const Value& element);
    // One row of a member's own shares, with its state.
    static std::shared_ptr<ChannelPlateListModel> allocWithMemberShareDict(const Value& element, const Value& res);
    // Every row of "res.channelShares".
    static std::vector<std::shared_ptr<ChannelPlateListModel>> rowsOfRes(const Value& res);
    Value convertToDictionary() const;

    std::string shareId, title, sectionName, shareType, donationType, createTm, updateTm, auctionEndTime;
    std::string commetNum, praiseNum, relationNum, userId, nickName, img, level, declaration;
    std::string state, story, donatorInfo;  // state only of a member's own shares; the others never filled
    // Missing and empty differ for these: a missing picture shows the
    // placeholder, a missing threshold marks nothing hot or new.
    std::optional<std::string> firstImg, approvaReason, hotCondition;
    Value imgs = Value::array();
    Value category = Value::array();
};

}  // namespace kv
