// One post of the community feed ("分享圈") and the gateway of every request
// about posts: a page of the feed, commenting, praise and its withdrawal,
// deleting one's own post, following and unfollowing a member. Each record
// also carries the answer-level figures of the member whose circle was
// loaded, so a screen draws its header from the first record.
//
// Every operation completes exactly once on the main queue; a refusal (no
// member logged in, an empty comment) sends nothing and reports failure.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Items/ItemModel.h"

namespace kv {

class SharingCommunityModel : public ItemModel {
  public:
    using Text = std::optional<std::string>;
    using PageBlock =
        std::function<void(const std::optional<std::vector<std::shared_ptr<SharingCommunityModel>>>& posts, bool success)>;
    using AnswerBlock = std::function<void(const Value& answer, const std::optional<Error>& error)>;
    using DoneBlock = std::function<void(bool success, const std::optional<Error>& error)>;

    // API type 113 with the caller's parameters.
    static void requestSharingCommunityData(PageBlock finish, const Value& parameters);
    // The records of a feed answer ("res" → "snapshots", answer order).
    static std::vector<std::shared_ptr<SharingCommunityModel>> postsOfAnswer(const Value& answer);
    void postBaskComment(const std::string& text, const std::string& key, AnswerBlock finish);
    void postGoodComment(const std::string& key, AnswerBlock finish);
    void postOutGoodComment(const std::string& key, DoneBlock finish);
    void postDeleteInfo(const std::string& key, DoneBlock finish);
    static void sharingAddFollow(const std::string& userId, DoneBlock finish);
    static void sharingCancelFollow(const std::string& userId, DoneBlock finish);

    Value convertToDictionary() const;
    std::string description() const;

    Text declaration, email, phone, true_name, userid, username, _type, content, createTm, deleteId;
    Array imgs;
    Text isClick, isPraise, praiseCount;
    Array userInfos;      // praisers: "userid", "usr_img", "true_name"; new ones at the front
    Array postComments;   // comments: "content", "true_name", "usr_img", "userid", "createTm"
    Text commentCount;
    Text bean, flowers, fromCity, points, recommendValue, reputation, level;
    Text collectNum, concernNum, donationNum, fansNum, img, nickName, myuserId, myreputation, hasSnapshot;
    Text active, contribution, influence, popularity, isFollowed, userType, shopUrl, myStars, snapNum;
    Text snapStory, snapTitle;
};

}  // namespace kv
