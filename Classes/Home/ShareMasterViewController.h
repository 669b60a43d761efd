// The channel's top sharers, as far as the channel page opens them: a
// titled screen keeping the channel header.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "Foundation/TitledViewController.h"


namespace kv {

class PlateChannelModel;

class ShareMasterViewController : public TitledViewController {
  public:
    static std::shared_ptr<ShareMasterViewController> init() { return std::make_shared<ShareMasterViewController>(); }
    ShareMasterViewController() : TitledViewController("分享达人") {}

    std::shared_ptr<PlateChannelModel> plateModel;
    void setPlateModel(std::shared_ptr<PlateChannelModel> model) { plateModel = std::move(model); }
};

}  // namespace kv
