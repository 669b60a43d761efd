// The application delegate: the launch, the window and the two root
// containers (the side menu holding the four-tab bar), the life-cycle
// handlers, the device token, and the accessors through which every screen
// reaches the tab bar, the side menu and the screen on top of the selected
// tab. As navigation delegate of every tab it gives pushed screens their
// back button and hides the tab bar on them; as the tab bar's delegate it
// lets a guest open only the first tab.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "Shell/RVSideMenu.h"
#include "Shell/TavorTabBarController.h"
#include "device/WeChatKit.h"
#include "device/WeiboKit.h"
#include "foundation/Value.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"

namespace kv {

class CFactoryClass;
class CFileOperate;
class HomeMenuView;
class NavigationController;
class ViewController;
class Window;

class AppDelegate : public ApplicationDelegate,
                    public NavigationControllerDelegate,
                    public TavorTabBarControllerDelegate,
                    public RVSideMenuDelegate,
                    public WeChatDelegate,
                    public WeiboDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
  public:
    static std::shared_ptr<AppDelegate> shared();
    AppDelegate();
    ~AppDelegate() override;

    // --- Life cycle --------------------------------------------------------------
    bool didFinishLaunching(Application& application, const Value& options) override;
    void didBecomeActive(Application& application) override;
    void didEnterBackground(Application& application) override;
    void willEnterForeground(Application& application) override;
    bool openURL(Application& application, const std::string& url, const std::string& sourceApplication,
                 const Value& annotation) override;
    void didRegisterForRemoteNotifications(Application& application, const Bytes& deviceToken) override;
    void didReceiveRemoteNotification(Application& application, const Value& userInfo,
                                      FetchCompletion completion) override;
    void didReceiveLocalNotification(Application& application, const Value& notification) override;

    // --- Social-platform callbacks (AppDelegateCallbacks.cpp) ------------------------
    // A URL opened by WeChat, Weibo or QQ goes to its kit; NO when none matched.
    bool handleOpenURL(const std::string& url);
    // Login answers go to the login screen; share answers are confirmed and
    // rewarded on success.
    void onResp(const WeChatResponse& response) override;
    void didReceiveWeiboResponse(const WeiboResponse& response) override;

    // --- Accessors ---------------------------------------------------------------
    // The main tab bar, built on first use.
    std::shared_ptr<TavorTabBarController> tab();
    // The root container, built on first use around the tab bar.
    std::shared_ptr<RVSideMenu> sideController();
    // The selected tab's navigation controller; nullptr when the tab bar was
    // never built or the tab holds something else.
    std::shared_ptr<NavigationController> navigationController();
    // The visible screen of navigationController().
    std::shared_ptr<ViewController> currentViewController();
    void hiddenTabbar(bool hidden);
    // The pop-out menu's slot; nothing assigns it yet.
    std::shared_ptr<HomeMenuView> homeMenuView;
    // A non-empty text shows the tab's badge dot; empty text, null or nil hides it.
    void changeTabBarItemBadgeValueAs(const Value& value, long index);
    void setBadgeNum(long number, long tabIndex, const std::string& regionCode);
    void configGlobalUIAppearance();

    // --- Navigation conventions -----------------------------------------------------
    void willShowViewController(NavigationController& navigation, ViewController& controller,
                                bool animated) override;
    void didShowViewController(NavigationController& navigation, ViewController& controller,
                               bool animated) override;
    // Pops the top screen of the navigation controller of the selected tab.
    void navigationControllerPopBack();
    // Back to the first screen of the selected tab.
    void chatleftBarButtonGoBack();
    // After an activity release: back to the share detail, DIY activity or
    // member home page it came from, else to the root.
    void leftBarButtonGoBack();
    void otherUserLeftBarButtonGoBack();
    void popViewController(const ViewController& controller);
    // Closes any screen presented over the selected tab, then returns the
    // tab to its root without animation and selects tab 0 (after a login
    // that was abandoned or made by another member).
    void returnVisibleTabToRoot();
    // The tab bar as the selected tab's stack wants it: shown on its root,
    // hidden over a pushed screen. Run on every road back from a flow
    // presented over the tabs, whose pushes hid the bar. Nothing before the
    // tab bar exists.
    void showTabBarForVisibleStack(bool animated);
    // The tab-selection gate: tab 0 always; the others for a logged-in member.
    bool tabBarControllerShouldSelectViewController(TavorTabBarController& tabs,
                                                    ViewController& controller) override;

    // --- Push payloads (AppDelegatePush.cpp) ---------------------------------------------
    // Dispatches a remote notification's payload by its "msgType"; a payload
    // that is no dictionary or has no known type is ignored.
    void deCodingAPNSInfo(const Value& payload);
    // Team messages read on a worker, waiting to be stored in arrival order.
    std::deque<std::shared_ptr<std::function<void()>>> pendingTeamStores_;
    void deCodingAPNSType_MSG(const Value& payload);
    void deCodingAPNSType_APP(const Value& payload);
    void deCodingAPNSType_SupplyFull(const Value& payload);
    void deCodingAPNSType_REQ(const Value& payload);
    void deCodingAPNSType_REQ_CFM(const Value& payload);
    void deCodingAPNSType_GRADE_MSG(const Value& payload);
    void deCodingAPNSType_KVTEAM(const Value& payload);
    void deCodingAPNSType_ADMIN(const Value& payload);
    void deCodingAPNSType_FaceBook(const Value& payload);
    void deCodingAPNSType_ShareOffLine(const Value& payload);
    void deCodingAPNSType_WS(const Value& payload);
    void deCodingAPNSType_WR(const Value& payload);
    void deCodingAPNSType_APPEAL(const Value& payload);
    void deCodingAPNSType_Comment(const Value& payload);
    void deCodingAPNSType_SHARE(const Value& payload, int type);  // 1, 2 or 3 (auction)
    void praiseType_SNAPSHOT(const Value& payload);
    void followType_SNAPSHOT(const Value& payload);
    // One event of the letters counter family, with its notification, sound and tab 2 dot.
    void MessageDetailCountData();
    // "忽略" does nothing; "去看看" runs the login gate and, once it passes,
    // the block on the main queue. Titles that are not texts or numbers are left out.
    void showAlertWithTitle(const Value& title, const Value& message,
                            std::function<void()> mainThreadHandleBlock);
    // The level-upgrade banner, hidden again after 15 seconds.
    void updataGradeAnimation();
    void viewAnimaitonHide();

    // --- Side menu ---------------------------------------------------------------------
    void sideMenuWillShowLeftMenuViewController(RVSideMenu& menu, ViewController& controller) override;
    void sideMenuDidHideLeftMenuViewController(RVSideMenu& menu, ViewController& controller) override;

    std::shared_ptr<Window> window;
    // The push device token as 64 lower-case hexadecimal digits.
    std::string deviceToken;
    bool isDisplayContentView = false;
    bool showMessage = false;
    // Next indexes of the friend-request, letter and share counter families.
    std::int64_t newCount = 0;
    std::int64_t MessageDetailNewCount = 0;
    std::int64_t shareCount = 0;
    std::shared_ptr<CFactoryClass> factoryClass;
    std::shared_ptr<CFileOperate> praiseMessage;

  private:
    std::shared_ptr<TavorTabBarController> tab_;
    std::shared_ptr<RVSideMenu> sideController_;
};

}  // namespace kv
