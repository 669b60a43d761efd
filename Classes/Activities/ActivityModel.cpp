#include "Activities/ActivityModel.h"

#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"

namespace kv {

void ActivityModel::getAllThemeActivitiesWith(const std::string& state, long /*pageSize*/, const std::string& sPage,
                                              Finished finished) {
    // The service pages theme activities by 15 whatever the caller asks.
    const Value parameters = Value::dictionary({{"pageSize", "15"}, {"sPage", sPage}, {"state", state}});
    NetController::sharedNetController()->postType(
        ApiType::ThemeActivityList, parameters,
        [finished = std::move(finished)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finished) return;
            const Value& list = result.value()["res"];
            if (operation->error() || !list.isArray()) {
                finished(std::nullopt);
                return;
            }
            std::vector<std::shared_ptr<ActivitysMOdel>> activities;
            for (const Value& entry : list.asArray()) {
                if (entry.isDictionary()) activities.push_back(ActivitysMOdel::initWithDic(entry));
            }
            finished(activities);
        });
}

}  // namespace kv
