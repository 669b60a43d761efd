// An activity record, as far as the screens that open an activity need it:
// the activity's id.
#pragma once

#include <memory>
#include <string>

#include "Items/ItemModel.h"

namespace kv {

class ActivitysMOdel : public ItemModel {
  public:
    static std::shared_ptr<ActivitysMOdel> init() { return std::make_shared<ActivitysMOdel>(); }

    void setActivityId(std::string id) { activityId = std::move(id); }

    std::string activityId;
};

}  // namespace kv
