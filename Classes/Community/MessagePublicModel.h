// The official team's conversation store: the record of one team message or
// notification, the pending notifications (table KvTeamPush, whose rows per
// member are the team's unread badge) and the conversation (KvTeamMassage),
// the conversions from push payloads and API answers into rows, and the team
// requests (API 12, 19, 39, 50, 87).
//
// Rows belong to a member. The team's messages carry the device key (this
// installation's persistent identifier followed by the member id, so a new
// push token orphans nothing); the member's own replies the member id; a
// pending notification the member id in its own owner column. The same team
// message fetched again is kept once (the table's unique index). Requests
// complete exactly once; one refused (nobody logged in) reports failure.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Community/MessageListItemModel.h"
#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

class FriendListUserModel;

class MessagePublicModel : public MessageBaseModel {
  public:
    using Ptr = std::shared_ptr<MessagePublicModel>;
    using ListBlock = std::function<void(bool success, const std::vector<Ptr>& records)>;
    using ReplyBlock = std::function<void(bool success, const std::optional<Error>& error, const Value& answer)>;

    static std::shared_ptr<MessagePublicModel> init() { return std::make_shared<MessagePublicModel>(); }

    static constexpr const char* tablePushName() { return "KvTeamPush"; }
    static constexpr const char* tableName() { return "KvTeamMassage"; }
    // The official team's account, as the message centre opens it.
    static constexpr const char* kTeamAccountId = "00000000000000000000002337758907";

    // The owner of the team's rows on this device for the current member,
    // and of the member's own replies.
    static std::string deviceKey();
    static std::string memberKey();
    // The current member's pending notifications.
    static long pendingPushCount();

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

    // --- Notifications -------------------------------------------------------
    // The KvTeamPush row of the record (a complaint notice is also stored in
    // the conversation).
    Value convertPushToDictionary() const;
    // Stores the record as a pending row of the current member.
    bool insertIntoPushDatabase() const;
    // Reads the member's pending rows and fetches their messages (API 87,
    // the ids joined by commas in arrival order); `finished` (optional) gets
    // whether the fetch succeeded, false at once when nothing is pending.
    void selectPushDTB(std::function<void(bool)> finished = {});
    // The administrator message's conversation row.
    Value convertADMINPushToDictionary(const Value& payload) const;
    bool insertIntoPushTeamDatabase(const Value& payload) const;
    // The member's pending rows go (the conversation has been read).
    bool deleteFromPushDatabase() const;

    // --- The conversation ----------------------------------------------------
    // The row of a server message (API 87 item), owned by the device key.
    Value convertToDictionary(const Value& item) const;
    Value sendRepalyMessageDictionarys(const Value& pushRow) const;
    Value sendRepalyMessageDictionary(const Value& parameters) const;
    static bool insertIntoKvTeamMassageDatabase(const Value& row);
    // API 87 by ids; every message of the answer is stored.
    void getKvTeamSystemMassage(const std::string& ids, std::function<void(bool)> finished = {});
    bool getKvTeamComplainMassage(const Value& item) const;
    bool deleteFromKvTeamMassagDatabase() const;
    // The member's whole conversation in storage order.
    static void selectKvTeamMassageDTB(const ListBlock& finished);
    static std::vector<Ptr> conversation();
    // The newest message of the member's conversation with the team, stored
    // or still pending, for the chat list's line; nil when there is none.
    static Ptr newestMessage();
    // Newest conversation row whose kvteamId is the member id, or nil.
    static Value publicMessageForUser(const std::string& memberId);
    static Value publicMessageForUsera(const std::string& id) { return publicMessageForUser(id); }

    // --- Requests ------------------------------------------------------------
    // A reply to the team (API 39); the reply row is stored first and stays.
    void sendRepalyMessageWithContent(const std::string& text, const std::string& subjectId, ReplyBlock finished);
    static void getMessageListFromNetWithPageSize(long pageSize, long pageCount, ListBlock finished);
    static void getMessageHistoryFromNetWithMaxTm(const std::optional<std::string>& maxTm,
                                                  const std::optional<std::string>& minTm,
                                                  const std::string& subjectId, long pageSize, ListBlock finished);
    void upDateMessageStateWithFinishedBlock(std::function<void(bool)> finished) const;
    void deleteUserMessageBySubjectWithFinishedBlock(MessageListItemModel::AnswerBlock finished) const;
    bool isCurrentUserReaded() const;

    std::string id;
    std::string fromUserHasUnread;
    std::string toUserHasUnread;
    std::string uri;
    std::string latestMessageCreateAt;
    std::string tm;
    std::string key;
    Value kvTeamPublicMessage;
    bool isSendSucceed = false;
    std::string timeStamp;
    std::string masterUserId;
    std::string imgs_url;
    std::string messageContent;
    std::string html_url;
    std::string title;
    std::string keyWord;
    std::string msgType;
    std::string kvteamAlert;
    std::string kvteamBadge;
    std::string kvteamSound;
    std::string kvteamId;

    // What selectPushDTB read last.
    Array teamPushArr;
    std::shared_ptr<FriendListUserModel> friendListUserModel;
    std::string itemLocalIDStr;

  private:
    static Ptr recordOfRow(const Value& row);
    static Ptr recordOfAnswer(const Value& item);
};

}  // namespace kv
