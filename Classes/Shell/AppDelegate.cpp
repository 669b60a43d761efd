/*
 * Prepares the app at launch, owns its root containers and answers system events.
 * didFinishLaunching starts the services and shows the window; the update check's callback then
 * installs sideController(), which builds the tabs on first use. Each tab has its own navigation
 * stack with this object as delegate, so the back buttons and the hiding of the tab bar are
 * decided here. The helpers that go back work through the stack of the selected tab or of the
 * visible screen, and do nothing while the tabs do not exist.
 */
#include "Shell/AppDelegate.h"

#include <cstdio>

#include "Comments/SharingCommunityViewController.h"
#include "Community/ChatViewController.h"
#include "Community/MyFriendsViewController.h"
#include "Foundation/ActivityReleaseReturn.h"
#include "Foundation/CFileOperate.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/ComonWebViewController.h"
#include "Foundation/CustomedSegmentedControl.h"
#include "Foundation/ImageTransforms.h"
#include "Foundation/LoadingOverlay.h"
#include "Foundation/NetController.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/WeakCall.h"
#include "Home/LeftSideViewController.h"
#include "Home/SharePlateViewController.h"
#include "Home/SystemSectionCodeModel.h"
#include "Personal/MyHomeViewController.h"
#include "Personal/NewHomeViewController.h"
#include "Publishing/CreateShareOrRequestViewController.h"
#include "Rewards/AuctionDonationViewController.h"
#include "Rewards/CarbonOrFlowerOrScoreViewController.h"
#include "Shell/CheckUpdateSysConstant.h"
#include "Shell/CustomedNavigationBarViewController.h"
#include "Shell/SettingForRegisteViewController.h"
#include "Shell/SocialPlatformIds.h"
#include "Shell/UserModel.h"
#include "device/Analytics.h"
#include "device/DeviceInfo.h"
#include "device/PushService.h"
#include "device/WeChatKit.h"
#include "device/WeiboKit.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Singleton.h"
#include "foundation/UserDefaults.h"
#include "net/NetworkActivityIndicator.h"
#include "ui/AlertView.h"
#include "ui/Appearance.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Screen.h"
#include "ui/TextLayout.h"
#include "ui/Window.h"

