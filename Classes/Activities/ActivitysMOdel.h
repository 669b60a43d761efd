// An activity record, as far as the screens that open an activity and the
// theme-activity list need it: the activity's id and title.
#pragma once

#include <memory>
#include <string>

#include "Items/ItemModel.h"

namespace kv {

class ActivitysMOdel : public ItemModel {
  public:
    static std::shared_ptr<ActivitysMOdel> init() { return std::make_shared<ActivitysMOdel>(); }

    // An activity of a list answer: its "id" and "title".
    static std::shared_ptr<ActivitysMOdel> initWithDic(const Value& dictionary) {
        auto activity = init();
        activity->activityId = dictionary["id"].stringValue();
        activity->title = dictionary["title"].stringValue();
        return activity;
    }

    void setActivityId(std::string id) { activityId = std::move(id); }

    std::string activityId;
};

}  // namespace kv
