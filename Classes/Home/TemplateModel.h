// A template the service defines (a banner, the launch splash): its business
// type selects what a tap does, its redirect parameters name the target.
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

    // Posts the template list request for a section ("GUID", "HOME", ...);
    // `finished` runs once on the main queue with (error, nothing) or (no
    // error, the templates of "res"."details" in answer order, maybe none).
    static void fetchNetTemplatesWithType(const std::string& section, FinishedBlock finished);
    // The banners of a channel ("channelId"), with the same finish.
    static void fetchPlateTemplatesWithChannel(const std::string& channelId, FinishedBlock finished);
    // The templates of a section for one tag ("type", "tagName"), with the same finish.
    static void fetchHomeNetTemplatesWithType(const std::string& type, const std::string& tag,
                                              FinishedBlock finished);

    std::string templateType;       // "busi_type": "ADV", "DEF", "ACT", "SHA", "REQ", "SUC", "DIY", ...
    std::string imageUrl;           // the picture while the template runs; the splash picture
    std::string endImageUrl;        // the picture once the template has ended ("OFF")
    std::string redirectUrl;        // the web address "ADV" opens
    Value redirectDict;             // "redirect_param"; its "id" names the target
    std::string state;              // "1" (or "ON") while active
    std::string reqRedirectStatus;  // "1" when reqPutUrl is to be opened
    std::string reqPutUrl;
    std::string redirect_param;     // "id" of "redirect_param" as stored: the campaign or lottery code
    std::string name;

    // The banner picture: imageUrl while "ON", endImageUrl when "OFF", else none.
    std::string bannerImageUrl() const;

    // The target id: "id" of redirectDict as text, empty when there is none.
    std::string redirectId() const;
};

}  // namespace kv