namespace kv {

namespace {

// Keys and ids registered with the outside services for this app.
constexpr const char kAnalyticsAppKey[] = "5f86663ef44e73fd7c362033";
// Begun at launch and ended on entering the background; both calls must use the same name to
// belong together.
constexpr const char kUseTimeEvent[] = "usetimetotal";

// Shared by the system registration, old or new, and by the push service, so that they ask for the
// same kinds of notice.
const RemoteNotificationType kAlertTypes =
    RemoteNotificationType::Badge | RemoteNotificationType::Sound | RemoteNotificationType::Alert;

// Must agree with tabRoot, where an index of 3 or more falls to the default. A fifth tab without a
// case of its own would show a second personal page.
constexpr std::size_t kTabCount = 4;

std::shared_ptr<ViewController> tabRoot(std::size_t index) {
    switch (index) {
        case 0:
            return SharePlateViewController::init();
        case 1:
            return SharingCommunityViewController::init();
        case 2:
            return MyFriendsViewController::init();
        default:
            return NewHomeViewController::initWithUserModel(UserModel::sharedUser());
    }
}

// The bar draws each tab's title and icon itself; the button only keeps the
// look of a title of its own.
std::shared_ptr<Button> tabButton() {
    auto button = std::make_shared<Button>(ButtonType::Custom);
    button->titleLabel()->setFont(Font::system(9));
    button->setTitleColor(Color::white(0.55), ControlState::Normal);
    button->setTitleColor(Color(0.77734375, 0.3203125, 0.40234375, 1), ControlState::Selected);
    button->titleLabel()->setShadowOffset({0, 1});
    button->setTitleShadowColor(Color::clear(), ControlState::Normal);
    button->setTitleShadowColor(Color::white(), ControlState::Selected);
    return button;
}

// Compares addresses with the bottom of the stack, not with the visible top. An empty stack has no
// root and gives false.
bool isRootOf(const NavigationController& navigation, const ViewController& controller) {
    const auto& stack = navigation.viewControllers();
    return !stack.empty() && stack.front().get() == &controller;
}

}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::shared() {
    return SharedInstance<AppDelegate>::get();
}

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

// ---- Launch ----------------------------------------------------------------------------------

bool AppDelegate::didFinishLaunching(Application& application, const Value& options) {
    newCount = 0;
    MessageDetailNewCount = 0;
    shareCount = 0;

    factoryClass = CFactoryClass::init();
    praiseMessage = std::make_shared<CFileOperate>();

    auto analytics = Analytics::shared();
    analytics->startWithAppkey(kAnalyticsAppKey);
    analytics->setCrashReportEnabled(true);
    analytics->beginEvent(kUseTimeEvent);

    const double systemVersion = DeviceInfo::current().systemVersionNumber();
    application.setStatusBarStyle(systemVersion >= 7.0 ? StatusBarStyle::LightContent
                                                       : StatusBarStyle::Default);

    // A saved choice that is missing, is no dictionary or has no entries sets the channel state to
    // true; a dictionary with at least one entry sets it to false.
    const Value chosenPlate = CFileOperate().getDctionaryFromFile(Value("choosePlateInfo"));
    if (auto cache = CUserInfoDTO::instance())
        cache->setChannelState(!chosenPlate.isDictionary() || chosenPlate.empty());

    // From iOS 8 the kinds of alert and the remote registration are asked for in two calls;
    // earlier systems take both in one. Version 8.1 takes this branch, 7.1 the other.
    if (systemVersion >= 8.0) {
        application.registerUserNotificationSettings(kAlertTypes);
        application.registerForRemoteNotifications();
    } else {
        application.registerForRemoteNotificationTypes(kAlertTypes);
    }
    application.setApplicationIconBadgeNumber(0);

    NetController::sharedNetController()->kovantoServerReachability();
    // Done before the window and the tabs are built, so the looks are in place when the first bars
    // are created.
    configGlobalUIAppearance();
    // Every wait shows the client's loading page, and API errors reach the
    // screen as an alert without title and with the one button "确定".
    installLoadingOverlay();
    NetController::presentAlertsOnScreen();

    WeChatKit::shared()->registerApp(kWeChatAppId);
    auto weibo = WeiboKit::shared();
    weibo->enableDebugMode(true);
    weibo->registerApp(kWeiboAppKey);

    NetworkActivityIndicator::shared()->setEnabled(true);

    // The window is shown before it has a root controller; the callback of the update check below
    // supplies one.
    window = std::make_shared<Window>(Screen::bounds());
    window->makeKeyAndVisible();

    std::weak_ptr<AppDelegate> weak = weak_from_this();
    CheckUpdateSysConstant::initWithWindowView(window, [weak] {
        auto self = weak.lock();
        if (!self) return;
        // This call builds the side menu and the tabs if they do not exist yet. It comes before
        // the notification, so that screens created with them can already be listening.
        self->window->setRootViewController(self->sideController());
        NotificationCenter::defaultCenter().post("kUpdateHomeViewControllerNotification");
        self->window->setBackgroundColor(Color(0.9372549, 0.9372549, 0.9372549, 1));
    });

    auto defaults = UserDefaults::standard();
    // Registered defaults are only fallbacks: a value the user has already saved under one of
    // these keys still wins.
    defaults->registerDefaults(
        Value::dictionary({{"setBeansTypeId", Value("")}, {"forwardInfo", Value("")}}));
    defaults->synchronize();

    auto push = PushService::shared();
    // The callback is empty, so launch goes on whatever the push service answers. Without a user
    // id an empty string is passed.
    push->setTags(std::set<std::string>{kPushNoticeTag}, UserModel::sharedUser()->userId().value_or(""),
                  [](int, const std::set<std::string>&, const std::string&) {});
    push->registerForRemoteNotificationTypes(kAlertTypes);
    push->setupWithOption(options);
    return true;
}

// ---- Life cycle -----------------------------------------------------------------------------

void AppDelegate::didBecomeActive(Application&) {
    // Sent each time the app becomes active, so the section codes are renewed on a return from the
    // background as well as after launch.
    NetController::sharedNetController()->postType(
        31, Value::dictionary({{"type", Value("JUMPTOTRIALPROD")}}),
        [](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            // An error, or a "res" or "sc" that is missing or empty, ends here and leaves the
            // channel dictionary as it was. An answer with "res" filled but "sc" as {} changes
            // nothing.
            if (operation->error()) return;
            const Value& res = result.value()["res"];
            if (!res.isDictionary() || res.empty()) return;
            const Value& sc = res["sc"];
            if (!sc.isDictionary() || sc.empty()) return;
            SystemSectionCodeModel::shareSystemSectionCodeModel()->setChannelDictionary(sc);
        });
}

void AppDelegate::didEnterBackground(Application&) {
    Analytics::shared()->endEvent(kUseTimeEvent);
    if (auto cache = CUserInfoDTO::instance()) {
        // The cached arrays are dropped when the app leaves the screen; the cache instance itself
        // stays.
        cache->deleteAllArray();
        cache->deleteAllCommArray();
    }
}

void AppDelegate::willEnterForeground(Application& application) {
    application.setApplicationIconBadgeNumber(0);
}

bool AppDelegate::openURL(Application&, const std::string& url, const std::string&, const Value&) {
    return handleOpenURL(url);
}

void AppDelegate::didRegisterForRemoteNotifications(Application&, const Bytes& token) {
    // Eight big-endian words of "%08x" each: the bytes in order as lower-case hex.
    std::string text;
    // Two characters for each byte: a token of 32 bytes gives 64.
    text.reserve(token.size() * 2);
    // Two hex digits and the closing zero that snprintf writes.
    char digits[3];
    for (std::uint8_t byte : token) {
        // The padding matters: byte 10 must become "0a". As a bare "a" it would shorten the text
        // and shift the digits after it.
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    // The text form goes to the member and the user defaults, while the push service below gets
    // the raw bytes.
    deviceToken = text;
    auto defaults = UserDefaults::standard();
    defaults->setObject(Value(text), "deviceTokenID");
    defaults->synchronize();
    PushService::shared()->registerDeviceToken(token);
}

void AppDelegate::didReceiveRemoteNotification(Application&, const Value& userInfo,
                                               FetchCompletion completion) {
    deCodingAPNSInfo(userInfo);
    PushService::shared()->handleRemoteNotification(userInfo);
    // iOS expects this answer for each background delivery. It is given at once and reports new
    // data whatever the notice held; the completion may be empty, hence the check.
    if (completion) completion(BackgroundFetchResult::NewData);
}

void AppDelegate::didReceiveLocalNotification(Application& application, const Value& notification) {
    application.setApplicationIconBadgeNumber(3);
    application.setApplicationIconBadgeNumber(application.applicationIconBadgeNumber() - 1);
    // The rest concerns an open chat only. With another screen in front, or before the tabs exist,
    // the cast gives null and the method ends.
    auto chat = std::dynamic_pointer_cast<ChatViewController>(currentViewController());
    if (!chat) return;
    const Value& sender = notification["userInfo"]["senderUserJidStr"];
    // A message from the partner on screen refreshes the chat. Another sender, or one that is not
    // a string, closes the chat and returns its stack to the root.
    if (sender.isString() && chat->partnerJid() == sender.asString()) {
        NotificationCenter::defaultCenter().post("kRefreshChatViewControllerForNewMessageNotification");
    } else if (auto* navigation = chat->navigationController()) {
        navigation->popToRootViewControllerAnimated(true);
    }
}

// ---- Root containers ------------------------------------------------------------------------

std::shared_ptr<TavorTabBarController> AppDelegate::tab() {
    // Built on the first call and then returned unchanged, so the tabs keep their stacks and their
    // selection.
    if (tab_) return tab_;
    std::vector<std::shared_ptr<ViewController>> controllers;
    std::vector<std::shared_ptr<Button>> buttons;
    for (std::size_t index = 0; index < kTabCount; ++index) {
        buttons.push_back(tabButton());
        auto navigation = CustomedNavigationBarViewController::initWithRootViewController(tabRoot(index));
        // Through this link willShowViewController and didShowViewController hear of the pushes
        // and pops in each tab.
        navigation->setDelegate(this);
        controllers.push_back(navigation);
    }
    // Controllers and buttons are matched by position, so the loop adds one of each per index.
    tab_ = TavorTabBarController::initWithViewControllers(std::move(controllers), std::move(buttons));
    tab_->tabBar()->setBackgroundImage(Image::named("img_home_newbg"));
    tab_->delegate = this;
    // Only a height of exactly 480 takes the short picture; 568 and 667 both take "bg-568h". The
    // screen stands in when tab() is called before launch has made the window.
    const bool shortScreen = window ? window->bounds().size.height == 480 : Screen::size().height == 480;
    auto backdrop = std::make_shared<ImageView>(Image::named(shortScreen ? "bg" : "bg-568h"));
    // Index 0 puts the picture beneath the other subviews, so it does not cover the content or the
    // bar.
    tab_->view()->insertSubview(backdrop, 0);
    return tab_;
}

std::shared_ptr<RVSideMenu> AppDelegate::sideController() {
    if (sideController_) return sideController_;
    // tab() is evaluated here, so asking for the side menu also creates the tabs. Both exist once
    // for the life of this object.
    sideController_ =
        RVSideMenu::initWithContentViewController(tab(), LeftSideViewController::init(), nullptr);
    sideController_->delegate = this;
    return sideController_;
}

std::shared_ptr<NavigationController> AppDelegate::navigationController() {
    // Tests the member instead of calling tab(), so that a mere question does not build the tabs.
    // Callers must expect null.
    if (!tab_) return nullptr;
    return std::dynamic_pointer_cast<NavigationController>(tab_->selectedViewController());
}

std::shared_ptr<ViewController> AppDelegate::currentViewController() {
    auto navigation = navigationController();
    // The visible controller can be one presented over the stack, not just the top of it.
    return navigation ? navigation->visibleViewController() : nullptr;
}

void AppDelegate::hiddenTabbar(bool hidden) {
    tab()->hidesTabBar(hidden, true);
}

void AppDelegate::changeTabBarItemBadgeValueAs(const Value& value, long index) {
    // Refused before the cast below, which would turn -1 into a huge unsigned index.
    if (index < 0) return;
    // Only whether there is text counts: "5" shows the badge, while an empty string, a number or
    // null hides it. The text itself is not passed on.
    const bool show = value.isString() && !value.asString().empty();
    tab()->tabBar()->changeBadgeViewHidden(!show, static_cast<std::size_t>(index));
}

// Only the number is used, for the icon of the app; the other two arguments have no effect, and
// the badges of the tabs stay as they are.
void AppDelegate::setBadgeNum(long number, long, const std::string&) {
    Application::shared()->setApplicationIconBadgeNumber(number);
}

void AppDelegate::configGlobalUIAppearance() {
    Appearance::set(
        "BarButtonItem", Appearance::qualified("titleTextAttributes", "Normal"),
        TextAttributes{.font = Font::system(13), .color = {}, .shadowColor = {}, .shadowOffset = {}},
        "CustomedNavigationBarViewController");
    Appearance::set("NavigationBar", "tintColor", Color::white());
    // The limit is 7.1, not 7.0: system 7.0 still gets the picture, and 7.1 and later get a plain
    // colour.
    const ImagePtr barBackground = DeviceInfo::current().systemVersionNumber() < 7.1
                                       ? Image::named("navigation_bg")
                                       : imageWithNavColor(Color::rgb(232, 58, 22));
    Appearance::set("NavigationBar", Appearance::qualified("backgroundImage", "Default"), barBackground);
    Appearance::set("Toolbar", Appearance::qualified("backgroundImage", "Any|Default"),
                    Image::named("custom_navigation_bar"));

    // Keeps 13 points at top and bottom and 8 at either side unstretched, so the edges of the
    // segments hold their shape at any width.
    const EdgeInsets caps{13, 8, 13, 8};
    auto capped = [&](const char* name) {
        ImagePtr image = Image::named(name);
        // A picture that is not found is passed on as null instead of being used for the resize.
        return image ? image->resizable(caps) : image;
    };
    Appearance::set("CustomedSegmentedControl", Appearance::qualified("backgroundImage", "Normal"),
                    capped("segment_plain_normal"));
    Appearance::set("CustomedSegmentedControl", Appearance::qualified("backgroundImage", "Selected"),
                    capped("segment_plain_selected"));
    const ImagePtr divider = Image::withColor(Color::white(0.9), {1, 1});
    for (const char* pair : {"Selected|Normal", "Normal|Normal", "Normal|Selected"})
        Appearance::set("CustomedSegmentedControl", Appearance::qualified("dividerImage", pair), divider);
    Appearance::set("CustomedSegmentedControl", Appearance::qualified("contentPositionAdjustment", "Left"),
                    Size{0, 0.5});
    Appearance::set("CustomedSegmentedControl", Appearance::qualified("contentPositionAdjustment", "Right"),
                    Size{0, -0.5});
    Appearance::set("CustomedSegmentedControl", Appearance::qualified("titleTextAttributes", "Normal"),
                    TextAttributes{.font = Font::system(16),
                                   .color = Color::darkGray(),
                                   .shadowColor = Color::white(),
                                   .shadowOffset = Size{1, 1}});
    Appearance::set("CustomedSegmentedControl", Appearance::qualified("titleTextAttributes", "Selected"),
                    TextAttributes{.font = Font::boldSystem(16),
                                   .color = Color::white(),
                                   .shadowColor = Color::darkGray(),
                                   .shadowOffset = Size{0, 0}});
}

// ---- Navigation conventions -------------------------------------------------------------------

void AppDelegate::willShowViewController(NavigationController& navigation, ViewController& controller, bool) {
    // A root has nothing to go back to, so it keeps its own left item, and the tab bar is not
    // hidden for it.
    if (isRootOf(navigation, controller)) return;
    // Hidden without animation before the pushed screen appears; didShowViewController brings the
    // bar back once a root is on screen.
    tab()->hidesTabBar(true, false);

    auto run = [this](void (AppDelegate::*method)()) -> UIViewDraw::Action {
        return weakCall(*this, method);
    };
    // The back button pops the stack that shows it: a tab's, or that of the
    // login flow presented over all tabs.
    std::weak_ptr<NavigationController> shownIn =
        std::static_pointer_cast<NavigationController>(navigation.shared_from_this());
    const UIViewDraw::Action popShown = [shownIn](Control&) {
        if (auto stack = shownIn.lock()) stack->popViewControllerAnimated(true);
    };
    // The first matching case below wins. This also runs when a pop uncovers a pushed screen, so a
    // left item that such a screen has set for itself is replaced on each showing.
    auto& item = *controller.navigationItem();
    const std::string& name = controller.className();
    if (auto* profile = dynamic_cast<SettingForRegisteViewController*>(&controller)) {
        // Leaving the first profile keeps the registration and the login:
        // the whole flow closes and its caller hears of the login once.
        std::weak_ptr<ViewController> weakProfile = profile->weak_from_this();
        item.setLeftBarButtonItem(UIViewDraw::lineBarButtonsWithTargetTitleName(
            [weakProfile](Control&) {
                if (auto screen = std::dynamic_pointer_cast<SettingForRegisteViewController>(weakProfile.lock()))
                    screen->finishLoginFlow();
            },
            "nav_icon_back_btn", std::nullopt, true));
    } else if (dynamic_cast<CreateShareOrRequestViewController*>(&controller)) {
        // Cancelling goes one level back in the stack that shows the screen, like the ordinary
        // back button; only the pictures differ.
        item.setLeftBarButtonItems(
            UIViewDraw::lineBarButtonsWithTarget(popShown, "nav_bar_btn_cancel", "nav_fliter_line", true));
    } else if (dynamic_cast<ActivitysReleaseToHtmlVC*>(&controller)) {
        // Unlike popShown, this handler works on the stack of the selected tab, and
        // popBackAfterActivityRelease settles how far it goes back.
        item.setLeftBarButtonItems(UIViewDraw::lineBarButtonsWithTarget(
            run(&AppDelegate::leftBarButtonGoBack), "nav_icon_back_btn", "nav_fliter_line", true));
    } else if (dynamic_cast<ChatViewController*>(&controller)) {
        item.setLeftBarButtonItems(UIViewDraw::lineBarButtonsWithTarget(
            run(&AppDelegate::chatleftBarButtonGoBack), "nav_icon_back_btn", "nav_fliter_line", true));
    } else if (name == "thirdLoginMessageVC" || dynamic_cast<ShareDonationViewController*>(&controller) ||
               dynamic_cast<shareSuccessDonationVC*>(&controller) ||
               dynamic_cast<AuctionDonationViewController*>(&controller)) {
        // These screens leave only through their own buttons.
        item.setLeftBarButtonItems(UIViewDraw::lineBarButtonsWithTarget({}, "", "", true));
    } else {
        // The ordinary case: one level back in the stack this screen was pushed on, even if
        // another tab is selected by then.
        item.setLeftBarButtonItem(
            UIViewDraw::lineBarButtonsWithTargetTitleName(popShown, "nav_icon_back_btn", std::nullopt, true));
    }
}

void AppDelegate::didShowViewController(NavigationController& navigation, ViewController& controller,
                                        bool animated) {
    const std::string& name = controller.className();
    // The bar returns only after the transition, when a root is really on screen. The two screens
    // named here bring it back as well, although they can stand above a root.
    if (isRootOf(navigation, controller) || name == "RegisterViewController" ||
        name == "SettingForRegisteViewController")
        tab()->hidesTabBar(false, animated);
}

void AppDelegate::navigationControllerPopBack() {
    auto current = currentViewController();
    if (!current) return;
    // Asks the visible screen for its own stack. If that screen was presented over the tabs, the
    // pop happens there and not in the tab below.
    if (auto* navigation = current->navigationController()) navigation->popViewControllerAnimated(true);
}

// Leaves the chat for the root of the tab, not for the screen before it: with root, profile and
// chat on the stack, one tap closes both upper screens. An empty stack is caught first, since
// front() needs an element.
void AppDelegate::chatleftBarButtonGoBack() {
    auto navigation = navigationController();
    if (!navigation || navigation->viewControllers().empty()) return;
    popViewController(*navigation->viewControllers().front());
}

void AppDelegate::leftBarButtonGoBack() {
    if (auto navigation = navigationController()) popBackAfterActivityRelease(*navigation);
}

void AppDelegate::otherUserLeftBarButtonGoBack() {
    auto navigation = navigationController();
    if (!navigation) return;
    // A copy of the stack, so the loop does not walk a list that the pop is changing.
    const auto stack = navigation->viewControllers();
    // Searches from the root upwards and stops at the first match, so the lowest one wins. With
    // root, own home page, ranking and another user's page, it returns to the home page. Without a
    // match the stack stays as it is.
    for (const auto& controller : stack) {
        if (std::dynamic_pointer_cast<MyHomeViewController>(controller) ||
            std::dynamic_pointer_cast<CarbonOrFlowerOrScoreViewController>(controller)) {
            navigation->popToViewController(controller.get(), true);
            return;
        }
    }
}

void AppDelegate::popViewController(const ViewController& controller) {
    if (auto navigation = navigationController()) navigation->popToViewController(&controller, true);
}

void AppDelegate::returnVisibleTabToRoot() {
    auto navigation = navigationController();
    if (!navigation) return;
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // Keeps the stack found at the start, because after the change of tab navigationController()
    // would give a different one. This object is held weakly, since the closure may run only after
    // a dismissal.
    auto toRoot = [weak, navigation] {
        navigation->popToRootViewControllerAnimated(false);
        if (auto self = weak.lock()) {
            // Comes after the pop, so the tab that is being left is also back at its root when the
            // user returns to it.
            self->tab()->setSelectedIndex(0);
            // The first tab may itself have screens pushed, so the bar follows the depth of its
            // stack and is not simply shown.
            self->showTabBarForVisibleStack(false);
        }
    };
    // A presented screen is closed first, and the pop waits for its completion; otherwise the
    // stack would change underneath while the dismissal still runs.
    if (navigation->presentedViewController()) {
        navigation->dismissViewControllerAnimated(true, toRoot);
    } else {
        toRoot();
    }
}

void AppDelegate::showTabBarForVisibleStack(bool animated) {
    if (!tab_) return;
    auto navigation = navigationController();
    // One screen is the root alone, which shows the bar; from two on it is hidden. Without a
    // navigation stack the bar is shown.
    const bool pushed = navigation && navigation->viewControllers().size() > 1;
    tab_->hidesTabBar(pushed, animated);
}

bool AppDelegate::tabBarControllerShouldSelectViewController(TavorTabBarController& tabs,
                                                             ViewController& controller) {
    const auto& controllers = tabs.viewControllers();
    std::size_t index = 0;
    while (index < controllers.size() && controllers[index].get() != &controller) ++index;
    // The first tab is open to everyone; the others need an authorized user.
    if (index == 0) return true;
    auto user = UserModel::sharedUser();
    if (user->isCurrentAuthorized()) return true;
    std::weak_ptr<TavorTabBarController> weakTabs =
        std::static_pointer_cast<TavorTabBarController>(tabs.shared_from_this());
    // The wanted tab is remembered by its index and selected once the login succeeds. After a
    // failed login the old tab stays, and the tab controller is held weakly because it may be gone
    // by then.
    user->operationAuthorizeWithFinishBlock([weakTabs, index](bool success) {
        if (!success) return;
        if (auto strong = weakTabs.lock()) strong->setSelectedIndex(index);
    });
    // Refuses the tap for now, so the old tab stays selected while the login runs.
    return false;
}

// ---- Side menu ------------------------------------------------------------------------------

void AppDelegate::sideMenuWillShowLeftMenuViewController(RVSideMenu&, ViewController&) {
    // Falls when the menu starts to open and rises only when it has fully closed, so it is false
    // during both movements too.
    isDisplayContentView = false;
}

void AppDelegate::sideMenuDidHideLeftMenuViewController(RVSideMenu&, ViewController&) {
    isDisplayContentView = true;
}

}  // namespace kv
