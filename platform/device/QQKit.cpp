/*
 * Stands in for both ends of a sign-in and sharing exchange: requests are recorded, and the
 * `answer...` methods build the callback URLs a reply would carry. The URL target separates the
 * two paths: "auth" is handled by `QQAuthorization`, "response" by `QQKit`. Both classes work on
 * the shared kit, which holds the accepted app id, the current authorisation and the pending
 * profile request. `initWithAppId` has to come first, because without an accepted id sends fail
 * and no answer URL is built.
 */
#include "device/QQKit.h"

#include "device/CallbackUrl.h"
#include "foundation/Format.h"
#include "foundation/Singleton.h"

namespace kv {

namespace {

constexpr const char kAuthTarget[] = "auth";
constexpr const char kResponseTarget[] = "response";

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += ',';
        out += item;
    }
    return out;
}

}  // namespace

// --- The authorisation object -------------------------------------------------------------

QQAuthorization::QQAuthorization(Private, std::string appId, std::weak_ptr<QQSessionDelegate> delegate)
    : appId_(std::move(appId)), delegate_(std::move(delegate)) {}

std::shared_ptr<QQAuthorization> QQAuthorization::initWithAppId(const std::string& appId,
                                                                std::weak_ptr<QQSessionDelegate> delegate) {
    auto authorization = std::make_shared<QQAuthorization>(Private{}, appId, std::move(delegate));
    auto kit = QQKit::shared();
    kit->record("initWithAppId " + appId);
    // The kit takes the id only if its "tencent" scheme passes the check; otherwise it keeps the
    // id it had, and `authorize` on this object returns false unless the two are equal.
    if (!appId.empty() && CallbackUrl::isScheme("tencent" + appId)) kit->appId_ = appId;
    // The newest object becomes the receiver of auth URLs, even when its id was not taken. The kit
    // does not own it, so the caller must keep it alive.
    kit->current_ = authorization;
    return authorization;
}

bool QQAuthorization::authorize(const std::vector<std::string>& permissions, bool webAllowed) {
    auto kit = QQKit::shared();
    kit->record("authorize " + joined(permissions) + (webAllowed ? " web=YES" : " web=NO"));
    // The request is logged before the id is checked, so refused ones appear in the list too.
    kit->authorizeRequests_.push_back({appId_, permissions, webAllowed});
    permissions_ = permissions;
    return kit->appId_ == appId_ && !appId_.empty();
}

bool QQAuthorization::getUserInfo() {
    auto kit = QQKit::shared();
    kit->record("getUserInfo");
    // A token arrives only with a "login" callback, so asking before sign-in is refused and leaves
    // any earlier pending request in place.
    if (accessToken_.empty()) return false;
    // The caller owns the object; the kit only finds it again for the answer.
    kit->pendingUserInfo_ = weak_from_this();
    return true;
}

// Matches against the kit's current authorisation, not the object it may be called through. With
// id 123 the URL needs scheme "tencent123" and target "auth".
bool QQAuthorization::canHandleURL(const std::string& url) {
    auto kit = QQKit::shared();
    const auto current = kit->current_.lock();
    if (!current || current->appId_.empty()) return false;
    const auto callback = CallbackUrl::parse(url);
    return callback && callback->hasScheme("tencent" + current->appId_) && callback->target() == kAuthTarget;
}

bool QQAuthorization::handleOpenURL(const std::string& url) {
    auto kit = QQKit::shared();
    kit->record("handleOpenURL(auth) " + url);
    // This check also proves that a current authorisation exists and that the URL parses, which is
    // why both are used below without another test.
    if (!canHandleURL(url)) return false;
    const auto current = kit->current_.lock();
    const auto callback = CallbackUrl::parse(url);
    const auto outcome = callback->parameter("outcome");
    if (!outcome) return false;
    const auto delegate = current->delegate_.lock();
    if (*outcome == "login") {
        // Token and open id are stored before the delegate is told, so it can call `getUserInfo`
        // from within `tencentDidLogin`. A missing parameter is stored as an empty string.
        current->accessToken_ = callback->parameter("accessToken").value_or(std::string());
        current->openId_ = callback->parameter("openId").value_or(std::string());
        if (delegate) delegate->tencentDidLogin();
    } else if (*outcome == "cancel" || *outcome == "fail") {
        // The flag tells the two outcomes apart: true for "cancel", false for "fail". Earlier
        // tokens are left untouched.
        if (delegate) delegate->tencentDidNotLogin(*outcome == "cancel");
    } else if (*outcome == "network") {
        if (delegate) delegate->tencentDidNotNetWork();
    } else {
        return false;
    }
    return true;
}

