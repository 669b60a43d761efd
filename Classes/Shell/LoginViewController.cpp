/*
 * Logs a member in with a name and password or through QQ, Weibo or WeChat, and closes the login
 * flow afterwards. A platform login runs in stages: authoriseGuard_ covers the trip to the other
 * app, the answer becomes a login dictionary, and UserModel logs in with it. Password, QQ and
 * Weibo logins share loginGuard_ and use resultBlock; the WeChat answer uses neither, since it may
 * reach another instance of this class, and finds the presented flow through the window. Closing
 * ends in screenWentAway, which acts once however many paths reach it.
 */
#include "Shell/LoginViewController.h"

#include <cstdlib>
#include <mutex>

#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/WeakCall.h"
#include "Foundation/WebSiteAddress.h"
#include "Shell/AppDelegate.h"
#include "Shell/FindPasswordViewController.h"
#include "Shell/RegisterViewController.h"
#include "Shell/ShareQQ.h"
#include "Shell/TavorTabBarController.h"
#include "Shell/UserModel.h"
#include "Shell/VerificationCodeCountdown.h"
#include "Shell/thirdLoginMessageVC.h"
#include "device/QQKit.h"
#include "device/WeChatKit.h"
#include "device/WeiboKit.h"
#include "foundation/Dispatch.h"
#include "foundation/Json.h"
#include "foundation/Singleton.h"
#include "foundation/UserDefaults.h"
#include "net/HttpClient.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/Toast.h"
#include "ui/Window.h"

