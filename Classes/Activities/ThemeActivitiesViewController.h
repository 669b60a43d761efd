// The theme activities: one picture per theme, further themes paged in on a
// pull-up, a tap opening the theme's calendar activity after the login gate.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Foundation/ItemTableViewController.h"

namespace kv {

class ActivitysMOdel;

class ThemeActivitiesViewController : public ItemTableViewController {
  public:
    static constexpr double kRowHeight = 140;
    static std::shared_ptr<ThemeActivitiesViewController> init() {
        return std::make_shared<ThemeActivitiesViewController>();
    }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The first page; a success replaces the list (so a reload never shows a
    // theme twice), a failure keeps it. The block gets the first theme, or
    // nothing. "themImg" follows the first theme's picture.
    void loadAllActivitiesFromNetForAllDonationsViewBannerWithFinishBlock(
        std::function<void(const std::shared_ptr<ActivitysMOdel>&)> finish);
    // The next page; the page counter moves only when it came.
    void getThemeReasonList();
    // Opens the theme at the index: its calendar activity, or the alert that it has none.
    void clickOnCancelButton(long index);

    void refreshData() override { reloadData(); }
    void loadMoreData() override;

    std::vector<std::shared_ptr<ActivitysMOdel>> modelArr;
    long ReasonPageNum = 1;

    long numberOfRows(TableView& table, long section) override;
    // A theme by its activity's id.
    std::string itemForRow(TableView& table, const IndexPath& indexPath) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override;
    double heightForRow(TableView&, const IndexPath&) override { return kRowHeight; }
    void didSelectRow(TableView& table, const IndexPath& indexPath) override;
    void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) override {}

  private:
    void rememberThemeImage();
    bool pagePending_ = false;
};

}  // namespace kv
