/*
 * Logs the app's Weibo calls and translates callback URLs in both directions. Both kinds of answer
 * share one target, so handleOpenURL tells them apart by the type parameter, which answerAuthorize
 * and answerSend write as "authorize" or "send". The stored key, prefixed by scheme(), decides
 * which URLs are accepted; until registerApp succeeds, callbacks are refused and the builders
 * return empty text. The delegate is called last, after the checks.
 */
#include "device/WeiboKit.h"

#include "device/CallbackUrl.h"
#include "foundation/Format.h"
#include "foundation/Singleton.h"

namespace kv {

namespace {

constexpr const char kResponseTarget[] = "response";

}  // namespace

std::shared_ptr<WeiboKit> WeiboKit::shared() {
    return SharedInstance<WeiboKit>::get();
}

void WeiboKit::enableDebugMode(bool enabled) {
    record(enabled ? "enableDebugMode YES" : "enableDebugMode NO");
    debugMode_ = enabled;
}

bool WeiboKit::registerApp(const std::string& appKey) {
    record("registerApp " + appKey);
    // An empty key is tested apart, because the prefix would still leave "wb" to be judged as a
    // scheme. A refused key leaves the earlier one in force.
    if (appKey.empty() || !CallbackUrl::isScheme("wb" + appKey)) return false;
    appKey_ = appKey;
    return true;
}

bool WeiboKit::sendRequest(const WeiboAuthorizeRequest& request) {
    record("authorize scope=" + request.scope + " redirectURI=" + request.redirectURI);
    authorizeRequests_.push_back(request);
    return !appKey_.empty();
}

bool WeiboKit::sendRequest(const WeiboSendMessageRequest& request) {
    record(kv::format("sendMessage text=%s image=%lu bytes", request.message.text,
                      static_cast<unsigned long>(request.message.imageData.size())));
    sendMessageRequests_.push_back(request);
    return !appKey_.empty();
}

bool WeiboKit::handleOpenURL(const std::string& url, WeiboDelegate& delegate) {
    record("handleOpenURL " + url);
    if (appKey_.empty()) return false;
    const auto callback = CallbackUrl::parse(url);
    if (!callback || !callback->hasScheme(scheme()) || callback->target() != kResponseTarget) return false;
    // Both parameters are required for either type; a missing or non-numeric status is refused
    // before a response is filled.
    const auto status = callback->intParameter("statusCode");
    const auto type = callback->parameter("type");
    if (!status || !type) return false;

    WeiboResponse response;
    response.statusCode = *status;
    if (*type == "authorize") {
        response.kind = WeiboResponse::Kind::Authorize;
        // Missing values become empty text. That refuses a callback with status 0, but one with -1
        // is still delivered, since a refusal has no token to carry.
        response.accessToken = callback->parameter("accessToken").value_or(std::string());
        response.userID = callback->parameter("userID").value_or(std::string());
        // A grant without its token is no grant.
        if (*status == kWeiboStatusSuccess && (response.accessToken.empty() || response.userID.empty()))
            return false;
    } else if (*type == "send") {
        response.kind = WeiboResponse::Kind::SendMessage;
    } else {
        return false;
    }
    delegate.didReceiveWeiboResponse(response);
    return true;
}

std::string WeiboKit::answerAuthorize(const std::string& accessToken, const std::string& userID,
                                      int statusCode) const {
    if (appKey_.empty()) return {};
    CallbackUrl::Parameters parameters{{"type", "authorize"}, {"statusCode", std::to_string(statusCode)}};
    // Token and user id go only into a grant; with status -3 the URL holds just type and
    // statusCode.
    if (statusCode == kWeiboStatusSuccess) {
        parameters.emplace_back("accessToken", accessToken);
        parameters.emplace_back("userID", userID);
    }
    return CallbackUrl::build(scheme(), kResponseTarget, parameters);
}

std::string WeiboKit::answerSend(int statusCode) const {
    if (appKey_.empty()) return {};
    return CallbackUrl::build(scheme(), kResponseTarget,
                              {{"type", "send"}, {"statusCode", std::to_string(statusCode)}});
}

}  // namespace kv
