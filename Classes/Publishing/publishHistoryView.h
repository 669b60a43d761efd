// The channel story form, as far as the channel page's publish sheet opens
// it: a titled screen keeping the section and channel it publishes in.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "Foundation/TitledViewController.h"


namespace kv {



class publishHistoryView : public TitledViewController {
  public:
    static std::shared_ptr<publishHistoryView> init() { return std::make_shared<publishHistoryView>(); }
    publishHistoryView() : TitledViewController("发布故事") {}

    std::string stringSharedType;
    std::string setionCodePublish;
    std::string channelIdPublish;
    std::string channelName;
};

}  // namespace kv
