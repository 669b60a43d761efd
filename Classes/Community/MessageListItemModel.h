// In-site letters: the two parties of a letter or thread (MessageBaseModel),
// one thread of the message centre (MessageListItemModel, with the thread
// list, letter and system-message pages, reply, mark-read and delete
// requests) and one letter or system message (MessageHistoryModel).
//
// The three list requests keep the last good answer in a property-list file
// of the documents folder, one per member (the thread list) and per member
// and thread (the pages), so a failed request can still show the last page
// of this member and never another's. Thread ids go out as the service sent
// them: an id beyond 2^53 survives. Every request completes exactly once;
// one refused before sending (nobody logged in) reports failure.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Community/CommunityRequests.h"
#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

class MessageBaseModel {
  public:
    virtual ~MessageBaseModel() = default;

    std::string senderUserId;
    std::string senderNickName;
    std::string receiverUserId;
    std::string receiverNickName;

    // Whether the current member wrote it (a missing sender never did).
    bool isSenderMe() const;
    std::string talkUserId() const;
    std::string talkUserNickName() const;
    std::string selfUserId() const;
    std::string selfUserNickName() const;
    // The four parties; an empty one is left out.
    virtual Value convertToDictionary() const;

  protected:
    void readParties(const Value& entry);
};

class MessageHistoryModel;

class MessageListItemModel : public MessageBaseModel {
  public:
    using Ptr = std::shared_ptr<MessageListItemModel>;
    using List = std::vector<Ptr>;
    using HistoryList = std::vector<std::shared_ptr<MessageHistoryModel>>;
    using ListBlock = std::function<void(bool success, const List& threads)>;
    using HistoryBlock = std::function<void(bool success, const HistoryList& page)>;
    using AnswerBlock = community::AnswerBlock;

    static constexpr const char* kThreadListCache = "API_messageFriendsData";

    std::string id;
    std::string title;
    std::string fromUserHasUnread;
    std::string toUserHasUnread;
    std::string uri;
    std::string latestMessageCreateAt;
    std::string tm;
    std::string key;
    std::string msgType;
    std::string flag;
    std::string content;
    std::string userImageUrl;
    std::string unReadCount;
    std::string lastMsg;
    std::string friendNickName;
    std::string friendPortraitImg;
    std::string friendUserId;
    std::string receiverPortraitImg;
    std::string senderPortraitImg;

    // One page of the member's threads (API 140).
    static void getMessageListFromNetWithPageSize(long pageSize, long pageCount, ListBlock finished);
    static List data(const Value& threads);
    // One page of a thread's system messages or letters (API 13); bounds are
    // sent only when given.
    static void getSystemMessageFromNetWithMaxTm(const std::optional<std::string>& maxTm,
                                                 const std::optional<std::string>& minTm,
                                                 const std::string& subjectId, long pageSize,
                                                 HistoryBlock finished);
    static void getMessageHistoryFromNetWithMaxTm(const std::optional<std::string>& maxTm,
                                                  const std::optional<std::string>& minTm,
                                                  const std::string& subjectId, long pageSize,
                                                  HistoryBlock finished);
    static HistoryList MessageHistoryModelArr(const Value& letters);
    static HistoryList systemMessageModelArr(const Value& messages);
    // The cache file of the current member's thread list and of one thread.
    static std::string threadListCacheName();
    static std::string threadCacheName(const std::string& subjectId);

    bool isCurrentUserReaded() const;
    // A reply in the thread (API 14): (true, answer) or (false, error).
    void sendRepalyMessageWithContent(const std::string& content, const std::string& subjectId,
                                      std::function<void(bool success, const std::optional<Error>& error,
                                                         const Value& answer)>
                                          finished) const;
    // Marks the thread read (API 19).
    void upDateMessageStateWithFinishedBlock(std::function<void(bool success)> finished) const;
    // Deletes the thread (API 50).
    void deleteUserMessageBySubjectWithFinishedBlock(AnswerBlock finished) const;
    Value convertToDictionary() const override;
    std::string description() const { return convertToDictionary().description(); }

  private:
    static void historyPage(const std::optional<std::string>& maxTm, const std::optional<std::string>& minTm,
                            const std::string& subjectId, long pageSize, bool system, HistoryBlock finished);
};

class MessageHistoryModel : public MessageBaseModel {
  public:
    std::string subjectId;
    std::string content;
    std::string send_usr_img;
    std::string receiver_usr_img;
    std::string createTm;
    std::string tm;
    std::string msgId;
    std::string messageKey;
    std::string messageType;
    std::string title;
    std::string firstImg;
    bool isSendSuccess = true;

    static std::shared_ptr<MessageHistoryModel> letter(const Value& entry);
    static std::shared_ptr<MessageHistoryModel> systemMessage(const Value& entry);
    // Deletes the letter on the service (API 49).
    void deleteMessageAtRemoteServerWithFinishedBlock(MessageListItemModel::AnswerBlock finished) const;
};

}  // namespace kv
