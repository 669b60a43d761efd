/*
 * Shows a web page in a native view: a request goes out over HTTP, the answer's text is parsed
 * into a page, and a canvas inside a scroll view draws it while its pictures arrive separately.
 * New requests, tapped links and reloads all pass through start(), whose completion lands in
 * finished() and from there in showPage(). load_ numbers the loads; callbacks carry the number
 * they began with and do nothing once it has moved on. Without a page, draw() paints a status line
 * and the address instead.
 */
#include "ui/WebView.h"

#include <algorithm>

#include "foundation/Singleton.h"
#include "foundation/Text.h"
#include "net/HttpClient.h"
#include "net/HttpOperation.h"
#include "net/ImageLoader.h"
#include "ui/HtmlPage.h"
#include "ui/ImageLoading.h"
#include "ui/MarkupLabel.h"
#include "ui/Renderer.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextDriving.h"
#include "ui/TextLayout.h"

namespace kv {

namespace {

// The client web pages load through; its requests carry absolute addresses.
struct PageClient {
    HttpClient client{Url()};
};

}  // namespace

// The laid-out page, as tall as the page, inside the scroll view.
class WebView::Canvas : public View {
  public:
    // Borrowed from the web view's page_, so it has to be cleared before that page is freed.
    HtmlPage* page = nullptr;
    void draw(cairo_t* cr, const Rect& dirty) override {
        if (page) page->draw(cr, dirty);
    }
};

WebView::WebView() : WebView(Rect()) {}

WebView::WebView(const Rect& frame) : View(frame) {
    setUp();
}

void WebView::setUp() {
    driving::registerTextReaders();
    setBackgroundColor(Color::white());
    setClipsToBounds(true);
    scroll_ = std::make_shared<ScrollView>(bounds());
    scroll_->setAlwaysBounceVertical(true);
    scroll_->setHidden(true);
    addSubview(scroll_);
    canvas_ = std::make_shared<Canvas>();
    canvas_->setBackgroundColor(Color::clear());
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->addTarget([this](GestureRecognizer& g) {
        // The canvas starts at the page's origin and has its size, so a point in canvas
        // coordinates is a page point however far the view is scrolled.
        if (g.state() == kGestureRecognized) tapPageAt(g.locationInView(canvas_.get()));
    });
    canvas_->addGestureRecognizer(tap);
    scroll_->addSubview(canvas_);
}

WebView::~WebView() {
    // A view that goes tells nobody: its delegate may be going too.
    delegate_ = nullptr;
    if (loading_) loading_->cancel();
    std::vector<std::shared_ptr<ImageLoad>> loads = std::move(imageLoads_);
    for (auto& load : loads) load->cancel();
    // The canvas is shared and may outlive this view, while page_ goes with it.
    canvas_->page = nullptr;
}

void WebView::loadRequest(HttpRequest request) {
    start(std::move(request), WebViewNavigationType::Other);
}

// An address that does not parse is dropped silently: the current page and any running load stay,
// and the delegate hears nothing.
void WebView::loadURL(std::string_view address) {
    auto url = Url::parse(address);
    if (!url) return;
    HttpRequest request;
    request.url = *url;
    loadRequest(std::move(request));
}

void WebView::followLink(std::string_view address) {
    // A relative link needs a base, which is the address last requested; before any request only a
    // complete address can work.
    std::optional<Url> url = request_ ? Url::resolve(address, request_->url) : Url::parse(address);
    if (!url) return;
    HttpRequest request;
    request.url = *url;
    start(std::move(request), WebViewNavigationType::LinkClicked);
}

void WebView::reload() {
    // request_ is kept when a load fails, so this also retries a failed one.
    if (request_) start(*request_, WebViewNavigationType::Reload);
}

void WebView::start(HttpRequest request, WebViewNavigationType type) {
    // Holds the view until the return, since a delegate call may release the last outside
    // reference.
    std::shared_ptr<View> keep = weak_from_this().lock();
    // Asked before anything changes, so a refusal leaves the running load and the shown page
    // alone.
    if (delegate_ && !delegate_->webViewShouldStartLoadWithRequest(*this, request, type)) return;
    // A load in progress gives way to the new one, and fails as cancelled.
    stopLoading();
    request_ = request;
    // With load 4 running, stopLoading() has moved the number to 5 and this makes it 6; a late
    // completion carrying 4 is then ignored. The old page stays visible until the answer comes.
    const std::uint64_t load = ++load_;
    std::weak_ptr<View> weak = weak_from_this();
    loading_ =
        SharedInstance<PageClient>::get()->client.send(std::move(request), [weak, load](HttpOperation& op) {
            if (auto self = std::static_pointer_cast<WebView>(weak.lock())) self->finished(load, op);
        });
    setNeedsDisplay();
    if (delegate_) delegate_->webViewDidStartLoad(*this);
}

void WebView::stopLoading() {
    if (!loading_) return;
    // loading_ is emptied and the number moved on before cancel(), so a completion run from inside
    // it is turned away by finished() and the delegate hears of the failure once, from here.
    std::shared_ptr<HttpOperation> op = std::move(loading_);
    loading_.reset();
    ++load_;  // its completion, when it comes, is for an old load
    op->cancel();
    std::shared_ptr<View> keep = weak_from_this().lock();
    if (delegate_)
        delegate_->webViewDidFailLoadWithError(*this, Error(kURLErrorDomain, kURLErrorCancelled, "已取消"));
}

void WebView::finished(std::uint64_t load, HttpOperation& operation) {
    if (load != load_) return;
    loading_.reset();
    const std::optional<Error>& error = operation.httpError();
    const bool transportFailure = error && error->domain == kURLErrorDomain;
    if (transportFailure) {
        // The previous page, if there is one, stays up; draw() shows this text only when there is
        // none.
        failure_ = error->localizedDescription;
        setNeedsDisplay();
        if (delegate_) delegate_->webViewDidFailLoadWithError(*this, *error);
        return;
    }
    // Any answer with a status is a page, the server's error pages included.
    status_ = operation.statusCode();
    source_ = operation.responseString();
    title_ = titleOfPage(source_);
    failure_.clear();
    showPage();
    setNeedsDisplay();
    if (delegate_) delegate_->webViewDidFinishLoad(*this);
}

void WebView::dropPage() {
    // Cancelling runs completions; they must not find the list half walked.
    std::vector<std::shared_ptr<ImageLoad>> loads = std::move(imageLoads_);
    imageLoads_.clear();
    for (auto& load : loads) load->cancel();
    // The canvas lets go first, as page_ owns what it points to.
    canvas_->page = nullptr;
    page_.reset();
    scroll_->setHidden(true);
}

void WebView::showPage() {
    dropPage();
    Result<std::unique_ptr<HtmlPage>> parsed =
        HtmlPage::parse(source_, request_ ? request_->url.absoluteString() : std::string());
    if (!parsed) return;
    page_ = std::move(parsed.value());
    relayoutPage();
    // A page that shows nothing (no text, no pictures) is shown by its title.
    if (page_->showsNothing()) {
        // The canvas has not been given this page yet, so it can be freed directly.
        page_.reset();
        return;
    }
    canvas_->page = page_.get();
    scroll_->setHidden(false);
    // The scroll view is reused and would otherwise keep the previous page's position.
    scroll_->setContentOffset({0, 0});
    loadImages();
}

void WebView::relayoutPage() {
    if (!page_) return;
    // A view without a width yet lays out at 320; when it becomes 375 wide, layoutSubviews() sees
    // the difference and lays out again.
    const double width = bounds().width() > 0 ? bounds().width() : 320;
    const double height = page_->layout(width);
    scroll_->setFrame(bounds());
    canvas_->setFrame(Rect(0, 0, width, height));
    scroll_->setContentSize({width, height});
    canvas_->setNeedsDisplay();
}

void WebView::layoutSubviews() {
    View::layoutSubviews();
    scroll_->setFrame(bounds());
    // Line breaks depend on the width, so a change of height alone only resizes the scroll view.
    if (page_ && page_->width() != bounds().width()) relayoutPage();
}

void WebView::loadImages() {
    const std::uint64_t load = load_;
    std::weak_ptr<View> weak = weak_from_this();
    for (const std::string& url : page_->imageURLs()) {
        auto pending = downloadImageWithURL(
            url, ImageLoadOptions::None, {},
            [weak, load, url](ImagePtr image, const std::optional<Error>&, ImageCacheType, bool finished) {
                auto self = std::static_pointer_cast<WebView>(weak.lock());
                if (!self || !finished || self->load_ != load || !self->page_) return;
                // A picture that could not be had keeps its place empty.
                if (image && self->page_->setImage(url, image)) self->relayoutPage();
                std::erase_if(self->imageLoads_, [](const std::shared_ptr<ImageLoad>& l) { return l->isDone(); });
            });
        // A picture delivered at once is already done; only loads still running are kept for
        // cancelling.
        if (pending && !pending->isDone()) imageLoads_.push_back(pending);
    }
}

bool WebView::tapPageAt(Point point) {
    if (!page_) return false;
    std::optional<std::string> link = page_->linkAt(point);
    if (!link) return false;
    followLink(*link);
    return true;
}

// The script is recorded, not run, and the result is always empty.
std::string WebView::stringByEvaluatingJavaScriptFromString(std::string_view script) {
    scripts_.emplace_back(script);
    return {};
}

// Positions found in the lowercased copy are used on the original, so both must have the same
// length. For a title element holding "Hi" at the very start, open is 0, start 6 and end 9, which
// cuts 2 characters from position 7. Without a closing tag the rest of the text is taken.
std::string WebView::titleOfPage(std::string_view html) {
    const std::string lower = toLower(html);
    const std::size_t open = lower.find("<title");
    if (open == std::string::npos) return {};
    const std::size_t start = lower.find('>', open);
    if (start == std::string::npos) return {};
    const std::size_t end = lower.find("</title", start);
    std::string_view raw = html.substr(start + 1, (end == std::string::npos ? html.size() : end) - start - 1);
    // Entities decoded (and any tag dropped) as the markup reader does it.
    return trimWhitespaceAndNewlines(MarkupLabel::parse(raw).text);
}

void WebView::draw(cairo_t* cr, const Rect&) {
    if (page_) return;  // the page draws itself
    const Rect b = bounds().insetBy(12, 12);
    TextStyle title;
    title.font = Font::boldSystem(17);
    title.color = Color::white(0.15);
    TextStyle small;
    small.font = Font::system(12);
    small.color = Color::white(0.5);
    double y = b.minY();
    // Empty text takes no room. From a top of 12, a line measured 20 high puts the next at 38.
    auto line = [&](const std::string& text, const TextStyle& style) {
        if (text.empty()) return;
        const double h = layoutText(AttributedText(text), style, {b.width(), kTextUnbounded}).size.height;
        drawText(cr, AttributedText(text), style, Rect(b.minX(), y, b.width(), h));
        y += h + 6;
    };
    line(isLoading() ? "正在加载…" : (failure_.empty() ? title_ : failure_), title);
    if (request_) line(request_->url.absoluteString(), small);
}

}  // namespace kv
