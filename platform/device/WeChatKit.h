// The WeChat kit as a recorder: it keeps the registered app id, the
// authorisation and send requests the app makes, and turns the callback URLs
// WeChat opens into responses for the app's delegate. A test or the command
// line answers in WeChat's place by opening a URL made by answerAuth or
// answerSend through the application, as WeChat itself would:
//   "<appid>://oauth?code=<code>&state=<state>"   authorisation granted
//   "<appid>://oauth?errCode=<n>&state=<state>"   authorisation refused (n < 0)
//   "<appid>://platformId=wechat?errCode=<n>"     answer to a send request
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "device/Recorder.h"
#include "ui/Image.h"

namespace kv {

// The codes WeChat reports in a response.
inline constexpr int kWeChatSuccess = 0;
inline constexpr int kWeChatErrCommon = -1;
inline constexpr int kWeChatErrUserCancel = -2;
inline constexpr int kWeChatErrSentFail = -3;
inline constexpr int kWeChatErrAuthDeny = -4;
inline constexpr int kWeChatErrUnsupport = -5;

// Where a message goes: a chat, or the moments timeline.
enum class WeChatScene : int { Session = 0, Timeline = 1 };

struct WeChatAuthRequest {
    std::string scope;
    std::string state;
};

struct WeChatWebPage {
    std::string title;
    std::string description;
    ImagePtr thumbnail;
    std::string url;
};

// A text (bText) or a web page, to a scene.
struct WeChatSendRequest {
    bool bText = true;
    std::string text;
    WeChatWebPage message;
    WeChatScene scene = WeChatScene::Session;
};

struct WeChatResponse {
    enum class Kind { Auth, Send };
    Kind kind = Kind::Send;
    int errCode = kWeChatSuccess;
    // Of an authorisation response only.
    std::string code;
    std::string state;
};

class WeChatDelegate {
  public:
    virtual ~WeChatDelegate() = default;
    virtual void onResp(const WeChatResponse& response) = 0;
};

class WeChatKit : public Recorder {
  public:
    static std::shared_ptr<WeChatKit> shared();

    // The id is also the scheme WeChat answers on, so it must be one; false otherwise.
    bool registerApp(const std::string& appId);
    const std::string& appId() const { return appId_; }

    // A phone with WeChat unless a test says otherwise.
    bool isWXAppInstalled() const { return installed_; }
    void setWXAppInstalled(bool installed) { installed_ = installed; }

    // Kept in order; false (still kept) when no app is registered or WeChat is missing.
    bool sendAuthReq(const std::string& scope, const std::string& state);
    bool sendReq(const WeChatSendRequest& request);
    const std::vector<WeChatAuthRequest>& authRequests() const { return authRequests_; }
    const std::vector<WeChatSendRequest>& sendRequests() const { return sendRequests_; }

    // A WeChat callback on the registered id becomes one onResp; anything
    // else (a grant without a code, a code that is not a number, another id)
    // is refused (false) and the delegate hears nothing.
    bool handleOpenURL(const std::string& url, WeChatDelegate& delegate);

    // The callback URL of an answer, carrying the state of the latest
    // authorisation request; empty before registerApp.
    std::string answerAuth(const std::string& code, int errCode = kWeChatSuccess) const;
    std::string answerSend(int errCode) const;

  private:
    std::string appId_;
    bool installed_ = true;
    std::vector<WeChatAuthRequest> authRequests_;
    std::vector<WeChatSendRequest> sendRequests_;
};

}  // namespace kv
