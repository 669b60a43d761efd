// One row of the MessageHistory table: a chat message the member sent or
// received (or the official team's row, written from a friend record), made
// from a stanza or a stored row; it writes, updates and deletes its own row
// and pages through one conversation. `ChatListModel` is the chat list's
// read-only view of the same rows.
//
// Every row has a key of its own (messageId), so two messages of one
// millisecond stay two rows and an update or delete touches one. A received
// row carries its sender's own avatar, name and user id from the sender's
// friend row (none when there is none); updates never rewrite those three.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Shell/BasicUserModel.h"
#include "chat/XMLElement.h"
#include "foundation/Value.h"

namespace kv {

class FriendListUserModel;

class ChatMessageModel {
  public:
    using Text = std::optional<std::string>;
    using Ptr = std::shared_ptr<ChatMessageModel>;
    static constexpr int kPageSize = 20;

    bool isOutGoing = false;
    bool isDeleteMessage = false;
    Text timeStamp;
    Text messageBody;
    Text userImage;
    Text true_name;
    Text masterUserId;
    Text masterUserJidStr;
    Text userId;
    Text userJidStr;
    Text chatWithUserJidStr;
    Text unreadMessageCount;
    Text symbol;
    Text sessionTopLevel;
    bool isSendSucceed = false;
    Text minimunMessageTimeStamp;
    // The row's own key; none until the record is stored or read.
    std::optional<long long> messageId;
    // The chatUserId column as written: the partner's user id.
    Text chatUserId;

    static Ptr allocWithSendMessage(const XMLElement& message, const std::string& masterUserId);
    // The sender's friend row (if any) gives the row its avatar, name and id.
    static Ptr allocWithReceiveMessage(const XMLElement& message, const std::string& masterUserId);
    // As above with the sender's friend row already read (nullptr: none).
    static Ptr allocWithReceiveMessage(const XMLElement& message, const std::string& masterUserId,
                                       const FriendListUserModel* sender);
    static Ptr allocWithMessage(const XMLElement& message, const std::string& masterUserId);
    static Ptr allocWithDatabaseDict(const Value& row);
    // The member's newest stored row to the stanza's recipient with its body.
    static Ptr allocSendMessageModelFromDatabaseWithMasterUserId(const std::string& masterUserId,
                                                                 const XMLElement& message);

    bool isEqual(const ChatMessageModel& other) const { return timeStamp == other.timeStamp; }
    std::string description() const;
    Value convertToDictionary() const;
    static std::string tableName() { return "MessageHistory"; }

    bool insertIntoDatabase();

    // A row as views of texts kept elsewhere, under the record's field names
    // (absent: not written). A burst writes its messages' rows from these,
    // with no record, and no copy of a text, for each message.
    struct RowView {
        bool isOutGoing = false;
        bool isDeleteMessage = false;
        bool isSendSucceed = false;
        std::optional<std::string_view> timeStamp, messageBody, masterUserId, userImage, true_name,
            masterUserJidStr, userId, chatUserId, userJidStr, chatWithUserJidStr;
    };
    // The row of a received message (what allocWithReceiveMessage's record
    // holds): its time stamp, body, the member's id and the bare addresses it
    // was sent to and from; the sender's friend row (nullptr: none) gives its
    // avatar, name and id. The views must outlive the row.
    static RowView receivedRow(std::string_view timeStamp, std::string_view body, std::string_view masterUserId,
                               std::string_view masterUserJidStr, std::string_view userJidStr,
                               const FriendListUserModel* sender);
    // Writes the rows in order, each as a record holding it would; rows of
    // the same columns that follow one another are written many to a
    // statement (a burst of one sender's).
    static void insertIntoDatabase(std::span<const RowView> rows);
    static bool insertOrUpdateInDatabaseChatPublicMessage(const FriendListUserModel& friendRecord);
    bool updateInDatabase();
    bool updateInDatabaseMessageCount(const std::string& count);
    bool deleteInDatabase();
    // A page of this conversation (history query object), oldest first.
    std::vector<Ptr> fetchMoreMessageModelsWithFirstTime(bool firstTime);
    bool deleteAllHistoryMessagesInDataBase();
    // The rows of a condition; the cursor moves to the last one's time stamp.
    std::vector<Ptr> fetchMessageModelsWithConditionMovingCursor(const std::string& condition);
    static std::vector<Ptr> fetchMessageModelsWithCondition(const std::string& condition);
    static std::vector<Ptr> fetchAllHistoryMessagesForUser(const BasicUserModel& user);
    static std::vector<Ptr> fetchAllPassBookForUser(const BasicUserModel& user);
    // The member's newest message with the partner, sent or received (the
    // address compared lower-cased); none without one.
    static Ptr newestMessageWith(const std::string& jid, const std::string& masterUserId);
    // Deletes the member's whole conversation with the partner.
    static bool deleteConversationWith(const std::string& jid, const std::string& masterUserId);

  private:
    // The condition that addresses this one row.
    std::string rowCondition() const;
    static std::vector<Ptr> allRowsWith(const std::string& jid);
};

class ChatListModel {
  public:
    using Text = std::optional<std::string>;
    bool isOutGoing = false;
    bool isDeleteMessage = false;
    Text timeStamp, messageBody, userImage, true_name, masterUserId, masterUserJidStr, userId, userJidStr,
        chatWithUserJidStr, unreadMessageCount, symbol, chatUserID, sessionTopLevel;
    bool isSendSucceed = false;

    static std::shared_ptr<ChatListModel> allocWithDatabaseDict(const Value& row);
    // The last row of messages sent to the friend while the friend was the
    // chat partner; nil when there is none.
    static Value chatListFriendsMessage(const std::string& userId, const std::string& timeStamp,
                                        const std::string& jid);
    // The newest row of every masterUserJidStr group.
    static std::vector<std::shared_ptr<ChatListModel>> chatListFriendsWhenViewAppears();
};

}  // namespace kv
