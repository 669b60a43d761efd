// The Weibo kit as a recorder: debug mode, the registered key, and the
// authorisation and send requests the app makes; the callback URLs Weibo opens
// become responses for the app's delegate. A test or the command line answers
// in Weibo's place by opening a URL made by answerAuthorize or answerSend:
//   "wb<key>://response?type=authorize&statusCode=<n>&accessToken=<t>&userID=<u>"
//   "wb<key>://response?type=send&statusCode=<n>"
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "device/Recorder.h"
#include "foundation/Value.h"

namespace kv {

// The status codes Weibo reports.
inline constexpr int kWeiboStatusSuccess = 0;
inline constexpr int kWeiboStatusUserCancel = -1;
inline constexpr int kWeiboStatusSentFail = -2;
inline constexpr int kWeiboStatusAuthDeny = -3;
inline constexpr int kWeiboStatusUnsupport = -99;

struct WeiboAuthorizeRequest {
    std::string scope;
    std::string redirectURI;
};

struct WeiboMessage {
    std::string text;
    Bytes imageData;  // PNG; empty for a text-only message
};

struct WeiboSendMessageRequest {
    WeiboMessage message;
    bool shouldOpenWeiboAppInstallPageIfNotInstalled = true;
};

struct WeiboResponse {
    enum class Kind { Authorize, SendMessage };
    Kind kind = Kind::SendMessage;
    int statusCode = kWeiboStatusSuccess;
    // Of an authorisation response only.
    std::string accessToken;
    std::string userID;
};

class WeiboDelegate {
  public:
    virtual ~WeiboDelegate() = default;
    virtual void didReceiveWeiboResponse(const WeiboResponse& response) = 0;
};

class WeiboKit : public Recorder {
  public:
    static std::shared_ptr<WeiboKit> shared();

    void enableDebugMode(bool enabled);
    bool isDebugMode() const { return debugMode_; }
    // The key forms the scheme "wb<key>", which must be a scheme; false otherwise.
    bool registerApp(const std::string& appKey);
    const std::string& appKey() const { return appKey_; }

    // A phone with Weibo unless a test says otherwise.
    bool isWeiboAppInstalled() const { return installed_; }
    void setWeiboAppInstalled(bool installed) { installed_ = installed; }

    // Kept in order; false (still kept) when no key is registered.
    bool sendRequest(const WeiboAuthorizeRequest& request);
    bool sendRequest(const WeiboSendMessageRequest& request);
    const std::vector<WeiboAuthorizeRequest>& authorizeRequests() const { return authorizeRequests_; }
    const std::vector<WeiboSendMessageRequest>& sendMessageRequests() const { return sendMessageRequests_; }

    // A Weibo callback on the registered key becomes one response; anything
    // else (a grant without token or user id, a status that is not a number,
    // another key) is refused (false) and the delegate hears nothing.
    bool handleOpenURL(const std::string& url, WeiboDelegate& delegate);

    // Callback URLs of answers; empty before registerApp.
    std::string answerAuthorize(const std::string& accessToken, const std::string& userID,
                                int statusCode = kWeiboStatusSuccess) const;
    std::string answerSend(int statusCode) const;

  private:
    std::string scheme() const { return "wb" + appKey_; }

    std::string appKey_;
    bool debugMode_ = false;
    bool installed_ = true;
    std::vector<WeiboAuthorizeRequest> authorizeRequests_;
    std::vector<WeiboSendMessageRequest> sendMessageRequests_;
};

}  // namespace kv
