/*
 * Carries a QQ sign-in from request to identity. TencentLoginOAuth stores the callback and a fresh
 * authorisation object, the kit answers through the tencentDid methods, and a login with a token
 * goes on to ask for the profile. getUserInfoResponse then joins the authorisation's open id with
 * the profile and hands the result to the stored callback.
 */
#include "Shell/ShareQQ.h"

#include "Shell/AppDelegate.h"
#include "foundation/Singleton.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Toast.h"
#include "ui/Window.h"

namespace kv {

namespace {

constexpr double kSignInMessageSeconds = 0.3;

// Short sign-in messages go on the application's window, in the middle.
void showSignInMessage(const std::string& text) {
    std::shared_ptr<Window> window = AppDelegate::shared()->window;
    // Falls back to the key window; with neither window the message is dropped.
    if (!window) window = Application::shared()->keyWindow();
    if (window) Toast::show(*window, text, kSignInMessageSeconds, ToastPosition::Center);
}

}  // namespace

std::shared_ptr<ShareQQ> ShareQQ::sharedInstance() {
    return SharedInstance<ShareQQ>::get();
}

void ShareQQ::makeAuthorization() {
    // Each call replaces the previous authorisation object. The delegate is a weak pointer to this
    // object, which therefore has to be owned by a shared_ptr.
    tencentOAuth = QQAuthorization::initWithAppId(kQQAppId, weak_from_this());
}

void ShareQQ::TencentOAuth() {
    makeAuthorization();
}

void ShareQQ::TencentLoginOAuth(LoginBlock callback) {
    disMissVcBlock = std::move(callback);
    makeAuthorization();
    const std::vector<std::string> permissions = {"get_simple_userinfo", "get_info"};
    if (QQKit::shared()->isQQInstalled()) {
        tencentOAuth->authorize(permissions, true);
        return;
    }
    std::make_shared<AlertView>("温馨提示", "您未安装QQ,请安装QQ或通过其他方式登录",
                                std::weak_ptr<AlertViewDelegate>(), "确定")
        ->show();
}

void ShareQQ::tencentDidLogin() {
    // A login that brings no token ends here with a message, without a profile request or a
    // callback.
    if (tencentOAuth && !tencentOAuth->accessToken().empty()) {
        tencentOAuth->getUserInfo();
        return;
    }
    showSignInMessage("登录失败\n没有获取到AccessToken!\n");
}

void ShareQQ::tencentDidNotLogin(bool cancelled) {
    showSignInMessage(cancelled ? "取消登录" : "登录失败");
}

void ShareQQ::tencentDidNotNetWork() {
    showSignInMessage("无网络连接，请设置网络");
}

void ShareQQ::getUserInfoResponse(const QQUserInfoResponse& response) {
    // Copied first: the callback may start another sign-in, which replaces it.
    LoginBlock callback = disMissVcBlock;
    if (!callback) return;
    // Either code being non-zero counts as failure, and the callback still runs, with nil.
    if (response.retCode != 0 || response.detailRetCode != 0) {
        callback(Value());
        return;
    }
    Value identity = Value::dictionary();
    identity.set("userId", tencentOAuth ? tencentOAuth->openId() : std::string());
    // A value the profile lacks stays out of the identity.
    const Value& profile = response.jsonResponse;
    if (!profile["nickname"].isNil()) identity.set("nickName", profile["nickname"]);
    if (!profile["figureurl_qq_2"].isNil()) identity.set("portraitImgUrl", profile["figureurl_qq_2"]);
    identity.set("cp", "QQ");
    callback(identity);
}

bool ShareQQ::getAuthorizedPermissions(const std::vector<std::string>&, const Value&) {
    return false;
}

}  // namespace kv