namespace kv {

namespace {

// Registered with WeChat beside the app id the kit holds.
constexpr const char kWeChatAppSecret[] = "5c6aa78d73f0970548962638017496da";
// Both defaults end in a slash because the request paths are appended as they are, without a
// leading one.
constexpr const char kDefaultWeChatApi[] = "https://api.weixin.qq.com/";
constexpr const char kDefaultWeiboApi[] = "https://api.weibo.com/";
constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
constexpr double kFailureMessageSeconds = 0.5;
constexpr double kWeiboTimeout = 30;

// Addresses set at run time, shared by all instances of the screen. The mutex guards both strings,
// and an empty string means that nothing was set.
struct SocialWebAddresses {
    std::mutex mutex;
    std::string weChat;
    std::string weibo;
};

// Adds the slash that fetch relies on when it joins base and path. An empty address stays empty,
// so it still counts as not set.
std::string withSlash(std::string address) {
    if (!address.empty() && address.back() != '/') address += '/';
    return address;
}

// The address set by code wins, then the environment variable, then the fallback. The member
// pointer picks the WeChat or the Weibo string, so one lookup serves both.
std::string configuredAddress(std::string SocialWebAddresses::*field, const char* environment,
                              const char* fallback) {
    auto addresses = SharedInstance<SocialWebAddresses>::get();
    {
        std::lock_guard lock(addresses->mutex);
        // The copy for the caller is made while the lock is still held, so a concurrent
        // configureAddress cannot change the string midway.
        if (!((*addresses).*field).empty()) return (*addresses).*field;
    }
    // A variable that exists but is empty counts as unset and gives way to the fallback.
    const char* env = std::getenv(environment);
    return withSlash(env && *env ? env : fallback);
}

// Setting an empty address takes the override away again: configuredAddress then falls through to
// the environment or the default.
void configureAddress(std::string SocialWebAddresses::*field, std::string address) {
    auto addresses = SharedInstance<SocialWebAddresses>::get();
    std::lock_guard lock(addresses->mutex);
    (*addresses).*field = withSlash(std::move(address));
}

// The platforms' web interfaces are outside the service: a client of their
// own, without the API's standing headers.
struct SocialWebClient {
    // fetch hands this client base + path of the platform, so the target comes from there and not
    // from the address given here.
    HttpClient client{*Url::parse("http://127.0.0.1/")};
};

// GET of `base` + `path` with the query; `done` on the main queue with the
// body, or nothing after a transport failure.
void fetch(const std::string& base, const std::string& path, const Value& query, double timeout,
           std::function<void(std::optional<std::string> body)> done) {
    HttpClient& client = SharedInstance<SocialWebClient>::get()->client;
    std::optional<HttpRequest> request = client.requestWithMethod("GET", base + path, query);
    if (!request) {
        // Even a request that could not be built is answered on a later turn of the main queue, so
        // `done` does not run inside the caller.
        dispatch::main([done = std::move(done)] { done(std::nullopt); });
        return;
    }
    request->timeoutInterval = timeout;
    // Cookies stay out of these requests, so one member's platform session does not carry over
    // into the next login.
    request->shouldHandleCookies = false;
    client.send(std::move(*request), [done = std::move(done)](HttpOperation& operation) {
        const auto& error = operation.httpError();
        // An error of the HTTP domain still brought an answer, so its body is passed on and the
        // caller finds the expected fields missing. Any other error counts as a transport failure
        // and yields nothing.
        if (error && error->domain != kHTTPErrorDomain) {
            done(std::nullopt);
            return;
        }
        done(operation.responseString());
    });
}

// A missing body, text that is not JSON and JSON of another kind, such as an array, all come out
// as the same null value. The callers therefore judge an answer by the fields they need.
Value parseDictionary(const std::optional<std::string>& body) {
    if (!body) return Value();
    Result<Value> parsed = parseJSON(*body);
    if (!parsed || !parsed->isDictionary()) return Value();
    return *parsed;
}

// A text value of an answer; empty for anything else.
std::string textOf(const Value& value) {
    return value.isString() || value.isNumber() ? value.stringValue() : std::string();
}

// Leaves the key out altogether when the platform sent no text or number, instead of storing an
// empty string. Numbers are stored as text.
void setIfPresent(Value& login, std::string_view key, const Value& value) {
    if (value.isString() || value.isNumber()) login.set(key, value.stringValue());
}

// Prefers the app's own window and falls back to the key window. The result can be null, so
// callers test it.
std::shared_ptr<Window> appWindow() {
    std::shared_ptr<Window> window = AppDelegate::shared()->window;
    return window ? window : Application::shared()->keyWindow();
}

// The message goes on the window and not on this screen's view, because a WeChat answer may be
// handled by an instance that is not on display.
void showFailureOnWindow() {
    if (auto window = appWindow())
        Toast::show(*window, "登录失败", kFailureMessageSeconds, ToastPosition::Center);
}

// Gives both fields the same look. The icon's centre (25, 23.5) is the middle of the 50 by 47 left
// view, which also keeps the text 50 points away from the edge.
void styleField(TextField& field, const char* imageName) {
    auto left = std::make_shared<View>(Rect{0, 0, 50, 47});
    left->setBackgroundColor(Color::clear());
    auto icon = std::make_shared<ImageView>(Image::named(imageName));
    icon->setCenter(Point{25, 23.5});
    left->addSubview(icon);
    field.setLeftView(left);
    field.setLeftViewMode(TextFieldViewMode::Always);
    field.setTextColor(Color::black());
    field.setPlaceholderColor(Color::rgb(210, 210, 210));
    field.layer()->setBorderWidth(0.8);
    field.layer()->setBorderColor(Color::rgb(222, 210, 201));
}

// Shifts the view from where it stands now, so calling it twice moves it twice.
void moveBy(View& view, double dx) {
    Rect frame = view.frame();
    frame.origin.x += dx;
    view.setFrame(frame);
}

}  // namespace

LoginViewController::LoginViewController() = default;

// The fields hold this screen as a plain delegate pointer and are shared objects that may outlive
// it, so the pointer is cleared. They are null if the view was never loaded.
LoginViewController::~LoginViewController() {
    if (userNameTextField) userNameTextField->setDelegate(nullptr);
    if (userPwdTextField) userPwdTextField->setDelegate(nullptr);
}

// The screen has to be owned by a shared_ptr, since its actions call weak_from_this and
// shared_from_this.
std::shared_ptr<LoginViewController> LoginViewController::initWithResultBlock(ResultBlock resultBlock) {
    auto controller = std::make_shared<LoginViewController>();
    controller->resultBlock = std::move(resultBlock);
    return controller;
}

std::string LoginViewController::weChatApiBaseAddress() {
    return configuredAddress(&SocialWebAddresses::weChat, "KOVANTO_WECHAT_API", kDefaultWeChatApi);
}

void LoginViewController::setWeChatApiBaseAddress(std::string address) {
    configureAddress(&SocialWebAddresses::weChat, std::move(address));
}

std::string LoginViewController::weiboApiBaseAddress() {
    return configuredAddress(&SocialWebAddresses::weibo, "KOVANTO_WEIBO_API", kDefaultWeiboApi);
}

void LoginViewController::setWeiboApiBaseAddress(std::string address) {
    configureAddress(&SocialWebAddresses::weibo, std::move(address));
}

// --- Layout --------------------------------------------------------------------------------

void LoginViewController::LoginViewControllerNib() {
    // Needs the root view to exist already, which loadView ensures by calling the base class
    // first.
    View& root = *viewIfLoaded();

    userNameTextField = std::make_shared<TextField>(Rect{20, 28, 280, 47});
    // textFieldShouldReturn tells the two fields apart by these tags.
    userNameTextField->setTag(kLoginUserNameFieldTag);
    userNameTextField->setPlaceholder("请输入用户名");
    userNameTextField->setReturnKeyType(ReturnKeyType::Next);
    // Starts at 74 while the field above ends at 28 + 47 = 75; the overlap of one point lets the
    // two borders meet as a single line.
    userPwdTextField = std::make_shared<TextField>(Rect{20, 74, 280, 47});
    userPwdTextField->setTag(kLoginPasswordFieldTag);
    userPwdTextField->setPlaceholder("请输入密码");
    userPwdTextField->setSecureTextEntry(true);
    userPwdTextField->setReturnKeyType(ReturnKeyType::Go);
    styleField(*userNameTextField, "Login_User");
    styleField(*userPwdTextField, "Login_PassWord");
    for (const auto& field : {userNameTextField, userPwdTextField}) {
        field->setBackgroundColor(Color::white());
        field->setFont(Font::named(kFontName, 15));
        field->setClearButtonMode(TextFieldViewMode::WhileEditing);
        root.addSubview(field);
    }

    loginBtn = std::make_shared<Button>(Rect{20, 141, 280, 42});
    loginBtn->setTitle("登录");
    loginBtn->setTitleColor(Color::white());
    loginBtn->setBackgroundColor(Color::rgb(226, 75, 62));
    loginBtn->titleLabel()->setFont(Font::named(kFontName, 17));
    loginBtn->layer()->setCornerRadius(4);
    root.addSubview(loginBtn);

    registBtn = std::make_shared<Button>(Rect{20, 193, 100, 30});
    registBtn->setTitle("注册新账号");
    registBtn->setTitleColor(Color::rgb(160, 110, 80));
    registBtn->titleLabel()->setFont(Font::named(kFontName, 14));
    registBtn->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    root.addSubview(registBtn);
    // Puts the keyboard away, which covers the platform row below.
    _otherLoginBtn = std::make_shared<Button>(Rect{180, 193, 120, 30});
    _otherLoginBtn->setTitle("其他方式登录");
    _otherLoginBtn->setTitleColor(Color::rgb(160, 110, 80));
    _otherLoginBtn->titleLabel()->setFont(Font::named(kFontName, 14));
    _otherLoginBtn->setContentHorizontalAlignment(ContentHorizontalAlignment::Right);
    root.addSubview(_otherLoginBtn);

    // The platform row: a caption between two lines, three buttons with captions.
    _leftView = std::make_shared<ImageView>(Rect{20, 310, 85, 1});
    _leftView->setImage(Image::named("line_2"));
    _rightView = std::make_shared<ImageView>(Rect{215, 310, 85, 1});
    _rightView->setImage(Image::named("line_2"));
    // Fills the gap between the two lines exactly: the left one ends at 20 + 85 = 105, and 105 +
    // 110 = 215 is where the right one begins.
    _threeLoginLabel = std::make_shared<Label>(Rect{105, 300, 110, 20});
    _threeLoginLabel->setText("使用合作账号登录");
    _threeLoginLabel->setFont(Font::named(kFontName, 12));
    _threeLoginLabel->setTextColor(Color::rgb(150, 130, 115));
    _threeLoginLabel->setTextAlignment(TextAlignment::Center);
    _threeLoginLabel->setBackgroundColor(Color::clear());
    for (const auto& view :
         std::initializer_list<std::shared_ptr<View>>{_leftView, _rightView, _threeLoginLabel})
        root.addSubview(view);

    // One row of the table below. The pointers lead to the member variables, so the loop can
    // create each button and label and store them in the right place.
    struct Platform {
        std::shared_ptr<Button>* button;
        std::shared_ptr<Label>* label;
        const char* image;
        const char* caption;
        double x;
    };
    // Buttons are 45 wide and 70 apart. Each label is 10 wider and starts 5 further left, so both
    // share a centre: for QQ, 67.5 + 22.5 = 90 and 62.5 + 27.5 = 90.
    for (const Platform& p : {Platform{&qqButton, &qqLabel, "qqpenguin", "QQ", 67.5},
                              Platform{&wXButton, &wXLabel, "weixin", "微信", 137.5},
                              Platform{&weibButton, &weibLabel, "weibo", "微博", 207.5}}) {
        *p.button = std::make_shared<Button>(Rect{p.x, 340, 45, 45});
        (*p.button)->setImage(Image::named(p.image));
        root.addSubview(*p.button);
        *p.label = std::make_shared<Label>(Rect{p.x - 5, 390, 55, 18});
        (*p.label)->setText(p.caption);
        (*p.label)->setFont(Font::named(kFontName, 12));
        (*p.label)->setTextColor(Color::rgb(120, 100, 90));
        (*p.label)->setTextAlignment(TextAlignment::Center);
        (*p.label)->setBackgroundColor(Color::clear());
        root.addSubview(*p.label);
    }
}

// Hides the platforms whose app is not installed and closes the gaps they leave. It works from the
// positions set in LoginViewControllerNib and shifts them relatively, so it must run once per
// loaded view.
void LoginViewController::layoutPlatformRow() {
    const bool qq = QQKit::shared()->isQQInstalled();
    const bool wx = WeChatKit::shared()->isWXAppInstalled();
    const bool wb = WeiboKit::shared()->isWeiboAppInstalled();
    auto hide = [](const std::shared_ptr<Button>& button, const std::shared_ptr<Label>& label) {
        button->setHidden(true);
        label->setHidden(true);
    };
    auto move = [](const std::shared_ptr<Button>& button, const std::shared_ptr<Label>& label, double dx) {
        moveBy(*button, dx);
        moveBy(*label, dx);
    };
    if (!qq) hide(qqButton, qqLabel);
    if (!wx) hide(wXButton, wXLabel);
    if (!wb) hide(weibButton, weibLabel);
    // Without QQ, Weibo goes from 207.5 to 167.5 and WeChat from 137.5 to 87.5. The other
    // combinations with a shift follow below; WeChat alone already stands in the middle, and QQ
    // with Weibo lies evenly around it, so neither needs one.
    if (!qq && wx && wb) {
        move(weibButton, weibLabel, -40);
        move(wXButton, wXLabel, -50);
    } else if (qq && wx && !wb) {
        move(qqButton, qqLabel, 30);
        move(wXButton, wXLabel, 70);
    } else if (qq && !wx && !wb) {
        // QQ alone takes its place from the hidden Weibo button: 207.5 - 70 = 137.5, the middle
        // position on a 320-point width.
        qqButton->setFrame(weibButton->frame().offsetBy(-70, 0));
        qqLabel->setFrame(weibLabel->frame().offsetBy(-65, 0));
    } else if (!qq && !wx && wb) {
        move(weibButton, weibLabel, -70);
    } else if (!qq && !wx && !wb) {
        // With no platform left, the caption, its lines and the button that uncovers the row would
        // point at nothing, so they go too.
        _leftView->setHidden(true);
        _rightView->setHidden(true);
        _threeLoginLabel->setHidden(true);
        _otherLoginBtn->setHidden(true);
    }
}

// --- View controller ---------------------------------------------------------------------------

void LoginViewController::loadView() {
    // The base class creates the root view to which the layout adds its subviews, so this order
    // matters.
    ViewController::loadView();
    LoginViewControllerNib();
}

// Connects the controls that loadView built. The observers hold the screen weakly and take a
// strong reference just for the call, so a notification neither keeps it alive nor reaches a
// destroyed one.
void LoginViewController::viewDidLoad() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The captured `this` is used only while viewDidLoad runs; what the controls keep is the
    // result of weakCall.
    auto action = [this](void (LoginViewController::*method)()) { return weakCall(*this, method); };

