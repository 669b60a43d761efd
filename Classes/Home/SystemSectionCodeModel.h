// The process-wide holder of the service's section codes; the app refreshes
// its channel codes on every activation.
#pragma once

#include <memory>
#include <string>

#include "foundation/Value.h"

namespace kv {

class SystemSectionCodeModel {
  public:
    static std::shared_ptr<SystemSectionCodeModel> shareSystemSectionCodeModel();

    const Value& channelDictionary() const { return channelDictionary_; }
    void setChannelDictionary(Value dictionary) { channelDictionary_ = std::move(dictionary); }

    // The code and id of the channel whose publish sheet was used last.
    std::string currentchannel;
    std::string channelId;

  private:
    Value channelDictionary_;
};

}  // namespace kv
