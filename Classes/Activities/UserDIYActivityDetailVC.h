// The DIY activity page: the activity's pictures, organiser and
// introduction, "我要发布" while the activity is open, the report button, and
// the shares members published in it (API type 79, ten a page), each opening
// its share detail. It reloads through updateDate when the member comes back
// from the activity's web page or after publishing.
#pragma once

#include <memory>
#include <vector>

#include "Foundation/PullingDelegate.h"
#include "Foundation/Record.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class ActivityIndicatorView;
class ActivityPicturePager;
class Button;
class DonationModel;
class ImageView;
class Label;
class TemplateModel;

class UserDIYActivityDetailVC : public ViewController,
                                protected TableViewDataSource,
                                protected TableViewDelegate,
                                protected PullingDelegateProtocol {
  public:
    static constexpr double kRowHeight = 168;
    static constexpr double kBannerHeight = 180;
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
    void updateActivityButtonStatus();
    void layoutView();
    void refreshData();
    void loadMoreData();
    void applyButtonAction();
    void reviewUserListButtonAction();

    std::vector<std::shared_ptr<DonationModel>> dataSource;
    long sPage = 1;
    std::shared_ptr<PullingDelegate> pullingDelegate;
    std::shared_ptr<TableView> activityTableView;
    std::shared_ptr<View> headerView;
    std::shared_ptr<ActivityPicturePager> titleView;
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<ImageView> avatarImageView;
    std::shared_ptr<Label> nickNameLabel;
    std::shared_ptr<Label> storyLabel;
    std::shared_ptr<Button> actionButton;
    std::shared_ptr<Label> commentCountLabel;
    std::shared_ptr<ActivityIndicatorView> commentLoadingView;
    std::shared_ptr<Button> rightBarButton;

  protected:
    virtual void reloadImages();
    virtual void refreshView();
    virtual void requestDataSource();
    virtual void requestMoreDataSource();

    long numberOfRows(TableView&, long) override { return static_cast<long>(dataSource.size()); }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override;
    double heightForRow(TableView&, const IndexPath&) override { return kRowHeight; }
    void didSelectRow(TableView& table, const IndexPath& indexPath) override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override;
    bool reloadWithPullingType(int type) override;

  private:
    std::shared_ptr<TemplateModel> activity() const;
    void buildViews();
    void load(long page, bool replace);
    bool pending_ = false;
};

}  // namespace kv
