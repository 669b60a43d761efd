// The reward rules and information pages of the service's site (share
// beans, wish reward beans, love points, small red flowers, carbon saving,
// the lottery's rules and winners): one screen design holding one web view,
// loaded once when the view loads, with the progress overlay while a page
// loads and a short tip when it fails.
#pragma once

#include <memory>
#include <string>

#include "Foundation/ComonWebViewController.h"
#include "ui/ViewController.h"
#include "ui/WebView.h"

namespace kv {

class RewardRulePage : public WebPageLoadingViewController {
  public:
    ~RewardRulePage() override;
    void viewDidLoad() override;
    void viewDidUnload() override;

    // The page's title and its whole address, as the screen shows them.
    virtual std::string pageTitle() const = 0;
    virtual std::string pageAddress() const = 0;

  protected:
    std::shared_ptr<WebView> pageWebView() const override { return web_; }
    // Each screen names its web view; the base keeps the one it made.
    virtual void keepWebView(const std::shared_ptr<WebView>& web) = 0;
    virtual void releaseWebView() {}
    virtual void configure(WebView&) {}

  private:
    std::shared_ptr<WebView> web_;
};

class ShareBeansRulesVC : public RewardRulePage {
  public:
    static std::shared_ptr<ShareBeansRulesVC> init() { return std::make_shared<ShareBeansRulesVC>(); }
    std::string pageTitle() const override;
    std::string pageAddress() const override;

    std::string htmlType;
    std::string htmlTitle;
    std::shared_ptr<WebView> beansWebView;

  protected:
    void keepWebView(const std::shared_ptr<WebView>& web) override { beansWebView = web; }
    void releaseWebView() override { beansWebView.reset(); }
    void configure(WebView& web) override { web.setDataDetectorTypes(DataDetectorTypes::None); }
};

class HowToCalculateVC : public RewardRulePage {
  public:
    static std::shared_ptr<HowToCalculateVC> init() { return std::make_shared<HowToCalculateVC>(); }
    std::string pageTitle() const override { return "如何计算碳排放"; }
    std::string pageAddress() const override;
    std::shared_ptr<WebView> howToCalculateWeb;

  protected:
    void keepWebView(const std::shared_ptr<WebView>& web) override { howToCalculateWeb = web; }
    void releaseWebView() override { howToCalculateWeb.reset(); }
};

class IntroduceSmallRedFlowsVC : public RewardRulePage {
  public:
    static std::shared_ptr<IntroduceSmallRedFlowsVC> init() { return std::make_shared<IntroduceSmallRedFlowsVC>(); }
    std::string pageTitle() const override { return "关于小红花"; }
    std::string pageAddress() const override;
    std::shared_ptr<WebView> webView;

  protected:
    void keepWebView(const std::shared_ptr<WebView>& web) override { webView = web; }
    void releaseWebView() override { webView.reset(); }
};

class IntrodeceRankListVC : public RewardRulePage {
  public:
    static std::shared_ptr<IntrodeceRankListVC> init() { return std::make_shared<IntrodeceRankListVC>(); }
    std::string pageTitle() const override { return "关于爱心积分"; }
    std::string pageAddress() const override;
    std::shared_ptr<WebView> webView;

  protected:
    void keepWebView(const std::shared_ptr<WebView>& web) override { webView = web; }
    void releaseWebView() override { webView.reset(); }
};

class aboutCarbonVC : public RewardRulePage {
  public:
    static std::shared_ptr<aboutCarbonVC> init() { return std::make_shared<aboutCarbonVC>(); }
    std::string pageTitle() const override { return "关于碳排放"; }
    std::string pageAddress() const override;
    std::shared_ptr<WebView> aboutCarbonWeb;

  protected:
    void keepWebView(const std::shared_ptr<WebView>& web) override { aboutCarbonWeb = web; }
    void releaseWebView() override { aboutCarbonWeb.reset(); }
};

// The lottery's rules for its code and the member; the web view stays
// until the screen goes.
class RunGameRegulationVC : public RewardRulePage {
  public:
    static std::shared_ptr<RunGameRegulationVC> init() { return std::make_shared<RunGameRegulationVC>(); }
    std::string pageTitle() const override { return "抽奖规则"; }
    std::string pageAddress() const override;
    std::string goodsListTitleStr;
    std::shared_ptr<WebView> runGameRWebView;

  protected:
    void keepWebView(const std::shared_ptr<WebView>& web) override { runGameRWebView = web; }
};

// The lottery's winners for its code.
class HaveAwareUersNameVC : public RewardRulePage {
  public:
    static std::shared_ptr<HaveAwareUersNameVC> init() { return std::make_shared<HaveAwareUersNameVC>(); }
    std::string pageTitle() const override { return "中奖名单"; }
    std::string pageAddress() const override;
    std::string goodsListTitleStr;
    std::shared_ptr<WebView> runGameRWebView;

  protected:
    void keepWebView(const std::shared_ptr<WebView>& web) override { runGameRWebView = web; }
};

// The level icons explained: a plain web view without overlay or tip.
class LevelInfoViewController : public ViewController {
  public:
    static std::shared_ptr<LevelInfoViewController> init() { return std::make_shared<LevelInfoViewController>(); }
    void viewDidLoad() override;
    std::shared_ptr<WebView> webView;
};

}  // namespace kv
