// The trial-product share screen of a channel as far as a template opens it:
// a titled screen until the home subsystem builds its content.
#pragma once

#include <memory>
#include <string>

#include "Foundation/TitledViewController.h"

namespace kv {

class TrialprodShareViewController : public TitledViewController {
  public:
    static std::shared_ptr<TrialprodShareViewController> init() {
        return std::make_shared<TrialprodShareViewController>();
    }
    TrialprodShareViewController() : TitledViewController("试用分享") {}
    // The id of the channel shown.
    void setChannelModel(std::string channelId) { channelId_ = std::move(channelId); }
    const std::string& channelModel() const { return channelId_; }

  private:
    std::string channelId_;
};

}  // namespace kv
