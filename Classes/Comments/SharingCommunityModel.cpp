/*
 * Turns a feed answer into post records and sends the member's requests about posts. Each
 * operation first looks up the logged-in member; without one it completes through refuse,
 * otherwise it hands its parameters to NetController. The feed request has an answer block of its
 * own because it also tests the answer's flag, while the others go through post, or through
 * postDone when the caller needs just success or failure. postsOfAnswer copies answer-wide figures
 * onto each record beside the post's own fields, and convertToDictionary flattens a record again.
 * The requests leave the record itself unchanged, so the calling screen updates praise and
 * comments once the answer is in.
 */
#include "Comments/SharingCommunityModel.h"

#include "Comments/CommentPosting.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Shell/UserModel.h"
#include "foundation/Dispatch.h"

namespace kv {

namespace {

// Stored as the answer gives them: a number becomes its text; a missing key stays absent.
const auto& textAt = answerText;

// A missing path or a value of another type gives an empty array, so callers can loop over the
// result without a check of their own.
Array arrayAt(const Value& value, const std::string& path) {
    const Value found = value.valueForKeyPath(path);
    return found.isArray() ? found.asArray() : Array();
}

// An empty id counts as no member, so callers have one condition to test for both cases.
std::optional<std::string> memberId() {
    const auto& id = UserModel::sharedUser()->userId();
    if (!id || id->empty()) return std::nullopt;
    return id;
}

// Without a ticket an empty text is sent. Unlike a missing member id, this does not stop the
// request.
Value ticket() {
    return Value(UserModel::sharedUser()->ticket().value_or(""));
}

// A refusal completes like a failure, after the caller returned.
void refuse(std::function<void(const Error&)> finish, const std::string& reason) {
    // The reason is copied into the block, since the block outlives this call. finish is called
    // untested, so callers pass a wrapper that checks for an empty block itself.
    dispatch::main([finish = std::move(finish), reason] { finish(itemRefusal(reason)); });
}

void post(int apiType, const Value& parameters, SharingCommunityModel::AnswerBlock finish) {
    NetController::sharedNetController()->postType(
        apiType, parameters, [finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            // An empty finish does not hold back the request; just its answer is dropped.
            if (!finish) return;
            // With an error the block gets an empty Value in place of the answer, so receivers
            // must look at the error first.
            if (auto error = operation->error()) {
                finish(Value(), error);
                return;
            }
            finish(result.value(), std::nullopt);
        });
}

// Narrows an answer to success or failure: success is true exactly when no error came. The lambda
// given to post is never empty, so the test for an empty finish has to be repeated inside it.
void postDone(int apiType, const Value& parameters, SharingCommunityModel::DoneBlock finish) {
    post(apiType, parameters, [finish](const Value&, const std::optional<Error>& error) {
        if (finish) finish(!error, error);
    });
}

}  // namespace

std::vector<std::shared_ptr<SharingCommunityModel>> SharingCommunityModel::postsOfAnswer(const Value& answer) {
    std::vector<std::shared_ptr<SharingCommunityModel>> posts;
    const Value res = answer["res"];
    // Without snapshots the loop does not run and the result is an empty list; the answer-wide
    // figures are then lost, as they live on the records alone.
    for (const Value& element : arrayAt(res, "snapshots")) {
        auto p = std::make_shared<SharingCommunityModel>();
        p->declaration = textAt(element, "user.declaration");
        p->true_name = textAt(element, "user.true_name");
        p->userid = textAt(element, "user.userid");
        p->username = textAt(element, "user.username");
        p->usr_img = textAt(element, "user.usr_img");
        // Two identifiers are kept apart: shareId names the post when it is opened or shared out,
        // deleteId is the key for praising, commenting and deleting.
        p->shareId = textAt(element, "snapshotInfo._key");
        p->_type = textAt(element, "snapshotInfo._type");
        p->content = textAt(element, "snapshotInfo.content");
        p->createTm = textAt(element, "snapshotInfo.createTm");
        p->deleteId = textAt(element, "snapshotInfo.id");
        p->imgs = arrayAt(element, "snapshotInfo.imgs");
        p->isClick = textAt(element, "relateToSnapshotInfo.isClick");
        p->isPraise = textAt(element, "relateToSnapshotInfo.praises.isPraise");
        p->praiseCount = textAt(element, "relateToSnapshotInfo.praises.praiseCount");
        p->userInfos = arrayAt(element, "relateToSnapshotInfo.praises.userInfos");
        p->postComments = arrayAt(element, "relateToSnapshotInfo.comments.comments");
        p->commentCount = textAt(element, "relateToSnapshotInfo.comments.commentCount");
        p->bean = textAt(element, "extDonatorInfo.bean");
        p->flowers = textAt(element, "extDonatorInfo.flowers");
        p->fromCity = textAt(element, "extDonatorInfo.fromCity");
        p->isAvoidAudit = textAt(element, "extDonatorInfo.isAvoidAudit");
        p->points = textAt(element, "extDonatorInfo.points");
        p->recommendValue = textAt(element, "extDonatorInfo.recommendValue");
        p->reputation = textAt(element, "extDonatorInfo.reputation");
        p->level = textAt(element, "extDonatorInfo.userLevelDetail.level");
        p->snapStory = textAt(element, "story");
        p->snapTitle = textAt(element, "title");
        // From here on the paths start at res, not at the element, so every record of one answer
        // holds the same values. With 20 snapshots the fan count is stored 20 times, and the first
        // record is enough for a header.
        p->collectNum = textAt(res, "numbers.collectNum");
        p->concernNum = textAt(res, "numbers.concernNum");
        p->donationNum = textAt(res, "numbers.donationNum");
        p->fansNum = textAt(res, "numbers.fansNum");
        p->snapNum = textAt(res, "numbers.snapshotNum");
        p->img = textAt(res, "userInfo.img");
        p->nickName = textAt(res, "userInfo.nickName");
        // The member the answer is about, not the poster, whose id is in userid.
        p->myuserId = textAt(res, "userInfo.userId");
        p->myreputation = textAt(res, "userInfo.reputation");
        p->myStars = textAt(res, "userInfo.stars");
        p->shareType = textAt(res, "userInfo.userType");
        p->hasSnapshot = textAt(res, "hasSnapshot");
        p->active = textAt(res, "props.active");
        p->contribution = textAt(res, "props.contribution");
        p->influence = textAt(res, "props.influence");
        p->popularity = textAt(res, "props.popularity");
        p->isFollowed = textAt(res, "isFollowed");
        p->shopUrl = textAt(res, "shopUrl");
        posts.push_back(std::move(p));
    }
    return posts;
}

// The parameters go out as given: the login test here adds no member id or ticket to them, so the
// caller must put those in.
void SharingCommunityModel::requestSharingCommunityData(PageBlock finish, const Value& parameters) {
    if (!memberId()) {
        // A PageBlock has no place for an error, so the reason is dropped and the caller sees the
        // same result as for a failed request.
        refuse([finish](const Error&) { if (finish) finish(std::nullopt, false); }, "没有登录");
        return;
    }
    NetController::sharedNetController()->postType(
        ApiType::CommunityPosts, parameters,
        [finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            const Value answer = result.value();
            // A request that went through still fails here unless flg is 1. Absent posts mean
            // failure, while flg 1 with no snapshots gives an empty list and true, so callers can
            // tell an empty feed from a failed one.
            if (operation->error() || answer["flg"].integerValue() != 1) {
                finish(std::nullopt, false);
                return;
            }
            finish(postsOfAnswer(answer), true);
        });
}

void SharingCommunityModel::postBaskComment(const std::string& text, const std::string& key, AnswerBlock finish) {
    const auto userId = memberId();
    if (!userId || text.empty()) {
        // The missing login is named first: with no member and an empty text the reason is "没有登录".
        refuse([finish](const Error& e) { if (finish) finish(Value(), e); }, !userId ? "没有登录" : "评论内容为空");
        return;
    }
    post(ApiType::PostComment,
         Value::dictionary({{"type", "SNAPSHOT"}, {"key", key}, {"content", text}, {"userId", *userId}}),
         std::move(finish));
}

// Neither the praiser list nor the count changes here; the screen does that after a successful
// answer, so a failed request needs no rollback.
void SharingCommunityModel::postGoodComment(const std::string& key, AnswerBlock finish) {
    const auto userId = memberId();
    if (!userId) {
        refuse([finish](const Error& e) { if (finish) finish(Value(), e); }, "没有登录");
        return;
    }
    post(ApiType::Praise,
         Value::dictionary({{"type", "SNAPSHOT"}, {"key", key}, {"userId", *userId}, {"ticket", ticket()}}),
         std::move(finish));
}

void SharingCommunityModel::postOutGoodComment(const std::string& key, DoneBlock finish) {
    const auto userId = memberId();
    if (!userId) {
        refuse([finish](const Error& e) { if (finish) finish(false, e); }, "没有登录");
        return;
    }
    postDone(ApiType::WithdrawPraise,
             Value::dictionary({{"type", "SNAPSHOT"}, {"key", key}, {"userId", *userId}, {"ticket", ticket()}}),
             std::move(finish));
}

// The key travels as "id" here, where the comment and praise requests call it "key" and add a
// type.
void SharingCommunityModel::postDeleteInfo(const std::string& key, DoneBlock finish) {
    const auto userId = memberId();
    if (!userId) {
        refuse([finish](const Error& e) { if (finish) finish(false, e); }, "没有登录");
        return;
    }
    postDone(ApiType::DeletePost, Value::dictionary({{"id", key}, {"userId", *userId}, {"ticket", ticket()}}),
             std::move(finish));
}

// The argument is the member to follow and travels as "toUserId"; "userId" in the request is the
// logged-in member. Swapping them would reverse the relation.
void SharingCommunityModel::sharingAddFollow(const std::string& userId, DoneBlock finish) {
    const auto me = memberId();
    if (!me) {
        refuse([finish](const Error& e) { if (finish) finish(false, e); }, "没有登录");
        return;
    }
    postDone(ApiType::FollowMember, Value::dictionary({{"userId", *me}, {"ticket", ticket()}, {"toUserId", userId}}),
             std::move(finish));
}

void SharingCommunityModel::sharingCancelFollow(const std::string& userId, DoneBlock finish) {
    const auto me = memberId();
    if (!me) {
        refuse([finish](const Error& e) { if (finish) finish(false, e); }, "没有登录");
        return;
    }
    postDone(ApiType::UnfollowMember,
             Value::dictionary({{"userId", *me}, {"ticket", ticket()}, {"toUserId", userId}}), std::move(finish));
}

// Absent texts and empty arrays are left out, so a missing key is how a reader learns that the
// value was not there. postComments is stored under the shorter key "comments".
Value SharingCommunityModel::convertToDictionary() const {
    Value out = Value::dictionary();
    auto put = [&out](const char* key, const Text& value) {
        if (value) out.set(key, *value);
    };
    // An Array cannot be absent the way a Text can, so the caller says whether it counts as
    // present; the calls below pass false for an empty one.
    auto putArray = [&out](const char* key, const Array& value, bool present) {
        if (present) out.set(key, Value(value));
    };
    put("bean", bean);
    put("flowers", flowers);
    put("fromCity", fromCity);
    put("isAvoidAudit", isAvoidAudit);
    put("points", points);
    put("recommendValue", recommendValue);
    put("reputation", reputation);
    put("level", level);
    put("declaration", declaration);
    put("true_name", true_name);
    put("userid", userid);
    put("username", username);
    put("usr_img", usr_img);
    putArray("imgs", imgs, !imgs.empty());
    put("shareId", shareId);
    put("_type", _type);
    put("content", content);
    put("createTm", createTm);
    put("deleteId", deleteId);
    put("isClick", isClick);
    put("isPraise", isPraise);
    put("praiseCount", praiseCount);
    putArray("userInfos", userInfos, !userInfos.empty());
    putArray("comments", postComments, !postComments.empty());
    put("commentCount", commentCount);
    put("collectNum", collectNum);
    put("concernNum", concernNum);
    put("donationNum", donationNum);
    put("fansNum", fansNum);
    put("active", active);
    put("contribution", contribution);
    put("influence", influence);
    put("popularity", popularity);
    put("img", img);
    put("nickName", nickName);
    put("myuserId", myuserId);
    put("myreputation", myreputation);
    put("hasSnapshot", hasSnapshot);
    put("isFollowed", isFollowed);
    put("shareType", shareType);
    put("shopUrl", shopUrl);
    put("myStars", myStars);
    put("snapNum", snapNum);
    put("snapStory", snapStory);
    put("snapTitle", snapTitle);
    return out;
}

std::string SharingCommunityModel::description() const {
    return convertToDictionary().description();
}

}  // namespace kv
