// The channel introduction page, as far as the channel page opens it: a
// titled screen keeping the channel id it introduces.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "Foundation/TitledViewController.h"


namespace kv {



class PlateIntroduceViewController : public TitledViewController {
  public:
    static std::shared_ptr<PlateIntroduceViewController> init() { return std::make_shared<PlateIntroduceViewController>(); }
    PlateIntroduceViewController() : TitledViewController("详情介绍") {}

    std::string channelID;
    void setChannelID(std::string id) { channelID = std::move(id); }
};

}  // namespace kv
