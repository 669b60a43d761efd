/*
 * Fetches bask posts, shares and carbon records, posts comments, and turns comment dictionaries
 * into records. The three list requests go through requestList, which handles errors and walks the
 * answer, while each caller supplies the path and a function that makes one record from one
 * element. Posting a comment has its own request because it returns the raw answer and the error
 * rather than a list. Posts and comments share one class, so a record has only one of the two
 * groups of fields filled.
 */
#include "Items/BaskModels.h"

#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Items/ItemModel.h"
#include "Items/ItemReadings.h"

namespace kv {

using items::readText;

namespace {

// Posts the caller's parameters and hands each element of the list the
// answer holds at `path` to `make`.
template <class T>
void requestList(int apiType, const Value& parameters, const char* path,
                 std::function<std::shared_ptr<T>(const Value&)> make,
                 std::function<void(const std::vector<std::shared_ptr<T>>&, bool)> block) {
    // The path is captured as a bare pointer and read when the answer arrives, so it must outlive
    // the request; the string literals passed here do.
    NetController::sharedNetController()->postType(
        apiType, parameters, [path, make, block](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!block) return;
            if (operation->error()) {
                // The flag tells the two empty cases apart: an empty list with false is an error,
                // an empty list with true is an answer that held no elements.
                block({}, false);
                return;
            }
            std::vector<std::shared_ptr<T>> list;
            // A dotted path steps into nested dictionaries: "res" is the list itself,
            // "res.userCEDetail" the list under userCEDetail inside res.
            for (const Value& element : result.value().valueForKeyPath(path).asArray()) list.push_back(make(element));
            block(list, true);
        });
}

}  // namespace

void AllBaskExhibitionModel::requestExhibitionAllBaskShareData(ListBlock block, const Value& parameters) {
    // This only checks that somebody is logged in. The member id is not added to the request, so
    // the caller has to put whatever the service needs into the parameters.
    if (!ItemModel::currentMemberId()) {
        if (block) block({}, false);
        return;
    }
    requestList<AllBaskExhibitionModel>(
        ApiType::BaskExhibition, parameters, "res",
        [](const Value& e) {
            auto post = std::make_shared<AllBaskExhibitionModel>();
            // The nested parts of a post stay as received values. A list of comment dictionaries
            // becomes records only when it is passed to allBaskShareComment.
            post->displayShaInfo = e["displayShaInfo"];
            post->displayShaUser = e["displayShaUser"];
            post->comments = e["comments"];
            post->donatorInfo = e["donatorInfo"];
            post->extDisUserInfo = e["extDisUserInfo"];
            post->tm = readText(e["tm"]);
            return post;
        },
        std::move(block));
}

// Sends no request: the block runs before this method returns, and its flag is true even for an
// empty list.
void AllBaskExhibitionModel::allBaskShareComment(ListBlock block, const Value& comments) {
    std::vector<std::shared_ptr<AllBaskExhibitionModel>> list;
    for (const Value& c : comments.asArray()) {
        auto comment = std::make_shared<AllBaskExhibitionModel>();
        comment->_type = readText(c["_type"]);
        comment->content = readText(c["content"]);
        comment->createTm = readText(c["createTm"]);
        comment->flowers = readText(c["flowers"]);
        // The service's id is stored as comment_Id, and convertToDictionary writes it under that
        // name, so its output does not read back here with the id in place.
        comment->comment_Id = readText(c["id"]);
        comment->key = readText(c["key"]);
        comment->point = readText(c["point"]);
        comment->tm = readText(c["tm"]);
        comment->true_name = readText(c["true_name"]);
        comment->userLevelDetail = readText(c["userLevelDetail"]);
        comment->userid = readText(c["userid"]);
        comment->usr_img = readText(c["usr_img"]);
        list.push_back(std::move(comment));
    }
    if (block) block(list, true);
}

