/*
 * Builds screens that each put one web view into their view and load one address. The screens with
 * an indicator make the web view, set themselves as its delegate and then load, so that the start,
 * finish and failure callbacks reach the shared base class, which shows and hides the overlay. The
 * delegate is a plain pointer back to the screen, so these screens detach it on unload and again
 * on destruction. Two plain screens set no delegate and need no such step.
 */
#include "Foundation/ComonWebViewController.h"

#include "Foundation/ActivityReleaseReturn.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/WebSiteAddress.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"

namespace kv {

namespace {

Color pageBeige() {
    return Color::rgb(245, 240, 235);
}

// A web view filling `view`, growing with it.
std::shared_ptr<WebView> fullSizeWebView(View& view) {
    auto web = std::make_shared<WebView>(view.bounds());
    web->setAutoresizingMask(Autoresizing::FlexibleSize);
    view.addSubview(web);
    return web;
}

// Unlike fullSizeWebView it sets no resizing mask and a width of 320; a view 480 high gives a web
// view 420 high.
std::shared_ptr<WebView> fixedPageWebView(View& view) {
    auto web = std::make_shared<WebView>(Rect(0, 0, 320, view.bounds().size.height - 60));
    view.addSubview(web);
    return web;
}

// Detaches a screen from its web view, which others may still hold after the screen is gone and
// which would then call a dead delegate. A null web view, or one that has been given another
// delegate, is left alone. After viewDidUnload has reset the pointer, the destructor's call does
// nothing.
void forget(std::shared_ptr<WebView>& web, WebViewDelegate* owner) {
    if (web && web->delegate() == owner) {
        web->stopLoading();
        web->setDelegate(nullptr);
    }
}

}  // namespace

// ---- WebPageLoadingViewController

WebPageLoadingViewController::~WebPageLoadingViewController() = default;

void WebPageLoadingViewController::loadWebPageWithUrl(const std::string& address) {
    // Without a web view the request is dropped, so a screen must create its web view before
    // calling this.
    if (auto web = pageWebView()) web->loadURL(address);
}

void WebPageLoadingViewController::webViewDidStartLoad(WebView&) {
    if (isViewLoaded()) ProgressOverlay::showAddedTo(*view(), true);
}

void WebPageLoadingViewController::webViewDidFinishLoad(WebView&) {
    if (isViewLoaded()) ProgressOverlay::hideFor(*view(), true);
}

void WebPageLoadingViewController::webViewDidFailLoadWithError(WebView&, const Error& error) {
    // A failed load has to take down the overlay that the start callback put up, just as a
    // finished one does.
    if (isViewLoaded()) ProgressOverlay::hideFor(*view(), true);
    Tool::showTipsOnViewWithText(failureTip(error));
}

std::string WebPageLoadingViewController::failureTip(const Error&) const {
    return kWebPageFailureTip;
}

// ---- the two pages without an indicator

void MswebviewViewController::viewDidLoad() {
    setTitle("免审用户说明");
    webView_ = fixedPageWebView(*view());
    // The parts are simply joined, so the base address has to end with the slash before "wap".
    webView_->loadURL(webSiteBaseAddress() + "wap/aboutFreeTrail.html");
}

void RqwebViewViewController::viewDidLoad() {
    setTitle("推荐指数说明");
    webView_ = fixedPageWebView(*view());
    webView_->setBackgroundColor(pageBeige());
    webView_->loadURL(webSiteBaseAddress() + "wap/aboutShareSystem.html");
}

// ---- creditReportViewController

creditReportViewController::~creditReportViewController() {
    forget(webView, this);
}

void creditReportViewController::viewDidLoad() {
    setTitle("关于信用积分");
    // The main screen's application frame: below the status bar.
    const Rect screen = Screen::bounds();
    view()->setFrame({0, kStatusBarHeight, screen.size.width, screen.size.height - kStatusBarHeight});
    // Takes its frame from the view, so the view's own frame must be set first.
    webView = std::make_shared<WebView>(view()->frame());
    webView->setBackgroundColor(pageBeige());
    webView->setDelegate(this);
    view()->addSubview(webView);
    loadWebPageWithUrl(webSiteBaseAddress() + "wap/creditRules.html");
}

void creditReportViewController::viewDidUnload() {
    forget(webView, this);
    webView.reset();
}

// ---- ComonWebViewController

ComonWebViewController::~ComonWebViewController() {
    forget(htmlWebView, this);
}

void ComonWebViewController::viewDidLoad() {
    // Title and address are read once, here; changing the fields later has no effect on a loaded
    // screen.
    setTitle(webViewTitle);
    htmlWebView = fullSizeWebView(*view());
    // Set before loading, so that the start callback already finds its receiver and the overlay
    // appears.
    htmlWebView->setDelegate(this);
    loadWebPageWithUrl(webViewUrl);
}

void ComonWebViewController::viewDidUnload() {
    forget(htmlWebView, this);
    htmlWebView.reset();
}

// ---- KvTeamToHtmlVC

KvTeamToHtmlVC::~KvTeamToHtmlVC() {
    forget(htmlWebView, this);
}

void KvTeamToHtmlVC::KvTeamToHtmlVCNib() {
    htmlWebView = fullSizeWebView(*view());
}

void KvTeamToHtmlVC::viewDidLoad() {
    // Must come first: it creates the web view that the lines below use without a null check.
    KvTeamToHtmlVCNib();
    setTitle(kvTeamToHtmlTitle);
    htmlWebView->setDelegate(this);
    loadWebPageWithUrl(urlstr);
}

void KvTeamToHtmlVC::viewDidUnload() {
    forget(htmlWebView, this);
    htmlWebView.reset();
}

void KvTeamToHtmlVC::popViewController(const ViewController& controller) {
    // Outside a navigation stack there is nothing to pop, and the call does nothing.
    if (auto* nav = navigationController()) nav->popToViewController(&controller, true);
}

// ---- ActivitysReleaseToHtmlVC

ActivitysReleaseToHtmlVC::~ActivitysReleaseToHtmlVC() {
    forget(htmlWebView, this);
}

void ActivitysReleaseToHtmlVC::ActivitysReleaseToHtmlVCNib() {
    htmlWebView = fullSizeWebView(*view());
}

void ActivitysReleaseToHtmlVC::viewDidLoad() {
    ActivitysReleaseToHtmlVCNib();
    setTitle("完善资料");
    htmlWebView->setDelegate(this);
    loadWebPageWithUrl(urlstr);

    // The buttons keep this action, and the screen's navigation item keeps the buttons; a strong
    // pointer here would keep the screen alive through its own buttons.
    std::weak_ptr<ViewController> weak = weak_from_this();
    const UIViewDraw::Action goBack = [weak](Control&) {
        if (auto self = std::dynamic_pointer_cast<ActivitysReleaseToHtmlVC>(weak.lock()))
            self->rightBarButtonGoBack();
    };
    const auto& item = navigationItem();
    // Right-hand buttons that are already present stay, while the left-hand ones are replaced each
    // time the view loads. Done and cancel run the same action.
    if (item->rightBarButtonItems().empty())
        item->setRightBarButtonItems(
            UIViewDraw::lineBarButtonsWithTarget(goBack, "nav_bar_btn_done", "nav_fliter_line", true));
    item->setLeftBarButtonItems(
        UIViewDraw::lineBarButtonsWithTarget(goBack, "nav_bar_btn_cancel", "nav_fliter_line", true));
}

void ActivitysReleaseToHtmlVC::viewDidUnload() {
    forget(htmlWebView, this);
    htmlWebView.reset();
}

void ActivitysReleaseToHtmlVC::popViewController(const ViewController& controller) {
    if (auto* nav = navigationController()) nav->popToViewController(&controller, true);
}

// Both bar buttons end here; the choice of the screen to return to is made in
// popBackAfterActivityRelease.
void ActivitysReleaseToHtmlVC::rightBarButtonGoBack() {
    // Popping may release this screen: nothing of it is touched afterwards.
    if (NavigationController* nav = navigationController()) popBackAfterActivityRelease(*nav);
}

}  // namespace kv
