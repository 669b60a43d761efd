// One entry of the friends' news feed, and through its class operations the
// feed's store: pages fetched from the service (API 43) are kept per owner
// in the FriendNewsFeed table (a row is feedId + masterUserId), newest first.
// Time bounds, counts and trimming look at the current member's rows only,
// a refresh keeps the owner's newest 20, and an entry fetched again takes the
// service's fresh values. The class also carries the acceptance of a friend
// request (API 51). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Shell/BasicUserModel.h"
#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

class FriendNewsFeedModel {
  public:
    using Text = std::optional<std::string>;
    using List = std::vector<std::shared_ptr<FriendNewsFeedModel>>;
    static constexpr const char* kTableName = "FriendNewsFeed";
    static constexpr int kPageSize = 20;
    // How many entries of the owner a refresh keeps.
    static constexpr long kKeptAfterRefresh = 20;

    static std::shared_ptr<FriendNewsFeedModel> sharedInstance();
    static const char* tableName() { return kTableName; }

    Text feedId;
    Text title;
    Text itemId;
    Text itemType;
    Text createTm;
    std::shared_ptr<BasicUserModel> buddyModel = std::make_shared<BasicUserModel>();
    Text praiseCount;
    bool praise = false;
    Text tm;

    bool isPraise() const { return praise; }
    void setPraise(bool value) { praise = value; }
    void setPraiseCount(Text value) { praiseCount = std::move(value); }

    static std::shared_ptr<FriendNewsFeedModel> allocWithDatabaseDicionary(const Value& row);
    static std::shared_ptr<FriendNewsFeedModel> allocWithNetDictionary(const Value& entry);
    Value convertToDictionary() const;
    std::string description() const;

    // Inserts the entry, or updates the stored one with the fresh values.
    bool insertIntoDatabase();
    bool updateInDatabase();
    bool deleteInDatabase();
    static bool deleteTable();
    // The friend's entries of the friend record's owner.
    static bool deleteFriendFeedsWithUserModel(const BasicUserModel& buddy);

    // The current member's newest and oldest createTm; "" without entries.
    static std::string fetchMaxTmFromDatabase();
    static std::string fetchMinTmFromDatabase();
    static List fetchAllNewsFeedFromDatabase();
    static long countForAllNewsFeedInDatabase();
    // The current member's n oldest entries.
    static bool deleteTheOldestNetApplyingItemModelsWithCount(long n);

    // API 43: a refresh asks above the newest stored time, a load-more below
    // the oldest; the page is stored; then the owner's whole stored feed.
    using FeedBlock = std::function<void(bool success, const List& feed, const std::optional<Error>& error)>;
    void fetchFriendNewsFeedFromNetWithFinishBlock(FeedBlock finish, bool refresh);

    // API 51 with exactly the caller's parameters: (answer, YES) or (nil, NO).
    void passFriendCheckDict(const Value& parameters, std::function<void(const Value& answer, bool success)> block);

  private:
    std::string owner() const;
    std::string rowCondition() const;
};

}  // namespace kv
