#include "ui/WebView.h"

#include <algorithm>

#include "foundation/Singleton.h"
#include "foundation/Text.h"
#include "net/HttpClient.h"
#include "net/HttpOperation.h"
#include "ui/MarkupLabel.h"
#include "ui/Renderer.h"
#include "ui/TextDriving.h"
#include "ui/TextLayout.h"

namespace kv {

namespace {

// The client web pages load through; its requests carry absolute addresses.
struct PageClient {
    HttpClient client{Url()};
};

}  // namespace

WebView::WebView() : WebView(Rect()) {}

WebView::WebView(const Rect& frame) : View(frame) {
    driving::registerTextReaders();
    setBackgroundColor(Color::white());
    setClipsToBounds(true);
}

WebView::~WebView() {
    // A view that goes tells nobody: its delegate may be going too.
    delegate_ = nullptr;
    if (loading_) loading_->cancel();
}

void WebView::loadRequest(HttpRequest request) {
    start(std::move(request), WebViewNavigationType::Other);
}

void WebView::loadURL(std::string_view address) {
    auto url = Url::parse(address);
    if (!url) return;
    HttpRequest request;
    request.url = *url;
    loadRequest(std::move(request));
}

void WebView::followLink(std::string_view address) {
    std::optional<Url> url = request_ ? Url::resolve(address, request_->url) : Url::parse(address);
    if (!url) return;
    HttpRequest request;
    request.url = *url;
    start(std::move(request), WebViewNavigationType::LinkClicked);
}

void WebView::reload() {
    if (request_) start(*request_, WebViewNavigationType::Reload);
}

void WebView::start(HttpRequest request, WebViewNavigationType type) {
    std::shared_ptr<View> keep = weak_from_this().lock();
    if (delegate_ && !delegate_->webViewShouldStartLoadWithRequest(*this, request, type)) return;
    // A load in progress gives way to the new one, and fails as cancelled.
    stopLoading();
    request_ = request;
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
    setNeedsDisplay();
    if (delegate_) delegate_->webViewDidFinishLoad(*this);
}

std::string WebView::stringByEvaluatingJavaScriptFromString(std::string_view script) {
    scripts_.emplace_back(script);
    return {};
}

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
    const Rect b = bounds().insetBy(12, 12);
    TextStyle title;
    title.font = Font::boldSystem(17);
    title.color = Color::white(0.15);
    TextStyle small;
    small.font = Font::system(12);
    small.color = Color::white(0.5);
    double y = b.minY();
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
