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

    // The channel whose publish sheet the member opened last.
    const std::string& currentchannel() const { return currentchannel_; }
    void setCurrentchannel(std::string code) { currentchannel_ = std::move(code); }
    const std::string& channelId() const { return channelId_; }
    void setChannelId(std::string id) { channelId_ = std::move(id); }

  private:
    Value channelDictionary_;
    std::string currentchannel_;
    std::string channelId_;
};

}  // namespace kv