    for (const auto& field : {userNameTextField, userPwdTextField}) field->setDelegate(this);
    const double screenHeight = Screen::bounds().size.height;
    view()->setBackgroundColor(Color::pattern(Image::named(screenHeight == 568 ? "bg-568h" : "bg")));
    setTitle("会员登陆");

    auto forget = std::make_shared<Button>(Rect{0, 0, 80, 30});
    forget->setTitle("忘记密码?");
    forget->setTitleColor(Color::white());
    forget->setBackgroundColor(Color::clear());
    forget->titleLabel()->setFont(Font::named(kFontName, 14));
    forget->setContentHorizontalAlignment(ContentHorizontalAlignment::Right);
    forget->addTarget(action(&LoginViewController::forgetPasswordAction), ControlEvents::TouchUpInside);
    navigationItem()->setRightBarButtonItem(BarButtonItem::initWithCustomView(forget));
    navigationItem()->setLeftBarButtonItems(UIViewDraw::lineBarButtonsWithTarget(
        action(&LoginViewController::backBarBtnDidTapped), "nav_bar_btn_cancel", std::string(), true));

    loginBtn->addTarget(action(&LoginViewController::loginBtnDidTapped), ControlEvents::TouchUpInside);
    registBtn->addTarget(action(&LoginViewController::registeNewAccountAction), ControlEvents::TouchUpInside);
    _otherLoginBtn->addTarget(action(&LoginViewController::userOtherLoginingAction),
                              ControlEvents::TouchUpInside);
    qqButton->addTarget(action(&LoginViewController::qqLogin), ControlEvents::TouchUpInside);
    wXButton->addTarget(action(&LoginViewController::weixinLogin), ControlEvents::TouchUpInside);
    weibButton->addTarget(action(&LoginViewController::weiBoLogin), ControlEvents::TouchUpInside);

