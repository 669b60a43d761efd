// The carbon-saving page of the member's own carbon row, as far as the
// carbon board opens it: a titled screen keeping the row; and the holder
// of the member's carbon row of the day, which the day table hands on.
#pragma once

#include <memory>

#include "Foundation/TitledViewController.h"

namespace kv {

class FlowersModel;

class CarbonDischargeVC : public TitledViewController {
  public:
    static std::shared_ptr<CarbonDischargeVC> initWithModel(std::shared_ptr<FlowersModel> row) {
        auto page = std::make_shared<CarbonDischargeVC>();
        page->model = std::move(row);
        return page;
    }
    CarbonDischargeVC() : TitledViewController("我的减碳") {}
    std::shared_ptr<FlowersModel> model;
};

class SaveDayCarbonDischarge {
  public:
    static SaveDayCarbonDischarge& shared() {
        static SaveDayCarbonDischarge holder;
        return holder;
    }
    void setDayCarbonData(std::shared_ptr<FlowersModel> row) { dayCarbonData = std::move(row); }
    std::shared_ptr<FlowersModel> dayCarbonData;
};

}  // namespace kv
