/*
 * Builds letter and thread models from the service's answers and sends the requests that list,
 * answer, mark and delete them. A list request fixes its cache file name before posting. A good
 * reply is saved whole under that name and its "res" is mapped to models; a failed one maps the
 * "res" of the saved answer through the same mapper and reports false. Thread models and letter
 * models share the two-party base, whose questions about "me" are settled against the member
 * logged in at the moment of the call, not the one at load time.
 */
#include "Community/MessageListItemModel.h"

#include "Foundation/ApiTypes.h"
#include "Community/CommunityRequests.h"
#include "Foundation/CFileOperate.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"

namespace kv {

namespace {


using community::currentTicket;
using community::currentUserId;
using community::textOf;

// The platform's reading of a flag text: after blanks, a sign and zeros, a
// digit 1-9 or a leading t/y in either case is true.
bool flagIsTrue(const std::string& text) {
    // Worked through: " 007" loses the blank and both zeros, stops at 7 and is true; "-0" is used
    // up and is false; "false" stops at f and is false; "0yes" stops at y and is true.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    // One sign at most is skipped, so "+-1" stops at the minus and counts as false.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] == '0') ++i;
    // Empty text, or text made up of blanks, a sign and zeros, ends here. The test also keeps the
    // index below in range, and it makes an unset flag read as false.
    if (i >= text.size()) return false;
    const char c = text[i];
    return (c >= '1' && c <= '9') || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

// An empty text leaves the key out altogether, so a reader of the dictionary cannot tell an empty
// field from one that was not filled.
void putIfSet(Value& d, const char* key, const std::string& text) {
    if (!text.empty()) d.set(key, Value(text));
}

// The answer's "res" from the cache file, when it holds an answer.
std::optional<Value> cachedRes(const std::string& name) {
    const Value cached = CFileOperate().getDctionaryFromFile(Value(name));
    // No value means there is no saved answer to fall back on. Otherwise "res" is handed back
    // whatever its type, because the mappers turn anything but an array into an empty list.
    if (!cached.isDictionary() || cached.empty()) return std::nullopt;
    return cached["res"];
}

void saveAnswer(const Value& answer, const std::string& name) {
    // The whole answer is stored, not just its "res", since cachedRes() looks up that key itself.
    // An answer that is not a dictionary is dropped, so it does not replace an earlier good one.
    if (answer.isDictionary()) CFileOperate().saveDictionaryToFile(answer, Value(name));
}

}  // namespace

// --- Parties ---------------------------------------------------------------------------------------

bool MessageBaseModel::isSenderMe() const {
    const std::string me = currentUserId();
    // The empty test matters when nobody is logged in: the current id is then empty too, and a
    // missing sender would compare equal to it.
    return !senderUserId.empty() && senderUserId == me;
}
// The other side of the exchange. With sender 7 and receiver 9, member 7 gets 9 and member 9 gets
// 7. Whoever is not the sender is taken for the receiver without a check, so a missing sender
// gives an empty id.
std::string MessageBaseModel::talkUserId() const { return isSenderMe() ? receiverUserId : senderUserId; }
std::string MessageBaseModel::talkUserNickName() const { return isSenderMe() ? receiverNickName : senderNickName; }
// Mirror of talkUserId(): the result comes from the model's own fields, not from the login, so it
// is the receiver's id even if the current member is neither party.
std::string MessageBaseModel::selfUserId() const { return isSenderMe() ? senderUserId : receiverUserId; }
std::string MessageBaseModel::selfUserNickName() const { return isSenderMe() ? senderNickName : receiverNickName; }

Value MessageBaseModel::convertToDictionary() const {
    Value d = Value::dictionary();
    putIfSet(d, "senderUserId", senderUserId);
    putIfSet(d, "senderNickName", senderNickName);
    putIfSet(d, "receiverNickName", receiverNickName);
    putIfSet(d, "receiverUserId", receiverUserId);
    return d;
}

// Overwrites all four fields, whatever they held before.
void MessageBaseModel::readParties(const Value& entry) {
    senderUserId = textOf(entry["senderUserId"]);
    senderNickName = textOf(entry["senderNickName"]);
    receiverUserId = textOf(entry["receiverUserId"]);
    receiverNickName = textOf(entry["receiverNickName"]);
}

// --- Threads -----------------------------------------------------------------------------------------

std::string MessageListItemModel::threadListCacheName() {
    // For member 7 this gives "API_messageFriendsData-7". The page number is not part of the name,
    // so pages of the list share one file.
    return kv::format("%@-%@", kThreadListCache, currentUserId());
}

std::string MessageListItemModel::threadCacheName(const std::string& subjectId) {
    // For member 7 and thread 31 this gives "letters-7-31". Letters and system messages of a
    // thread use the same name, and neither the bounds nor the page size enter it.
    return kv::format("letters-%@-%@", currentUserId(), subjectId);
}

// Maps live and cached answers alike, keeping their order. The sender and receiver fields are not
// filled here, so on these models isSenderMe() is false and talkUserId() is empty; use
// friendUserId instead.
MessageListItemModel::List MessageListItemModel::data(const Value& threads) {
    List list;
    if (!threads.isArray()) return list;
    for (const Value& t : threads.asArray()) {
        auto m = std::make_shared<MessageListItemModel>();
        m->id = textOf(t["id"]);
        m->latestMessageCreateAt = textOf(t["latestMessageCreateAt"]);
        m->tm = textOf(t["tm"]);
        m->flag = textOf(t["flag"]);
        m->unReadCount = textOf(t["unReadCount"]);
        m->lastMsg = textOf(t["lastMsg"]);
        m->friendNickName = textOf(t["friendNickName"]);
        m->friendPortraitImg = textOf(t["friendPortraitImg"]);
        m->friendUserId = textOf(t["friendUserId"]);
        m->msgType = textOf(t["msgType"]);
        list.push_back(std::move(m));
    }
    return list;
}

void MessageListItemModel::getMessageListFromNetWithPageSize(long pageSize, long pageCount, ListBlock finished) {
    // The refusal calls back before this method returns, and it does not consult the cache.
    if (currentUserId().empty()) {
        if (finished) finished(false, {});
        return;
    }
    // Taken now and captured, not worked out in the reply: if another member logs in meanwhile,
    // the answer still goes to the file of the member who asked.
    const std::string cache = threadListCacheName();
    NetController::sharedNetController()->postType(
        ApiType::LetterThreads,
        Value::dictionary({{"sPage", Value(pageCount)},
                           {"pageSize", Value(pageSize)},
                           {"userId", Value(currentUserId())},
                           {"ticket", Value(currentTicket())}}),
        [finished = std::move(finished), cache](const std::shared_ptr<NetConnection>& operation,
                                                const MappedValue& answer) {
            // Without a callback the reply is dropped before the save, so such a call does not
            // refresh the cache either.
            if (!finished) return;
            if (operation->error()) {
                const auto res = cachedRes(cache);
                // A false result can still carry threads from the cache, so callers should look at
                // the list as well as the flag.
                finished(false, res ? data(*res) : List{});
                return;
            }
            saveAnswer(answer.value(), cache);
            finished(true, data(answer.value()["res"]));
        });
}

// Anything but an array gives an empty list, which lets historyPage() pass "res" on unchecked.
MessageListItemModel::HistoryList MessageListItemModel::MessageHistoryModelArr(const Value& letters) {
    HistoryList list;
    if (letters.isArray())
        for (const Value& l : letters.asArray()) list.push_back(MessageHistoryModel::letter(l));
    return list;
}

MessageListItemModel::HistoryList MessageListItemModel::systemMessageModelArr(const Value& messages) {
    HistoryList list;
    if (messages.isArray())
        for (const Value& m : messages.asArray()) list.push_back(MessageHistoryModel::systemMessage(m));
    return list;
}

// Common body of the two public page requests. The system flag does not change what is sent; it
// selects how the entries of the answer are read.
void MessageListItemModel::historyPage(const std::optional<std::string>& maxTm,
                                       const std::optional<std::string>& minTm, const std::string& subjectId,
                                       long pageSize, bool system, HistoryBlock finished) {
    if (currentUserId().empty()) {
        if (finished) finished(false, {});
        return;
    }
    Value parameters = Value::dictionary();
    if (maxTm) parameters.set("maxTm", Value(*maxTm));
    if (minTm) parameters.set("minTm", Value(*minTm));
    parameters.set("userId", Value(currentUserId()));
    parameters.set("pageSize", Value(pageSize));
    // The id as the service sent it: a number would lose digits past 2^53.
    parameters.set("subjectId", Value(subjectId));
    const std::string cache = threadCacheName(subjectId);
    // Both mappers are static with the same signature, so a plain function pointer will do and the
    // callback holds no model object. The same choice serves the live answer and the cached one.
    auto map = system ? &systemMessageModelArr : &MessageHistoryModelArr;
    NetController::sharedNetController()->postType(
        ApiType::MessagePage, parameters,
        [finished = std::move(finished), cache, map](const std::shared_ptr<NetConnection>& operation,
                                                     const MappedValue& answer) {
            if (!finished) return;
            if (operation->error()) {
                const auto res = cachedRes(cache);
                finished(false, res ? map(*res) : HistoryList{});
                return;
            }
            saveAnswer(answer.value(), cache);
            finished(true, map(answer.value()["res"]));
        });
}

void MessageListItemModel::getSystemMessageFromNetWithMaxTm(const std::optional<std::string>& maxTm,
                                                            const std::optional<std::string>& minTm,
                                                            const std::string& subjectId, long pageSize,
                                                            HistoryBlock finished) {
    historyPage(maxTm, minTm, subjectId, pageSize, true, std::move(finished));
}

void MessageListItemModel::getMessageHistoryFromNetWithMaxTm(const std::optional<std::string>& maxTm,
                                                             const std::optional<std::string>& minTm,
                                                             const std::string& subjectId, long pageSize,
                                                             HistoryBlock finished) {
    historyPage(maxTm, minTm, subjectId, pageSize, false, std::move(finished));
}

// Each party has its own unread flag. For member 7 as sender, fromUserHasUnread "0" gives true and
// "1" gives false. A member who is neither party gets false.
bool MessageListItemModel::isCurrentUserReaded() const {
    const std::string me = currentUserId();
    // A receiver whose flag is still set falls through instead of returning false, because the
    // same member may also be the sender; then a cleared sender flag is enough.
    if (!receiverUserId.empty() && receiverUserId == me && !flagIsTrue(toUserHasUnread)) return true;
    if (senderUserId.empty() || senderUserId != me) return false;
    return !flagIsTrue(fromUserHasUnread);
}

// The thread is the one named by the argument, not this model's id. On success the callback gets
// the whole answer, not just its "res", and nothing is cached.
void MessageListItemModel::sendRepalyMessageWithContent(
    const std::string& content, const std::string& subjectId,
    std::function<void(bool, const std::optional<Error>&, const Value&)> finished) const {
    if (currentUserId().empty()) {
        if (finished) finished(false, community::refusedError(), Value());
        return;
    }
    NetController::sharedNetController()->postType(
        ApiType::MessageReply,
        Value::dictionary(
            {{"userId", Value(currentUserId())}, {"content", Value(content)}, {"subjectId", Value(subjectId)}}),
        [finished = std::move(finished)](const std::shared_ptr<NetConnection>& operation, const MappedValue& answer) {
            if (!finished) return;
            if (auto error = operation->error()) {
                finished(false, error, Value());
                return;
            }
            finished(true, std::nullopt, answer.value());
        });
}

// Needs a model whose id is filled, as data() does. The model's own unread flags stay as they
// were, so isCurrentUserReaded() gives the same result afterwards.
void MessageListItemModel::upDateMessageStateWithFinishedBlock(std::function<void(bool)> finished) const {
    community::postForSuccess(ApiType::MessageMarkRead,
                              Value::dictionary({{"userId", Value(currentUserId())}, {"subjectId", Value(id)}}),
                              std::move(finished));
}

// Sends this model's id as the thread. The cached thread list is not edited here, so a later
// failed list request may still show the deleted thread.
void MessageListItemModel::deleteUserMessageBySubjectWithFinishedBlock(AnswerBlock finished) const {
    community::postForAnswer(ApiType::DeleteThread,
                  Value::dictionary({{"userId", Value(currentUserId())},
                                     {"ticket", Value(currentTicket())},
                                     {"subjectId", Value(id)}}),
                  std::move(finished));
}

// Extends the base dictionary with the thread's fields. The friend fields, unReadCount and lastMsg
// are not included, so they do not appear in description() either.
Value MessageListItemModel::convertToDictionary() const {
    Value d = MessageBaseModel::convertToDictionary();
    putIfSet(d, "id", id);
    putIfSet(d, "title", title);
    putIfSet(d, "fromUserHasUnread", fromUserHasUnread);
    putIfSet(d, "toUserHasUnread", toUserHasUnread);
    putIfSet(d, "uri", uri);
    putIfSet(d, "lastestMessageCreateAt", latestMessageCreateAt);
    putIfSet(d, "tm", tm);
    putIfSet(d, "key", key);
    putIfSet(d, "msgType", msgType);
    return d;
}

// --- Letters -----------------------------------------------------------------------------------------

std::shared_ptr<MessageHistoryModel> MessageHistoryModel::letter(const Value& entry) {
    auto m = std::make_shared<MessageHistoryModel>();
    m->readParties(entry);
    m->subjectId = textOf(entry["subjectId"]);
    m->content = textOf(entry["content"]);
    m->send_usr_img = textOf(entry["send_usr_img"]);
    m->receiver_usr_img = textOf(entry["receiver_usr_img"]);
    m->createTm = textOf(entry["createTm"]);
    m->tm = textOf(entry["tm"]);
    m->msgId = textOf(entry["msgId"]);
    m->isSendSuccess = true;
    return m;
}

std::shared_ptr<MessageHistoryModel> MessageHistoryModel::systemMessage(const Value& entry) {
    // A system message is read as a letter first and then given its extra fields; a change to
    // letter() therefore reaches both kinds. Plain letters leave messageKey, messageType, title
    // and firstImg empty.
    auto m = letter(entry);
    m->messageKey = textOf(entry["_key"]);
    m->messageType = textOf(entry["_type"]);
    m->title = textOf(entry["title"]);
    m->firstImg = textOf(entry["firstImg"]);
    return m;
}

// The letter is addressed by msgId alone, without its thread. The saved page of that thread is not
// touched here.
void MessageHistoryModel::deleteMessageAtRemoteServerWithFinishedBlock(
    MessageListItemModel::AnswerBlock finished) const {
    community::postForAnswer(ApiType::DeleteLetter,
                  Value::dictionary({{"msgId", Value(msgId)},
                                     {"ticket", Value(currentTicket())},
                                     {"userId", Value(currentUserId())}}),
                  std::move(finished));
}

}  // namespace kv