    // Weibo's answer comes as a notification and not through a callback, so the screen must be
    // listening before weiBoLogin sends its request.
    observers_.observe(kFetchSinaUserInfoNotification, [weak](const Notification& notification) {
        if (auto self = std::dynamic_pointer_cast<LoginViewController>(weak.lock()))
            self->fetchSinaUserInfo(notification);
    });
    // Back from the other app, with or without an answer: its authorisation is over.
    observers_.observe(kApplicationDidBecomeActiveNotification, [weak](const Notification&) {
        if (auto self = std::dynamic_pointer_cast<LoginViewController>(weak.lock())) self->authorisationEnded();
    });

    // Comes last because it moves and hides views created in loadView, and belongs here and not in
    // viewDidAppear because its shifts would add up on every appearance.
    layoutPlatformRow();
}

void LoginViewController::viewDidAppear(bool) {
    // Remembered while the screen is up: checkGoneAway later needs it to tell a presentation that
    // has ended from one that never took place.
    if (presentingViewController()) wasPresented_ = true;
    // Runs at each appearance, so a name cached while another screen was on top shows up on
    // return. An empty cache leaves the typed text alone.
    const std::string cachedName = UserDefaults::standard()->stringForKey(kUserDefaultCachedLoginNameKey);
    if (!cachedName.empty()) userNameTextField->setText(cachedName);
    // The keyboard opens by itself on the first appearance only, not each time the member comes
    // back from a pushed screen.
    if (!focusedOnce_) {
        focusedOnce_ = true;
        userNameTextField->becomeFirstResponder();
    }
}

