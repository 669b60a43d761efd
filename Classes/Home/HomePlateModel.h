// The channel list (the service's "plates"): one record per channel of the
// channel-list answer, the member's six counters copied into each, and the
// two files that carry the list and the member's current channel between
// screens ("channelInfoCache" and "choosePlateInfo").
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

inline constexpr const char kChoosePlateInfoFile[] = "choosePlateInfo";
inline constexpr const char kChannelInfoCacheFile[] = "channelInfoCache";

class HomePlateModel {
  public:
    using Finish = std::function<void(const std::vector<std::shared_ptr<HomePlateModel>>& list, bool ok)>;

    // Sends the channel-list request ("atMeTm", "relatedTm", "userId"). On a
    // good answer it stores the whole answer as "channelInfoCache" and calls
    // `finish` once with the channels and yes; a failed or refused request
    // calls it once with nothing and no, and leaves the cache as it was.
    static void requestHomePlateList(const std::string& atMeTm, const std::string& relatedTm, Finish finish);
    // One record from an element of "res.channelInfo" and the answer's "res".
    static std::shared_ptr<HomePlateModel> allocWithNetDict(const Value& element, const Value& res);

    // The dictionary of the record; fields never set are left out.
    Value convertToDictionary() const;
    std::string description() const { return convertToDictionary().description(); }

    std::optional<std::string> code, channelColor, icon, channelId, name, introduce, innerImg, detailInfo;
    std::optional<std::string> atMeNum, unreadMsgNum, waitStarNum, waitToSendNum, applyStarNum, waitShareNum;
    std::optional<std::string> mainColor, relatedNum;  // never filled
};

// The member's current channel as "choosePlateInfo" holds it.
struct ChannelChoice {
    std::string channelCode, channelId, channelName, channelIntroduce, channelImg;

    // Nothing when no channel has been chosen yet.
    static std::optional<ChannelChoice> stored();
    // From a channel element of the cached list ("code", "id", "name", ...);
    // a missing value is stored as the empty text.
    static ChannelChoice fromCacheElement(const Value& element);
    static ChannelChoice fromRecord(const HomePlateModel& plate);
    bool store() const;
};

// "res.channelInfo" of the cached channel-list answer; empty without a cache.
Value cachedChannelList();

// The channel requests' one send: `answered` runs once, with the answer and
// yes, or with nothing and no when the request failed or was refused.
void postChannelRequest(int type, const Value& parameters, std::function<void(const Value& answer, bool ok)> answered);
// The same with the failure itself: (answer, none) or (nothing, the error).
void postHomeRequest(int type, const Value& parameters,
                     std::function<void(const Value& answer, const std::optional<Error>& error)> answered);

}  // namespace kv
