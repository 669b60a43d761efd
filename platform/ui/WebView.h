// The in-app web page: it loads the page through the HTTP client (cookies
// and all), tells its delegate in the platform's order (should-start,
// did-start, then did-finish or did-fail, exactly once per started load), and
// lays the page out and draws it (HTML and CSS through `HtmlPage`) in a
// scroll view. Pictures load through the image loader and its caches. A tap on
// a link asks should-start-load as a link click. Scripts never run: script
// evaluations are recorded and answered with an empty text. A page that
// cannot be laid out, or shows nothing, draws its title and address instead.
// As on the platform, an HTTP error status still finishes (the server's error
// page is the page); only transport failures fail, and a load replaced by
// another fails with the cancel error.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Error.h"
#include "net/HttpRequest.h"
#include "net/Url.h"
#include "ui/View.h"

namespace kv {

class HtmlPage;
class HttpOperation;
class ImageLoad;
class ScrollView;
class WebView;

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

enum class DataDetectorTypes : unsigned {
    None = 0,
    PhoneNumber = 1u << 0,
    Link = 1u << 1,
    Address = 1u << 2,
    CalendarEvent = 1u << 3,
    All = 0xFFFFFFFFu,
};

// Every callback is optional. Held without ownership: the owner clears the
// delegate before it goes.
class WebViewDelegate {
  public:
    virtual ~WebViewDelegate() = default;
    virtual bool webViewShouldStartLoadWithRequest(WebView&, const HttpRequest&, WebViewNavigationType) {
        return true;
    }
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void webViewDidFailLoadWithError(WebView&, const Error&) {}
};

class WebView : public View {
  public:
    WebView();
    explicit WebView(const Rect& frame);
    ~WebView() override;

    void loadRequest(HttpRequest request);
    // A request for the address (nothing happens for an invalid one).
    void loadURL(std::string_view address);
    // What a tap on a link of the page does: a load of that kind.
    void followLink(std::string_view address);
    void reload();
    // Ends a running load; it fails with the cancel error.
    void stopLoading();
    bool isLoading() const { return loading_ != nullptr; }

    // The request of the page shown or loading.
    const std::optional<HttpRequest>& request() const { return request_; }
    const std::string& pageTitle() const { return title_; }
    const std::string& pageSource() const { return source_; }
    int statusCode() const { return status_; }

    // Recorded; the answer is always empty here.
    std::string stringByEvaluatingJavaScriptFromString(std::string_view script);
    const std::vector<std::string>& evaluatedScripts() const { return scripts_; }

    DataDetectorTypes dataDetectorTypes() const { return detectors_; }
    void setDataDetectorTypes(DataDetectorTypes types) { detectors_ = types; }

    WebViewDelegate* delegate() const { return delegate_; }
    void setDelegate(WebViewDelegate* delegate) { delegate_ = delegate; }

    // The <title> of an HTML text, entities decoded and blanks trimmed.
    static std::string titleOfPage(std::string_view html);

    // The page's scrolling area, and the laid-out page (null while none shows:
    // loading, failed, or a page that cannot be laid out).
    const std::shared_ptr<ScrollView>& scrollView() const { return scroll_; }
    HtmlPage* page() const { return page_.get(); }
    // A tap at a point of the page (page coordinates): follows a link there.
    // False when there is no link.
    bool tapPageAt(Point point);
    // Pictures of the page still loading.
    std::size_t pendingImageCount() const { return imageLoads_.size(); }

    void draw(cairo_t* cr, const Rect& dirty) override;
    void layoutSubviews() override;

  private:
    class Canvas;
    void setUp();
    void start(HttpRequest request, WebViewNavigationType type);
    void finished(std::uint64_t load, HttpOperation& operation);
    void showPage();
    void dropPage();
    void relayoutPage();
    void loadImages();

    WebViewDelegate* delegate_ = nullptr;
    std::optional<HttpRequest> request_;
    std::shared_ptr<HttpOperation> loading_;
    std::uint64_t load_ = 0;
    std::string title_;
    std::string source_;
    std::string failure_;
    int status_ = 0;
    std::vector<std::string> scripts_;
    std::shared_ptr<ScrollView> scroll_;
    std::shared_ptr<Canvas> canvas_;
    std::unique_ptr<HtmlPage> page_;
    std::vector<std::shared_ptr<ImageLoad>> imageLoads_;
    DataDetectorTypes detectors_ = DataDetectorTypes::PhoneNumber;
};

}  // namespace kv
