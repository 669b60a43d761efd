// The in-app web pages: screens that each show one page of the service's
// site (credit rules, recommendation index, review-free users, help pages,
// the official team's messages, the template-activity form) in an embedded
// web view, with a fixed or passed-in title and address.
#pragma once

#include <memory>
#include <string>

#include "ui/ViewController.h"
#include "ui/WebView.h"

namespace kv {

// What an in-app page that could not be reached tells the member.
inline constexpr char kWebPageFailureTip[] = "亲，网络不给力！";

// The screens with a load indicator: the overlay while a page loads, and a
// short tip when it fails.
class WebPageLoadingViewController : public ViewController, public WebViewDelegate {
  public:
    ~WebPageLoadingViewController() override;

    // Loads the address into the screen's web view.
    void loadWebPageWithUrl(const std::string& address);

    void webViewDidStartLoad(WebView& webView) override;
    void webViewDidFinishLoad(WebView& webView) override;
    void webViewDidFailLoadWithError(WebView& webView, const Error& error) override;

  protected:
    virtual std::shared_ptr<WebView> pageWebView() const = 0;
    // kWebPageFailureTip unless a screen shows the error's own description.
    virtual std::string failureTip(const Error& error) const;
};

// The review-free users explained; no indicator.
class MswebviewViewController : public ViewController {
  public:
    void viewDidLoad() override;
    void viewDidUnload() override { webView_.reset(); }
    const std::shared_ptr<WebView>& webView() const { return webView_; }

  private:
    std::shared_ptr<WebView> webView_;
};

// The recommendation index explained; no indicator.
class RqwebViewViewController : public ViewController {
  public:
    void viewDidLoad() override;
    void viewDidUnload() override { webView_.reset(); }
    const std::shared_ptr<WebView>& webView() const { return webView_; }

  private:
    std::shared_ptr<WebView> webView_;
};

// The rules of credit points.
class creditReportViewController : public WebPageLoadingViewController {
  public:
    ~creditReportViewController() override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    std::shared_ptr<WebView> webView;

  protected:
    std::shared_ptr<WebView> pageWebView() const override { return webView; }
};

// Any page, with the title and address given before it is shown.
class ComonWebViewController : public WebPageLoadingViewController {
  public:
    ~ComonWebViewController() override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    std::string webViewTitle;
    std::string webViewUrl;
    std::shared_ptr<WebView> htmlWebView;

  protected:
    std::shared_ptr<WebView> pageWebView() const override { return htmlWebView; }
};

// A message of the official team as a page.
class KvTeamToHtmlVC : public WebPageLoadingViewController {
  public:
    ~KvTeamToHtmlVC() override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    // Pops the navigation stack back to `controller`, animated.
    void popViewController(const ViewController& controller);
    // The layout file "KvTeamToHtmlVC": a full-size web view.
    void KvTeamToHtmlVCNib();

    std::string kvTeamToHtmlTitle;
    std::string urlstr;
    std::shared_ptr<WebView> htmlWebView;

  protected:
    std::shared_ptr<WebView> pageWebView() const override { return htmlWebView; }
    std::string failureTip(const Error& error) const override { return error.localizedDescription; }
};

// The form in which a member completes the data of a template activity.
class ActivitysReleaseToHtmlVC : public WebPageLoadingViewController {
  public:
    ~ActivitysReleaseToHtmlVC() override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    void popViewController(const ViewController& controller);
    // Back to the lowest share detail (reloaded), DIY activity detail
    // (reloaded) or member home page in the stack, else to the root.
    void rightBarButtonGoBack();
    // The layout file "ActivitysReleaseToHtmlVC": a full-size web view.
    void ActivitysReleaseToHtmlVCNib();

    std::string urlstr;
    std::shared_ptr<WebView> htmlWebView;

  protected:
    std::shared_ptr<WebView> pageWebView() const override { return htmlWebView; }
    std::string failureTip(const Error& error) const override { return error.localizedDescription; }
};

}  // namespace kv
