// The QQ kit as a recorder. Two parts, as the app meets them: the
// authorisation object (sign-in with permissions, then the profile) and the
// message interface (news messages to QQ friends or QZone). What the app asks
// is kept; the callback URLs QQ opens become answers for the app's delegates.
// A test or the command line answers in QQ's place by opening a URL made by
// the answer... builders through the application, as QQ itself would:
//   "tencent<appid>://auth?outcome=login&accessToken=<t>&openId=<o>"
//   "tencent<appid>://auth?outcome=cancel" (or fail, network)
//   "tencent<appid>://response?type=send&result=<n>"
// The profile arrives over the network, not by URL, so it is answered with
// answerUserInfo.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "device/Recorder.h"
#include "foundation/Value.h"

namespace kv {

// What sendReq answers at once.
inline constexpr int kQQSendSuccess = 0;
inline constexpr int kQQSendQQNotInstalled = 1;
inline constexpr int kQQSendAppNotRegistered = 6;

// The kind of a response to a message sent to QQ.
inline constexpr int kQQSendMessageToQQResponseType = 2;

struct QQNewsMessage {
    std::string url;
    std::string title;
    std::string description;
    std::string previewImageURL;
};

enum class QQDestination { Friends, QZone };

struct QQSend {
    QQNewsMessage message;
    QQDestination destination = QQDestination::Friends;
    int resultCode = kQQSendSuccess;
};

struct QQAuthorizeRequest {
    std::string appId;
    std::vector<std::string> permissions;
    bool webAllowed = false;
};

// QQ's later answer to a message; `result` is text, as QQ reports it.
struct QQResponse {
    int type = kQQSendMessageToQQResponseType;
    std::string result;
};

class QQApiDelegate {
  public:
    virtual ~QQApiDelegate() = default;
    virtual void onResp(const QQResponse& response) = 0;
};

struct QQUserInfoResponse {
    int retCode = 0;
    int detailRetCode = 0;
    Value jsonResponse;  // the profile dictionary
};

// The sign-in's delegate.
class QQSessionDelegate {
  public:
    virtual ~QQSessionDelegate() = default;
    virtual void tencentDidLogin() = 0;
    virtual void tencentDidNotLogin(bool cancelled) = 0;
    virtual void tencentDidNotNetWork() = 0;
    virtual void getUserInfoResponse(const QQUserInfoResponse& response) = 0;
};

// One sign-in. The newest object made is the one QQ's callbacks reach; it
// also registers its app id with the kit, which sending needs.
class QQAuthorization : public std::enable_shared_from_this<QQAuthorization> {
  public:
    // The delegate is not owned; one that has gone away hears nothing.
    static std::shared_ptr<QQAuthorization> initWithAppId(const std::string& appId,
                                                          std::weak_ptr<QQSessionDelegate> delegate);

    const std::string& appId() const { return appId_; }
    const std::string& accessToken() const { return accessToken_; }
    const std::string& openId() const { return openId_; }
    const std::vector<std::string>& permissions() const { return permissions_; }

    // Kept by the kit; the answer comes through handleOpenURL.
    bool authorize(const std::vector<std::string>& permissions, bool webAllowed);
    // Kept by the kit until answerUserInfo; false (not kept) without an access token.
    bool getUserInfo();

    // True for a sign-in callback on the newest object's app id.
    static bool canHandleURL(const std::string& url);
    // Takes the callback to the newest object's delegate; false for anything
    // but such a callback. A login without a token still reaches
    // tencentDidLogin, with accessToken() empty, for the app to judge.
    // A delegate that has gone away hears nothing.
    static bool handleOpenURL(const std::string& url);

  private:
    struct Private {};

  public:
    QQAuthorization(Private, std::string appId, std::weak_ptr<QQSessionDelegate> delegate);

  private:
    friend class QQKit;
    std::string appId_;
    std::weak_ptr<QQSessionDelegate> delegate_;
    std::vector<std::string> permissions_;
    std::string accessToken_;
    std::string openId_;
};

class QQKit : public Recorder {
  public:
    static std::shared_ptr<QQKit> shared();

    // A phone with QQ unless a test says otherwise.
    bool isQQInstalled() const { return installed_; }
    void setQQInstalled(bool installed) { installed_ = installed; }
    // The app id of the newest authorisation object; empty before one is made.
    const std::string& registeredAppId() const { return appId_; }

    // Kept in order. Answers kQQSendQQNotInstalled or kQQSendAppNotRegistered
    // when those hold, otherwise the send code a test set (kQQSendSuccess).
    int sendReq(const QQNewsMessage& message);
    int sendReqToQZone(const QQNewsMessage& message);
    void setSendResultCode(int code) { sendResultCode_ = code; }
    const std::vector<QQSend>& sends() const { return sends_; }
    const std::vector<QQAuthorizeRequest>& authorizeRequests() const { return authorizeRequests_; }

    // A message answer on the registered app id becomes one onResp; anything
    // else is refused (false) and the delegate hears nothing.
    bool handleOpenURL(const std::string& url, QQApiDelegate& delegate);

    // Callback URLs of answers; empty before an authorisation object exists.
    enum class SignInFailure { Cancelled, Failed, NoNetwork };
    std::string answerAuthorize(const std::string& accessToken, const std::string& openId) const;
    std::string answerAuthorizeFailure(SignInFailure failure) const;
    std::string answerSend(int result) const;
    // Answers the pending profile request exactly once; false when none is
    // pending or its object is gone. A newer request replaces an unanswered one.
    bool answerUserInfo(int retCode, int detailRetCode, const Value& profile);

  private:
    friend class QQAuthorization;
    int send(const QQNewsMessage& message, QQDestination destination);
    std::string scheme() const { return "tencent" + appId_; }

    bool installed_ = true;
    int sendResultCode_ = kQQSendSuccess;
    std::string appId_;
    std::weak_ptr<QQAuthorization> current_;
    std::weak_ptr<QQAuthorization> pendingUserInfo_;
    std::vector<QQSend> sends_;
    std::vector<QQAuthorizeRequest> authorizeRequests_;
};

}  // namespace kv
