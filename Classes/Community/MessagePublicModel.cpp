/*
 * Keeps messages from the service in two local tables, one for raw notifications and one for the
 * conversation, and reads them back as records. A stored notification contributes its id;
 * selectPushDTB() joins the ids, fetches the full messages and writes them to the conversation
 * table, from which conversation() and newestMessage() read. Rows belong to an owner in
 * masterUserId. Notification rows carry the bare member id, while conversation rows carry either
 * that id or the device's imei joined with it, so reads and deletes there must ask for both. The
 * remaining requests go to the service and hand back records without storing them.
 */
#include "Community/MessagePublicModel.h"

#include "Foundation/ApiTypes.h"
#include "Community/CommunityRequests.h"
#include "Foundation/GlobalDataManager.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Foundation/ShareDate.h"
#include "Friends/FriendListUserModel.h"
#include "Shell/UserModel.h"
#include "foundation/Clock.h"
#include "foundation/Format.h"

namespace kv {

namespace {


using community::currentTicket;
using community::currentUserId;
using community::textOf;
// Stamps made on the device go through this one form. newestMessage() compares timeStamp as text,
// so rows stamped in a different form would sort wrongly against them.
std::string nowText() { return ShareDate::detailTimeStringFromDate(now()); }
std::shared_ptr<ShareDatabaseManager> db() { return ShareDatabaseManager::sharedDBManager(); }

// A missing or null value leaves the column out of the row, while an empty string is still
// written. Values are stored in their text form.
void putIfPresent(Value& row, const char* column, const Value& v) {
    if (!v.isNilOrNull()) row.set(column, Value(textOf(v)));
}

}  // namespace

// The two parts are joined without a separator: imei "A1" and member "7" give "A17". With nobody
// logged in, the bare imei remains, which is why the readers check the login first.
std::string MessagePublicModel::deviceKey() { return GlobalDataManager::shared()->imei() + currentUserId(); }
// The owner used by sent replies and by the notification table.
std::string MessagePublicModel::memberKey() { return currentUserId(); }

// Counts by the bare member id, the owner convertPushToDictionary() writes; deviceKey() would find
// none of those rows.
long MessagePublicModel::pendingPushCount() {
    return db()->getRecordCount(tablePushName(), Value("where masterUserId=" + sqlQuote(Value(currentUserId()))));
}

// --- Notifications ----------------------------------------------------------------------------------------

Value MessagePublicModel::convertPushToDictionary() const {
    Value row = Value::dictionary({{"timeStamp", Value(timeStamp)},
                                   {"messageContent", Value(messageContent)},
                                   {"alert", Value(kvteamAlert)},
                                   {"msgType", Value(msgType)},
                                   {"kvteamId", Value(kvteamId)},
                                   {"badge", Value(kvteamBadge)},
                                   {"sound", Value(kvteamSound)},
                                   {"isSendSucceed", Value(isSendSucceed ? 1L : 0L)},
                                   {"masterUserId", Value(currentUserId())}});
    // Converting an INFORM notification also writes to the database: a copy goes into the
    // conversation table, since selectPushDTB() is not needed to show its text. Do not call this
    // method just to look at the row.
    if (msgType == "INFORM") insertIntoKvTeamMassageDatabase(sendRepalyMessageDictionarys(row));
    return row;
}

// The result speaks for the notification row alone; whether the INFORM copy made during the
// conversion was stored is not reported.
bool MessagePublicModel::insertIntoPushDatabase() const {
    return db()->insert(tablePushName(), convertPushToDictionary());
}

// Turns the stored notifications into full messages: read the rows, join their ids, fetch them in
// one request. The rows themselves stay in the table until deleteFromPushDatabase() is called.
void MessagePublicModel::selectPushDTB(std::function<void(bool)> finished) {
    teamPushArr = db()->queryEntity(tablePushName(), Value("where masterUserId=" + sqlQuote(Value(currentUserId()))));
    // The loop below appends, so ids left from an earlier call would otherwise be asked for again.
    itemLocalIDStr.clear();
    // With nothing waiting, the callback gets false at once and no request is sent.
    if (teamPushArr.empty()) {
        if (finished) finished(false);
        return;
    }
    friendListUserModel = std::make_shared<FriendListUserModel>();
    friendListUserModel->kvteamBadgeCount = std::to_string(teamPushArr.size());
    for (const Value& row : teamPushArr) itemLocalIDStr += "," + textOf(row["kvteamId"]);
    // Rows with ids 12 and 15 build ",12,15", and dropping the first character leaves "12,15". The
    // early return above guarantees at least one row, hence a leading comma to drop.
    itemLocalIDStr.erase(0, 1);
    getKvTeamSystemMassage(itemLocalIDStr, std::move(finished));
}

// Builds a conversation row straight from a push payload, with the text at "aps.alert" as its
// content. The stamp is the time of this call, not one from the payload, and the owner is the
// device form of the key.
Value MessagePublicModel::convertADMINPushToDictionary(const Value& payload) const {
    Value row = Value::dictionary({{"timeStamp", Value(nowText())},
                                   {"messageContent", Value(textOf(payload.valueForKeyPath("aps.alert")))},
                                   {"kvteamId", Value(textOf(payload["id"]))},
                                   {"msgType", Value(textOf(payload["msgType"]))},
                                   {"title", Value(textOf(payload["title"]))},
                                   {"masterUserId", Value(deviceKey())},
                                   {"isSendSucceed", Value(1L)}});
    return row;
}

// Goes directly to the conversation table, so such a message needs no fetch and does not count in
// pendingPushCount().
bool MessagePublicModel::insertIntoPushTeamDatabase(const Value& payload) const {
    return insertIntoKvTeamMassageDatabase(convertADMINPushToDictionary(payload));
}

// Removes the current member's notifications. Those of other members and the messages already in
// the conversation table remain.
bool MessagePublicModel::deleteFromPushDatabase() const {
    return db()->deleteRecord(tablePushName(), Value("where masterUserId=" + sqlQuote(Value(currentUserId()))));
}

// --- The conversation -----------------------------------------------------------------------------------

Value MessagePublicModel::convertToDictionary(const Value& item) const {
    // Translates the service's names into column names, for instance "createTm" to timeStamp,
    // "systemMsgId" to kvteamId and "url" to html_url. Fields absent from the item leave their
    // columns out.
    Value row = Value::dictionary();
    putIfPresent(row, "timeStamp", item["createTm"]);
    putIfPresent(row, "messageContent", item["content"]);
    putIfPresent(row, "kvteamId", item["systemMsgId"]);
    putIfPresent(row, "msgType", item["msgType"]);
    putIfPresent(row, "html_url", item["url"]);
    putIfPresent(row, "title", item["title"]);
    putIfPresent(row, "keyWord", item["keyWord"]);
    const Value& imgs = item["imgs"];
    // Of several pictures the first is kept. The typed zero makes this an array index; a bare 0
    // could also convert to a null key pointer.
    if (imgs.isArray() && !imgs.empty()) row.set("imgs_url", Value(textOf(imgs[std::size_t{0}])));
    // Fetched messages always belong to this device's member: a row without
    // an owner would never be listed.
    row.set("masterUserId", Value(deviceKey()));
    // Comes from this object, not from the fetched item.
    row.set("isSendSucceed", Value(isSendSucceed ? 1L : 0L));
    return row;
}

// Reshapes an INFORM notification into a conversation row: its alert becomes the content, and the
// owner changes from the bare member id to deviceKey(). It only builds the row; the caller stores
// it.
Value MessagePublicModel::sendRepalyMessageDictionarys(const Value& pushRow) const {
    return Value::dictionary({{"timeStamp", Value(textOf(pushRow["timeStamp"]))},
                              {"messageContent", Value(textOf(pushRow["alert"]))},
                              {"imgs_url", Value("")},
                              {"kvteamId", Value(textOf(pushRow["kvteamId"]))},
                              {"msgType", Value("INFORM")},
                              {"html_url", Value("")},
                              {"title", Value("")},
                              {"keyWord", Value("")},
                              {"masterUserId", Value(deviceKey())},
                              {"isSendSucceed", pushRow["isSendSucceed"]}});
}

// Builds the local record of a reply from the same parameters that are sent. Its owner is the bare
// user id, so conversation() finds it through memberKey(), not deviceKey().
Value MessagePublicModel::sendRepalyMessageDictionary(const Value& parameters) const {
    return Value::dictionary({{"timeStamp", Value(nowText())},
                              {"messageContent", Value(textOf(parameters["content"]))},
                              {"imgs_url", Value("")},
                              {"kvteamId", Value(textOf(parameters["kvteamId"]))},
                              {"msgType", Value("")},
                              {"html_url", Value("")},
                              {"title", Value("")},
                              {"keyWord", Value("")},
                              {"masterUserId", Value(textOf(parameters["userId"]))},
                              {"isSendSucceed", Value(isSendSucceed ? 1L : 0L)}});
}

// False also covers a message that is already stored, so it need not mean trouble; the fetch loop
// ignores the result for that reason.
bool MessagePublicModel::insertIntoKvTeamMassageDatabase(const Value& row) { return db()->insert(tableName(), row); }

void MessagePublicModel::getKvTeamSystemMassage(const std::string& ids, std::function<void(bool)> finished) {
    // The reply may arrive after this object is gone, so the callback owns a copy. That copy holds
    // the fields as they were when the request was sent; later changes to the original do not
    // reach it.
    auto self = std::make_shared<MessagePublicModel>(*this);
    NetController::sharedNetController()->postType(
        ApiType::TeamMessages, Value::dictionary({{"systemMsgId", Value(ids)}}),
        [self, finished = std::move(finished)](const std::shared_ptr<NetConnection>& operation,
                                               const MappedValue& answer) {
            if (operation->error()) {
                if (finished) finished(false);
                return;
            }
            const Value& res = answer.value()["res"];
            // A message fetched again fails the unique index and stays one row.
            if (res.isArray())
                for (const Value& item : res.asArray()) self->getKvTeamComplainMassage(item);
            // True says that the request succeeded, not that rows were added: an answer without an
            // array, or with nothing but known messages, ends here too.
            if (finished) finished(true);
        });
}

// An entry that is not a dictionary is turned down before the mapping, with the same false as a
// failed insert, and the caller's loop simply goes on.
bool MessagePublicModel::getKvTeamComplainMassage(const Value& item) const {
    if (!item.isDictionary()) return false;
    return insertIntoKvTeamMassageDatabase(convertToDictionary(item));
}

// Both owner forms are listed because fetched messages and sent replies are stored under different
// ones; with a single key, half of the conversation would stay behind.
bool MessagePublicModel::deleteFromKvTeamMassagDatabase() const {
    return db()->deleteRecord(tableName(), Value(kv::format("where masterUserId in (%@,%@)",
                                                            sqlQuote(Value(deviceKey())),
                                                            sqlQuote(Value(memberKey())))));
}

// The reverse of the row builders. Columns not read here leave their fields at the defaults,
// isSendSucceed and id among them, so a record from the database has no thread id.
MessagePublicModel::Ptr MessagePublicModel::recordOfRow(const Value& row) {
    auto r = std::make_shared<MessagePublicModel>();
    r->timeStamp = textOf(row["timeStamp"]);
    r->imgs_url = textOf(row["imgs_url"]);
    r->msgType = textOf(row["msgType"]);
    r->messageContent = textOf(row["messageContent"]);
    r->html_url = textOf(row["html_url"]);
    r->title = textOf(row["title"]);
    r->keyWord = textOf(row["keyWord"]);
    r->masterUserId = textOf(row["masterUserId"]);
    r->kvteamId = textOf(row["kvteamId"]);
    return r;
}

std::vector<MessagePublicModel::Ptr> MessagePublicModel::conversation() {
    // Without a login the keys below would shrink to the bare imei and an empty text, and the
    // query would look for rows of no member.
    if (currentUserId().empty()) return {};
    // Sorted by rowid, that is by the order of storing, not by timeStamp: an old message fetched
    // late comes after newer ones stored before it.
    const Array rows = db()->queryEntity(
        tableName(), Value(kv::format("where masterUserId in (%@,%@) order by rowid", sqlQuote(Value(deviceKey())),
                                      sqlQuote(Value(memberKey())))));
    std::vector<Ptr> list;
    for (const Value& row : rows) list.push_back(recordOfRow(row));
    return list;
}

// Looks through both tables, because a notification may be waiting whose full message has not been
// fetched yet. Returns null when nobody is logged in or no row has any text to show.
MessagePublicModel::Ptr MessagePublicModel::newestMessage() {
    if (currentUserId().empty()) return nullptr;
    Ptr newest;
    const auto consider = [&](const Value& row) {
        auto r = recordOfRow(row);
        // A notice without a text of its own says what its title or alert says.
        if (r->messageContent.empty()) r->messageContent = !r->title.empty() ? r->title : textOf(row["alert"]);
        // A row still without text is passed over even if it is the latest, so an older message
        // with text is returned instead.
        if (r->messageContent.empty()) return;
        // Stamps are compared as text, which needs equal widths: "09:30" sorts before "10:05", but
        // "9:30" would sort after it. On a tie the row seen later wins, and since notifications
        // are read second, they win over conversation rows.
        if (!newest || r->timeStamp >= newest->timeStamp) newest = r;
    };
    auto store = db();
    for (const Value& row : store->queryEntity(
             tableName(), Value(kv::format("where masterUserId in (%@,%@) order by rowid", sqlQuote(Value(deviceKey())),
                                           sqlQuote(Value(memberKey()))))))
        consider(row);
    // Notifications are owned by the bare member id alone, so one key is enough here.
    for (const Value& row : store->queryEntity(
             tablePushName(), Value("where masterUserId=" + sqlQuote(Value(currentUserId())) + " order by rowid")))
        consider(row);
    return newest;
}

// Works without a request: the callback runs before this returns, and it gets true even when the
// list is empty.
void MessagePublicModel::selectKvTeamMassageDTB(const ListBlock& finished) {
    if (finished) finished(true, conversation());
}

// The id is matched against kvteamId, not against the owner column. The descending sort puts the
// latest stamp first, and that raw row is returned; with no match the result is an empty Value.
Value MessagePublicModel::publicMessageForUser(const std::string& memberId) {
    const Array rows = db()->queryEntity(
        tableName(), Value("where kvteamId=" + sqlQuote(Value(memberId)) + " order by timeStamp desc"));
    return rows.empty() ? Value() : rows.front();
}

// --- Requests -----------------------------------------------------------------------------------------

void MessagePublicModel::sendRepalyMessageWithContent(const std::string& text, const std::string& subjectId,
                                                      ReplyBlock finished) {
    // A refused reply leaves no local record, as this return comes before the insert.
    if (currentUserId().empty()) {
        if (finished) finished(false, community::refusedError(), Value());
        return;
    }
    const Value parameters = Value::dictionary({{"ticket", Value(currentTicket())},
                                                {"userId", Value(currentUserId())},
                                                {"content", Value(text)},
                                                {"kvteamId", Value(subjectId)}});
    // Stored before the request goes out, so the text is in the conversation while the answer is
    // pending and remains there if the request fails.
    insertIntoKvTeamMassageDatabase(sendRepalyMessageDictionary(parameters));
    // The sending record stays unsent (isSendSucceed NO) whatever the answer.
    isSendSucceed = false;
    NetController::sharedNetController()->postType(
        ApiType::Feedback, parameters,
        [finished = std::move(finished)](const std::shared_ptr<NetConnection>& operation, const MappedValue& answer) {
            if (!finished) return;
            if (auto error = operation->error()) {
                finished(false, error, Value());
                return;
            }
            finished(true, std::nullopt, answer.value());
        });
}

// An entry that is not a dictionary gives a blank record instead of null, so the list has one
// usable pointer per entry of the answer.
MessagePublicModel::Ptr MessagePublicModel::recordOfAnswer(const Value& item) {
    auto r = std::make_shared<MessagePublicModel>();
    if (!item.isDictionary()) return r;
    // Goes through the names present in the answer: unknown ones are ignored, and fields not
    // mentioned keep their defaults. A new field needs its own branch here.
    for (const auto& [name, value] : item.asDictionary()) {
        const std::string text = textOf(value);
        if (name == "id") r->id = text;
        else if (name == "fromUserHasUnread") r->fromUserHasUnread = text;
        else if (name == "toUserHasUnread") r->toUserHasUnread = text;
        else if (name == "uri") r->uri = text;
        else if (name == "latestMessageCreateAt") r->latestMessageCreateAt = text;
        else if (name == "tm") r->tm = text;
        else if (name == "key") r->key = text;
        else if (name == "timeStamp") r->timeStamp = text;
        else if (name == "imgs_url") r->imgs_url = text;
        else if (name == "messageContent") r->messageContent = text;
        else if (name == "html_url") r->html_url = text;
        else if (name == "title") r->title = text;
        else if (name == "keyWord") r->keyWord = text;
        else if (name == "msgType") r->msgType = text;
        else if (name == "kvteamId") r->kvteamId = text;
        else if (name == "senderUserId") r->senderUserId = text;
        else if (name == "senderNickName") r->senderNickName = text;
        else if (name == "receiverUserId") r->receiverUserId = text;
        else if (name == "receiverNickName") r->receiverNickName = text;
    }
    return r;
}

namespace {

// Common path of the two list requests. Unlike the lists of MessageListItemModel it keeps no
// cache, so a failure yields an empty list. The function pointer decides how an entry becomes a
// record.
void postForList(int type, const Value& parameters, MessagePublicModel::ListBlock finished,
                 MessagePublicModel::Ptr (*make)(const Value&)) {
    NetController::sharedNetController()->postType(
        type, parameters,
        [finished = std::move(finished), make](const std::shared_ptr<NetConnection>& operation,
                                               const MappedValue& answer) {
            if (!finished) return;
            if (operation->error()) {
                finished(false, {});
                return;
            }
            std::vector<MessagePublicModel::Ptr> list;
            const Value& res = answer.value()["res"];
            // Anything but an array still counts as success, with an empty list.
            if (res.isArray())
                for (const Value& item : res.asArray()) list.push_back(make(item));
            finished(true, list);
        });
}

}  // namespace

// pageCount goes out as "sPage", the page asked for.
void MessagePublicModel::getMessageListFromNetWithPageSize(long pageSize, long pageCount, ListBlock finished) {
    if (currentUserId().empty()) {
        if (finished) finished(false, {});
        return;
    }
    postForList(ApiType::PublicMessageList,
                Value::dictionary({{"sPage", Value(pageCount)},
                                   {"pageSize", Value(pageSize)},
                                   {"userId", Value(currentUserId())}}),
                std::move(finished), &recordOfAnswer);
}

// Uses the same request type as getKvTeamSystemMassage(), but asks by thread and time bounds
// instead of message ids, and the answer is handed to the caller without being written to the
// database.
void MessagePublicModel::getMessageHistoryFromNetWithMaxTm(const std::optional<std::string>& maxTm,
                                                           const std::optional<std::string>& minTm,
                                                           const std::string& subjectId, long pageSize,
                                                           ListBlock finished) {
    if (currentUserId().empty()) {
        if (finished) finished(false, {});
        return;
    }
    Value parameters = Value::dictionary();
    if (maxTm) parameters.set("maxTm", Value(*maxTm));
    if (minTm) parameters.set("minTm", Value(*minTm));
    parameters.set("userId", Value(currentUserId()));
    parameters.set("pageSize", Value(pageSize));
    parameters.set("subjectId", Value(subjectId));
    postForList(ApiType::TeamMessages, parameters, std::move(finished), &recordOfAnswer);
}

// Takes the thread from id, which recordOfAnswer() fills and recordOfRow() does not; call it on
// records that came from a list request.
void MessagePublicModel::upDateMessageStateWithFinishedBlock(std::function<void(bool)> finished) const {
    community::postForSuccess(ApiType::MessageMarkRead,
                              Value::dictionary({{"userId", Value(currentUserId())}, {"subjectId", Value(id)}}),
                              std::move(finished));
}

// Needs a filled id in the same way. Local rows are not removed here;
// deleteFromKvTeamMassagDatabase() does that for the whole conversation.
void MessagePublicModel::deleteUserMessageBySubjectWithFinishedBlock(MessageListItemModel::AnswerBlock finished) const {
    community::postForAnswer(
        ApiType::DeleteThread,
        Value::dictionary(
            {{"userId", Value(currentUserId())}, {"ticket", Value(currentTicket())}, {"subjectId", Value(id)}}),
        std::move(finished));
}

// Borrows the rule of MessageListItemModel through a temporary object, so the two classes cannot
// drift apart. The four fields copied are the ones that rule reads; if it comes to depend on
// another, that one must be copied here as well.
bool MessagePublicModel::isCurrentUserReaded() const {
    MessageListItemModel probe;
    probe.senderUserId = senderUserId;
    probe.receiverUserId = receiverUserId;
    probe.fromUserHasUnread = fromUserHasUnread;
    probe.toUserHasUnread = toUserHasUnread;
    return probe.isCurrentUserReaded();
}

}  // namespace kv
