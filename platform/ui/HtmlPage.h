// A web page laid out and drawn: litehtml parses the HTML and lays it out
// with CSS; this class is its document container on cairo and pango (text in
// the app's fonts, colours, backgrounds, borders, list markers, images).
// Scripts are never run. Pictures are asked for by address (`imageURLs`)
// and handed in when they arrive (`setImage`); until then they take no room
// unless the page gives their size. Coordinates are points.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Error.h"
#include "ui/Geometry.h"
#include "ui/Image.h"

typedef struct _cairo cairo_t;

namespace kv {

class HtmlPage {
  public:
    // Nothing that can be laid out (empty text, no body): an error, so the
    // caller can show the title and address instead.
    static Result<std::unique_ptr<HtmlPage>> parse(std::string_view html, std::string baseURL);
    ~HtmlPage();
    HtmlPage(const HtmlPage&) = delete;
    HtmlPage& operator=(const HtmlPage&) = delete;

    // Lays the page out for a width; answers the height it needs.
    double layout(double width);
    double width() const { return width_; }
    double height() const;
    // Draws the part of the page inside `clip` (page coordinates) with the
    // page's origin at the context's origin.
    void draw(cairo_t* cr, const Rect& clip);

    // The absolute addresses of the pictures the page shows, in the order met.
    const std::vector<std::string>& imageURLs() const { return imageOrder_; }
    // A picture arrived; the page needs a new layout (true when it was asked for).
    bool setImage(const std::string& url, ImagePtr image);

    // The absolute address of the link at a point of the page, if any.
    std::optional<std::string> linkAt(Point point);
    // The text of the page's body, as read top to bottom.
    std::string plainText() const;
    // No visible character and no picture: nothing worth showing.
    bool showsNothing() const;

  private:
    class Container;
    HtmlPage();

    std::unique_ptr<Container> container_;
    std::vector<std::string> imageOrder_;
    double width_ = 0;
};

}  // namespace kv
