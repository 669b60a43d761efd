/*
 * Builds equal-width tab buttons over a paging scroll view and keeps the two in step. The scroll
 * offset is the only record of the current page: a tap restyles the tabs and animates the offset,
 * while after a swipe the page is worked out from the offset and the tabs follow. The owner
 * reports the end of a swipe through selectTabOfShowingPage().
 */
#include "Support/PagedTabs.h"

#include <algorithm>
#include <cmath>

#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/View.h"

namespace kv {

PagedTabs::PagedTabs(const std::vector<std::string>& titles, const Rect& tabsFrame, const Rect& pagesFrame) {
    const double tabWidth = titles.empty() ? 0 : tabsFrame.size.width / static_cast<double>(titles.size());
    for (std::size_t i = 0; i < titles.size(); ++i) {
        auto button = std::make_shared<Button>(
            Rect{tabsFrame.origin.x + tabWidth * static_cast<double>(i), tabsFrame.origin.y, tabWidth, tabsFrame.size.height});
        button->setTitle(titles[i]);
        button->setBackgroundImage(Image::named("myhomepagebutton_bg"));
        const int page = static_cast<int>(i);
        // tabTapped is read at tap time, so it may be set after construction.
        button->addTarget(
            [this, page](Control&) {
                showPage(page);
                if (tabTapped) tabTapped(page);
            },
            ControlEvents::TouchUpInside);
        buttons.push_back(button);
    }
    scrollView = std::make_shared<ScrollView>(pagesFrame);
    scrollView->setPagingEnabled(true);
    scrollView->setContentSize(
        Size{pagesFrame.size.width * static_cast<double>(std::max<std::size_t>(titles.size(), 1)), pagesFrame.size.height});
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setScrollsToTop(false);
    selectTab(0);
}

int PagedTabs::pageForOffset(double x, double width) {
    if (width <= 0) return 0;
    // Floor, not truncation, keeps the first half page at 0: with width 320, x 159 gives -1 + 1 =
    // 0 and x 160 gives 0 + 1 = 1.
    return static_cast<int>(std::floor((x - width / 2) / width)) + 1;
}

int PagedTabs::pageShowing() const {
    return pageForOffset(scrollView->contentOffset().x, scrollView->frame().size.width);
}

void PagedTabs::selectTab(int page) {
    for (int i = 0; i < pageCount(); ++i) {
        auto& button = buttons[static_cast<std::size_t>(i)];
        const bool selected = i == page;
        button->setTitleColor(selected ? Color::gray() : Color::black());
        button->setBackgroundColor(selected ? Color::pattern(Image::named("user_segment_bg_selected")) : Color::clear());
    }
}

void PagedTabs::showPage(int page) {
    selectTab(page);
    const double x = scrollView->frame().size.width * static_cast<double>(page);
    // The block shares ownership of the scroll view, so it does not depend on this object.
    auto pages = scrollView;
    View::animate(kSlideSeconds, [pages, x] { pages->setContentOffset(Point{x, 0}); });
}

int PagedTabs::selectTabOfShowingPage() {
    // Overscroll can give -1 or pageCount(); the inner max keeps the clamp's bounds in order when
    // there are no tabs.
    const int page = std::clamp(pageShowing(), 0, std::max(pageCount() - 1, 0));
    selectTab(page);
    return page;
}

void PagedTabs::place(const std::shared_ptr<View>& view, int page, Rect frame) const {
    // Page 2 at width 320 moves x 10 to 650.
    frame.origin.x += scrollView->frame().size.width * static_cast<double>(page);
    view->setFrame(frame);
    if (view->superview() != scrollView.get()) scrollView->addSubview(view);
}

void PagedTabs::addTo(View& parent) const {
    parent.addSubview(scrollView);
    for (const auto& button : buttons) parent.addSubview(button);
}

}  // namespace kv
