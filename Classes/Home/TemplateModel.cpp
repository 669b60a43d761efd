/*
 * Reads templates from the service's answers and writes them back out as dictionaries for display.
 * The public fetchers differ only in request type and parameters; all of them go through
 * postTemplateRequest, which turns the answer into records with allocWithNetDict and calls the
 * caller's block. The remaining methods derive the banner address and the target id from the
 * fields stored there.
 */
#include "Home/TemplateModel.h"

#include <utility>

#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"

namespace kv {

std::shared_ptr<TemplateModel> TemplateModel::allocWithNetDict(const Value& dictionary) {
    auto model = std::make_shared<TemplateModel>();
    model->templateType = dictionary["busi_type"].stringValue();
    model->imageUrl = dictionary["imageUrl"].stringValue();
    model->endImageUrl = dictionary["endImageUrl"].stringValue();
    model->isHtmlUrl = dictionary["isHtmlUrl"].boolValue();
    model->redirectUrl = dictionary["redirectUrl"].stringValue();
    // Kept whole, because redirectId looks up its "id" later and convertToDictionary returns it
    // unchanged.
    model->redirectDict = dictionary["redirect_param"];
    model->state = dictionary["state"].stringValue();
    model->hasButton = dictionary["hasBut"].boolValue();
    model->buttonTitle = dictionary["butLab"].stringValue();
    model->name = dictionary["name"].stringValue();
    model->introduction = dictionary["introduction"].stringValue();
    const Value& pictures = dictionary["detailImgUrls"];
    // Without a filled array detailImgUrls stays unset, which convertToDictionary tells apart from
    // a list of empty addresses.
    if (pictures.isArray() && !pictures.empty()) {
        // One text of addresses joined by ","; empty pieces stay as they come.
        const std::string joined = pictures[std::size_t{0}].stringValue();
        std::vector<std::string> addresses;
        std::size_t start = 0;
        // With "a,b," the loop stores "a", moves start to 2, stores "b" and moves start to 4,
        // where no further comma is found.
        for (std::size_t comma; (comma = joined.find(',', start)) != std::string::npos; start = comma + 1) {
            addresses.push_back(joined.substr(start, comma - start));
        }
        // The piece after the last comma, or the whole text when it has none. For "a,b," start
        // equals the length, which substr accepts, giving an empty last piece.
        addresses.push_back(joined.substr(start));
        model->detailImgUrls = std::move(addresses);
    }
    model->organizerImg = dictionary["organizerImg"].stringValue();
    model->organizer = dictionary["organizer"].stringValue();
    model->reqPutUrl = dictionary["reqPutUrl"].stringValue();
    model->reqRedirectStatus = dictionary["reqRedirectStatus"].stringValue();
    model->shaPutUrl = dictionary["shaPutUrl"].stringValue();
    model->shaRedirectStatus = dictionary["shaRedirectStatus"].stringValue();
    model->templateId = dictionary["templateId"].stringValue();
    model->redirect_param = dictionary["redirect_param"]["id"].stringValue();
    return model;
}

Value TemplateModel::convertToDictionary() const {
    Value dictionary = Value::dictionary();
    // Pairs of key and field address, so the texts share one loop; the pointers are used only
    // within this call. A new text field needs its own row here to appear in the result.
    const std::pair<const char*, const std::string*> texts[] = {
        {"templateType", &templateType},
        {"imageUrl", &imageUrl},
        {"endImageUrl", &endImageUrl},
        {"redirectUrl", &redirectUrl},
        {"state", &state},
        {"buttonTitle", &buttonTitle},
        {"name", &name},
        {"reqPutUrl", &reqPutUrl},
        {"reqRedirectStatus", &reqRedirectStatus},
        {"shaPutUrl", &shaPutUrl},
        {"shaRedirectStatus", &shaRedirectStatus},
        {"templateId", &templateId},
        {"introduction", &introduction},
        {"organizerImg", &organizerImg},
        {"organizer", &organizer},
    };
    for (const auto& [key, field] : texts) {
        // Empty texts are left out, so a reader cannot tell an empty field from one the service
        // never sent.
        if (!field->empty()) dictionary.set(key, *field);
    }
    // The flags have no empty state and are written even when false.
    dictionary.set("isHtmlUrl", isHtmlUrl);
    dictionary.set("hasButton", hasButton);
    if (!redirectDict.isNilOrNull()) dictionary.set("redirect_param", redirectDict);
    // Each address becomes its own element here, whereas the service sends them joined in one
    // text.
    if (detailImgUrls) {
        Value pictures = Value::array();
        for (const std::string& address : *detailImgUrls) pictures.append(address);
        dictionary.set("detailImgUrls", pictures);
    }
    return dictionary;
}

std::string TemplateModel::description() const { return convertToDictionary().description(); }

std::string TemplateModel::redirectId() const {
    // A missing or non-dictionary redirect gives an empty id before any lookup is tried.
    if (!redirectDict.isDictionary()) return {};
    return getRealString(redirectDict["id"]).stringValue();
}

std::string TemplateModel::bannerImageUrl() const {
    // The comparison is exact: a state such as "1" or an empty one gives no address, and the
    // carousel is then left with its placeholder.
    if (state == "ON") return imageUrl;
    if (state == "OFF") return endImageUrl;
    return {};
}

namespace {

// Every template list shares one finish: (error, nothing) or the templates of "res.details".
void postTemplateRequest(int type, const Value& parameters, TemplateModel::FinishedBlock finished) {
    // The block moves into the completion, so it lives until the answer arrives, even if the
    // caller's own copy is gone.
    NetController::sharedNetController()->postType(
        type, parameters,
        [finished = std::move(finished)](const std::shared_ptr<NetConnection>& operation,
                                         const MappedValue& result) {
            if (!finished) return;
            // The error is checked before the result is read, and the return keeps the block from
            // being called a second time with a list.
            if (const std::optional<Error> error = operation->error()) {
                finished(error, {});
                return;
            }
            std::vector<std::shared_ptr<TemplateModel>> list;
            const Value& details = result.value()["res"]["details"];
            // An answer without a "details" array counts as success with an empty list, not as an
            // error.
            if (details.isArray()) {
                for (const Value& element : details.asArray()) {
                    // Other elements are skipped, so the list can be shorter than "details" and
                    // its indexes need not match the answer's.
                    if (element.isDictionary()) list.push_back(TemplateModel::allocWithNetDict(element));
                }
            }
            finished(std::nullopt, list);
        });
}

}  // namespace

void TemplateModel::fetchNetTemplatesWithType(const std::string& type, const std::string& tag,
                                              FinishedBlock finished) {
    // The page values are fixed, so this call cannot reach the templates after the first ten.
    postTemplateRequest(
        ApiType::Templates,
        Value::dictionary({{"type", type}, {"sideBar", "0"}, {"sPage", "1"}, {"pageSize", "10"}, {"tagName", tag}}),
        std::move(finished));
}

void TemplateModel::fetchHomeNetTemplatesWithType(const std::string& type, const std::string& tag,
                                                  FinishedBlock finished) {
    // No page values are sent here, so how many templates come back is up to the service.
    postTemplateRequest(ApiType::Templates, Value::dictionary({{"type", type}, {"tagName", tag}}),
                        std::move(finished));
}

void TemplateModel::fetchPlateTemplatesWithChannel(const std::string& channelId, FinishedBlock finished) {
    // The one fetcher with its own request type; the answer is still read from the same "res" and
    // "details" keys.
    postTemplateRequest(ApiType::ChannelTemplates, Value::dictionary({{"channelId", channelId}}),
                        std::move(finished));
}

void TemplateModel::fetchNetTemplatesWithType(const std::string& type, FinishedBlock finished) {
    postTemplateRequest(ApiType::Templates, Value::dictionary({{"type", type}}), std::move(finished));
}

void TemplateModel::fetchNetTemplatesWithDic(const Value& parameters, FinishedBlock finished) {
    // Nothing is added or checked, so the caller must supply every key the request needs.
    postTemplateRequest(ApiType::Templates, parameters, std::move(finished));
}

}  // namespace kv
