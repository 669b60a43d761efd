// All members' wishes, titled after a channel: "所有心愿", "等待中" and
// "已实现", each first shown from its cache file and refreshed from the
// service by a pull-down. The bar's icons search wishes and publish one; a
// row opens the wish detail, or the campaign page for a campaign row.
#pragma once

#include <memory>

#include "Wishes/WishTabsViewController.h"

namespace kv {

class BarButtonItem;
class PlateChannelModel;

class WishTableListViewController : public WishTabsViewController {
  public:
    static std::shared_ptr<WishTableListViewController> init() {
        return std::make_shared<WishTableListViewController>();
    }
    void viewDidLoad() override;

    // The search and create icons, made on first use.
    std::shared_ptr<BarButtonItem> rightBarButtonItem();
    void searchBarAction();
    void wishBtnBarAction();
    void allWishBtnAction() { selectTab(0, true); }
    void wishingBtnAction() { selectTab(1, true); }
    void wishedBtnAction() { selectTab(2, true); }

    std::shared_ptr<PlateChannelModel> plateModel;
    std::shared_ptr<BarButtonItem> leftBarButtonItem;

  protected:
    std::vector<TabSpec> tabSpecs() const override;
    void requestPage(long tab, const std::string& minTm, bool cacheFirst, Finish finish) override;
    void openRecord(const std::shared_ptr<WishTableListModel>& record) override;
    void refreshFailed() override;

  private:
    std::shared_ptr<BarButtonItem> rightBarButtonItem_;
};

}  // namespace kv
