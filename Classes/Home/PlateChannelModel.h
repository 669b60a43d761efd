// The channel header: the channel's identity and section labels, its
// counters, the member's sign-in state and the channel's moderator; with the
// header request and the daily sign-in that fill and use it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace kv {

class PlateChannelModel {
  public:
    using Finish = std::function<void(const std::vector<std::shared_ptr<PlateChannelModel>>& list, bool ok)>;
    using SignInFinish = std::function<void(const Value& answer, bool ok)>;

    // Sends the header request with "channelCode" and "userId" (the empty text
    // when nobody is logged in, whatever was passed). `finish` runs once: one
    // record and yes, or nothing and no.
    static void requestPlateChannelInfo(const std::string& channelCode, const std::string& userId, Finish finish);
    // Sends the daily sign-in with "channelId", "userId" and the ticket.
    // `finish` runs once: the whole answer and yes, or the failure and no.
    static void requestSignInResult(const std::string& channelId, const std::string& userId, SignInFinish finish);

    // Fills a record from the answer's "res".
    static std::shared_ptr<PlateChannelModel> allocWithRes(const Value& res);
    Value convertToDictionary() const;

    bool isSigned() const { return hasSigned && *hasSigned == "true"; }
    // The section labels (dictionaries with "name", "code" and "_type").
    const Array& sections() const;

    std::optional<std::string> hasSigned, donationNum, hotNum, activeNum, starNum, hotCondition, relationNum;
    Value simpleTemplates;
    // The first board manager.
    std::optional<std::string> img, nickName, userId, intervalBeg, intervalEnd, level, levelName, levelState;
    // Of "modelInfo".
    std::optional<std::string> ChannelCode, channelId, collection, master, wishShow;
    Value sectionLabelInfo;
};

}  // namespace kv
