/*
 * Stores chat messages as rows of one table and reads them back as records. A message to be
 * written is either a record that owns its text or a RowView that borrows it; forEachRowColumn
 * lists the columns of both, so a single insert, a batch and a dictionary agree on names and
 * order. Reads take a condition as text, and readRow fills a record from each row found. A single
 * insert gives the record its messageId, which rowCondition then uses to find the row for updates
 * and deletes. Paging keeps its place between calls in minimunMessageTimeStamp.
 */
#include "Community/ChatMessageModel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "Foundation/RowColumns.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Foundation/ShareDate.h"
#include "Friends/FriendListUserModel.h"
#include "chat/Jid.h"
#include "foundation/Clock.h"
#include "foundation/Format.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"

namespace kv {

namespace {

// Conditions are put together as text, so each string value placed in one goes through here to
// become an SQL literal.
std::string q(const std::string& text) { return sqlQuote(Value(text)); }

// Keeps absent apart from empty: a string, even "", is returned as it is, a number such as 5
// becomes "5", and a null or any other kind gives nullopt.
ChatMessageModel::Text textOf(const Value& v) {
    if (v.isString()) return v.asString();
    if (v.isNumber()) return Value(v).stringValue();
    return std::nullopt;
}

ChatMessageModel::Text defaultText(const char* key) {
    const Value v = UserDefaults::standard()->objectForKey(key);
    return textOf(v);
}

std::shared_ptr<ShareDatabaseManager> db() { return ShareDatabaseManager::sharedDBManager(); }

// The columns both row views share, by name.
template <class Row>
void readRow(Row& m, const Value& row) {
    // The chat user's id is not read here because the two records name that field differently;
    // each allocWithDatabaseDict reads it after this call, and the message record also takes its
    // messageId there.
    m.isOutGoing = row["isOutGoing"].intValue() != 0;
    m.isDeleteMessage = row["isDeleteMessage"].intValue() != 0;
    m.messageBody = textOf(row["messageBody"]);
    m.userImage = textOf(row["userImage"]);
    m.true_name = textOf(row["true_name"]);
    m.masterUserId = textOf(row["masterUserId"]);
    m.masterUserJidStr = textOf(row["masterUserJidStr"]);
    m.userId = textOf(row["userId"]);
    m.userJidStr = textOf(row["userJidStr"]);
    m.chatWithUserJidStr = textOf(row["chatWithUserJidStr"]);
    m.unreadMessageCount = textOf(row["unreadMessageCount"]);
    m.symbol = textOf(row["symbol"]);
    m.sessionTopLevel = textOf(row["sessionTopLevel"]);
    m.isSendSucceed = row["isSendSucceed"].intValue() != 0;
    m.timeStamp = textOf(row["timeStamp"]);
}

// The most columns a written row has (insertIntoDatabase refuses a row with more).
constexpr std::size_t kRowColumns = 15;

// The columns of the row as it is written, in the order it has always been
// written, as views of the record's fields: absent texts are left out, and a
// written row's unread count and symbol are always "0". `add(name, value)`
// takes a text view or an integer. A burst writes a row for every message,
// so the row is bound straight from the record, not through a dictionary.
// `Row` is a record or a RowView, whose fields have the same names.
template <class Row, class Add>
void forEachRowColumn(const Row& m, Add&& add) {
    // Hands on a view into the record, not a copy, so the record must stay alive and unchanged
    // until the columns have been used.
    auto text = [&add](const char* name, const auto& value) {
        if (value) add(name, std::string_view(*value));
    };
    // Five columns are given for any row: the three flags, the unread count and the symbol. The
    // other ten depend on their text being present, so a row has 5 to 15 columns. A column added
    // here also needs kRowColumns raised, or a full row is refused.
    add("isOutGoing", std::int64_t{m.isOutGoing ? 1 : 0});
    text("timeStamp", m.timeStamp);
    text("messageBody", m.messageBody);
    text("masterUserId", m.masterUserId);
    text("userImage", m.userImage);
    text("true_name", m.true_name);
    add("isDeleteMessage", std::int64_t{m.isDeleteMessage ? 1 : 0});
    text("masterUserJidStr", m.masterUserJidStr);
    text("userId", m.userId);
    add("unreadMessageCount", std::string_view("0"));
    add("symbol", std::string_view("0"));
    text("chatUserId", m.chatUserId);
    text("userJidStr", m.userJidStr);
    text("chatWithUserJidStr", m.chatWithUserJidStr);
    add("isSendSucceed", std::int64_t{m.isSendSucceed ? 1 : 0});
}

}  // namespace

// The part common to messages in both directions. The time is the local clock's at this call, not
// one taken from the message, and a missing body becomes an empty text, so the column is still
// written.
ChatMessageModel::Ptr ChatMessageModel::allocWithMessage(const XMLElement& message, const std::string& masterUserId) {
    auto m = std::make_shared<ChatMessageModel>();
    m->masterUserJidStr = bareJidString(message.attributeView("to"));
    m->userJidStr = bareJidString(message.attributeView("from"));
    m->messageBody = message.childText("body").value_or("");
    m->masterUserId = masterUserId;
    m->timeStamp = ShareDate::detailTimeStringFromDate(now());
    return m;
}

ChatMessageModel::Ptr ChatMessageModel::allocWithSendMessage(const XMLElement& message, const std::string& masterUserId) {
    auto m = allocWithMessage(message, masterUserId);
    m->isOutGoing = true;
    m->isDeleteMessage = true;
    // These two replace or add to what allocWithMessage set, and keep the addresses exactly as the
    // message carries them, without cutting them to the bare form.
    m->userJidStr = message.attributeStringValue("from");
    m->chatWithUserJidStr = message.attributeStringValue("to");
    // The chat screen names its partner in the defaults just before it sends.
    m->userImage = defaultText("chatUserImage");
    m->true_name = defaultText("chatTrueName");
    m->chatUserId = defaultText("chatUserId");
    // The member's own id stands in when the defaults name no partner, so a sent row has a
    // chatUserId.
    if (!m->chatUserId) m->chatUserId = masterUserId;
    return m;
}

ChatMessageModel::Ptr ChatMessageModel::allocWithReceiveMessage(const XMLElement& message,
                                                               const std::string& masterUserId) {
    // The friend record is looked up by the sender's bare address. None may be found; the message
    // is then built without avatar, name or chat user id.
    const auto sender = FriendListUserModel::allocFromDatabaseWithJidStr(
        bareJidString(message.attributeView("from")), masterUserId);
    return allocWithReceiveMessage(message, masterUserId, sender.get());
}

ChatMessageModel::Ptr ChatMessageModel::allocWithReceiveMessage(const XMLElement& message,
                                                               const std::string& masterUserId,
                                                               const FriendListUserModel* sender) {
    // The time, the addresses and the body element are kept in locals because the row below only
    // views their text. Building through receivedRow gives this record the same fields as a row
    // made for the batch insert.
    const std::string stamp = ShareDate::detailTimeStringFromDate(now());
    const std::string to = bareJidString(message.attributeView("to"));
    const std::string from = bareJidString(message.attributeView("from"));
    const XMLElementPtr body = message.elementForName("body");
    const RowView row = receivedRow(stamp, body ? std::string_view(body->stringValue()) : std::string_view(),
                                    masterUserId, to, from, sender);
    auto m = std::make_shared<ChatMessageModel>();
    // Copies the text while the locals are still alive, so the record can outlive this call.
    // Fields that receivedRow leaves unset, such as userId, stay absent.
    auto copy = [](const std::optional<std::string_view>& view) -> Text {
        return view ? Text(std::string(*view)) : std::nullopt;
    };
    m->isOutGoing = row.isOutGoing;
    m->isDeleteMessage = row.isDeleteMessage;
    m->isSendSucceed = row.isSendSucceed;
    m->timeStamp = copy(row.timeStamp);
    m->messageBody = copy(row.messageBody);
    m->masterUserId = copy(row.masterUserId);
    m->userImage = copy(row.userImage);
    m->true_name = copy(row.true_name);
    m->masterUserJidStr = copy(row.masterUserJidStr);
    m->userId = copy(row.userId);
    m->chatUserId = copy(row.chatUserId);
    m->userJidStr = copy(row.userJidStr);
    m->chatWithUserJidStr = copy(row.chatWithUserJidStr);
    return m;
}

// The row returned owns no text: its fields point into the arguments and the sender's data, which
// must outlive it until it has been written or copied.
ChatMessageModel::RowView ChatMessageModel::receivedRow(std::string_view timeStamp, std::string_view body,
                                                        std::string_view masterUserId, std::string_view masterUserJidStr,
                                                        std::string_view userJidStr, const FriendListUserModel* sender) {
    auto view = [](const Text& text) { return text ? std::optional<std::string_view>(*text) : std::nullopt; };
    RowView row;
    row.isOutGoing = false;
    row.isDeleteMessage = true;
    row.timeStamp = timeStamp;
    row.messageBody = body;
    row.masterUserId = masterUserId;
    row.masterUserJidStr = masterUserJidStr;
    row.userJidStr = userJidStr;
    row.chatWithUserJidStr = userJidStr;  // the sender's bare address
    // The sender's own data, never that of whoever the member last wrote to.
    if (sender) {
        row.userImage = view(sender->userImage);
        row.true_name = view(sender->true_name);
        row.chatUserId = view(sender->userId());
    }
    return row;
}

ChatMessageModel::Ptr ChatMessageModel::allocWithDatabaseDict(const Value& row) {
    auto m = std::make_shared<ChatMessageModel>();
    readRow(*m, row);
    m->chatUserId = textOf(row["chatUserId"]);
    // Without a numeric id the record has no messageId, and rowCondition falls back to owner,
    // address and time.
    if (row["messageId"].isNumber()) m->messageId = row["messageId"].longLongValue();
    return m;
}

ChatMessageModel::Ptr ChatMessageModel::allocSendMessageModelFromDatabaseWithMasterUserId(
    const std::string& masterUserId, const XMLElement& message) {
    // The row is found by its conversation and text, as the message carries no row id. Rows come
    // oldest first and the last one is taken: if "ok" was stored at 10:00 and again at 10:05, the
    // 10:05 row is returned.
    const auto rows = fetchMessageModelsWithCondition(kv::format(
        "where masterUserId=%@ and chatWithUserJidStr=%@ and messageBody=%@ order by timeStamp asc, messageId asc",
        q(masterUserId), q(bareJidString(message.attributeStringValue("to"))),
        q(message.childText("body").value_or(""))));
    return rows.empty() ? nullptr : rows.back();
}

// The columns hold views into this record and are turned into a dictionary before the call
// returns. The unread count and symbol in it are "0" whatever the record's own fields say.
Value ChatMessageModel::convertToDictionary() const {
    RowColumns columns;
    columns.reserve(kRowColumns);
    forEachRowColumn(*this, [&columns](const char* name, auto value) { columns.push_back({name, value}); });
    return rowDictionary(columns);
}

std::string ChatMessageModel::description() const { return convertToDictionary().description(); }

std::string ChatMessageModel::rowCondition() const {
    // The id names one row. Without it, rows with the same owner, address and time all match, and
    // an update or delete built on this condition reaches each of them. An absent text is compared
    // as an empty one.
    if (messageId) return kv::format("where messageId=%@", std::to_string(*messageId));
    return kv::format("where masterUserId=%@ and userJidStr=%@ and timeStamp=%@", q(masterUserId.value_or("")),
                      q(userJidStr.value_or("")), q(timeStamp.value_or("")));
}

namespace {

using RowOfColumns = std::array<RowColumn, kRowColumns>;

// The row's columns into `columns`; their number, or 0 (logged) for a row
// with more than there is room for, which is never written.
template <class Row>
std::size_t rowOf(const Row& m, RowOfColumns& columns) {
    std::size_t count = 0;
    // A column beyond the room is counted, never written, and the row refused.
    forEachRowColumn(m, [&](const char* name, auto value) {
        if (count < columns.size()) columns[count] = {name, value};
        ++count;
    });
    // A row has at least five columns, so 0 cannot be a real count and the callers can take it as
    // a refusal. A sixteenth column brings the count to 16, over the 15 there is room for.
    if (count > columns.size()) {
        logError("MessageHistory: the row has more columns than kRowColumns");
        return 0;
    }
    return count;
}

// The names come from the same few literals, so most are the same pointer.
bool sameNames(std::span<const RowColumn> a, std::span<const RowColumn> b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].name.data() == b[i].name.data() && a[i].name.size() == b[i].name.size()) continue;
        if (a[i].name != b[i].name) return false;
    }
    return true;
}

}  // namespace

