// Tab buttons over a paging scroll view, one page per tab: the tab of the
// page showing has the selected look (grey title on the patterned segment
// background), a tab slides its page in, and the page showing is computed
// from the offset as a swipe leaves it. The search history and the search
// results use it; so can any screen with tabs over swipeable pages (the
// coupons): make one, put each page's view in with place(), and call
// showPage() from the tab actions and selectTabOfShowingPage() when a swipe
// ends decelerating.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Geometry.h"

namespace kv {

class Button;
class ScrollView;
class View;

class PagedTabs {
  public:
    static constexpr double kSlideSeconds = 0.15;

    // The tabs share `tabsFrame` evenly; the pages fill `pagesFrame`.
    PagedTabs(const std::vector<std::string>& titles, const Rect& tabsFrame, const Rect& pagesFrame);

    // The page whose middle is nearest the offset: floor((x - w/2) / w) + 1.
    static int pageForOffset(double x, double width);
    // The page the scroll view shows now.
    int pageShowing() const;
    int pageCount() const { return static_cast<int>(buttons.size()); }

    // Gives tab `page` the selected look and slides its page in.
    void showPage(int page);
    // The tab looks for `page`, without moving the pages.
    void selectTab(int page);
    // After a swipe: the tab of the page showing; answers that page.
    int selectTabOfShowingPage();
    // Puts the view into page `page` at `frame` (relative to the page).
    void place(const std::shared_ptr<View>& view, int page, Rect frame) const;
    // Adds the tabs and the pages to the view.
    void addTo(View& parent) const;

    std::vector<std::shared_ptr<Button>> buttons;
    std::shared_ptr<ScrollView> scrollView;
    // Run with the tab's page when a tab is tapped (after showPage).
    std::function<void(int page)> tabTapped;
};

}  // namespace kv
