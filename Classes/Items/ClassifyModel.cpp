/*
 * Requests the share categories of a channel and keeps the latest successful list in the object
 * that asked. The same class serves as holder and as element: the shared instance can carry
 * resultModels, while the records made by allocWithNetDict carry the fields of one category.
 */
#include "Items/ClassifyModel.h"

#include <mutex>

#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Items/ItemReadings.h"
#include "ui/ProgressOverlay.h"
#include "ui/View.h"

namespace kv {

std::shared_ptr<ClassifyModel> ClassifyModel::shared() {
    static std::once_flag once;
    static std::shared_ptr<ClassifyModel> instance;
    std::call_once(once, [] { instance = std::make_shared<ClassifyModel>(); });
    return instance;
}

std::shared_ptr<ClassifyModel> ClassifyModel::allocWithNetDict(const Value& d) {
    auto record = std::make_shared<ClassifyModel>();
    record->stuffName = items::readText(d["stuffName"]);
    record->code = items::readText(d["code"]);
    record->parentCode = items::readText(d["parentCode"]);
    record->level = items::readText(d["level"]);
    record->type = items::readText(d["type"]);
    record->url = items::readText(d["url"]);
    return record;
}

void ClassifyModel::fetchCategoryTypesWithCurrentView(const std::shared_ptr<View>& view, const Text& channelId,
                                                      ResultBlock resultBlock) {
    // Without a view the request runs with no overlay.
    if (view) {
        auto overlay = ProgressOverlay::showAddedTo(*view, true);
        overlay->setDimBackground(true);
    }
    Value parameters = Value::dictionary();
    if (channelId) parameters.set("channelId", *channelId);
    // Keeps the holder alive until the answer is stored. This needs an object owned by a
    // shared_ptr, as both factories give; on any other, shared_from_this throws.
    auto self = shared_from_this();
    // The view is held weakly, so a pending request does not keep a closed screen in memory.
    std::weak_ptr<View> weakView = view;
    NetController::sharedNetController()->postType(
        ApiType::ChannelCategories, parameters,
        [self, weakView, resultBlock](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            // Comes before the error check so that the overlay goes away on failure too.
            if (auto shown = weakView.lock()) ProgressOverlay::hideAllFor(*shown, true);
            if (auto error = operation->error()) {
                if (resultBlock) resultBlock(std::nullopt, error);
                return;
            }
            std::vector<std::shared_ptr<ClassifyModel>> list;
            for (const Value& element : result.value()["res"].asArray()) list.push_back(allocWithNetDict(element));
            // Stored before the block runs, so the block can already read the new list from
            // resultModels. An error returns earlier and leaves the previous list in place.
            self->resultModels = list;
            if (resultBlock) resultBlock(list, std::nullopt);
        });
}

void ClassifyModel::getCategoriesFetchTypesWithCurrentView(const std::shared_ptr<View>& view, const Text& channelId,
                                                           ResultBlock resultBlock) {
    // Same request under a second name; a change to the fetch applies to both.
    fetchCategoryTypesWithCurrentView(view, channelId, std::move(resultBlock));
}

}  // namespace kv