bool ChatMessageModel::insertIntoDatabase() {
    RowOfColumns columns;
    const std::size_t count = rowOf(*this, columns);
    if (count == 0) return false;
    const auto id = db()->insertReturningRowId(tableName(), std::span(columns.data(), count));
    if (!id) return false;
    // Kept so that later updates and deletes find this row by its id. When the insert fails, the
    // record keeps the messageId it had.
    messageId = *id;
    return true;
}

void ChatMessageModel::insertIntoDatabase(std::span<const RowView> rows) {
    // Runs of rows with the same columns, each as one call.
    std::vector<RowColumn> cells;
    // The cells of a run lie one row after another, `columns` to a row, so all its rows must have
    // the same columns. Room for full rows is reserved at once, so the vector does not grow while
    // rows are added.
    cells.reserve(rows.size() * kRowColumns);
    std::size_t columns = 0;
    std::size_t first = 0;  // the run is rows [first, i)
    RowOfColumns row;
    // Writes the open run up to `end` and starts the next one there. An empty run writes nothing.
    auto write = [&](std::size_t end) {
        if (end == first) return;
        const auto written = db()->insertRows(tableName(), cells, columns);
        RowOfColumns alone;
        // Rows the joint insert did not count as written are tried again one by one, so a row that
        // fails does not hold back those after it. For the run [3, 8) with 2 written, rows 5, 6
        // and 7 are tried alone.
        for (std::size_t k = first + written.count; k < end; ++k)
            if (const std::size_t count = rowOf(rows[k], alone))
                db()->insertReturningRowId(tableName(), std::span(alone.data(), count));
        cells.clear();
        first = end;
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::size_t count = rowOf(rows[i], row);
        const std::span<const RowColumn> columnsOfRow(row.data(), count);
        // A change of columns closes the run. Received rows from a known sender with avatar, name
        // and id have 14 columns, and those without a sender 11: if rows 0 and 1 have 14 and row 2
        // has 11, rows 0 and 1 go out at i = 2 and a new run starts at row 2. A refused row has no
        // columns, so it also closes an open run.
        if (i > first && !sameNames(columnsOfRow, std::span(cells.data(), columns))) write(i);
        if (count == 0) {
            // The run before this row has already been written, so the next one can start just
            // after it.
            first = i + 1;  // refused, as on its own
            continue;
        }
        // Set only after the old run is written, since write needs the width of the cells it
        // sends.
        columns = count;
        cells.insert(cells.end(), columnsOfRow.begin(), columnsOfRow.end());
    }
    // The loop writes a run only when the next row differs, so the last one is still open here.
    write(rows.size());
}

