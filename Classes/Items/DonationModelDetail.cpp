// The share record's detail loads (API types 8 and 148), comment pages
// (164) and posts (41), praise and follow.
#include "Comments/CommentModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/NetController.h"
#include "Items/DonationModel.h"
#include "Items/PictureSizes.h"
#include "Shell/UserModel.h"
#include "foundation/Dispatch.h"
#include "foundation/Text.h"

namespace kv {

using items::readInteger;
using items::readText;

namespace {

// Sent as pageSize with each request built by commentPageParameters.
constexpr long kCommentPageSize = 5;
// Counted in UTF-16 units, not bytes or characters, to match utf16Length in postComment.
constexpr std::size_t kCommentLengthLimit = 900;

items::Text currentUserId() { return ItemModel::currentMemberId(); }

Value commentPageParameters(long page, const items::Text& key) {
    return Value::dictionary(
        {{"sPage", page}, {"pageSize", kCommentPageSize}, {"type", "SHA"}, {"key", items::textValue(key)}});
}

// One comment's or reply's fields, and its pictures: one picture is sized
// by the store, several get the fixed size.
struct PendingComment {
    // Shared with the list entry, so a picture added here after sizing also appears in the entry.
    std::shared_ptr<CommentModel> comment;
    std::vector<std::string> sizedAddresses;  // one address to size, or none
};

// Reads either a comment or the comment it answers. A single picture is handed back as an address
// still to be sized; several are finished on the spot with the fixed size.
PendingComment readComment(const Value& info, bool reply) {
    PendingComment pending;
    auto comment = std::make_shared<CommentModel>();
    comment->user_content = readText(info["content"]);
    comment->commentType = readText(info["commentType"]);
    comment->toUserName = readText(info["toUserName"]);
    comment->creatTm = readText(info["createTm"]);
    comment->userID = readText(info["userid"]);
    comment->true_name = readText(info["true_name"]);
    comment->user_img = readText(info["usr_img"]);
    // A quoted comment gets no type, id, reputation or level; those fields keep their initial
    // state.
    if (!reply) {
        comment->info_type = readText(info["_type"]);
        comment->commentID = readText(info["id"]);
        comment->repution = readText(info["reputation"]);
        if (info["userLevelDetail"].isDictionary()) comment->user_level = readText(info["userLevelDetail"]["level"]);
    }
    const Array& paths = info["imgs"].asArray();
    if (paths.size() == 1) {
        // A path without "/" has no large picture and gives no picture at all.
        if (auto large = paths[0].isString() ? DonationModel::largePicturePath(paths[0].asString()) : std::nullopt)
            pending.sizedAddresses.push_back(*large);
    } else {
        // Also reached with no pictures, when the loop does nothing. Here each path yields an
        // entry: a comment's path without "/" gets an empty large address, and a reply uses its
        // own path for both.
        for (const Value& path : paths) {
            const std::string text = path.stringValue();
            const std::string origin =
                reply ? text : DonationModel::largePicturePath(text).value_or(std::string());
            comment->imgInfo.push_back(items::fixedSizePicture(text, origin));
        }
    }
    pending.comment = std::move(comment);
    return pending;
}

}  // namespace

// --- Detail ---------------------------------------------------------------------------

void DonationModel::getItemDetailFromNetFinish(DetailBlock finish) {
    // Captured by the network callback, so the share lives until the answer arrives.
    // shared_from_this() requires that the share is already held by a shared_ptr.
    auto self = std::static_pointer_cast<DonationModel>(shared_from_this());
    const auto userId = currentUserId();
    // Without a signed-in member no request is sent; finish gets the refusal before this method
    // returns.
    if (!userId) {
        if (finish) finish(nullptr, itemRefusal("没有登录"));
        return;
    }
    Value parameters = Value::dictionary({{"userId", *userId}, {"id", items::textValue(itemLocalID)}});
    NetController::sharedNetController()->postType(
        ApiType::DonationDetail, parameters,
        [self, finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (auto error = operation->error()) {
                if (finish) finish(nullptr, error);
                return;
            }
            self->setValuesForKeysWithDonationItemDetailDict(result.value());
            // Saved after the mapping, so that the row receives the freshly loaded values.
            self->updateInDatabase();
            if (finish) finish(self, std::nullopt);
        });
}

// Tries the detail cache first and asks the server on a miss. Either way finish runs after the
// pictures were sized, and unlike the type 8 load nothing is written to the database here.
void DonationModel::getShareItemDetailFromNetFinish(DetailBlock finish) {
    auto self = std::static_pointer_cast<DonationModel>(shared_from_this());
    const auto userId = currentUserId();
    if (!userId) {
        if (finish) finish(nullptr, itemRefusal("没有登录"));
        return;
    }
    auto cache = CUserInfoDTO::instance();
    const Value key = items::textValue(itemLocalID);
    if (cache) {
        const Value entry = cache->getCacheArray(key);
        if (entry.isDictionary()) {
            // The entry holds the whole answer under "cacheDic", just as it is stored below, so
            // the same mapping serves both paths.
            setValuesForKeysWithNewDonationDetailItemDetailDict(entry["cacheDic"], [self, finish] {
                if (finish) finish(self, std::nullopt);
            });
            return;
        }
    }
    Value parameters = Value::dictionary({{"userId", *userId}, {"id", key}});
    NetController::sharedNetController()->postType(
        ApiType::ShareDetail, parameters,
        [self, finish, key](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            auto cache = CUserInfoDTO::instance();
            if (auto error = operation->error()) {
                if (finish) finish(nullptr, error);
                // Another load may have stored an entry under this key in the meantime; a failure
                // removes that as well.
                if (cache) cache->deleteCacheArray(key);
                return;
            }
            // Stored before the mapping starts, because the mapping deletes this entry when a size
            // query fails. In the reverse order the delete could come first and the entry would
            // stay.
            if (cache) {
                cache->setCacheArray(
                    Value::array({Value::dictionary({{"cacheDic", result.value()}, {"shareId", key}})}));
            }
            self->setValuesForKeysWithNewDonationDetailItemDetailDict(result.value(), [self, finish] {
                if (finish) finish(self, std::nullopt);
            });
        });
}

// --- Comments ---------------------------------------------------------------------

void DonationModel::queryCommentsAtPage(long page, CommentsBlock finish) {
    queryRawCommentPage(ApiType::ShareComments, page, "SHA", std::move(finish));
}

void DonationModel::queryCommentsAtPage(long page, const std::string& useCache, CommentsBlock finish) {
    auto self = std::static_pointer_cast<DonationModel>(shared_from_this());
    const Value key = items::textValue(itemLocalID);
    // The success ending shared by the cached and the network path: a list and no error.
    auto deliver = [finish](CommentList list) {
        if (finish) finish(std::move(list), std::nullopt);
    };
    // Just the exact text "1" turns the cache on, for reading here and for storing below. A miss
    // falls through to the network request.
    if (useCache == "1") {
        if (auto cache = CUserInfoDTO::instance()) {
            const Value entry = cache->getCommentCacheArray(key);
            if (entry.isDictionary()) {
                const Value res = entry.valueForKeyPath("cacheDic.res");
                commentCounts = readInteger(res["commentCount"]);
                convertCommentRespontToModel(res, deliver);
                return;
            }
        }
    }
    NetController::sharedNetController()->postType(
        ApiType::ShareComments, commentPageParameters(page, itemLocalID),
        [self, finish, deliver, useCache, key](const std::shared_ptr<NetConnection>& operation,
                                               const MappedValue& result) {
            // On failure neither the cache nor commentCounts is changed.
            if (auto error = operation->error()) {
                if (finish) finish(std::nullopt, error);
                return;
            }
            if (useCache == "1") {
                if (auto cache = CUserInfoDTO::instance())
                    cache->setCommentCacheArray(
                        Value::array({Value::dictionary({{"cacheDic", result.value()}, {"shareId", key}})}));
            }
            self->convertCommentRespontToModel(result.value()["res"], deliver);
        });
}

// Works in two passes: first all entries are built in answer order, then the single pictures are
// sized together and attached. The list is delivered after the second pass, so its comments are
// complete.
void DonationModel::convertCommentRespontToModel(const Value& res, std::function<void(CommentList)> done) {
    commentCounts = readInteger(res["commentCount"]);
    struct Slot {
        std::shared_ptr<CommentModel> comment;
        bool isReply = false;
    };
    std::vector<std::shared_ptr<CompleteCommentModel>> entries;
    std::vector<Slot> slots;  // the comments whose one picture is to be sized, in order
    std::vector<std::string> addresses;
    for (const Value& element : res["comments"].asArray()) {
        auto entry = std::make_shared<CompleteCommentModel>();
        const Value& info = element["commentInfo"];
        // A missing or empty commentInfo sets no comment, yet the entry is still appended, so the
        // list has as many entries as the answer has elements.
        if (info.isDictionary() && !info.empty()) {
            PendingComment pending = readComment(info, false);
            entry->userCommentModel = pending.comment;
            for (auto& address : pending.sizedAddresses) {
                slots.push_back({pending.comment, false});
                addresses.push_back(std::move(address));
            }
        }
        const Value& origin = element["originComment"];
        // The quoted comment comes wrapped in an array, of which the first element is used.
        if (origin.isArray() && !origin.empty() && origin[0].isDictionary() && !origin[0].empty()) {
            PendingComment pending = readComment(origin[0], true);
            entry->replyCommentModel = pending.comment;
            for (auto& address : pending.sizedAddresses) {
                slots.push_back({pending.comment, true});
                addresses.push_back(std::move(address));
            }
        }
        entries.push_back(std::move(entry));
    }
    items::sizePictures(std::move(addresses), [entries, slots, done = std::move(done)](items::SizedPictures sized) {
        // Slot i belongs to picture i. With three comments holding 1, 3 and 1 pictures there are
        // two slots, the first and third comment; the second already has its pictures. The double
        // bound guards against a shorter result list.
        for (std::size_t i = 0; i < slots.size() && i < sized.pictures.size(); ++i)
            slots[i].comment->imgInfo.push_back(sized.pictures[i]);
        CommentList list;
        for (const auto& entry : entries) list.emplace_back(std::static_pointer_cast<Record>(entry));
        if (done) done(std::move(list));
    });
}

// With neither images nor a reply, toUserId and isApplied are not sent at all.
void DonationModel::postComment(const std::string& text, ResultErrorBlock finish) {
    postComment(text, std::nullopt, Value(), std::move(finish));
}

void DonationModel::postComment(const std::string& text, const Text& imageUrls, const Value& reply,
                                ResultErrorBlock finish) {
    const auto userId = currentUserId();
    // Both checks come before any request; when both fail, the missing login is the reason
    // reported.
    if (!userId || text.empty()) {
        if (finish) finish(Value(), itemRefusal(!userId ? "没有登录" : "评论内容为空"));
        return;
    }
    // Cut on whole characters: half of an emoji is no text.
    std::string content = text;
    // Exactly 900 units pass unchanged. A text of 901 is cut to at most 900 and gets three dots,
    // so up to 903 units are sent.
    if (utf16Length(content) > kCommentLengthLimit) content = cutToUtf16Length(content, kCommentLengthLimit) + "...";
    Value parameters = Value::dictionary(
        {{"type", "SHA"}, {"key", items::textValue(itemLocalID)}, {"content", content}, {"userId", *userId}});
    if (!reply.isNil() || imageUrls) {
        // A non-empty reply dictionary marks an answer to a comment, with isApplied "1". Images
        // without such a dictionary, or an empty one, address the share's owner with "0".
        if (reply.isDictionary() && !reply.empty()) {
            if (reply.contains("toUserId")) parameters.set("toUserId", reply["toUserId"]);
            if (reply.contains("commentId")) parameters.set("commentId", reply["commentId"]);
            parameters.set("isApplied", "1");
        } else {
            parameters.set("toUserId", items::textValue(itemOwner ? static_cast<const BasicUserModel&>(*itemOwner).userId()
                                                                  : std::nullopt));
            parameters.set("isApplied", "0");
        }
        if (imageUrls) parameters.set("imgUrl", *imageUrls);
    }
    NetController::sharedNetController()->postType(ApiType::PostComment, parameters, answerOrError(std::move(finish)));
}

// --- Praise and follow -----------------------------------------------------------

void DonationModel::praiseAction(FlagErrorBlock finish) {
    // The loaded praise flag decides the direction, so it must be current, for example from a
    // detail load; it is not changed here. The three-argument overload comes from ItemModel and is
    // visible through the using declaration in the class.
    praiseAction(praise ? ApiType::WithdrawPraise : ApiType::Praise, isRequestPraised ? "COLL" : "SHA",
                 std::move(finish));
}

void DonationModel::focuseAction(FlagErrorBlock finish) {
    // Same toggle as praise, driven by isFocused, but the kind sent is "SHA" in both directions.
    focuseAction(isFocused ? ApiType::UnfocusItem : ApiType::FocusItem, "SHA", std::move(finish));
}

}  // namespace kv
