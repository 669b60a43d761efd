/*
 * Turns the service's share lists into flat row objects and sends the three requests that fetch
 * them. Each request builds its parameters, posts them, and on an answer maps the list elements to
 * rows through one of the allocWith functions, which differ in where the share sits and which
 * extra fields they read. The fields common to all of them go through readShareAndGiver. Failures
 * reach the caller with no rows, as an Error or as a plain no, depending on the request.
 */
#include "Home/ChannelPlateListModel.h"

#include <utility>

#include "Foundation/ApiTypes.h"
#include "Home/HomePlateModel.h"
#include "Items/ItemReadings.h"
#include "Shell/UserModel.h"

namespace kv {
namespace {

// The fields every list reads alike: the share and its giver.
void readShareAndGiver(ChannelPlateListModel& row, const Value& share, const Value& donator) {
    // The giver's and the share's fields land side by side in one row, so `userId` is the giver's
    // and `shareId` the share's own "id".
    row.img = donator["img"].stringValue();
    row.nickName = donator["nickName"].stringValue();
    row.userId = donator["userId"].stringValue();
    row.level = donator.valueForKeyPath("userLevelDetail.level").stringValue();
    row.createTm = share["createTm"].stringValue();
    // Read as optional text, unlike its neighbours, because a missing picture must stay distinct
    // from an empty one.
    row.firstImg = items::readText(share["firstImg"]);
    row.shareId = share["id"].stringValue();
    row.shareType = share["shareType"].stringValue();
    row.updateTm = share["updateTm"].stringValue();
    row.title = share["title"].stringValue();
    // Anything but an array is ignored and the row keeps its default empty array, so code reading
    // `imgs` can count on an array.
    if (share["imgs"].isArray()) row.imgs = share["imgs"];
    row.sectionName = share["sectionName"].stringValue();
}

}  // namespace

// Counts, end time and category sit on the element itself, while the rest comes from its two
// nested dictionaries.
std::shared_ptr<ChannelPlateListModel> ChannelPlateListModel::allocWithNetDict(const Value& element,
                                                                               const Value& res) {
    auto row = std::make_shared<ChannelPlateListModel>();
    const Value& share = element["shareInfo"];
    const Value& donator = element["donatorInfo"];
    row->commetNum = element["commetNum"].stringValue();
    row->praiseNum = element["praiseNum"].stringValue();
    row->relationNum = element["relationNum"].stringValue();
    row->auctionEndTime = element["auctionEndTime"].stringValue();
    if (element["category"].isArray()) row->category = element["category"];
    row->declaration = donator["declaration"].stringValue();
    readShareAndGiver(*row, share, donator);
    row->donationType = share["donationType"].stringValue();
    row->approvaReason = items::readText(share["approvaReason"]);
    // The threshold belongs to the whole answer, not to the element, so every row made from one
    // `res` carries the same value.
    row->hotCondition = items::readText(res["hotCondition"]);
    return row;
}

// Here the share, the giver and the comment count all sit under "donation". Fields not read here,
// such as `praiseNum` or `hotCondition`, keep their defaults.
std::shared_ptr<ChannelPlateListModel> ChannelPlateListModel::allocWithCollectedDict(const Value& element) {
    auto row = std::make_shared<ChannelPlateListModel>();
    const Value& donation = element["donation"];
    row->commetNum = donation["commetNum"].stringValue();
    readShareAndGiver(*row, donation["shareInfo"], donation["donatorInfo"]);
    return row;
}

// Differs from allocWithNetDict in reading the share's `state` and in leaving `praiseNum`,
// `relationNum` and `category` at their defaults.
std::shared_ptr<ChannelPlateListModel> ChannelPlateListModel::allocWithMemberShareDict(const Value& element,
                                                                                       const Value& res) {
    auto row = std::make_shared<ChannelPlateListModel>();
    const Value& share = element["shareInfo"];
    row->commetNum = element["commetNum"].stringValue();
    row->auctionEndTime = element["auctionEndTime"].stringValue();
    row->declaration = element["donatorInfo"]["declaration"].stringValue();
    readShareAndGiver(*row, share, element["donatorInfo"]);
    row->donationType = share["donationType"].stringValue();
    row->state = share["state"].stringValue();
    row->approvaReason = items::readText(share["approvaReason"]);
    row->hotCondition = items::readText(res["hotCondition"]);
    return row;
}

namespace {

// The rows of a list answer, made by `make` from each element of `list`.
template <class Make>
std::vector<std::shared_ptr<ChannelPlateListModel>> rowsOf(const Value& list, Make make) {
    // A missing or non-array list gives no rows rather than a failure. Elements that are not
    // dictionaries are skipped and the order is kept, so 20 elements with one null among them give
    // 19 rows; a short page therefore does not prove that the list has ended.
    std::vector<std::shared_ptr<ChannelPlateListModel>> rows;
    if (!list.isArray()) return rows;
    for (const Value& element : list.asArray()) {
        if (element.isDictionary()) rows.push_back(make(element));
    }
    return rows;
}

}  // namespace

void ChannelPlateListModel::requestCollectionChannelListInfo(const std::string& channelId, const std::string& minTm,
                                                             const std::string& userId, ErrorFinish finish) {
    const Value parameters = Value::dictionary({{"channelId", channelId},
                                                {"minTm", minTm},
                                                {"pageSize", "20"},
                                                {"userId", userId},
                                                {"ticket", UserModel::sharedUser()->ticket().value_or("")}});
    // The request is sent even without a `finish`; the answer is then ignored. The check comes
    // first because calling an empty std::function throws.
    postHomeRequest(ApiType::CollectedChannelShares, parameters,
                    [finish = std::move(finish)](const Value& answer, const std::optional<Error>& error) {
                        if (!finish) return;
                        if (error) {
                            finish({}, error);
                            return;
                        }
                        // This answer's "res" is itself the list, whereas the other two requests
                        // find theirs under "channelShares".
                        finish(rowsOf(answer["res"], [](const Value& e) { return allocWithCollectedDict(e); }),
                               std::nullopt);
                    });
}

// Pages by number instead of by update time. Only an absent `userId` falls back to the current
// member; a given but empty one is sent as it is.
void ChannelPlateListModel::requesMyAllShareListInfoSPage(long page, const std::optional<std::string>& userId,
                                                         long state, ErrorFinish finish) {
    const Value parameters =
        Value::dictionary({{"sPage", page},
                           {"pageSize", "10"},
                           {"state", state},
                           {"userId", userId ? *userId : UserModel::sharedUser()->userId().value_or("")}});
    postHomeRequest(ApiType::MemberChannelShares, parameters,
                    [finish = std::move(finish)](const Value& answer, const std::optional<Error>& error) {
                        if (!finish) return;
                        if (error) {
                            finish({}, error);
                            return;
                        }
                        const Value& res = answer["res"];
                        // Capturing `res` by reference is fine because rowsOf calls the lambda
                        // before it returns, while `answer` is still alive.
                        finish(rowsOf(res["channelShares"],
                                      [&res](const Value& e) { return allocWithMemberShareDict(e, res); }),
                               std::nullopt);
                    });
}

// Follows the same skipping rules as rowsOf, and passes the whole `res` along so that each row can
// take the shared threshold from it.
std::vector<std::shared_ptr<ChannelPlateListModel>> ChannelPlateListModel::rowsOfRes(const Value& res) {
    std::vector<std::shared_ptr<ChannelPlateListModel>> rows;
    const Value& shares = res["channelShares"];
    if (!shares.isArray()) return rows;
    for (const Value& element : shares.asArray()) {
        if (element.isDictionary()) rows.push_back(allocWithNetDict(element, res));
    }
    return rows;
}

void ChannelPlateListModel::requestPlateChannelListInfo(const std::string& channelId, const std::string& minTm,
                                                        const std::string& shareType, Finish finish) {
    const Value parameters = Value::dictionary(
        {{"channelId", channelId}, {"minTm", minTm}, {"pageSize", "20"}, {"sectionCode", shareType}});
    // This channel request reports success as a bool, so the caller learns that it failed but not
    // why.
    postChannelRequest(ApiType::ChannelShares, parameters, [finish = std::move(finish)](const Value& answer, bool ok) {
        if (!finish) return;
        if (!ok) {
            finish({}, false);
            return;
        }
        finish(rowsOfRes(answer["res"]), true);
    });
}

// The result is flat, with the giver's fields beside the share's, so it is not the nested shape
// the allocWith functions read. `state`, `story` and `donatorInfo` are not written.
Value ChannelPlateListModel::convertToDictionary() const {
    Value dictionary = Value::dictionary({{"commetNum", commetNum},
                                          {"praiseNum", praiseNum},
                                          {"declaration", declaration},
                                          {"img", img},
                                          {"nickName", nickName},
                                          {"userId", userId},
                                          {"level", level},
                                          {"createTm", createTm},
                                          {"shareId", shareId},
                                          {"shareType", shareType},
                                          {"updateTm", updateTm},
                                          {"title", title},
                                          {"imgs", imgs},
                                          {"sectionName", sectionName},
                                          {"donationType", donationType},
                                          {"relationNum", relationNum},
                                          {"category", category},
                                          {"auctionEndTime", auctionEndTime}});
    // The three optional fields get a key only when they hold a value, so a reader can still tell
    // a missing one from an empty one.
    if (firstImg) dictionary.set("firstImg", *firstImg);
    if (hotCondition) dictionary.set("hotCondition", *hotCondition);
    if (approvaReason) dictionary.set("approvaReason", *approvaReason);
    return dictionary;
}

}  // namespace kv
