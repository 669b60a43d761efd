// The channel share form, as far as the channel page's publish sheet opens
// it: a titled screen keeping the kind, section and channel it publishes in.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "Foundation/TitledViewController.h"


namespace kv {



class publishShareViewController : public TitledViewController {
  public:
    static std::shared_ptr<publishShareViewController> init() { return std::make_shared<publishShareViewController>(); }
    publishShareViewController() : TitledViewController("发布") {}

    std::string stringSharedType;
    long publicType = 0;  // 1 a share, 3 an auction
    std::string setionCodePublish;
    std::string channelIdPublish;
    std::string channelName;  // the label of the chosen type
};

}  // namespace kv
