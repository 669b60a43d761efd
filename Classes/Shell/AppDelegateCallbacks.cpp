// The application delegate's part in coming back from WeChat, Weibo and QQ:
// the URL they open goes to their kit, and the kits' answers become the
// login screen's next step or the share's confirmation and reward.
#include <memory>
#include <optional>
#include <string>

#include "Foundation/Tool.h"
#include "Shell/AppDelegate.h"
#include "Shell/LoginViewController.h"
#include "Shell/Share.h"
#include "Shell/ShareQQ.h"
#include "Shell/SocialPlatformIds.h"
#include "device/QQKit.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"

namespace kv {

namespace {

constexpr const char kShareResultTitle[] = "分享结果";

// Schemes are matched without regard to case, as the platform opens them.
bool containsScheme(const std::string& url, const std::string& scheme) {
    return toLower(url).find(toLower(scheme)) != std::string::npos;
}

std::optional<std::string> weiboShareText(int status) {
    switch (status) {
        case kWeiboStatusUserCancel:
            return "您取消微博分享";
        case kWeiboStatusSentFail:
            return "微博发送失败";
        case kWeiboStatusAuthDeny:
            return "微博授权失败";
        case kWeiboStatusUnsupport:
            return "手机不支持分享";
        default:
            return std::nullopt;
    }
}

std::optional<std::string> weChatShareText(int errCode) {
    switch (errCode) {
        case kWeChatErrCommon:
            return "微信分享错误";
        case kWeChatErrUserCancel:
            return "您取消微信分享";
        case kWeChatErrSentFail:
            return "微信发送失败";
        case kWeChatErrAuthDeny:
            return "微信授权失败";
        case kWeChatErrUnsupport:
            return "微信不支持";
        default:
            return std::nullopt;
    }
}

}  // namespace

bool AppDelegate::handleOpenURL(const std::string& url) {
    // Each test runs on its own: the answer is that of the last one that matched.
    std::optional<bool> handled;
    if (containsScheme(url, std::string("wb") + kWeiboAppKey))
        handled = WeiboKit::shared()->handleOpenURL(url, *this);
    if (containsScheme(url, kWeChatAppId)) handled = WeChatKit::shared()->handleOpenURL(url, *this);
    if (containsScheme(url, std::string("tencent") + kQQAppId)) {
        QQKit::shared()->handleOpenURL(url, ShareQQ::responseDelegate());
        handled = QQAuthorization::canHandleURL(url) ? QQAuthorization::handleOpenURL(url) : true;
    }
    return handled.value_or(false);
}

void AppDelegate::didReceiveWeiboResponse(const WeiboResponse& response) {
    showMessage = false;
    if (response.kind == WeiboResponse::Kind::Authorize) {
        if (response.statusCode == kWeiboStatusSuccess) {
            // The login screen reads the token and user id from the response itself.
            NotificationCenter::defaultCenter().post("FETCHSINAUSERINFO", &response);
        } else {
            Tool::alertWithTitle("", "新浪微博登录失败", "确定", std::nullopt);
        }
        return;
    }
    if (response.statusCode == kWeiboStatusSuccess) {
        requestShareReward("微博分享成功");
        showMessage = true;
        return;
    }
    if (const std::optional<std::string> text = weiboShareText(response.statusCode); text && !showMessage)
        Tool::alertWithTitle(kShareResultTitle, *text, "确定", std::nullopt);
}

void AppDelegate::onResp(const WeChatResponse& response) {
    if (response.kind == WeChatResponse::Kind::Auth) {
        // A refused WeChat login is silent: the login screen stays as it was.
        if (response.errCode != kWeChatSuccess) return;
        std::make_shared<LoginViewController>()->getAccess_token(response.code);
        return;
    }
    showMessage = false;
    if (response.errCode == kWeChatSuccess) {
        requestShareReward("微信分享成功");
        showMessage = true;
        return;
    }
    if (const std::optional<std::string> text = weChatShareText(response.errCode); text && !showMessage)
        Tool::alertWithTitle(kShareResultTitle, *text, "确定", std::nullopt);
}

}  // namespace kv