// Also called when a pushed screen covers this one. The presentation still stands then, and
// checkGoneAway does nothing.
void LoginViewController::viewDidDisappear(bool) {
    // The presentation ends after the disappearance; look once it has.
    std::weak_ptr<ViewController> weak = weak_from_this();
    dispatch::main([weak] {
        if (auto self = std::dynamic_pointer_cast<LoginViewController>(weak.lock())) self->checkGoneAway();
    });
}

// Called from viewDidDisappear and, when a later screen of the flow was on top at the end, from
// tellLoginWhenFlowGone.
void LoginViewController::checkGoneAway() {
    if (wasPresented_ && !presentingViewController()) screenWentAway();
}

void LoginViewController::screenWentAway() {
    // A dismissal can arrive here twice, from its completion and from checkGoneAway; the flag lets
    // the first through and drops the rest.
    if (closed_) return;
    closed_ = true;
    // The flow's pushes hid the tab bar; the tabs are seen again as they are.
    AppDelegate::shared()->showTabBarForVisibleStack(false);
    // The block is taken out of the member before it runs, so whatever it captured is released
    // afterwards and a nested call finds nothing to run again.
    if (auto closed = std::move(closedBlock)) {
        closedBlock = nullptr;
        closed();
    }
}

void LoginViewController::touchesBegan(const std::vector<Touch>& touches, const Event& event) {
    // On a short screen, 480 points high for example, a tap beside the fields puts the keyboard
    // away and stops here. From 500 points up, the touch goes to the base class.
    if (Screen::bounds().size.height < 500) {
        view()->endEditing(true);
        return;
    }
    ViewController::touchesBegan(touches, event);
}

// The return key moves from the name to the password and from there submits, exactly as a tap on
// the login button would.
bool LoginViewController::textFieldShouldReturn(TextField& textField) {
    if (textField.tag() == kLoginPasswordFieldTag) {
        loginBtnDidTapped();
    } else if (textField.tag() == kLoginUserNameFieldTag) {
        userPwdTextField->becomeFirstResponder();
    }
    return true;
}

// Only ends editing: this screen does not move its view for the keyboard, so there is no frame to
// restore and the animation flag is not used.
void LoginViewController::setNormalViewFrame(bool) {
    view()->endEditing(true);
}

// --- Password login -----------------------------------------------------------------------------

bool LoginViewController::isValidToSubmit() {
    // Only emptiness is tested; a single space passes and is left to the login itself to judge.
    if (!userNameTextField->text().empty() && !userPwdTextField->text().empty()) return true;
    Tool::alertWithTitle("登入失败", "用户名和密码不能为空", "好", std::nullopt);
    return false;
}

