// One row of the fans and follow lists, and their requests: the fans (API
// 168) and follows (API 171) of the member page by page, follow (169) and
// unfollow (170), and in-site letters (22). Only "true" in "isFollowed"
// means followed. A request refused before sending (nobody logged in)
// still answers, with a failure.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

class ItemModel;

class FFListTypeModle {
  public:
    using List = std::vector<std::shared_ptr<FFListTypeModle>>;
    using ListBlock = std::function<void(const std::optional<List>& rows, bool success)>;
    using FollowBlock = std::function<void(const std::optional<Error>& error, const Value& result)>;

    std::string userImageStingURL;
    std::string userNameString;
    std::string applyCounts;
    std::string isFollowed;
    std::string userId;

    bool followed() const { return isFollowed == "true"; }
    Value convertToDictionary() const;
    std::string description() const;

    static std::shared_ptr<FFListTypeModle> allocWithNetDictionary(const Value& entry);
    static void requestFansListData(ListBlock block, const Value& parameters);
    static void requestFocusListData(ListBlock block, const Value& parameters);

    // API 22; an empty title becomes "[<item title>]" or "(无标题)". The block
    // gets whether the service took it and, if not, the error.
    using LetterBlock = std::function<void(bool success, const std::optional<Error>& error)>;
    void sendMessage(const std::string& text, const std::string& title, const std::string& toUserId,
                     const std::shared_ptr<ItemModel>& item, LetterBlock block) const;
    void sendMessage(const std::string& text, const std::string& title, const std::string& toUserId,
                     LetterBlock block) const;
    void addFollowWithUser(const std::string& userId, FollowBlock block) const;
    void cancelFollowWithUser(const std::string& userId, FollowBlock block) const;
};

}  // namespace kv
