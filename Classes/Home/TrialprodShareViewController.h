// The trial-product channel "试用分享": the shares of one channel's trial
// section in a two-column waterfall grid.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "Foundation/TitledViewController.h"

namespace kv {

class TrialprodShareViewController : public TitledViewController {
  public:
    static std::shared_ptr<TrialprodShareViewController> init() {
        return std::make_shared<TrialprodShareViewController>();
    }
    TrialprodShareViewController() : TitledViewController("试用分享") {}

    // The id of the channel whose trial section is listed; set before showing.
    const std::string& channelModel() const { return channelModel_; }
    void setChannelModel(std::string id) { channelModel_ = std::move(id); }

  private:
    std::string channelModel_;
};

}  // namespace kv
