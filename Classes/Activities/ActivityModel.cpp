/*
 * Sends the theme list, application and applications-list requests through the shared
 * NetController and turns the answers into typed results. Each method builds a parameter
 * dictionary and moves the caller's callback into the completion, which reports either the failure
 * or the converted answer. An empty callback is accepted: the request still goes out and its
 * answer is dropped. Nothing is kept here between calls.
 */
#include "Activities/ActivityModel.h"

#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/StringValue.h"

namespace kv {

// The text fields are plain strings, so a reader cannot tell a key that was absent from one that
// was empty.
IndexApplicationModel IndexApplicationModel::initWithDic(const Value& entry) {
    IndexApplicationModel model;
    auto text = [&entry](const char* key) { return items::readTextOrEmpty(stringValueForKeyPath(entry, key)); };
    model.activityAppId = text("activityAppId");
    model.activityId = text("activityId");
    model.appCount = text("appCount");
    model.createAt = text("createAt");
    model.reason = text("reason");
    model.tm = text("tm");
    model.applicationUserInfo = Value::array();
    model.applicationUserInfo.append(entry["applicationUserInfo"]);
    model.detailAddress = Value::array();
    model.detailAddress.append(entry["detailAddress"]);
    return model;
}

void ActivityModel::getAllThemeActivitiesWith(const std::string& state, long /*pageSize*/, const std::string& sPage,
                                              Finished finished) {
    const Value parameters = Value::dictionary({{"state", state}, {"sPage", sPage}, {"pageSize", "15"}});
    NetController::sharedNetController()->postType(
        ApiType::ThemeActivityList, parameters,
        [finished = std::move(finished)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finished) return;
            // An answer whose "res" is no list is as broken as a failed one.
            if (operation->error() || !result.value()["res"].isArray()) {
                finished(std::nullopt);
                return;
            }
            std::vector<std::shared_ptr<ActivitysMOdel>> activities;
            for (const Value& row : result.value().valueForKeyPath("res").asArray()) {
                // initWithDic gives null for a row that is not a dictionary, and such rows are
                // left out. The list can therefore be shorter than the page the service sent: 15
                // rows with one bad entry give 14 records.
                if (auto activity = ActivitysMOdel::initWithDic(row)) activities.push_back(std::move(activity));
            }
            finished(activities);
        });
}

void ActivityModel::applyActivity(const Value& parameters, Applied finished) {
    NetController::sharedNetController()->postType(
        ApiType::ApplyCalendarActivity, parameters,
        [finished = std::move(finished)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finished) return;
            if (auto error = operation->error()) {
                // On failure the answer is an empty Value, so callers should look at the flag or
                // the error first. On success the whole answer is passed on, not just its "res"
                // part.
                finished(false, Value(), error);
                return;
            }
            finished(true, result.value(), std::nullopt);
        });
}

void ActivityModel::getAllndexApplication(const std::string& themeId, long /*pageSize*/, long /*sPage*/,
                                          Applications finished) {
    // Only the theme id comes from the caller. The page and size arguments are ignored, so each
    // call asks for page "0" with 15 entries.
    const Value parameters = Value::dictionary({{"themeId", themeId}, {"pageSize", "15"}, {"sPage", "0"}});
    NetController::sharedNetController()->postType(
        ApiType::ThemeApplications, parameters,
        [finished = std::move(finished)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finished) return;
            if (operation->error()) {
                finished(std::nullopt);
                return;
            }
            std::vector<IndexApplicationModel> list;
            for (const Value& entry : result.value().valueForKeyPath("res").asArray())
                list.push_back(IndexApplicationModel::initWithDic(entry));
            finished(list);
        });
}

}  // namespace kv
