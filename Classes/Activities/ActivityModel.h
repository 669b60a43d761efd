// The activity requests other subsystems call: a page of theme activities.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Activities/ActivitysMOdel.h"

namespace kv {

class ActivityModel {
  public:
    using Activities = std::optional<std::vector<std::shared_ptr<ActivitysMOdel>>>;
    using Finished = std::function<void(const Activities& activities)>;

    // A page of theme activities in a state (API type 59, 15 a page); the
    // completion runs once, with the page or, when the request failed, none.
    static void getAllThemeActivitiesWith(const std::string& state, long pageSize, const std::string& sPage,
                                          Finished finished);
};

}  // namespace kv
