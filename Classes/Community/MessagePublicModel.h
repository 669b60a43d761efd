// An official-team or system message, as far as the app shell stores one
// from a push: the pending row of table KvTeamPush, the reload of the pending
// rows with the request for their full messages, and an administrator
// message's row of the conversation (KvTeamMassage).
#pragma once

#include <memory>
#include <string>

#include "foundation/Value.h"

namespace kv {

class MessagePublicModel {
  public:
    static std::shared_ptr<MessagePublicModel> init() { return std::make_shared<MessagePublicModel>(); }

    static constexpr const char* tablePushName() { return "KvTeamPush"; }
    static constexpr const char* tableName() { return "KvTeamMassage"; }

    void setKvTeamPublicMessage(const Value& payload) { kvTeamPublicMessage = payload; }
    void setIsSendSucceed(bool flag) { isSendSucceed = flag; }
    void setMasterUserId(std::string text) { masterUserId = std::move(text); }
    void setTimeStamp(std::string text) { timeStamp = std::move(text); }
    void setKvteamAlert(std::string text) { kvteamAlert = std::move(text); }
    void setKvteamBadge(std::string text) { kvteamBadge = std::move(text); }
    void setKvteamSound(std::string text) { kvteamSound = std::move(text); }
    void setMessageContent(std::string text) { messageContent = std::move(text); }
    void setKvteamId(std::string text) { kvteamId = std::move(text); }
    void setMsgType(std::string text) { msgType = std::move(text); }

    // The newest official-team message of the member (by member id) as its
    // row, or nil.
    static Value publicMessageForUser(const std::string& memberId);

    // Stores the record as a KvTeamPush row; the database's success flag.
    bool insertIntoPushDatabase() const;
    // Reads every KvTeamPush row into teamPushArr; when there are any, sets
    // kvteamBadgeCount to their number and asks the service (API type 87) for
    // the messages of their ids, joined by commas in the order read.
    void selectPushDTB();
    // Stores the conversation row of an administrator message built from the
    // payload; the database's success flag.
    bool insertIntoPushTeamDatabase(const Value& payload) const;

    Value kvTeamPublicMessage;
    bool isSendSucceed = false;
    std::string masterUserId;
    std::string timeStamp;
    std::string kvteamAlert;
    std::string kvteamBadge;
    std::string kvteamSound;
    std::string messageContent;
    std::string kvteamId;
    std::string msgType;

    // What selectPushDTB read last.
    Array teamPushArr;
    std::string kvteamBadgeCount;
    std::string itemLocalIDStr;
};

}  // namespace kv