// Reached from the button and from the password field's return key. The two counters are set to
// zero before the check, so this happens even when the input is rejected.
void LoginViewController::loginBtnDidTapped() {
    view()->endEditing(true);
    auto defaults = UserDefaults::standard();
    defaults->setInteger(0, "MessageDetailAPSNTOTALTag");
    defaults->setInteger(0, "NEWTag");
    if (!isValidToSubmit()) return;
    loginWithName(userNameTextField->text(), userPwdTextField->text());
}

void LoginViewController::loginWithName(const std::string& name, const std::string& password) {
    // No ticket is given while a login is running or after one succeeded, so a double tap sends a
    // single request.
    auto ticket = loginGuard_.begin();
    if (!ticket) return;
    // Both callbacks hold the screen strongly, so it and its overlay last until the answer is in.
    // Exactly these callbacks settle the ticket.
    auto self = std::static_pointer_cast<LoginViewController>(shared_from_this());
    auto overlay = showDimmedOverlay(*view());
    view()->endEditing(true);
    UserModel::sharedUser()->userLoginWithName(
        name, password,
        [self, overlay, ticket = *ticket] {
            ticket.succeeded();
            overlay->hide(true);
            if (self->resultBlock) self->resultBlock(true);
            // The result block has already run when the dismissal starts, whereas closedBlock
            // waits until the dismissal is over.
            self->dismissViewControllerAnimated(true, [self] { self->screenWentAway(); });
            NotificationCenter::defaultCenter().post(kUserLoginingOutKey);
        },
        [self, overlay, ticket = *ticket] {
            // Opens the guard again, and since the screen stays up, the member can correct the
            // input and try once more.
            ticket.failed();
            overlay->hide(true);
            if (self->resultBlock) self->resultBlock(false);
        });
}

// --- QQ and Weibo ---------------------------------------------------------------------------------

bool LoginViewController::authorisationBegins() {
    // A member already logged in from this screen sends nothing more.
    if (loginGuard_.held()) return false;
    // The guard is common to the three platforms: while QQ is being asked, a tap on WeChat or
    // Weibo gets false and does nothing. A caller that gets true must see to it that
    // authorisationEnded follows.
    auto ticket = authoriseGuard_.begin();
    if (!ticket) return false;
    authorising_ = std::move(ticket);
    return true;
}

// Reports failed() even after a good answer, because that merely frees the guard for another try;
// the login proper is covered by loginGuard_. The answer and the return to the app both call this,
// and the second call finds no ticket.
void LoginViewController::authorisationEnded() {
    if (authorising_) authorising_->failed();
    authorising_.reset();
}

void LoginViewController::qqLogin() {
    if (!authorisationBegins()) return;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The answer may come long after the member left the app, so the callback holds the screen
    // weakly and drops the identity if the screen is gone.
    ShareQQ::sharedInstance()->TencentLoginOAuth([weak](const Value& identity) {
        if (auto self = std::dynamic_pointer_cast<LoginViewController>(weak.lock()))
            self->snsFetchData(identity);
    });
    // Without QQ an alert said so and no answer comes.
    if (!QQKit::shared()->isQQInstalled()) authorisationEnded();
}

void LoginViewController::weiBoLogin() {
    if (!authorisationBegins()) return;
    // When the request cannot be sent, no notification will follow, so the ticket is released
    // right away.
    if (!WeiboKit::shared()->sendRequest(WeiboAuthorizeRequest{"all", webSiteBaseAddress()})) authorisationEnded();
}

// Second stage of the Weibo login: with the user id and token from the answer it asks for the
// profile and passes the result to snsFetchData.
void LoginViewController::fetchSinaUserInfo(const Notification& notification) {
    const auto* answer = static_cast<const WeiboResponse*>(notification.object);
    // Comes before the null check, so an answer without an object frees the platform buttons as
    // well.
    authorisationEnded();
    if (!answer) return;
    // Copied because the callback below runs after this notification has been delivered, when its
    // object may no longer exist.
    const std::string userId = answer->userID;
    Value query = Value::dictionary();
    query.set("source", "wb" + WeiboKit::shared()->appKey());
    query.set("access_token", answer->accessToken);
    query.set("uid", userId);
    std::weak_ptr<ViewController> weak = weak_from_this();
    fetch(weiboApiBaseAddress(), "2/users/show.json", query, kWeiboTimeout,
          [weak, userId](std::optional<std::string> body) {
              auto self = std::dynamic_pointer_cast<LoginViewController>(weak.lock());
              // A connection error ends the Weibo login quietly.
              if (!self || !body) return;
              const Value profile = parseDictionary(body);
              // Something did come back here, but without a usable id or name. Unlike a lost
              // connection this counts as a failed login: the null value makes snsFetchData show
              // the message and report false.
              if (userId.empty() || textOf(profile["name"]).empty()) {
                  self->snsFetchData(Value());
                  return;
              }
              Value login = Value::dictionary();
              login.set("userId", userId);
              login.set("nickName", textOf(profile["name"]));
              // The picture is optional, whereas the id and the name were required above.
              setIfPresent(login, "portraitImgUrl", profile["avatar_large"]);
              login.set("cp", "WB");
              self->snsFetchData(login);
          });
}

