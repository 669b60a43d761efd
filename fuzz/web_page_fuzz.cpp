// A web page's markup as the web view shows it: its title, the page parsed and
// laid out at a phone's width and again narrower, drawn, a tap at a point,
// its text, and the first of its pictures arriving.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "ui/Color.h"
#include "ui/HtmlPage.h"
#include "ui/Image.h"
#include "ui/TextMeasurements.h"
#include "ui/WebView.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kv::fuzz::setUpProcess();
    kv::fuzz::warmUp("web_page", &LLVMFuzzerTestOneInput);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv;
    // Pages of the service are a few kilobytes.
    if (size > 16 * 1024) return 0;
    const std::string_view html = fuzz::text(data, size);
    (void)WebView::titleOfPage(html);
    auto parsed = HtmlPage::parse(html, "http://127.0.0.1:8631/wap/page.html");
    if (!parsed) return 0;
    HtmlPage& page = **parsed;
    const double height = page.layout(320);
    (void)page.plainText();
    (void)page.showsNothing();
    (void)page.linkAt(Point{160, height / 2});
    // One canvas for the whole run, cleared for each page: a fresh one per
    // input is a large block the sanitizer's allocator maps and unmaps each
    // time, which cost more than the page itself.
    static cairo_surface_t* const surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 160, 240);
    cairo_t* cr = cairo_create(surface);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_scale(cr, 0.5, 0.5);
    page.draw(cr, Rect(0, 0, 320, 480));
    cairo_destroy(cr);
    if (!page.imageURLs().empty()) {
        if (page.setImage(page.imageURLs().front(), Image::withColor(Color::rgb(200, 60, 40), {8, 6}))) {
            (void)page.layout(200);
        }
    }
    forgetTextMeasurements();
    return 0;
}
