/*
 * Records each push-client call as a text line and keeps its values for later reading. Nothing is
 * sent; the only reply is the optional `setTags` callback, queued on the main queue.
 */
#include "device/PushService.h"

#include "foundation/Crypto.h"
#include "foundation/Dispatch.h"
#include "foundation/Json.h"
#include "foundation/Singleton.h"

namespace kv {

namespace {

// Falls back to the value's own description when it can't be written as JSON, so the call is still
// recorded.
std::string describe(const Value& value) {
    auto json = writeJSON(value);
    return json.ok() ? json.value() : value.description();
}

}  // namespace

std::shared_ptr<PushService> PushService::shared() {
    return SharedInstance<PushService>::get();
}

void PushService::setTags(const std::set<std::string>& tags, const std::string& alias,
                          TagsAliasCallback callback) {
    std::string line = "setTags";
    // The set iterates in sorted order, so tags b and a with alias x always give "setTags a b
    // alias=x".
    for (const auto& tag : tags) line += " " + tag;
    record(line + " alias=" + alias);
    tags_ = tags;
    alias_ = alias;
    if (callback) {
        // Code, tags and alias are copied now; changing them before the callback runs does not
        // alter this answer. The tags are stored whatever the code.
        dispatch::main([callback = std::move(callback), code = tagsResultCode_, tags, alias] {
            callback(code, tags, alias);
        });
    }
}

void PushService::registerForRemoteNotificationTypes(RemoteNotificationType types, const Value& categories) {
    record("registerForRemoteNotificationTypes " + std::to_string(static_cast<unsigned>(types)) +
           (categories.isNil() ? std::string() : " categories=" + describe(categories)));
    types_ = types;
}

void PushService::setupWithOption(const Value& launchOptions) {
    record("setupWithOption " + describe(launchOptions));
    launchOptions_ = launchOptions;
    setUp_ = true;
}

void PushService::registerDeviceToken(const Bytes& deviceToken) {
    record("registerDeviceToken " + hexString(deviceToken));
    deviceToken_ = deviceToken;
}

void PushService::handleRemoteNotification(const Value& payload) {
    record("handleRemoteNotification " + describe(payload));
    // Payloads accumulate, unlike the token and launch options, which are overwritten.
    payloads_.push_back(payload);
}

}  // namespace kv
