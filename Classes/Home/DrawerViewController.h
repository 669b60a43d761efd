// A drawer menu: a patterned background, the current theme's picture, rows
// handed to its delegate, and a tips image announcing the latest successful
// cases (asked of the service at most every twenty minutes, with the time
// twenty minutes back). It keeps a bask-posts list ready. Nothing opens it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class AllExhibitionDonationsViewController;
class DrawerViewController;
class ImageView;
class Timer;

class DrawerViewControllerDelegate {
  public:
    virtual ~DrawerViewControllerDelegate() = default;
    virtual void drawerViewControllerDidSelectRowAtIndexPath(DrawerViewController&, const IndexPath&) {}
};

class DrawerViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    // The freshness counter passes this many 2-second ticks before the count is asked again.
    static constexpr long kFreshTicks = 599;
    static constexpr double kTickSeconds = 2.0;

    static std::shared_ptr<DrawerViewController> init() { return std::make_shared<DrawerViewController>(); }
    DrawerViewController();
    ~DrawerViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void observer();
    void successApplicationCount();
    void numCount() { ++number; }

    long numberOfSections(TableView&) override { return 2; }
    long numberOfRows(TableView&, long section) override;
    // A choice by its name.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override;
    std::shared_ptr<View> viewForHeader(TableView&, long) override;
    double heightForHeader(TableView&, long section) override { return section == 0 ? 15 : (section == 1 ? 30 : 0); }
    void didSelectRow(TableView& table, const IndexPath& indexPath) override;

    std::shared_ptr<ImageView> themeImgV;
    std::shared_ptr<ImageView> tipsImgView;
    DrawerViewControllerDelegate* delegate = nullptr;
    long count = 0;
    long number = 0;
    std::shared_ptr<Timer> timer;
    std::shared_ptr<TableView> tableView;
    std::shared_ptr<AllExhibitionDonationsViewController> exhibition;

  private:
    ObserverSet observers_;
};

}  // namespace kv