// Common last stage for QQ and Weibo. Anything but a dictionary means that the platform login
// failed, and then neither a ticket nor a request is used.
void LoginViewController::snsFetchData(const Value& login) {
    authorisationEnded();
    if (!login.isDictionary()) {
        showFailureOnWindow();
        if (resultBlock) resultBlock(false);
        return;
    }
    // A second answer while the first logs in, or after it did, posts nothing.
    auto ticket = loginGuard_.begin();
    if (!ticket) return;
    auto self = std::static_pointer_cast<LoginViewController>(shared_from_this());
    auto overlay = showDimmedOverlay(*view());
    std::weak_ptr<ViewController> weak = self;
    // Editing ends on the next turn of the main queue, not during this call, and is skipped if the
    // screen has gone by then.
    dispatch::main([weak] {
        if (auto screen = weak.lock()) screen->view()->endEditing(true);
    });
    UserModel::sharedUser()->SNSToLoginWithDict(
        login,
        [self, overlay, ticket = *ticket] {
            ticket.succeeded();
            overlay->hide(true);
            if (self->resultBlock) self->resultBlock(true);
            // A new member still has details to fill in, so the flow stays presented and the next
            // screen is pushed onto it. A known member is done and the flow closes without
            // animation.
            if (UserModel::sharedUser()->isNewUser) {
                auto completion = std::make_shared<thirdLoginMessageVC>();
                completion->isThirdLogin = true;
                if (auto* navigation = self->navigationController())
                    navigation->pushViewController(completion, true);
            } else {
                self->dismissViewControllerAnimated(false, [self] { self->screenWentAway(); });
            }
        },
        [self, overlay, ticket = *ticket] {
            ticket.failed();
            overlay->hide(true);
            if (self->resultBlock) self->resultBlock(false);
        });
}

// --- WeChat ------------------------------------------------------------------------------------------

void LoginViewController::weixinLogin() {
    // WeChat answers through a screen of its own (getAccess_token); this one
    // lets go when the member is back.
    if (!authorisationBegins()) return;
    // False means that WeChat was not opened, so no return to the app would release the ticket.
    if (!sendAuthRequest()) authorisationEnded();
}

bool LoginViewController::sendAuthRequest() {
    return WeChatKit::shared()->sendAuthReq("snsapi_userinfo", "Kovanto");
}

// First of two WeChat requests: the code is exchanged for an access token and an openid, and
// getUserInfo reads the profile with them. Each outcome ends in wxFetchData.
void LoginViewController::getAccess_token(const std::string& code) {
    if (auto window = appWindow()) {
        // Laid over the window because this instance's own view may not be visible. The overlay is
        // not kept; wxFetchData finds it through the window and hides it.
        showDimmedOverlay(*window);
        window->endEditing(true);
    }
    Value query = Value::dictionary();
    query.set("appid", WeChatKit::shared()->appId());
    query.set("secret", kWeChatAppSecret);
    query.set("code", code);
    query.set("grant_type", "authorization_code");
    // Held until WeChat's answers are in: this screen may be the one made for them.
    auto self = std::static_pointer_cast<LoginViewController>(shared_from_this());
    fetch(weChatApiBaseAddress(), "sns/oauth2/access_token", query, HttpClient::kDefaultTimeoutInterval,
          [self](std::optional<std::string> body) {
              const Value token = parseDictionary(body);
              const std::string accessToken = textOf(token["access_token"]);
              const std::string openId = textOf(token["openid"]);
              // A lost connection, an unreadable body and an answer without the two fields all end
              // here, so WeChat shows the failure message even where Weibo stays quiet.
              if (accessToken.empty() || openId.empty()) {
                  self->wxFetchData(Value());
                  return;
              }
              self->getUserInfo(accessToken, openId);
          });
}

