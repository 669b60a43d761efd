// The push-service client as a recorder: tags and alias, the notification
// types, the start with the launch options, the device token and the payloads
// the app hands over are kept in order. Payloads themselves reach the app
// through the application (Application::receiveRemoteNotification).
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "device/Recorder.h"
#include "foundation/Value.h"
#include "ui/Application.h"

namespace kv {

// The service's answer to setTags: a result code (0 accepted) and what it set.
using TagsAliasCallback =
    std::function<void(int resultCode, const std::set<std::string>& tags, const std::string& alias)>;

class PushService : public Recorder {
  public:
    static std::shared_ptr<PushService> shared();

    // The callback (optional) hears the service once, on a later turn of the
    // main queue, with the code a test set (0 unless told otherwise).
    void setTags(const std::set<std::string>& tags, const std::string& alias,
                 TagsAliasCallback callback = {});
    void setTagsResultCode(int code) { tagsResultCode_ = code; }
    void registerForRemoteNotificationTypes(RemoteNotificationType types, const Value& categories = Value());
    void setupWithOption(const Value& launchOptions);
    void registerDeviceToken(const Bytes& deviceToken);
    void handleRemoteNotification(const Value& payload);

    // The latest of each, and every payload handed over.
    const std::set<std::string>& tags() const { return tags_; }
    const std::string& alias() const { return alias_; }
    RemoteNotificationType notificationTypes() const { return types_; }
    const Value& launchOptions() const { return launchOptions_; }
    bool isSetUp() const { return setUp_; }
    const Bytes& deviceToken() const { return deviceToken_; }
    const std::vector<Value>& payloads() const { return payloads_; }

  private:
    int tagsResultCode_ = 0;
    std::set<std::string> tags_;
    std::string alias_;
    RemoteNotificationType types_ = RemoteNotificationType::None;
    Value launchOptions_;
    bool setUp_ = false;
    Bytes deviceToken_;
    std::vector<Value> payloads_;
};

}  // namespace kv