void AllBaskExhibitionModel::postBaskComment(
    const std::string& content, const Text& baskKey,
    std::function<void(const Value& answer, const std::optional<Error>& error)> finish) {
    const auto userId = ItemModel::currentMemberId();
    if (!userId || content.empty()) {
        // When the login and the text are both missing, the missing login is the one reported.
        if (finish) finish(Value(), itemRefusal(!userId ? "没有登录" : "评论内容为空"));
        return;
    }
    Value p = Value::dictionary(
        {{"type", "SHA"}, {"key", items::textValue(baskKey)}, {"content", content}, {"userId", *userId}});
    NetController::sharedNetController()->postType(
        ApiType::PostComment, p, [finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            if (auto error = operation->error()) {
                finish(Value(), error);
            } else {
                finish(result.value(), std::nullopt);
            }
        });
}

Value AllBaskExhibitionModel::convertToDictionary() const {
    Value d = Value::dictionary();
    // The table holds pointers to this record's own members, so nothing is copied until a field is
    // found to be set. Only fields listed in the two tables are written; tm, for one, is not.
    const std::pair<const char*, const Text*> texts[] = {
        {"_type", &_type},       {"content", &content},     {"createTm", &createTm}, {"flowers", &flowers},
        {"comment_Id", &comment_Id}, {"key", &key},         {"point", &point},       {"true_name", &true_name},
        {"userLevelDetail", &userLevelDetail}, {"userid", &userid}, {"usr_img", &usr_img}};
    for (const auto& [name, text] : texts) {
        // The first star reaches the optional and the second its text. The test is for presence,
        // so a text that is set but empty is still written.
        if (*text) d.set(name, **text);
    }
    const std::pair<const char*, const Value*> values[] = {{"displayShaInfo", &displayShaInfo},
                                                           {"displayShaUser", &displayShaUser},
                                                           {"comments", &comments},
                                                           {"donatorInfo", &donatorInfo},
                                                           {"extDisUserInfo", &extDisUserInfo}};
    for (const auto& [name, value] : values) {
        if (!value->isNil()) d.set(name, *value);
    }
    return d;
}

std::string AllBaskExhibitionModel::description() const { return convertToDictionary().description(); }

// Has no login check of its own, unlike the exhibition request; the parameters are posted as they
// come.
void BaskShareModel::requestBaskShareData(ListBlock block, const Value& parameters) {
    requestList<BaskShareModel>(
        ApiType::BaskPickableShares, parameters, "res",
        [](const Value& e) {
            auto share = std::make_shared<BaskShareModel>();
            share->applicantId = readText(e["applicantId"]);
            share->applyState = readText(e["applyState"]);
            share->commentNum = readText(e["commentNum"]);
            share->createTm = readText(e["createTm"]);
            share->donationId = readText(e["donationId"]);
            share->fisrtImgUrl = readText(e["fisrtImgUrl"]);
            share->maxAppCount = readText(e["maxAppCount"]);
            share->praiseNum = readText(e["praiseNum"]);
            share->reason = readText(e["reason"]);
            share->req_counts = readText(e["req_counts"]);
            share->storeId = readText(e["storeId"]);
            share->storeName = readText(e["storeName"]);
            share->title = readText(e["title"]);
            share->tm = readText(e["tm"]);
            share->userId = readText(e["userId"]);
            share->username = readText(e["username"]);
            share->usr_img = readText(e["usr_img"]);
            // Kept as the received value, while the other fields are read as text.
            share->detailAddress = e["detailAddress"];
            return share;
        },
        std::move(block));
}

// Reuses the share record for carbon entries: only createTm, carbonNum and title are filled, and
// the other fields stay unset. The amount arrives under the key carbon.
void BaskShareModel::requestCarbonDischargeData(ListBlock block, const Value& parameters) {
    requestList<BaskShareModel>(
        ApiType::CarbonRecords, parameters, "res.userCEDetail",
        [](const Value& e) {
            auto record = std::make_shared<BaskShareModel>();
            record->createTm = readText(e["createTm"]);
            record->carbonNum = readText(e["carbon"]);
            record->title = readText(e["title"]);
            return record;
        },
        std::move(block));
}

}  // namespace kv
