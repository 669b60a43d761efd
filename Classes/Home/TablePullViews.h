// The pull-down refresh header and pull-up footer of a home list table,
// owned together: placed, told that loading ended, fed the scroll events.
// The discovery page and the collected-channel list share it.
#pragma once

#include <memory>

#include "Foundation/CPullFooterViewController.h"
#include "Foundation/CPullHeaderViewController.h"

namespace kv {

class ScrollView;
class TableView;

class TablePullViews {
  public:
    TablePullViews(QuvoRefreshTableHeaderDelegate* headerDelegate, LoadMoreTableFooterDelegate* footerDelegate)
        : headerDelegate_(headerDelegate), footerDelegate_(footerDelegate) {}
    ~TablePullViews() { detach(); }
    TablePullViews(const TablePullViews&) = delete;
    TablePullViews& operator=(const TablePullViews&) = delete;

    // A new header above the content (0, -table height, width, table height).
    void attachHeader(TableView& table, double width);
    // A new footer at `y`, as high as the table.
    void placeFooter(TableView& table, double width, double y);
    // Header and footer back at rest; a list left pulled down goes back to the top.
    void finishLoading(TableView& table);
    void didScroll(ScrollView& scrollView);
    void didEndDragging(ScrollView& scrollView);
    // The owner goes away: no view calls it any more.
    void detach();

    // The footer's place: under the content, or at the bottom of a short table.
    static double footerY(double contentHeight, double tableHeight, double extra = 0) {
        return contentHeight > tableHeight ? contentHeight + extra : tableHeight;
    }

    std::shared_ptr<CPullHeaderViewController> header;
    std::shared_ptr<CPullFooterViewController> footer;

  private:
    QuvoRefreshTableHeaderDelegate* headerDelegate_;
    LoadMoreTableFooterDelegate* footerDelegate_;
};

}  // namespace kv
