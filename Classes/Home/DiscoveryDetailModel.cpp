/*
 * Loads one article or activity from the server, fetches and posts its comments, and writes a
 * loaded record back out as a dictionary. An answer passes through allocWithAnswer, which flattens
 * its nested parts into one model that loadDiscoveryDetail hands to its callback;
 * requestDiscoveryDetail only reshapes that result for callers that expect a list. The requests
 * are static and keep no state between calls, so the callback is where a caller learns the
 * outcome.
 */
#include "Home/DiscoveryDetailModel.h"

#include <utility>

#include "Foundation/ApiTypes.h"
#include "Home/HomePlateModel.h"
#include "Items/ItemReadings.h"
#include "Shell/UserModel.h"

namespace kv {

// Reads three places of the answer: "detailInfo" for the texts, "infoImgs" for the captioned
// pictures and "relateToInfo" for the counters. It does not look for a failure itself, so
// loadDiscoveryDetail calls it only once an error is ruled out.
std::shared_ptr<DiscoveryDetailModel> DiscoveryDetailModel::allocWithAnswer(const Value& answer) {
    auto model = std::make_shared<DiscoveryDetailModel>();
    const Value& detail = answer.valueForKeyPath("res.detailInfo");
    model->discId = items::readText(detail["id"]);
    model->title = detail["title"].stringValue();
    model->content = items::readText(detail["content"]);
    model->contentAfter = items::readText(detail["contentAfter"]);
    model->createTm = items::readText(detail["createTm"]);
    model->source = items::readText(detail["source"]);
    model->state = items::readText(detail["state"]);
    // Anything but an array leaves the empty array from the header in place, so a freshly loaded
    // model holds an array here.
    if (detail["imgs"].isArray()) model->imgs = detail["imgs"];
    model->isRedirect = items::readText(detail["isRedirect"]);
    model->redirectUrl = items::readText(detail["redirectUrl"]);
    // The activity's facts only come with a dictionary.
    const Value& act = detail["extraInfoInACT"];
    if (act.isDictionary()) {
        model->activityHost = items::readText(act["activityHost"]);
        model->activityLocation = items::readText(act["activityLocation"]);
        model->activityTime = items::readText(act["activityTime"]);
        model->activityType = items::readText(act["activityType"]);
    }
    if (answer.valueForKeyPath("res.infoImgs").isArray()) model->infoImgs = answer.valueForKeyPath("res.infoImgs");
    const Value& relate = answer.valueForKeyPath("res.relateToInfo");
    model->commentNumm = items::readText(relate["commentNum"]);
    model->isRelation = items::readText(relate["isRelation"]);
    model->relationNum = items::readText(relate["relationNum"]);
    return model;
}

void DiscoveryDetailModel::loadDiscoveryDetail(
    const std::string& articleId,
    std::function<void(const std::shared_ptr<DiscoveryDetailModel>& detail, const std::optional<Error>& error)>
        finish) {
    const Value parameters =
        Value::dictionary({{"userId", UserModel::sharedUser()->userId().value_or("")}, {"id", articleId}});
    postHomeRequest(ApiType::DiscoveryDetail, parameters,
                    [finish = std::move(finish)](const Value& answer, const std::optional<Error>& error) {
                        // The test sits inside the reply, so the request goes out even without a
                        // callback.
                        if (!finish) return;
                        if (error) {
                            finish(nullptr, error);
                            return;
                        }
                        finish(allocWithAnswer(answer), std::nullopt);
                    });
}

// Turns the pair of detail and error into a list and a flag: success gives a list of exactly one
// detail, failure an empty list, and the error itself is dropped.
void DiscoveryDetailModel::requestDiscoveryDetail(const std::string& articleId, Finish finish) {
    loadDiscoveryDetail(articleId, [finish = std::move(finish)](const auto& detail, const std::optional<Error>& error) {
        if (!finish) return;
        if (error) {
            finish({}, false);
            return;
        }
        finish({detail}, true);
    });
}

void DiscoveryDetailModel::requestCommList(const std::string& itemId, const std::string& type, long page,
                                           CommentsFinish finish) {
    const Value parameters = Value::dictionary(
        {{"key", itemId}, {"type", type}, {"pageSize", "20"}, {"sPage", std::to_string(page)}});
    postChannelRequest(ApiType::CommentList, parameters, [finish = std::move(finish)](const Value& answer, bool ok) {
        if (!finish) return;
        const Value& comments = answer.valueForKeyPath("res.comments");
        // `ok` is passed on unchanged, so a successful answer without a comment array arrives as
        // an empty list with true, a failed one as an empty list with false.
        finish(ok && comments.isArray() ? comments : Value::array(), ok);
    });
}

void DiscoveryDetailModel::postComment(const std::string& articleId, const std::string& content, bool isReply,
                                       std::function<void(const Value& answer, bool ok)> finish) {
    const Value parameters = Value::dictionary({{"type", "INFO"},
                                                {"key", articleId},
                                                {"content", content},
                                                {"userId", UserModel::sharedUser()->userId().value_or("")},
                                                {"isApplied", isReply ? "1" : "0"}});
    postChannelRequest(ApiType::PostComment, parameters, [finish = std::move(finish)](const Value& answer, bool ok) {
        if (finish) finish(answer, ok);
    });
}

// Writes a single flat level: the activity's facts and the counters, which allocWithAnswer reads
// from nested dictionaries, land beside the title. The result is therefore not a shape
// allocWithAnswer can read back.
Value DiscoveryDetailModel::convertToDictionary() const {
    Value dictionary = Value::dictionary();
    const std::pair<const char*, const std::optional<std::string>*> texts[] = {
        {"content", &content},           {"contentAfter", &contentAfter}, {"createTm", &createTm},
        {"id", &discId},                 {"activityHost", &activityHost}, {"activityLocation", &activityLocation},
        {"activityTime", &activityTime}, {"activityType", &activityType}, {"isRedirect", &isRedirect},
        {"redirectUrl", &redirectUrl},   {"source", &source},             {"state", &state},
        {"commentNum", &commentNumm},    {"isRelation", &isRelation},     {"relationNum", &relationNum},
    };
    for (const auto& [key, field] : texts) {
        // The first star follows the pointer and tests whether the optional holds a value; the
        // second pair takes the text out. An unset field leaves no key, while one holding an empty
        // text is still written.
        if (*field) dictionary.set(key, **field);
    }
    if (!title.empty()) dictionary.set("title", title);
    if (!imgs.empty()) dictionary.set("imgs", imgs);
    if (!infoImgs.empty()) dictionary.set("infoImgs", infoImgs);
    return dictionary;
}

void InformationParticularsModel::requestInformationParticulars(const Value& parameters,
                                                                std::function<void(bool ok, const Value& result)> block) {
    // The callback takes the flag first and then the answer, the reverse of the client's order,
    // and gets the answer untouched on failure too.
    postChannelRequest(ApiType::DiscoveryDetail, parameters, [block = std::move(block)](const Value& answer, bool ok) {
        if (block) block(ok, answer);
    });
}

}  // namespace kv