void LoginViewController::getUserInfo(const std::string& accessToken, const std::string& openId) {
    Value query = Value::dictionary();
    query.set("access_token", accessToken);
    query.set("openid", openId);
    auto self = std::static_pointer_cast<LoginViewController>(shared_from_this());
    fetch(weChatApiBaseAddress(), "sns/userinfo", query, HttpClient::kDefaultTimeoutInterval,
          [self](std::optional<std::string> body) {
              const Value profile = parseDictionary(body);
              // The openid decides whether the profile is valid. Nickname, picture and unionid may
              // be missing and are then left out of the login.
              if (textOf(profile["openid"]).empty()) {
                  self->wxFetchData(Value());
                  return;
              }
              Value login = Value::dictionary();
              login.set("userId", textOf(profile["openid"]));
              setIfPresent(login, "nickName", profile["nickname"]);
              setIfPresent(login, "portraitImgUrl", profile["headimgurl"]);
              login.set("cp", "APP_WX");
              setIfPresent(login, "unionId", profile["unionid"]);
              self->wxFetchData(login);
          });
}

// Last stage for WeChat. It touches neither loginGuard_ nor resultBlock, because both belong to an
// instance that may not be the one the member sees.
void LoginViewController::wxFetchData(const Value& login) {
    // Captures nothing and looks the window up when it runs, so the same function serves the early
    // exit, the success and, passed directly, the failure of the login.
    auto hideOverlay = [] {
        if (auto window = appWindow()) ProgressOverlay::hideFor(*window, true);
    };
    if (!login.isDictionary()) {
        hideOverlay();
        showFailureOnWindow();
        return;
    }
    auto self = std::static_pointer_cast<LoginViewController>(shared_from_this());
    UserModel::sharedUser()->SNSToLoginWithDict(
        login,
        [self, hideOverlay] {
            hideOverlay();
            if (UserModel::sharedUser()->isNewUser) {
                // The next screen must go onto the flow on display, not onto this instance's own
                // stack. If the member closed the flow in the meantime, nothing is pushed.
                auto navigation = presentedLoginNavigation();
                if (!navigation) return;
                auto completion = std::make_shared<thirdLoginMessageVC>();
                completion->isThirdLogin = true;
                navigation->pushViewController(completion, true);
            } else {
                // The tab bar controller is asked to dismiss, since this instance may not be part
                // of what is presented.
                dismissThroughTabBar();
            }
        },
        hideOverlay);
}

// --- Leaving ------------------------------------------------------------------------------------------

std::shared_ptr<NavigationController> LoginViewController::presentedLoginNavigation() {
    // Follows the chain of presentations upwards from the window's root until a navigation stack
    // contains a login screen. If the root shows a player and the player shows the login, the
    // second step finds it. The root itself is not tested, and without a match the result is null.
    auto window = appWindow();
    std::shared_ptr<ViewController> shown = window ? window->rootViewController() : nullptr;
    // The gate presents over whatever the root already shows.
    for (shown = shown ? shown->presentedViewController() : nullptr; shown;
         shown = shown->presentedViewController()) {
        auto navigation = std::dynamic_pointer_cast<NavigationController>(shown);
        // A navigation controller alone is not enough, as other presented screens may have one
        // too.
        if (navigation && findViewController<LoginViewController>(navigation->viewControllers()))
            return navigation;
    }
    return nullptr;
}

void LoginViewController::dismissThroughTabBar() {
    auto app = AppDelegate::shared();
    app->tab()->dismissViewControllerAnimated(true, [app] {
        // After a login the visible tab stays as it is. If the member left without one, it goes
        // back to its root, away from a page that may need a member. The check waits for the end
        // of the dismissal.
        if (!UserModel::sharedUser()->isCurrentAuthorized()) app->returnVisibleTabToRoot();
    });
}

// Cancelling reports false before the flow closes. screenWentAway is not called here but follows
// through viewDidDisappear and checkGoneAway.
void LoginViewController::backBarBtnDidTapped() {
    userNameTextField->resignFirstResponder();
    userPwdTextField->resignFirstResponder();
    if (resultBlock) resultBlock(false);
    dismissThroughTabBar();
}

// Pushed onto the same stack, so the flow remains presented and checkGoneAway does not take the
// disappearance of this screen for its end.
void LoginViewController::forgetPasswordAction() {
    if (auto* navigation = navigationController())
        navigation->pushViewController(std::make_shared<FindPasswordViewController>(), true);
}

void LoginViewController::registeNewAccountAction() {
    // A registration completes the gate through the same result block.
    if (auto* navigation = navigationController())
        navigation->pushViewController(RegisterViewController::initWithOperationAuthorizeBlock(resultBlock),
                                       true);
}

// Starts no login; it merely drops the focus from whichever field has it, so the row of platform
// buttons comes into view.
void LoginViewController::userOtherLoginingAction() {
    userNameTextField->resignFirstResponder();
    userPwdTextField->resignFirstResponder();
}

}  // namespace kv
