/*
 * Shows pages of the service's site in web views. RewardRulePage builds the screen once and asks
 * its subclass for the title, address and web view settings; the subclass also keeps a second
 * reference to the same web view. The page is the web view's delegate, so it detaches itself on
 * unload or destruction. LevelInfoViewController stands apart, with its own web view and no
 * delegate.
 */
#include "Rewards/RewardRulePages.h"

#include "Foundation/WebSiteAddress.h"
#include "Shell/UserModel.h"
#include "foundation/Text.h"
#include "ui/Color.h"
#include "ui/Screen.h"

namespace kv {

namespace {

constexpr double kStatusBarHeight = 20;

// No separator is inserted and the paths here have no leading slash, so the base address must end
// with one.
std::string site(const std::string& path) { return webSiteBaseAddress() + path; }

}  // namespace

RewardRulePage::~RewardRulePage() {
    // Another owner may keep the web view alive longer than this page, so the delegate must not go
    // on pointing here. A delegate set by someone else is left alone.
    if (web_ && web_->delegate() == this) {
        web_->stopLoading();
        web_->setDelegate(nullptr);
    }
}

void RewardRulePage::viewDidLoad() {
    setTitle(pageTitle());
    // The main screen's application frame: the screen below the status bar.
    const Rect screen = Screen::bounds();
    view()->setFrame({0, kStatusBarHeight, screen.size.width, screen.size.height - kStatusBarHeight});
    web_ = std::make_shared<WebView>(view()->bounds());
    web_->setAutoresizingMask(Autoresizing::FlexibleSize);
    configure(*web_);
    // The delegate, the settings and the subclass's reference are in place before loading starts,
    // so no load event comes too early.
    web_->setDelegate(this);
    view()->addSubview(web_);
    keepWebView(web_);
    loadWebPageWithUrl(pageAddress());
}

void RewardRulePage::viewDidUnload() {
    if (web_) {
        web_->stopLoading();
        web_->setDelegate(nullptr);
    }
    web_.reset();
    releaseWebView();
}

std::string ShareBeansRulesVC::pageTitle() const { return htmlTitle.empty() ? "分享豆规则" : htmlTitle; }

std::string ShareBeansRulesVC::pageAddress() const {
    // Only the exact type "WISHBEAN" picks the wish bean page; an empty or different type gets
    // "pointRules".
    return site(htmlType == "WISHBEAN" ? "wap/aboutRewardBean.html" : "pointRules");
}

std::string HowToCalculateVC::pageAddress() const { return site("wap/redd.html"); }
std::string IntroduceSmallRedFlowsVC::pageAddress() const { return site("flowerRules"); }
std::string IntrodeceRankListVC::pageAddress() const { return site("pointRules"); }
std::string aboutCarbonVC::pageAddress() const { return site("wap/aboutRedd.html"); }

std::string RunGameRegulationVC::pageAddress() const {
    // The code and the member's id are encoded: a code holding "&" or "#"
    // must not cut the query short.
    const std::string code = percentEncodeQueryValue(goodsListTitleStr);
    const std::string user = percentEncodeQueryValue(UserModel::sharedUser()->userId().value_or(""));
    return site("wap/lotteryRules_" + code + ".html?code=" + code +
                "&userid=" + user);
}

std::string HaveAwareUersNameVC::pageAddress() const {
    return site("wap/lotteryList.html?code=" + percentEncodeQueryValue(goodsListTitleStr));
}

void LevelInfoViewController::viewDidLoad() {
    setTitle("等级图标说明");
    webView = std::make_shared<WebView>(Rect{0, 0, 320, view()->bounds().size.height - 60});
    webView->setBackgroundColor(Color::rgb(245, 240, 235));
    view()->addSubview(webView);
    webView->loadURL(site("wap/pointRules.html"));
}

}  // namespace kv
