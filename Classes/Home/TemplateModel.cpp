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
    model->name = dictionary["name"].stringValue();
    model->redirectUrl = dictionary["redirectUrl"].stringValue();
    model->redirectDict = dictionary["redirect_param"];
    model->state = dictionary["state"].stringValue();
    model->reqRedirectStatus = dictionary["reqRedirectStatus"].stringValue();
    model->reqPutUrl = dictionary["reqPutUrl"].stringValue();
    model->redirect_param = dictionary["redirect_param"]["id"].stringValue();
    return model;
}

std::string TemplateModel::redirectId() const {
    if (!redirectDict.isDictionary()) return {};
    return getRealString(redirectDict["id"]).stringValue();
}

std::string TemplateModel::bannerImageUrl() const {
    if (state == "ON") return imageUrl;
    if (state == "OFF") return endImageUrl;
    return {};
}

namespace {

// Every template list shares one finish: (error, nothing) or the templates of "res.details".
void postTemplateRequest(int type, const Value& parameters, TemplateModel::FinishedBlock finished) {
    NetController::sharedNetController()->postType(
        type, parameters,
        [finished = std::move(finished)](const std::shared_ptr<NetConnection>& operation,
                                         const MappedValue& result) {
            if (!finished) return;
            if (const std::optional<Error> error = operation->error()) {
                finished(error, {});
                return;
            }
            std::vector<std::shared_ptr<TemplateModel>> list;
            const Value& details = result.value()["res"]["details"];
            if (details.isArray()) {
                for (const Value& element : details.asArray()) {
                    if (element.isDictionary()) list.push_back(TemplateModel::allocWithNetDict(element));
                }
            }
            finished(std::nullopt, list);
        });
}

}  // namespace

void TemplateModel::fetchNetTemplatesWithType(const std::string& section, FinishedBlock finished) {
    postTemplateRequest(ApiType::Templates, Value::dictionary({{"type", section}}), std::move(finished));
}

void TemplateModel::fetchPlateTemplatesWithChannel(const std::string& channelId, FinishedBlock finished) {
    postTemplateRequest(ApiType::ChannelTemplates, Value::dictionary({{"channelId", channelId}}),
                        std::move(finished));
}

void TemplateModel::fetchHomeNetTemplatesWithType(const std::string& type, const std::string& tag,
                                                  FinishedBlock finished) {
    postTemplateRequest(ApiType::Templates, Value::dictionary({{"type", type}, {"tagName", tag}}),
                        std::move(finished));
}

}  // namespace kv
