// One article of the discovery page: the full information article or
// activity notice (texts around its pictures, the pictures with captions,
// source and time, the activity's facts, the counters of comments and
// collections), with the requests that load it and a page of its comments
// and that post a comment on it;
// and the plain fact record of an article. Every request completes once,
// with its failure too.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Items/ItemModel.h"
#include "foundation/Error.h"
#include "foundation/Value.h"

#include "Home/DiscoveryModel.h"

namespace kv {

class DiscoveryDetailModel : public ItemModel {
  public:
    using Finish = std::function<void(const std::vector<std::shared_ptr<DiscoveryDetailModel>>& list, bool ok)>;
    using CommentsFinish = std::function<void(const Value& comments, bool ok)>;

    // The article of that id (API type 134 with "userId" and "id").
    static void requestDiscoveryDetail(const std::string& articleId, Finish finish);
    // The same with the failure itself: (the detail, none) or (nothing, the error).
    static void loadDiscoveryDetail(
        const std::string& articleId,
        std::function<void(const std::shared_ptr<DiscoveryDetailModel>& detail, const std::optional<Error>& error)>
            finish);
    // A page (from 1) of the item's comments of a type ("INFO" for articles), 20 a page.
    static void requestCommList(const std::string& itemId, const std::string& type, long page, CommentsFinish finish);
    // The member's comment on an article (API type 41, type "INFO"), a reply
    // when `isReply` ("isApplied" "1"); `finish` gets the answer and whether it succeeded.
    static void postComment(const std::string& articleId, const std::string& content, bool isReply,
                            std::function<void(const Value& answer, bool ok)> finish);
    static std::shared_ptr<DiscoveryDetailModel> allocWithAnswer(const Value& answer);

    Value convertToDictionary() const;

    std::optional<std::string> discId, content, contentAfter, createTm, source, isRedirect, redirectUrl;
    std::optional<std::string> activityHost, activityLocation, activityTime, activityType;
    std::optional<std::string> commentNumm, isRelation, relationNum;
    Value imgs = Value::array();
    Value infoImgs = Value::array();  // {"imgUrl", "imgDetail"}
};

// The plain facts of an article, with the request that hands back whatever
// the API client delivers for API type 134.
class InformationParticularsModel {
  public:
    static void requestInformationParticulars(const Value& parameters,
                                              std::function<void(bool ok, const Value& result)> block);

    std::string informationId, informationType, informationTitle, informationContent, informationCreateAt;
    std::string informationSource, informationImgUrl, informationIsRedirect, informationRedirectUrl;
    std::string informationActivityHost, informationActivityLocation, informationActivityTime, informationAtivityType;
    Value informationExtraInfoInACT;
};

}  // namespace kv