bool ChatMessageModel::updateInDatabase() {
    // The dictionary carries "0" for the unread count and the symbol, so an update also resets
    // those two columns.
    Value values = convertToDictionary();
    // The avatar, name and id a row was written with stay as they were.
    values.remove("userImage");
    values.remove("true_name");
    values.remove("chatUserId");
    return db()->update(tableName(), values, Value(rowCondition()));
}

bool ChatMessageModel::updateInDatabaseMessageCount(const std::string& count) {
    Value values = convertToDictionary();
    values.remove("userImage");
    values.remove("true_name");
    values.remove("chatUserId");
    // `count` is a condition, not the value written: the row changes only if its stored count
    // equals it, and the count it then gets is the dictionary's "0".
    return db()->update(tableName(), values,
                        Value(rowCondition() + kv::format(" and unreadMessageCount=%@", q(count))));
}

bool ChatMessageModel::deleteInDatabase() { return db()->deleteRecord(tableName(), Value(rowCondition())); }

// Keeps one row per friend, made from the friend record with the signature as its body: it is
// updated if found and inserted otherwise. The friend's id goes into several columns, so for id
// "7" userId, chatUserId, masterUserJidStr and chatWithUserJidStr are all "7".
bool ChatMessageModel::insertOrUpdateInDatabaseChatPublicMessage(const FriendListUserModel& f) {
    Value d = Value::dictionary();
    auto put = [&](const char* key, const Text& value) {
        // Absent values are left out of the dictionary, so an update does not touch their columns.
        if (value) d.set(key, Value(*value));
    };
    const Text friendId = f.userId();
    d.set("isOutGoing", Value(0));
    put("timeStamp", f.lastestMessageTimeStamp);
    put("messageBody", f.signature);
    put("masterUserId", f.masterUserId);
    put("userImage", f.userImage);
    put("true_name", f.true_name);
    d.set("isDeleteMessage", Value(0));
    put("masterUserJidStr", friendId);
    put("userId", friendId);
    put("chatUserId", friendId);
    put("userJidStr", f.jidStr);
    put("chatWithUserJidStr", friendId);
    d.set("isSendSucceed", Value(0));
    const std::string id = friendId.value_or("");
    // In ordinary chat rows masterUserJidStr is an address, so asking for the id in both columns
    // keeps this update off them.
    const std::string condition = kv::format("where userId=%@ and masterUserJidStr = %@", q(id), q(id));
    auto store = db();
    if (!store->queryEntity(tableName(), Value(condition)).empty()) return store->update(tableName(), d, Value(condition));
    return store->insert(tableName(), d);
}

