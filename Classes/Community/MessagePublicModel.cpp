#include "Community/MessagePublicModel.h"

#include "Foundation/NetController.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Foundation/ShareDate.h"
#include "Shell/UserModel.h"
#include "foundation/Clock.h"
#include "foundation/UserDefaults.h"

namespace kv {

namespace {

constexpr int kTeamMessagesByIdType = 87;

}  // namespace

bool MessagePublicModel::insertIntoPushDatabase() const {
    const Value row = Value::dictionary({{"timeStamp", Value(timeStamp)},
                                         {"messageContent", Value(messageContent)},
                                         {"alert", Value(kvteamAlert)},
                                         {"msgType", Value(msgType)},
                                         {"kvteamId", Value(kvteamId)},
                                         {"badge", Value(kvteamBadge)},
                                         {"sound", Value(kvteamSound)},
                                         {"isSendSucceed", Value(isSendSucceed ? 1L : 0L)}});
    return ShareDatabaseManager::sharedDBManager()->insert(tablePushName(), row);
}

void MessagePublicModel::selectPushDTB() {
    teamPushArr = ShareDatabaseManager::sharedDBManager()->queryEntity(tablePushName());
    itemLocalIDStr.clear();
    if (teamPushArr.empty()) return;
    kvteamBadgeCount = std::to_string(teamPushArr.size());
    for (const Value& row : teamPushArr) itemLocalIDStr += "," + row["kvteamId"].stringValue();
    itemLocalIDStr.erase(0, 1);
    // Storing the fetched messages is the conversation's work; this only asks.
    NetController::sharedNetController()->postType(
        kTeamMessagesByIdType, Value::dictionary({{"systemMsgId", Value(itemLocalIDStr)}}),
        [](const std::shared_ptr<NetConnection>&, const MappedValue&) {});
}

Value MessagePublicModel::publicMessageForUser(const std::string& memberId) {
    const Array rows = ShareDatabaseManager::sharedDBManager()->queryEntity(
        tableName(), Value("where kvteamId=" + sqlQuote(Value(memberId)) + " order by timeStamp desc"));
    return rows.empty() ? Value() : rows.front();
}

bool MessagePublicModel::insertIntoPushTeamDatabase(const Value& payload) const {
    Value row =
        Value::dictionary({{"timeStamp", Value(ShareDate::detailTimeStringFromDate(now()))},
                           {"messageContent", Value(payload.valueForKeyPath("aps.alert").stringValue())},
                           {"kvteamId", Value(payload["id"].stringValue())},
                           {"msgType", Value(payload["msgType"].stringValue())},
                           {"title", Value(payload["title"].stringValue())},
                           {"isSendSucceed", Value(1L)}});
    // Official-team rows belong to this device and member: the device token followed by the user id.
    if (!masterUserId.empty()) {
        const std::string userId = UserModel::sharedUser()->userId().value_or("");
        row.set("masterUserId", Value(UserDefaults::standard()->stringForKey("deviceTokenID") + userId));
    }
    return ShareDatabaseManager::sharedDBManager()->insert(tableName(), row);
}

}  // namespace kv
