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
    model->redirectUrl = dictionary["redirectUrl"].stringValue();
    model->redirectDict = dictionary["redirect_param"];
    model->state = dictionary["state"].stringValue();
    model->reqRedirectStatus = dictionary["reqRedirectStatus"].stringValue();
    model->reqPutUrl = dictionary["reqPutUrl"].stringValue();
    return model;
}

std::string TemplateModel::redirectId() const {
    if (!redirectDict.isDictionary()) return {};
    return getRealString(redirectDict["id"]).stringValue();
}

void TemplateModel::fetchNetTemplatesWithType(const std::string& section, FinishedBlock finished) {
    NetController::sharedNetController()->postType(
        ApiType::Templates, Value::dictionary({{"type", section}}),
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
                for (const Value& element : details.asArray()) list.push_back(allocWithNetDict(element));
            }
            finished(std::nullopt, list);
        });
}

}  // namespace kv
