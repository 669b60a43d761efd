/*
 * Draws a centred row of dots, one per page, and turns a touch into a step of one page.
 * currentPage_ is kept within the page count, or at 0 without pages. Setters only redraw;
 * ValueChanged is sent just for steps made by touch.
 */
#include "ui/PageControl.h"

#include <cairo.h>

#include <algorithm>
#include <numbers>

namespace kv {

PageControl::PageControl() = default;

PageControl::PageControl(const Rect& frame) : Control(frame) {}

void PageControl::setNumberOfPages(int pages) {
    pages = std::max(0, pages);
    if (numberOfPages_ == pages) return;
    numberOfPages_ = pages;
    // Going from five pages to three moves a current page of 4 to 2; the inner max keeps the range
    // valid when there are no pages.
    currentPage_ = std::clamp(currentPage_, 0, std::max(0, pages - 1));
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int page) {
    page = std::clamp(page, 0, std::max(0, numberOfPages_ - 1));
    if (currentPage_ == page) return;
    currentPage_ = page;
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool hides) {
    if (hidesForSinglePage_ == hides) return;
    hidesForSinglePage_ = hides;
    setNeedsDisplay();
}

void PageControl::setPageIndicatorTintColor(const Color& color) {
    pageColor_ = color;
    setNeedsDisplay();
}

void PageControl::setCurrentPageIndicatorTintColor(const Color& color) {
    currentColor_ = color;
    setNeedsDisplay();
}

Size PageControl::sizeForNumberOfPages(int pages) {
    if (pages <= 0) return Size{0, 37};
    // Spacing lies between dots only, hence one gap fewer than dots.
    return Size{pages * kDotDiameter + (pages - 1) * kDotSpacing, 37};
}

Point PageControl::dotCenter(int page) const {
    const Rect& b = bounds();
    const double width = sizeForNumberOfPages(numberOfPages_).width;
    const double left = b.midX() - width / 2;
    // The row is centred in the bounds: with three pages, the middle dot lands exactly on midX.
    return Point{left + page * (kDotDiameter + kDotSpacing) + kDotDiameter / 2, b.midY()};
}

Size PageControl::sizeThatFits(Size) const {
    return sizeForNumberOfPages(numberOfPages_);
}

void PageControl::draw(cairo_t* cr, const Rect&) {
    if (numberOfPages_ == 0 || (hidesForSinglePage_ && numberOfPages_ == 1)) return;
    for (int i = 0; i < numberOfPages_; ++i) {
        const Color& c = i == currentPage_ ? currentColor_ : pageColor_;
        Point p = dotCenter(i);
        cairo_new_path(cr);
        cairo_arc(cr, p.x, p.y, kDotDiameter / 2, 0, 2 * std::numbers::pi);
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        cairo_fill(cr);
    }
}

void PageControl::endTracking(const Touch* touch, const Event& event) {
    Control::endTracking(touch, event);
    if (!touch || numberOfPages_ == 0) return;
    Point p = touch->locationInView(this);
    if (!bounds().contains(p)) return;
    const int before = currentPage_;
    // Only the side of the current dot counts, not the distance, so a touch far to the right still
    // advances one page.
    int page = p.x < dotCenter(currentPage_).x ? before - 1 : before + 1;
    page = std::clamp(page, 0, numberOfPages_ - 1);
    // At either end the clamp gives back the same page, and no event is sent.
    if (page == before) return;
    currentPage_ = page;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEvents::ValueChanged);
}

}  // namespace kv
