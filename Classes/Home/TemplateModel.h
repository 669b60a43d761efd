// A template the service defines (a banner, the launch splash, a theme row,
// a button or a DIY-activity card): its business type selects what a tap
// does, its redirect parameters name the target.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Record.h"
#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

class TemplateModel : public Record {
  public:
    using FinishedBlock = std::function<void(const std::optional<Error>& error,
                                             const std::vector<std::shared_ptr<TemplateModel>>& list)>;

    // A record filled from one template dictionary of the answer; a missing
    // key leaves its field empty.
    static std::shared_ptr<TemplateModel> allocWithNetDict(const Value& dictionary);

    // Every fetcher finishes once on the main queue with (error, nothing) or
    // (no error, the templates of "res"."details" in answer order, maybe none).

    // A section's first page of ten ("type", "sideBar" "0", "sPage" "1", "pageSize" "10", "tagName").
    static void fetchNetTemplatesWithType(const std::string& type, const std::string& tag, FinishedBlock finished);
    // The templates of a section for one tag ("type", "tagName").
    static void fetchHomeNetTemplatesWithType(const std::string& type, const std::string& tag,
                                              FinishedBlock finished);
    // The banners of a channel ("channelId").
    static void fetchPlateTemplatesWithChannel(const std::string& channelId, FinishedBlock finished);
    // The templates of a section ("GUID", "HOME", ...).
    static void fetchNetTemplatesWithType(const std::string& type, FinishedBlock finished);
    // The caller's parameters as they are.
    static void fetchNetTemplatesWithDic(const Value& parameters, FinishedBlock finished);

    // The record under the names of its fields (not an input of allocWithNetDict).
    Value convertToDictionary() const;
    std::string description() const;

    std::string templateType;       // "busi_type": "ADV", "DEF", "ACT", "SHA", "REQ", "DIY", "COLL", ...
    std::string imageUrl;           // the picture while the template runs; the splash and theme picture
    std::string endImageUrl;        // the picture once the template has ended ("OFF")
    bool isHtmlUrl = false;
    std::string redirectUrl;        // the web address "ADV" opens
    Value redirectDict;             // "redirect_param"; its "id" names the target
    std::string state;              // "ON"/"OFF" for banners; "1" lets an optional update's splash show
    bool hasButton = false;
    std::string buttonTitle;
    std::string name;
    std::string introduction;
    std::optional<std::vector<std::string>> detailImgUrls;  // the first "detailImgUrls" text split at ","
    std::string organizerImg, organizer;
    int donation_num = 0;
    std::string donationId, isOrder;
    std::string reqPutUrl;
    std::string reqRedirectStatus;  // "1" when reqPutUrl is to be opened
    std::string shaPutUrl, shaRedirectStatus;
    std::string templateId;
    std::string redirect_param;     // "id" of "redirect_param" as stored: the campaign or lottery code

    // The banner picture: imageUrl while "ON", endImageUrl when "OFF", else none.
    std::string bannerImageUrl() const;

    // The target id: "id" of redirectDict as text, empty when there is none.
    std::string redirectId() const;
};

}  // namespace kv
