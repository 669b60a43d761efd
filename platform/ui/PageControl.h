// A row of dots, one per page, the current one highlighted. A tap beside the
// current dot moves one page that way and sends ValueChanged.
#pragma once

#include <optional>

#include "ui/Control.h"

namespace kv {

class PageControl : public Control {
  public:
    PageControl();
    explicit PageControl(const Rect& frame);

    int numberOfPages() const { return numberOfPages_; }
    void setNumberOfPages(int pages);
    // Kept within 0 .. numberOfPages - 1.
    int currentPage() const { return currentPage_; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides);
    const Color& pageIndicatorTintColor() const { return pageColor_; }
    void setPageIndicatorTintColor(const Color& color);
    const Color& currentPageIndicatorTintColor() const { return currentColor_; }
    void setCurrentPageIndicatorTintColor(const Color& color);

    // The size the dots of `pages` pages need.
    static Size sizeForNumberOfPages(int pages);
    // The centre of a page's dot in this control's coordinates.
    Point dotCenter(int page) const;

    Size sizeThatFits(Size size) const override;
    void draw(cairo_t* cr, const Rect& dirty) override;
    void endTracking(const Touch* touch, const Event& event) override;

    static constexpr double kDotDiameter = 7;
    static constexpr double kDotSpacing = 9;

  private:
    int numberOfPages_ = 0;
    int currentPage_ = 0;
    bool hidesForSinglePage_ = false;
    Color pageColor_ = Color::white(1, 0.3);
    Color currentColor_ = Color::white();
};

}  // namespace kv