// The condition is the whole tail of the query and may carry its own order and limit; the records
// come back in the order of the rows.
std::vector<ChatMessageModel::Ptr> ChatMessageModel::fetchMessageModelsWithCondition(const std::string& condition) {
    std::vector<Ptr> out;
    for (const auto& row : db()->queryEntity(tableName(), Value(condition))) out.push_back(allocWithDatabaseDict(row));
    return out;
}

std::vector<ChatMessageModel::Ptr> ChatMessageModel::fetchMessageModelsWithConditionMovingCursor(
    const std::string& condition) {
    auto rows = fetchMessageModelsWithCondition(condition);
    // The last row must be the oldest for this to work, so the condition has to sort by time
    // descending. An empty result leaves the cursor where it was.
    if (!rows.empty()) minimunMessageTimeStamp = rows.back()->timeStamp;
    return rows;
}

// Reads one page of the conversation with the partner whose address is in userJidStr. The first
// call takes the newest rows and later ones take rows older than the cursor: after a page reaching
// back to 10:03, the next asks for times below 10:03. Without a cursor a later call returns
// nothing.
std::vector<ChatMessageModel::Ptr> ChatMessageModel::fetchMoreMessageModelsWithFirstTime(bool firstTime) {
    const std::string m = masterUserId.value_or("");
    const std::string j = toLower(userJidStr.value_or(""));
    std::vector<Ptr> page;
    if (firstTime) {
        page = fetchMessageModelsWithConditionMovingCursor(
            kv::format("where masterUserId=%@ and chatWithUserJidStr=%@ order by timeStamp desc, messageId desc "
                       "limit 0,%ld",
                       q(m), q(j), static_cast<long>(kPageSize)));
    } else {
        if (!minimunMessageTimeStamp) return {};
        page = fetchMessageModelsWithConditionMovingCursor(kv::format(
            "where masterUserId=%@ and chatWithUserJidStr=%@ and timeStamp < %@ order by timeStamp desc, "
            "messageId desc limit 0,%ld",
            q(m), q(j), q(*minimunMessageTimeStamp), static_cast<long>(kPageSize)));
    }
    // The query has to run newest first so that the limit keeps the latest rows; the page is then
    // turned to oldest first. The cursor was taken before this sort, while the oldest row was
    // still last. Rows with the same time are ordered by id.
    std::stable_sort(page.begin(), page.end(), [](const Ptr& a, const Ptr& b) {
        if (a->timeStamp != b->timeStamp) return a->timeStamp.value_or("") < b->timeStamp.value_or("");
        return a->messageId.value_or(0) < b->messageId.value_or(0);
    });
    return page;
}

