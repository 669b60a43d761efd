// The "我要发货" ship screen as far as the personal pages open it: a titled
// screen keeping the deal it ships and the refresh block it calls after a
// confirmed shipment, until the addresses subsystem builds its content.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Foundation/TitledViewController.h"

namespace kv {

class DeliverGoodsViewController : public TitledViewController {
  public:
    static std::shared_ptr<DeliverGoodsViewController> init() {
        return std::make_shared<DeliverGoodsViewController>();
    }
    DeliverGoodsViewController() : TitledViewController("我要发货") {}
    void setShareId(std::string id) { shareId = std::move(id); }
    void setApplyId(std::string id) { applyId = std::move(id); }
    void setRefreshData(std::function<void()> block) { refreshData = std::move(block); }

    std::string shareId;
    std::string applyId;
    std::function<void()> refreshData;
};

}  // namespace kv
