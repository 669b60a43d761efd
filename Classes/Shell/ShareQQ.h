// The process-wide QQ object: the QQ sign-in (a QQ authorisation with the
// profile permissions, the kit's sign-in answers, and the small identity
// dictionary handed back to the login screen) and sharing items to QQ.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Shell/SocialPlatformIds.h"
#include "device/QQKit.h"
#include "foundation/Value.h"

namespace kv {

class ItemModel;
class Record;

class ShareQQ : public QQSessionDelegate, public std::enable_shared_from_this<ShareQQ> {
  public:
    // The identity {"userId", "nickName", "portraitImgUrl", "cp": "QQ"}, or
    // nil when QQ's profile request failed.
    using LoginBlock = std::function<void(const Value& identity)>;

    static std::shared_ptr<ShareQQ> sharedInstance();

    // Starts a sign-in: the callback replaces any earlier one and hears only
    // about the profile (refusals, cancellations and a missing network are
    // told by short messages). Without the QQ app an alert says so and the
    // callback is never called.
    void TencentLoginOAuth(LoginBlock callback);
    // Makes the authorisation object without signing in (sending to QQ needs
    // the app id registered with the kit).
    void TencentOAuth();

    // --- The kit's sign-in answers ------------------------------------------------
    void tencentDidLogin() override;
    void tencentDidNotLogin(bool cancelled) override;
    void tencentDidNotNetWork() override;
    void getUserInfoResponse(const QQUserInfoResponse& response) override;
    // Asked by the kit for more permissions: refused.
    bool getAuthorizedPermissions(const std::vector<std::string>& permissions, const Value& extraParams);

    // --- Sharing to QQ friends and QZone (ShareQQSharing.cpp) -------------------------
    // A news message of the item with the member's download link; the kit's
    // send code goes to handleSendResult.
    void shareToFriends(const std::shared_ptr<ItemModel>& item);
    void shareToQzone(const std::shared_ptr<ItemModel>& item);
    // The item's first picture record when it has no picture address; else null.
    std::shared_ptr<Record> image(const std::shared_ptr<ItemModel>& item);
    // A failed send shows its text; other codes show nothing.
    void handleSendResult(int sendResult);
    void alertView(const std::string& text);
    // QQ's answers to messages, which the class itself receives: success asks
    // for the share reward, a failure shows its alert.
    static void onResp(const QQResponse& response);
    // The delegate to give the QQ kit's message interface.
    static QQApiDelegate& responseDelegate();

    std::shared_ptr<QQAuthorization> tencentOAuth;
    LoginBlock disMissVcBlock;

  private:
    void makeAuthorization();
};

}  // namespace kv
