// The member's own wishes ("心愿") in three tabs: "所有心愿", "等待中" and
// "已实现", ten a page; a row opens the wish detail. The personal share-list
// page opens it.
#pragma once

#include <memory>

#include "Wishes/WishTabsViewController.h"

namespace kv {

class myWishLishVC : public WishTabsViewController {
  public:
    static std::shared_ptr<myWishLishVC> init() { return std::make_shared<myWishLishVC>(); }
    myWishLishVC() { setTitle("心愿"); }

    void allWishBtnAction() { selectTab(0, true); }
    void wishingBtnAction() { selectTab(1, true); }
    void wishedBtnAction() { selectTab(2, true); }

  protected:
    std::vector<TabSpec> tabSpecs() const override;
    void requestPage(long tab, const std::string& minTm, bool cacheFirst, Finish finish) override;
    void openRecord(const std::shared_ptr<WishTableListModel>& record) override;
};

// The wishes of others the member helps ("我帮助的心愿"): "帮助中" and "已实现".
class MyHelpWishViewController : public WishTabsViewController {
  public:
    static std::shared_ptr<MyHelpWishViewController> init() { return std::make_shared<MyHelpWishViewController>(); }
    MyHelpWishViewController() { setTitle("我帮助的心愿"); }

    void wishingBtnAction() { selectTab(0, true); }
    void wishedBtnAction() { selectTab(1, true); }

  protected:
    std::vector<TabSpec> tabSpecs() const override;
    void requestPage(long tab, const std::string& minTm, bool cacheFirst, Finish finish) override;
    void openRecord(const std::shared_ptr<WishTableListModel>& record) override;
    long tabForOffset(double x) const override { return x <= 160 ? 0 : 1; }
    bool showsOverlay() const override { return false; }
};

}  // namespace kv