bool ChatMessageModel::deleteAllHistoryMessagesInDataBase() {
    return db()->deleteRecord(tableName(), Value(kv::format("where masterUserId = %@ and userJidStr=%@",
                                                            q(masterUserId.value_or("")), q(userJidStr.value_or("")))));
}

// The partner's address sits in a different column for each direction: a sent row has it in
// masterUserJidStr, taken from the message's "to", and a received row in userJidStr. The sent rows
// come first and the received ones after, each newest first; the two are not merged by time.
std::vector<ChatMessageModel::Ptr> ChatMessageModel::allRowsWith(const std::string& jid) {
    auto sent = fetchMessageModelsWithCondition(
        kv::format("where isOutGoing == 1 and masterUserJidStr=%@ order by timeStamp desc", q(jid)));
    auto received = fetchMessageModelsWithCondition(
        kv::format("where isOutGoing == 0 and userJidStr=%@ order by timeStamp desc", q(jid)));
    sent.insert(sent.end(), received.begin(), received.end());
    return sent;
}

std::vector<ChatMessageModel::Ptr> ChatMessageModel::fetchAllHistoryMessagesForUser(const BasicUserModel& user) {
    return allRowsWith(user.jidStr.value_or(""));
}

std::vector<ChatMessageModel::Ptr> ChatMessageModel::fetchAllPassBookForUser(const BasicUserModel& user) {
    // Lower-cases the address before the search, where fetchAllHistoryMessagesForUser passes it as
    // it is.
    return allRowsWith(toLower(user.jidStr.value_or("")));
}

