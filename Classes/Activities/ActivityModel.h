// The gateway of the theme and calendar activity requests: the theme list
// (API type 59), applying for a calendar activity (60) and the applications
// to a theme (61). Class-level only; every completion runs once on the main
// queue.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Activities/ActivitysMOdel.h"
#include "foundation/Error.h"

namespace kv {

// One member's application to a theme; its user and address are kept
// wrapped in one-element arrays, as the list has always held them.
struct IndexApplicationModel {
    static IndexApplicationModel initWithDic(const Value& entry);
    std::string activityAppId, activityId, appCount, createAt, reason, tm;
    Value applicationUserInfo, detailAddress;
};

class ActivityModel {
  public:
    using Activities = std::optional<std::vector<std::shared_ptr<ActivitysMOdel>>>;
    using Finished = std::function<void(const Activities& activities)>;
    using Applied = std::function<void(bool success, const Value& answer, const std::optional<Error>& error)>;
    using Applications = std::function<void(const std::optional<std::vector<IndexApplicationModel>>& list)>;

    // A page of theme activities in a state. The service pages by 15
    // whatever the caller asks, so the size is not sent. The rows, or none
    // when the request failed.
    static void getAllThemeActivitiesWith(const std::string& state, long pageSize, const std::string& sPage,
                                          Finished finished);
    // The application dictionary goes as it is. YES and the answer, or NO and the error.
    static void applyActivity(const Value& parameters, Applied finished);
    // The first applications to a theme (page and size fixed by the service).
    static void getAllndexApplication(const std::string& themeId, long pageSize, long sPage, Applications finished);
};

}  // namespace kv