// --- The kit -----------------------------------------------------------------------------------

std::shared_ptr<QQKit> QQKit::shared() {
    return SharedInstance<QQKit>::get();
}

int QQKit::sendReq(const QQNewsMessage& message) {
    return send(message, QQDestination::Friends);
}

int QQKit::sendReqToQZone(const QQNewsMessage& message) {
    return send(message, QQDestination::QZone);
}

int QQKit::send(const QQNewsMessage& message, QQDestination destination) {
    // The configured code applies only if nothing else is wrong: a missing installation comes
    // first, then a missing app id.
    int code = sendResultCode_;
    if (!installed_) {
        code = kQQSendQQNotInstalled;
    } else if (appId_.empty()) {
        code = kQQSendAppNotRegistered;
    }
    record(kv::format("sendReq %s title=%s url=%s -> %d",
                      destination == QQDestination::QZone ? "qzone" : "friends", message.title, message.url,
                      code));
    // Failed sends are kept as well, each with the code it returned.
    sends_.push_back({message, destination, code});
    return code;
}

bool QQKit::handleOpenURL(const std::string& url, QQApiDelegate& delegate) {
    record("handleOpenURL " + url);
    if (appId_.empty()) return false;
    const auto callback = CallbackUrl::parse(url);
    if (!callback || !callback->hasScheme(scheme()) || callback->target() != kResponseTarget) return false;
    const auto result = callback->parameter("result");
    // An absent "type" compares unequal to "send", so it is refused like a wrong one. The result
    // is passed on as text, without checking that it is a number.
    if (callback->parameter("type") != "send" || !result || result->empty()) return false;
    delegate.onResp(QQResponse{kQQSendMessageToQQResponseType, *result});
    return true;
}

std::string QQKit::answerAuthorize(const std::string& accessToken, const std::string& openId) const {
    if (appId_.empty()) return {};
    return CallbackUrl::build(scheme(), kAuthTarget,
                              {{"outcome", "login"}, {"accessToken", accessToken}, {"openId", openId}});
}

// Any failure other than `Cancelled` or `Failed` is reported as "network". The three words must
// match those `QQAuthorization::handleOpenURL` tests for.
std::string QQKit::answerAuthorizeFailure(SignInFailure failure) const {
    if (appId_.empty()) return {};
    const char* outcome = failure == SignInFailure::Cancelled ? "cancel"
                          : failure == SignInFailure::Failed  ? "fail"
                                                              : "network";
    return CallbackUrl::build(scheme(), kAuthTarget, {{"outcome", outcome}});
}

// Writes the "type" and "result" parameters that `QQKit::handleOpenURL` requires; a result of 0
// travels as "0", which is not empty and so is accepted.
std::string QQKit::answerSend(int result) const {
    if (appId_.empty()) return {};
    return CallbackUrl::build(scheme(), kResponseTarget,
                              {{"type", "send"}, {"result", std::to_string(result)}});
}

bool QQKit::answerUserInfo(int retCode, int detailRetCode, const Value& profile) {
    const auto authorization = pendingUserInfo_.lock();
    // Cleared before the delegate runs, so each request gets one answer and a new `getUserInfo`
    // made inside the callback stays pending.
    pendingUserInfo_.reset();
    if (!authorization) return false;
    if (const auto delegate = authorization->delegate_.lock()) {
        delegate->getUserInfoResponse(QQUserInfoResponse{retCode, detailRetCode, profile});
    }
    // True means the requesting object was still alive, even if its delegate had gone and heard
    // nothing.
    return true;
}

}  // namespace kv
