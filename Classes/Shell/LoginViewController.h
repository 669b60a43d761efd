// The login screen: password login, the platform row (QQ, WeChat, Weibo as
// installed), the register and forgotten-password links, and the cancel
// button. It reports each attempt's result and runs `closedBlock` once when
// it goes away, whatever the reason. The WeChat steps also run on a screen
// that is not on display, made for WeChat's answer.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/InFlightGuard.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class ImageView;
class Label;
class NavigationController;

// Posted by the application delegate with the Weibo kit's authorisation
// answer (a WeiboResponse) as the object.
inline constexpr const char kFetchSinaUserInfoNotification[] = "FETCHSINAUSERINFO";
// Posted after a password login so that screens refresh for the new member.
inline constexpr const char kUserLoginingOutKey[] = "UserLoginingOutKey";

inline constexpr long kLoginUserNameFieldTag = 8912;
inline constexpr long kLoginPasswordFieldTag = 8913;

class LoginViewController : public ViewController, public TextFieldDelegate {
  public:
    using ResultBlock = std::function<void(bool)>;

    LoginViewController();
    ~LoginViewController() override;

    static std::shared_ptr<LoginViewController> initWithResultBlock(ResultBlock resultBlock);

    // --- Where the WeChat and Weibo web interfaces are --------------------------------
    // Set here, else $KOVANTO_WECHAT_API / $KOVANTO_WEIBO_API, else the
    // platforms' own addresses; always with a trailing slash.
    static std::string weChatApiBaseAddress();
    static void setWeChatApiBaseAddress(std::string address);
    static std::string weiboApiBaseAddress();
    static void setWeiboApiBaseAddress(std::string address);

    // Runs exactly once when the screen goes away.
    std::function<void()> closedBlock;
    // The gate's completion; may be empty.
    ResultBlock resultBlock;

    // --- Layout ---------------------------------------------------------------------------
    std::shared_ptr<TextField> userNameTextField;
    std::shared_ptr<TextField> userPwdTextField;
    std::shared_ptr<Button> loginBtn;
    std::shared_ptr<Button> registBtn;
    std::shared_ptr<Button> qqButton;
    std::shared_ptr<Button> wXButton;
    std::shared_ptr<Button> weibButton;
    std::shared_ptr<Label> qqLabel;
    std::shared_ptr<Label> wXLabel;
    std::shared_ptr<Label> weibLabel;
    std::shared_ptr<ImageView> _leftView;
    std::shared_ptr<ImageView> _rightView;
    std::shared_ptr<Label> _threeLoginLabel;
    std::shared_ptr<Button> _otherLoginBtn;

    // --- Actions --------------------------------------------------------------------------
    void loginBtnDidTapped();
    void qqLogin();
    void weixinLogin();
    void weiBoLogin();
    void forgetPasswordAction();
    void registeNewAccountAction();
    void userOtherLoginingAction();
    void backBarBtnDidTapped();

    void loginWithName(const std::string& name, const std::string& password);
    // Both fields filled; otherwise the alert and NO.
    bool isValidToSubmit();

    // --- WeChat ---------------------------------------------------------------------------
    // False when WeChat could not be asked.
    bool sendAuthRequest();
    // Called with WeChat's authorisation code.
    void getAccess_token(const std::string& code);
    void getUserInfo(const std::string& accessToken, const std::string& openId);
    // nil: the WeChat login failed before the service was asked.
    void wxFetchData(const Value& login);

    // --- Weibo, QQ ------------------------------------------------------------------------
    void fetchSinaUserInfo(const Notification& notification);
    // Completes a QQ or Weibo login; nil: the platform gave nothing.
    void snsFetchData(const Value& login);

    void setNormalViewFrame(bool flag);

    // --- View controller and text fields --------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
    bool textFieldShouldReturn(TextField& textField) override;

    // Runs `closedBlock` once if this screen was presented and is no longer.
    // The profile completion pushed above it asks the same when it leaves.
    void checkGoneAway();

  private:
    void LoginViewControllerNib();
    void layoutPlatformRow();
    void screenWentAway();
    // The login screen the gate presented, found from the window's root.
    static std::shared_ptr<NavigationController> presentedLoginNavigation();
    static void dismissThroughTabBar();

    // One authorisation with QQ, WeChat or Weibo at a time, from the tap until
    // its answer or the member's return to the app; false when one runs or a
    // login from this screen succeeded.
    bool authorisationBegins();
    void authorisationEnded();

    ObserverSet observers_;
    // The password login and the login of a platform's answer.
    InFlightGuard loginGuard_;
    InFlightGuard authoriseGuard_;
    std::optional<InFlightGuard::Ticket> authorising_;
    bool wasPresented_ = false;
    bool closed_ = false;
    bool focusedOnce_ = false;
};

}  // namespace kv
