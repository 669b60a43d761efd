// The DIY activity page: the activity's pictures, organiser and
// introduction, "我要发布" while the activity is open, the report button, and
// the shares members published in it (API type 79, ten a page), each opening
// its share detail. It reloads through updateDate when the member comes back
// from the activity's web page or after publishing. A failed page keeps the
// rows shown and says so.
#pragma once

#include <memory>
#include <vector>

#include "Activities/UserDIYActivityBaseVC.h"
#include "Foundation/PullingDelegate.h"
#include "Foundation/Record.h"
#include "ui/TableView.h"

namespace kv {

class ActivityPicturePager;
class TemplateModel;

class UserDIYActivityDetailVC : public UserDIYActivityBaseVC,
                                protected TableViewDataSource,
                                protected TableViewDelegate,
                                protected PullingDelegateProtocol {
  public:
    static constexpr double kRowHeight = 168;
    static constexpr double kBannerHeight = 180;
    static constexpr const char* kRefreshFailedTip = "刷新失败，请稍后再试";
    static constexpr const char* kMoreFailedTip = "加载失败，请稍后再试";
    // The detail of the DIY activity a template record names.
    static std::shared_ptr<UserDIYActivityDetailVC> initWithItemModel(std::shared_ptr<Record> model) {
        auto screen = std::make_shared<UserDIYActivityDetailVC>();
        screen->itemModel = std::move(model);
        return screen;
    }
    ~UserDIYActivityDetailVC() override;
    std::shared_ptr<Record> itemModel;

    void viewDidLoad() override;
    // Reloads the images, redraws the view and requests the data again.
    void updateDate();
    void updateActivityButtonStatus() override;
    void layoutView() override;
    void refreshView() override;
    void refreshData() override;
    void reloadData() override;
    void loadMoreData();
    void applyButtonAction();
    void reviewUserListButtonAction();

    long sPage = 1;
    std::shared_ptr<PullingDelegate> pullingDelegate;
    std::shared_ptr<ActivityPicturePager> titleView;

  protected:
    double headerTop() const override { return kBannerHeight; }
    virtual void reloadImages();
    virtual void requestDataSource();
    virtual void requestMoreDataSource();

    long numberOfRows(TableView&, long) override { return static_cast<long>(dataSource().size()); }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override;
    // A share of the activity by its id.
    std::string itemForRow(TableView& table, const IndexPath& indexPath) override;
    double heightForRow(TableView&, const IndexPath&) override { return kRowHeight; }
    void willDisplayCell(TableView&, TableViewCell& cell, const IndexPath&) override;
    void didSelectRow(TableView& table, const IndexPath& indexPath) override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override;
    bool reloadWithPullingType(int type) override;

  private:
    std::shared_ptr<TemplateModel> activity() const;
    void load(long page, bool replace);
    bool pending_ = false;
    // Whether a page of shares has answered: until one has, the page knows no count.
    bool sharesKnown_ = false;
};

}  // namespace kv
