/*
 * Logs the app's WeChat calls and translates callback URLs in both directions. handleOpenURL
 * parses a URL into one response, while answerAuth and answerSend build URLs of the same shape
 * from the same two target constants. Both directions depend on the app id that registerApp
 * stored, since it is the URL scheme. The app's calls are recorded before they are checked, so
 * refused ones appear in the log too.
 */
#include "device/WeChatKit.h"

#include "device/CallbackUrl.h"
#include "foundation/Format.h"
#include "foundation/Singleton.h"

namespace kv {

namespace {

constexpr const char kAuthTarget[] = "oauth";
constexpr const char kSendTarget[] = "platformId=wechat";

}  // namespace

std::shared_ptr<WeChatKit> WeChatKit::shared() {
    return SharedInstance<WeChatKit>::get();
}

bool WeChatKit::registerApp(const std::string& appId) {
    record("registerApp " + appId);
    // A rejected id leaves an earlier registration in force.
    if (!CallbackUrl::isScheme(appId)) return false;
    appId_ = appId;
    return true;
}

bool WeChatKit::sendAuthReq(const std::string& scope, const std::string& state) {
    record("sendAuthReq scope=" + scope + " state=" + state);
    authRequests_.push_back({scope, state});
    return !appId_.empty() && installed_;
}

bool WeChatKit::sendReq(const WeChatSendRequest& request) {
    const int scene = static_cast<int>(request.scene);
    if (request.bText) {
        record(kv::format("sendReq text scene=%d text=%s", scene, request.text));
    } else {
        record(kv::format("sendReq webpage scene=%d title=%s url=%s", scene, request.message.title,
                          request.message.url));
    }
    sendRequests_.push_back(request);
    return !appId_.empty() && installed_;
}

bool WeChatKit::handleOpenURL(const std::string& url, WeChatDelegate& delegate) {
    record("handleOpenURL " + url);
    if (appId_.empty()) return false;
    const auto callback = CallbackUrl::parse(url);
    if (!callback || !callback->hasScheme(appId_)) return false;

    WeChatResponse response;
    if (callback->target() == kAuthTarget) {
        // A grant carries a code; a refusal carries its (non-zero) error code.
        const auto code = callback->parameter("code");
        const auto errText = callback->parameter("errCode");
        // Without errCode the callback counts as a grant, so the value becomes 0; an errCode that
        // is present but not a number yields nothing and is refused. "errCode=-4" gives -4, and no
        // code is needed then.
        const auto errCode = errText ? callback->intParameter("errCode") : std::optional<int>(kWeChatSuccess);
        if (!errCode) return false;
        if (*errCode == kWeChatSuccess && (!code || code->empty())) return false;
        response.kind = WeChatResponse::Kind::Auth;
        response.errCode = *errCode;
        response.code = *errCode == kWeChatSuccess ? *code : std::string();
        response.state = callback->parameter("state").value_or(std::string());
    } else if (callback->target() == kSendTarget) {
        const auto errCode = callback->intParameter("errCode");
        if (!errCode) return false;
        response.kind = WeChatResponse::Kind::Send;
        response.errCode = *errCode;
    } else {
        return false;
    }
    // Reached only once the checks above have passed, so the delegate hears at most one response
    // per URL.
    delegate.onResp(response);
    return true;
}

std::string WeChatKit::answerAuth(const std::string& code, int errCode) const {
    if (appId_.empty()) return {};
    // The newest request supplies the state, as answers are not matched to older ones; with none
    // kept it is empty.
    const std::string state = authRequests_.empty() ? std::string() : authRequests_.back().state;
    if (errCode == kWeChatSuccess)
        return CallbackUrl::build(appId_, kAuthTarget, {{"code", code}, {"state", state}});
    return CallbackUrl::build(appId_, kAuthTarget, {{"errCode", std::to_string(errCode)}, {"state", state}});
}

std::string WeChatKit::answerSend(int errCode) const {
    if (appId_.empty()) return {};
    return CallbackUrl::build(appId_, kSendTarget, {{"errCode", std::to_string(errCode)}});
}

}  // namespace kv
