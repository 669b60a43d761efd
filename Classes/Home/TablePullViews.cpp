/*
 * Keeps at most one refresh header and one load-more footer on a table and passes the owner's
 * scroll and end-of-loading calls on to whichever of them exist. Calls made before a view is
 * attached simply skip it.
 */
#include "Home/TablePullViews.h"

#include "ui/TableView.h"

namespace kv {

void TablePullViews::attachHeader(TableView& table, double width) {
    if (header) header->removeFromSuperview();
    const double height = table.bounds().size.height;
    // For a table 400 high the header spans -400 to 0, out of sight until the list is pulled down.
    header = CPullHeaderViewController::initWithFrame(Rect{0, -height, width, height});
    header->setDelegate(headerDelegate_);
    table.addSubview(header);
}

void TablePullViews::placeFooter(TableView& table, double width, double y) {
    if (footer) {
        // Another holder may keep the old footer alive, so it loses its delegate before it is
        // replaced.
        footer->setDelegate(nullptr);
        footer->removeFromSuperview();
    }
    footer = CPullFooterViewController::initWithFrame(Rect{0, y, width, table.bounds().size.height});
    footer->setDelegate(footerDelegate_);
    table.addSubview(footer);
}

void TablePullViews::finishLoading(TableView& table) {
    if (header) header->quvoRefreshScrollViewDataSourceDidFinishedLoading(table);
    if (footer) footer->quvoRefreshScrollViewDataSourceDidFinishedLoading(table);
}

void TablePullViews::didScroll(ScrollView& scrollView) {
    if (header) header->quvoRefreshScrollViewDidScroll(scrollView);
    if (footer) footer->quvoRefreshScrollViewDidScroll(scrollView);
}

void TablePullViews::didEndDragging(ScrollView& scrollView) {
    if (header) header->quvoRefreshScrollViewDidEndDragging(scrollView);
    if (footer) footer->quvoRefreshScrollViewDidEndDragging(scrollView);
}

void TablePullViews::detach() {
    // The delegates are raw pointers, so a view that outlives the owner must forget them first.
    if (header) header->setDelegate(nullptr);
    if (footer) footer->setDelegate(nullptr);
}

}  // namespace kv