// The address may have a resource or capitals: "User@host/phone" is looked up as "user@host".
// Between rows with the same time the higher id wins, and null means nothing is stored for this
// pair.
ChatMessageModel::Ptr ChatMessageModel::newestMessageWith(const std::string& jid, const std::string& masterUserId) {
    const auto rows = fetchMessageModelsWithCondition(
        kv::format("where masterUserId=%@ and chatWithUserJidStr=%@ order by timeStamp desc, messageId desc limit 1",
                   q(masterUserId), q(toLower(bareJidString(jid)))));
    return rows.empty() ? nullptr : rows.front();
}

// chatWithUserJidStr holds the partner whichever side wrote, so one condition removes sent and
// received rows alike, for this owner only.
bool ChatMessageModel::deleteConversationWith(const std::string& jid, const std::string& masterUserId) {
    return db()->deleteRecord(tableName(), Value(kv::format("where masterUserId=%@ and chatWithUserJidStr=%@",
                                                            q(masterUserId), q(toLower(bareJidString(jid))))));
}

std::shared_ptr<ChatListModel> ChatListModel::allocWithDatabaseDict(const Value& row) {
    auto m = std::make_shared<ChatListModel>();
    readRow(*m, row);
    m->chatUserID = textOf(row["chatUserId"]);
    return m;
}

// Gives the raw row, not a record, and an empty Value when no row matches. The address is
// lower-cased for the comparison, the user id is compared as it is.
Value ChatListModel::chatListFriendsMessage(const std::string& userId, const std::string&, const std::string& jid) {
    const auto rows = db()->queryEntity(ChatMessageModel::tableName(),
                                        Value(kv::format("where masterUserJidStr =%@ and chatUserID= %@ ",
                                                         q(toLower(jid)), q(userId))));
    return rows.empty() ? Value() : rows.back();
}

std::vector<std::shared_ptr<ChatListModel>> ChatListModel::chatListFriendsWhenViewAppears() {
    std::vector<std::shared_ptr<ChatListModel>> out;
    // Keeps a row only if no other with the same masterUserJidStr is later: of rows at 10:00 and
    // 10:05 only the second remains, while two rows both at 10:05 would both stay. The alias `a`
    // is not set in this text, so queryEntityMessage must give it to the outer table.
    const auto rows = db()->queryEntityMessage(
        ChatMessageModel::tableName(),
        Value(kv::format("where not exists(select  * from %@ where masterUserJidStr=a.masterUserJidStr and "
                         "timeStamp>a.timeStamp)",
                         ChatMessageModel::tableName())));
    for (const auto& row : rows) out.push_back(allocWithDatabaseDict(row));
    return out;
}

}  // namespace kv
