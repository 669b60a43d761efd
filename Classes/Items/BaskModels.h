// Bask posts (a receiver showing off a received item): the posts of the
// exhibition list and their comments (AllBaskExhibitionModel), the shares a
// new post can be about and the carbon-saving records (BaskShareModel), and
// a name and avatar shown by the bask creation screen.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

class AllBaskExhibitionModel {
  public:
    using Text = std::optional<std::string>;
    using ListBlock = std::function<void(const std::vector<std::shared_ptr<AllBaskExhibitionModel>>& list, bool success)>;

    // API type 74 with the caller's parameters; (no list, no) on an error
    // and, sending nothing, when nobody is logged in.
    static void requestExhibitionAllBaskShareData(ListBlock block, const Value& parameters);
    // The comment dictionaries as records; at once.
    static void allBaskShareComment(ListBlock block, const Value& comments);
    // API type 41; an empty text or no member fails at once, sending nothing.
    static void postBaskComment(const std::string& content, const Text& baskKey,
                                std::function<void(const Value& answer, const std::optional<Error>& error)> finish);

    Value convertToDictionary() const;
    std::string description() const;

    // A post of the list.
    Value displayShaInfo;
    Value displayShaUser;
    Value comments;
    Value donatorInfo;
    Value extDisUserInfo;
    Text tm;
    // A comment.
    Text _type, content, createTm, flowers, comment_Id, key, point, true_name, userLevelDetail, userid, usr_img;
    // Declared by the service's record; nothing here fills them.
    Text disShareId;
    Value fileNames = Value::array();
    Text firstImgUrl, title, updateTm, declaration, email, phone, rank, username;
};

class BaskShareModel {
  public:
    using Text = std::optional<std::string>;
    using ListBlock = std::function<void(const std::vector<std::shared_ptr<BaskShareModel>>& list, bool success)>;

    // API type 73 (the shares a post can be about) and 110 (carbon-saving
    // records), each with the caller's parameters.
    static void requestBaskShareData(ListBlock block, const Value& parameters);
    static void requestCarbonDischargeData(ListBlock block, const Value& parameters);

    Text applicantId, applyState, commentNum, createTm, donationId, fisrtImgUrl, maxAppCount, reason, req_counts,
        praiseNum, storeId, storeName, title, tm, userId, username, usr_img, carbonNum;
    long countNum = 0;
    Value detailAddress;
};

class shaiShareUserFriendListModel {
  public:
    std::optional<std::string> true_name;
    std::optional<std::string> userImage;
};

}  // namespace kv
